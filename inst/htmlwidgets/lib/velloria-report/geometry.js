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
  // in R, down on the screen).
  function layoutPositions(terms) {
    var n = terms.x.length;
    var positions = new Float64Array(2 * n);
    for (var i = 0; i < n; i++) {
      positions[2 * i] = SCALE * terms.x[i];
      positions[2 * i + 1] = -SCALE * terms.y[i];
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
  // `sizes`) fit an element of `width` by `height` pixels, 30 pixels from
  // its edges, zoomed in 8 times at most.
  function fittingView(positions, sizes, width, height) {
    var x1 = Infinity, y1 = Infinity, x2 = -Infinity, y2 = -Infinity;
    for (var i = 0; i < sizes.length; i++) {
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

  // The terms not hidden that reach into the screen (`width` by `height`
  // pixels at `zoom` and `pan`), as circles {x, y, r} in pixels; none when
  // more than 3000 would be, where keeping labels off them costs too much.
  function screenCircles(positions, sizes, hidden, zoom, pan, width, height) {
    var circles = [];
    for (var t = 0; t < sizes.length; t++) {
      if (hidden[t]) continue;
      var cx = positions[2 * t] * zoom + pan.x;
      var cy = positions[2 * t + 1] * zoom + pan.y;
      var cr = nodeRadius(sizes[t]) * zoom;
      if (cx + cr >= 0 && cx - cr <= width && cy + cr >= 0 && cy - cr <= height) {
        circles.push({ x: cx, y: cy, r: cr });
      }
    }
    return circles.length > 3000 ? [] : circles;
  }

  // Places labels, in the order given, each at the nearest place (above its
  // term, else below, then shifted sideways, then further away) where it
  // covers no circle of `circles` and no label placed before it, within a
  // screen of `width` by `height` pixels; where no place covers no circle,
  // the nearest that covers no label. Each label is {x, y, r} (its term's
  // centre and radius), {w, h} (its box) and `first` (shown even without
  // room). Returns for each its box's centre {x, y} and whether it is
  // `shown`: a label without room waits for the user to zoom in, and sits
  // above its term, covering nothing placed.
  function placeLabels(labels, circles, width, height) {
    var boxes = [];
    return labels.map(function (label) {
      var w = label.w;
      var hh = label.h;
      var p = label;
      var r = label.r;
      // the nearest place that covers no label placed before, and no term
      // when `terms`
      var covers = function (x, y, terms) {
        for (var i = 0; i < boxes.length; i++) {
          var b = boxes[i];
          if (Math.abs(b.x - x) * 2 < b.w + w && Math.abs(b.y - y) * 2 < b.h + hh) return true;
        }
        if (!terms) return false;
        for (var j = 0; j < circles.length; j++) {
          var c = circles[j];
          if (Math.abs(c.x - x) < w / 2 + c.r && Math.abs(c.y - y) < hh / 2 + c.r) return true;
        }
        return false;
      };
      var nearest = function (terms) {
        for (var step = 0; step <= 10; step++) {
          var dy = r + hh / 2 + 2 + step * hh * 0.6;
          var shifts = [0, -w / 2, w / 2];
          for (var side = 0; side < 2; side++) {
            for (var k = 0; k < shifts.length; k++) {
              var x = Math.min(Math.max(p.x + shifts[k], w / 2 + 2), width - w / 2 - 2);
              var y = p.y + (side === 0 ? -dy : dy);
              if (y < hh / 2 || y > height - hh / 2) continue;
              if (!covers(x, y, terms)) return { x: x, y: y };
            }
          }
        }
        return null;
      };
      var best = nearest(true) || nearest(false);
      var shown = best !== null || !!label.first;
      if (!best) {
        best = { x: Math.min(Math.max(p.x, w / 2 + 2), width - w / 2 - 2), y: p.y - r - hh / 2 - 2 };
      }
      if (shown) boxes.push({ x: best.x, y: best.y, w: w, h: hh });
      return { x: best.x, y: best.y, shown: shown };
    });
  }

  var geometry = { SCALE: SCALE, NODE_UNIT: NODE_UNIT, nodeRadius: nodeRadius,
                   layoutPositions: layoutPositions, convexHull: convexHull,
                   fittingView: fittingView, clusterHulls: clusterHulls,
                   screenCircles: screenCircles, placeLabels: placeLabels };
  ns.geometry = geometry;
  if (typeof module === 'object' && module && module.exports) module.exports = geometry;
})(typeof window !== 'undefined' ? window : globalThis);
