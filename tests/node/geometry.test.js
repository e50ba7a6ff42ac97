// The geometry of the map (geometry.js): hulls, the view that fits the
// terms, the terms on the screen and the placing of labels.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part } = require('./helper.js');

const geometry = part('geometry');

// The signed area of the triangle o, a, b, times 2: > 0 counter-clockwise.
const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);

// A generator of numbers in [0, 1) from a seed, the same on every run.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

test('the convex hull keeps the corners only, counter-clockwise', () => {
  // a square with points inside, on its edges and repeated
  const points = [[0, 0], [2, 0], [2, 2], [0, 2], [1, 1], [1, 0], [2, 1], [0.5, 1.5], [0, 0], [2, 2]];
  const hull = geometry.convexHull(points);
  assert.deepEqual(hull, [[0, 0], [2, 0], [2, 2], [0, 2]]);
  assert.deepEqual(points[1], [2, 0], 'the points given stay as they were');
  assert.deepEqual(geometry.convexHull([[1, 1], [0, 0], [2, 2]]), [[0, 0], [2, 2]]);
});

test('the convex hull of random points holds them all and turns one way', () => {
  const next = random(7);
  for (let round = 0; round < 20; round++) {
    const points = Array.from({ length: 5 + round * 10 }, () => [next() * 100 - 50, next() * 60]);
    const hull = geometry.convexHull(points);
    assert.ok(hull.length >= 3);
    for (let i = 0; i < hull.length; i++) {
      const a = hull[i];
      const b = hull[(i + 1) % hull.length];
      assert.ok(cross(a, b, hull[(i + 2) % hull.length]) > 0, 'strictly convex, counter-clockwise');
      for (const p of points) assert.ok(cross(a, b, p) >= -1e-9, 'every point on the inner side');
    }
  }
});

test('the layout is scaled to layout units, y turned down; terms outside it stand in rings round it', () => {
  const positions = geometry.layoutPositions({ x: [0.5, -1], y: [1, -0.25] });
  assert.deepEqual(Array.from(positions), [500, -1000, -1000, 250]);
  const n = 300;
  const x = Array.from({ length: n }, (_, i) => (i < 2 ? [0.5, -1][i] : null));
  const y = Array.from({ length: n }, (_, i) => (i < 2 ? [1, -0.25][i] : null));
  const around = geometry.layoutPositions({ x, y });
  assert.deepEqual(Array.from(around.slice(0, 4)), [500, -1000, -1000, 250]);
  const spacing = 2.5 * geometry.NODE_UNIT * 3;
  const placed = [];
  for (let i = 2; i < n; i++) {
    const p = [around[2 * i], around[2 * i + 1]];
    // past the layout's furthest term, apart from one another
    assert.ok(Math.hypot(p[0], p[1]) > Math.hypot(1000, 250) + spacing - 1e-9);
    for (const q of placed) assert.ok(Math.hypot(p[0] - q[0], p[1] - q[1]) > spacing * 0.99);
    placed.push(p);
  }
  // the first straight above the layout
  assert.ok(Math.abs(around[4]) < 1e-9 && around[5] < -1000);
});

test('the fitting view shows every term 30 pixels from the edges, centred', () => {
  const sizes = [1, 3, 0.5];
  const positions = Float64Array.from([-400, 100, 300, -200, 0, 600]);
  for (const [width, height] of [[800, 600], [300, 900], [61, 61]]) {
    const view = geometry.fittingView(positions, sizes, width, height);
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    sizes.forEach((size, i) => {
      const r = geometry.nodeRadius(size) * view.zoom;
      const x = positions[2 * i] * view.zoom + view.pan.x;
      const y = positions[2 * i + 1] * view.zoom + view.pan.y;
      left = Math.min(left, x - r); right = Math.max(right, x + r);
      top = Math.min(top, y - r); bottom = Math.max(bottom, y + r);
    });
    assert.ok(left >= 30 - 1e-9 && right <= width - 30 + 1e-9, `${width}: x in [${left}, ${right}]`);
    assert.ok(top >= 30 - 1e-9 && bottom <= height - 30 + 1e-9, `${height}: y in [${top}, ${bottom}]`);
    assert.ok(Math.abs(left + right - width) < 1e-9 && Math.abs(top + bottom - height) < 1e-9);
  }
  // a single small term is zoomed in 8 times at most; no term, no zoom
  assert.equal(geometry.fittingView(Float64Array.from([5, 5]), [0.5], 1000, 1000).zoom, 8);
  assert.deepEqual(geometry.fittingView(new Float64Array(0), [], 800, 600), { zoom: 1, pan: { x: 0, y: 0 } });
  // hidden terms are left out of the fit
  const shown = geometry.fittingView(positions, sizes, 800, 600, Uint8Array.from([0, 1, 0]));
  assert.deepEqual(shown, geometry.fittingView(Float64Array.from([-400, 100, 0, 600]), [1, 0.5], 800, 600));
});

test("the clusters' hulls go round their terms shown, dimmed when some are not lit", () => {
  const positions = Float64Array.from([0, 0, 100, 0, 0, 100, 500, 500]);
  const sizes = [1, 1, 1, 2];
  const clusters = [[0, 1, 2], [3], [1]];
  const colours = ['#111111', '#222222', '#333333'];
  const none = new Uint8Array(4);
  const hulls = geometry.clusterHulls(clusters, colours, positions, sizes, none, null);
  assert.deepEqual(hulls.map((hull) => [hull.cluster, hull.colour, hull.dim]),
                   [[1, '#111111', false], [2, '#222222', false], [3, '#333333', false]]);
  // each circle of radius r is taken 8 units out, at 12 points around it
  const reach = geometry.nodeRadius(1) + 8;
  for (const [x, y] of hulls[0].points) {
    const nearest = Math.min(...[0, 1, 2].map((t) => Math.hypot(x - positions[2 * t], y - positions[2 * t + 1])));
    assert.ok(Math.abs(nearest - reach) < 1e-9);
  }
  assert.equal(hulls[1].points.length, 12);
  // hidden terms leave the hull; a cluster all of whose terms are hidden has none
  const hidden = Uint8Array.from([0, 1, 0, 1]);
  const some = geometry.clusterHulls(clusters, colours, positions, sizes, hidden, null);
  assert.deepEqual(some.map((hull) => hull.cluster), [1]);
  assert.ok(Math.max(...some[0].points.map(([x]) => x)) <= reach + 1e-9, 'term 1 (at x = 100) left out');
  // lit terms: a cluster with a term not lit is dimmed, one all lit is not
  const lit = Uint8Array.from([1, 1, 0, 1]);
  assert.deepEqual(geometry.clusterHulls(clusters, colours, positions, sizes, none, lit).map((hull) => hull.dim),
                   [true, false, false]);
});
