/*
 * velloria's report page and enrichment map widget: where the clusters'
 * labels go. A label never covers a term of a coloured cluster nor another
 * label; it keeps off the other terms where it can, stays near its term
 * (with a line to it when it had to move away), and is left out when its
 * term is off the screen or no place is free. Pure functions, in any unit
 * (screen pixels on the map, layout units in the exports), tested under
 * node (tests/node).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};

  // Side of the cells of the index of circles, in the unit of the circles.
  var CELL = 48;
  // Directions tried around a term, from straight above, turning both ways.
  var ANGLES = (function () {
    var angles = [-Math.PI / 2];
    for (var k = 1; k <= 8; k++) {
      angles.push(-Math.PI / 2 + k * Math.PI / 8);
      if (k < 8) angles.push(-Math.PI / 2 - k * Math.PI / 8);
    }
    return angles;
  })();

  // Circles {x, y, r} indexed by the cells they reach, so that a box asks
  // only the circles near it.
  function CircleIndex(circles, cell) {
    this.cell = cell || CELL;
    this.circles = circles;
    this.cells = new Map();
    for (var i = 0; i < circles.length; i++) {
      var c = circles[i];
      var i1 = Math.floor((c.x - c.r) / this.cell), i2 = Math.floor((c.x + c.r) / this.cell);
      var j1 = Math.floor((c.y - c.r) / this.cell), j2 = Math.floor((c.y + c.r) / this.cell);
      for (var a = i1; a <= i2; a++) {
        for (var b = j1; b <= j2; b++) {
          var key = a + ',' + b;
          var list = this.cells.get(key);
          if (list) list.push(i); else this.cells.set(key, [i]);
        }
      }
    }
  }

  // How many circles the box {x, y, w, h} (centre and size) reaches, `margin`
  // around it counted in; with `stop`, 1 at the first.
  CircleIndex.prototype.count = function (box, margin, stop) {
    var x1 = box.x - box.w / 2 - margin, x2 = box.x + box.w / 2 + margin;
    var y1 = box.y - box.h / 2 - margin, y2 = box.y + box.h / 2 + margin;
    var seen = new Set();
    var found = 0;
    for (var a = Math.floor(x1 / this.cell); a <= Math.floor(x2 / this.cell); a++) {
      for (var b = Math.floor(y1 / this.cell); b <= Math.floor(y2 / this.cell); b++) {
        var list = this.cells.get(a + ',' + b);
        if (!list) continue;
        for (var k = 0; k < list.length; k++) {
          var i = list[k];
          if (seen.has(i)) continue;
          seen.add(i);
          var c = this.circles[i];
          var dx = c.x - Math.min(Math.max(c.x, x1), x2);
          var dy = c.y - Math.min(Math.max(c.y, y1), y2);
          if (dx * dx + dy * dy < c.r * c.r) {
            found++;
            if (stop) return found;
          }
        }
      }
    }
    return found;
  };

  // How far a box stands to one side of its term, in halves of its size:
  // none straight above, all of it from halfway round.
  function side(v) {
    if (Math.abs(v) < 1e-9) return 0;
    return Math.sign(v) * Math.min(1, Math.abs(v) * 2);
  }

  // How many circles the segment from (x1, y1) to (x2, y2) passes through.
  CircleIndex.prototype.crossed = function (x1, y1, x2, y2) {
    var box = { x: (x1 + x2) / 2, y: (y1 + y2) / 2, w: Math.abs(x2 - x1), h: Math.abs(y2 - y1) };
    var dx = x2 - x1, dy = y2 - y1;
    var length2 = dx * dx + dy * dy || 1;
    var found = 0;
    var seen = new Set();
    var self = this;
    var cell = this.cell;
    for (var a = Math.floor((box.x - box.w / 2) / cell); a <= Math.floor((box.x + box.w / 2) / cell); a++) {
      for (var b = Math.floor((box.y - box.h / 2) / cell); b <= Math.floor((box.y + box.h / 2) / cell); b++) {
        var list = self.cells.get(a + ',' + b);
        if (!list) continue;
        for (var k = 0; k < list.length; k++) {
          if (seen.has(list[k])) continue;
          seen.add(list[k]);
          var c = self.circles[list[k]];
          var t = Math.max(0, Math.min(1, ((c.x - x1) * dx + (c.y - y1) * dy) / length2));
          var ex = x1 + t * dx - c.x, ey = y1 + t * dy - c.y;
          if (ex * ex + ey * ey < c.r * c.r) found++;
        }
      }
    }
    return found;
  };

  function boxesOverlap(a, b, margin) {
    return Math.abs(a.x - b.x) * 2 < a.w + b.w + 2 * margin && Math.abs(a.y - b.y) * 2 < a.h + b.h + 2 * margin;
  }

  // Whether the segment from (x1, y1) to (x2, y2) crosses the box (centre
  // and size), by clipping it to the box (Liang-Barsky).
  function segmentHitsBox(x1, y1, x2, y2, box) {
    var t0 = 0, t1 = 1;
    var dx = x2 - x1, dy = y2 - y1;
    var edges = [[-dx, x1 - (box.x - box.w / 2)], [dx, box.x + box.w / 2 - x1],
                 [-dy, y1 - (box.y - box.h / 2)], [dy, box.y + box.h / 2 - y1]];
    for (var i = 0; i < 4; i++) {
      var p = edges[i][0], q = edges[i][1];
      if (p === 0) {
        if (q < 0) return false;
      } else {
        var t = q / p;
        if (p < 0) { if (t > t1) return false; if (t > t0) t0 = t; }
        else { if (t < t0) return false; if (t < t1) t1 = t; }
      }
    }
    return t0 < t1;
  }

  // Whether two segments cross (touching ends aside).
  function segmentsCross(a, b) {
    var d = function (p, q, r) { return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]); };
    var a1 = [a.x1, a.y1], a2 = [a.x2, a.y2], b1 = [b.x1, b.y1], b2 = [b.x2, b.y2];
    return d(a1, a2, b1) * d(a1, a2, b2) < 0 && d(b1, b2, a1) * d(b1, b2, a2) < 0;
  }

  // The line from the edge of a label's term to the nearest point of its box.
  function leaderLine(label, box) {
    var px = Math.min(Math.max(label.x, box.x - box.w / 2), box.x + box.w / 2);
    var py = Math.min(Math.max(label.y, box.y - box.h / 2), box.y + box.h / 2);
    var d = Math.hypot(px - label.x, py - label.y) || 1;
    return { x1: label.x + (px - label.x) * label.r / d, y1: label.y + (py - label.y) * label.r / d,
             x2: px, y2: py };
  }

  // Places labels, in the order given (the first get the nearest places).
  // Each label is {x, y, r} (its term's centre and radius) and {w, h} (its
  // box). `hard`: circles {x, y, r} no label may cover (the terms of the
  // coloured clusters; each label's own term is one too); `soft`: circles
  // to keep off where a place nearby allows (the other terms). `bounds`
  // {x1, y1, x2, y2}: the screen, which a label's term and box must lie in,
  // or null for none. Options: `gap` (room kept round circles and boxes,
  // default 2), `reach` (how far from its term a label may go, default 12
  // label heights plus 100), `line` (a label further than this from its
  // term gets a line to it, default 6).
  //
  // Returns for each label {x, y} (its box's centre), `shown`, `line`
  // ({x1, y1, x2, y2} from its term to its box, or null) and, for one not
  // shown, `reason`: "outside" (its term is off the screen) or "crowded".
  function placeLabels(labels, hard, soft, bounds, options) {
    options = options || {};
    var gap = options.gap === undefined ? 2 : options.gap;
    var lineAt = options.line === undefined ? 6 : options.line;
    var hardIndex = new CircleIndex(hard.concat(labels.map(function (l) { return { x: l.x, y: l.y, r: l.r }; })));
    var softIndex = new CircleIndex(soft);
    var boxes = [];
    var lines = [];
    var inBounds = function (box) {
      return !bounds || (box.x - box.w / 2 >= bounds.x1 + gap && box.x + box.w / 2 <= bounds.x2 - gap &&
                         box.y - box.h / 2 >= bounds.y1 + gap && box.y + box.h / 2 <= bounds.y2 - gap);
    };
    var free = function (box, line) {
      if (!inBounds(box)) return false;
      for (var i = 0; i < boxes.length; i++) {
        if (boxesOverlap(box, boxes[i], gap)) return false;
        if (line && segmentHitsBox(line.x1, line.y1, line.x2, line.y2, boxes[i])) return false;
      }
      for (var j = 0; j < lines.length; j++) {
        var l = lines[j];
        if (segmentHitsBox(l.x1, l.y1, l.x2, l.y2, box)) return false;
        if (line && segmentsCross(line, l)) return false;
      }
      return hardIndex.count(box, gap, true) === 0;
    };
    return labels.map(function (label) {
      var w = label.w;
      var h = label.h;
      if (bounds && (label.x < bounds.x1 || label.x > bounds.x2 || label.y < bounds.y1 || label.y > bounds.y2)) {
        return { x: label.x, y: label.y - label.r - h / 2 - gap, shown: false, line: null, reason: 'outside' };
      }
      var reach = options.reach === undefined ? 8 * h + 100 : options.reach;
      var step = Math.max(3, h / 3);
      // a place costs its distance, more the further from straight above,
      // more for each other term it covers, and far more for each coloured
      // term its line crosses (the label's own excepted)
      var best = null;
      for (var d = gap; d <= reach; d += step) {
        if (best && best.cost <= d) break;
        for (var a = 0; a < ANGLES.length; a++) {
          var cos = Math.cos(ANGLES[a]);
          var sin = Math.sin(ANGLES[a]);
          // the box's edge, not its centre, at distance d from the circle
          var box = { x: label.x + cos * (label.r + d) + side(cos) * w / 2, w: w,
                      y: label.y + sin * (label.r + d) + side(sin) * h / 2, h: h };
          var line = d > lineAt ? leaderLine(label, box) : null;
          if (!free(box, line)) continue;
          var cost = d + a * 0.15 * step + 0.75 * h * Math.min(softIndex.count(box, gap, false), 4);
          if (line) cost += 3 * h * (hardIndex.crossed(line.x1, line.y1, line.x2, line.y2));
          if (!best || cost < best.cost) best = { box: box, line: line, cost: cost };
        }
      }
      if (!best) {
        return { x: label.x, y: label.y - label.r - h / 2 - gap, shown: false, line: null, reason: 'crowded' };
      }
      boxes.push(best.box);
      if (best.line) lines.push(best.line);
      return { x: best.box.x, y: best.box.y, shown: true, line: best.line };
    });
  }

  var labels = { placeLabels: placeLabels, CircleIndex: CircleIndex, segmentHitsBox: segmentHitsBox,
                 segmentsCross: segmentsCross,
                 boxesOverlap: boxesOverlap };
  ns.labels = labels;
  if (typeof module === 'object' && module && module.exports) module.exports = labels;
})(typeof window !== 'undefined' ? window : globalThis);
