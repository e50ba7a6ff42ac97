/*
 * velloria's report page and enrichment map widget: the geometry of the
 * map, in layout units or screen pixels. Pure functions, tested under node
 * (tests/node).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};

  // Layout units per unit of R's layout, which spans [-1, 1].
  var SCALE = 1000;
  // Node diameter per unit of plotEnrichmentMap()'s symbol size (0.5 to 3),
  // in layout units: the proportions of the 2000 x 1600 pixel PNG.
  var NODE_UNIT = 29;

  // The radius of a term's circle of symbol size `size`, in layout units.
  function nodeRadius(size) {
    return NODE_UNIT * size / 2;
  }

  // The terms' places in layout units, x and y of each term in turn (y up
  // in R, down on the screen). Terms outside the layout (x null) stand in
  // rings round it, past its furthest term, in their order (the data's)
  // from straight above clockwise, 2.5 diameters of the largest node apart.
  function layoutPositions(terms) {
    var n = terms.x.length;
    var positions = new Float64Array(2 * n);
    var left = [];
    for (var i = 0; i < n; i++) {
      if (typeof terms.x[i] !== 'number') { left.push(i); continue; }
      positions[2 * i] = SCALE * terms.x[i];
      positions[2 * i + 1] = -SCALE * terms.y[i];
    }
    var spacing = 2.5 * NODE_UNIT * 3;
    var reach = 0;
    for (i = 0; i < n; i++) {
      if (typeof terms.x[i] === 'number') reach = Math.max(reach, Math.hypot(positions[2 * i], positions[2 * i + 1]));
    }
    var radius = reach + spacing;
    var k = 0;
    while (k < left.length) {
      var room = Math.max(1, Math.floor(2 * Math.PI * radius / spacing));
      var ring = Math.min(room, left.length - k);
      for (var j = 0; j < ring; j++, k++) {
        var angle = -Math.PI / 2 + 2 * Math.PI * j / room;
        positions[2 * left[k]] = radius * Math.cos(angle);
        positions[2 * left[k] + 1] = radius * Math.sin(angle);
      }
      radius += spacing;
    }
    return positions;
  }

  // The convex hull of points [x, y], counter-clockwise (Andrew's monotone chain).
  function convexHull(points) {
    var sorted = points.slice().sort(function (a, b) { return a[0] - b[0] || a[1] - b[1]; });
    var cross = function (o, a, b) {
      return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    var lower = [];
    var upper = [];
    sorted.forEach(function (p) {
      while (lower.length >= 2 && cross(lower[lower.length - 2], lower[lower.length - 1], p) <= 0) lower.pop();
      lower.push(p);
    });
    sorted.slice().reverse().forEach(function (p) {
      while (upper.length >= 2 && cross(upper[upper.length - 2], upper[upper.length - 1], p) <= 0) upper.pop();
      upper.push(p);
    });
    return lower.slice(0, -1).concat(upper.slice(0, -1));
  }

  // The zoom and pan at which all terms (at `positions`, of symbol sizes
  // `sizes`; those not `hidden`, a flag per term, when given) fit an element
  // of `width` by `height` pixels, 30 pixels from its edges, zoomed in 8
  // times at most.
  function fittingView(positions, sizes, width, height, hidden) {
    var x1 = Infinity, y1 = Infinity, x2 = -Infinity, y2 = -Infinity;
    for (var i = 0; i < sizes.length; i++) {
      if (hidden && hidden[i]) continue;
      var r = nodeRadius(sizes[i]);
      x1 = Math.min(x1, positions[2 * i] - r);
      x2 = Math.max(x2, positions[2 * i] + r);
      y1 = Math.min(y1, positions[2 * i + 1] - r);
      y2 = Math.max(y2, positions[2 * i + 1] + r);
    }
    if (!isFinite(x1)) return { zoom: 1, pan: { x: 0, y: 0 } };
    var room = Math.max(1, width - 60);
    var roomY = Math.max(1, height - 60);
    var zoom = Math.min(8, room / Math.max(x2 - x1, 1), roomY / Math.max(y2 - y1, 1));
    return { zoom: zoom, pan: { x: width / 2 - zoom * (x1 + x2) / 2,
                                y: height / 2 - zoom * (y1 + y2) / 2 } };
  }

  // The coloured clusters as groups: for each of `colours` (the clusters
  // from the first, their terms in `clusterTerms`), the convex hull of its
  // terms' circles (each circle taken as 12 points around it, 8 units out),
  // with its colour, dimmed when terms are lit (`lit` not null) and some of
  // its terms are not; a cluster with fewer than 3 points (all its terms
  // hidden) has none. `hidden` and `lit` hold a flag per term.
  function clusterHulls(clusterTerms, colours, positions, sizes, hidden, lit) {
    var hulls = [];
    colours.forEach(function (colour, index) {
      var points = [];
      var dim = false;
      clusterTerms[index].forEach(function (t) {
        if (hidden[t]) return;
        if (lit !== null && !lit[t]) dim = true;
        var r = nodeRadius(sizes[t]) + 8;
        for (var a = 0; a < 12; a++) {
          points.push([positions[2 * t] + r * Math.cos(a * Math.PI / 6),
                       positions[2 * t + 1] + r * Math.sin(a * Math.PI / 6)]);
        }
      });
      if (points.length >= 3) {
        hulls.push({ cluster: index + 1, colour: colour, points: convexHull(points),
                     dim: dim });
      }
    });
    return hulls;
  }

  var geometry = { SCALE: SCALE, NODE_UNIT: NODE_UNIT, nodeRadius: nodeRadius,
                   layoutPositions: layoutPositions, convexHull: convexHull,
                   fittingView: fittingView, clusterHulls: clusterHulls };
  ns.geometry = geometry;
  if (typeof module === 'object' && module && module.exports) module.exports = geometry;
})(typeof window !== 'undefined' ? window : globalThis);
