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

test('the layout is scaled to layout units, y turned down', () => {
  const positions = geometry.layoutPositions({ x: [0.5, -1], y: [1, -0.25] });
  assert.deepEqual(Array.from(positions), [500, -1000, -1000, 250]);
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

test('the terms on the screen: those not hidden that reach into it, none past 3000', () => {
  const positions = Float64Array.from([0, 0, 1000, 0, -30, 10, 50, 50]);
  const sizes = [1, 1, 2, 1];
  const hidden = Uint8Array.from([0, 0, 0, 1]);
  const circles = geometry.screenCircles(positions, sizes, hidden, 2, { x: 10, y: 20 }, 400, 300);
  const r = geometry.nodeRadius(1) * 2;
  // term 1 lies off the screen, term 2 reaches into it from the left, 3 is hidden
  assert.deepEqual(circles, [{ x: 10, y: 20, r }, { x: -50, y: 40, r: 2 * r }]);
  const many = 3001;
  const crowd = geometry.screenCircles(new Float64Array(2 * many), new Array(many).fill(1),
                                       new Uint8Array(many), 1, { x: 5, y: 5 }, 10, 10);
  assert.deepEqual(crowd, []);
});

// Labels of `w` by `h` pixels at terms of radius r, as the map places them.
const label = (x, y, extra) => Object.assign({ x, y, r: 10, w: 120, h: 21, first: false }, extra);
const overlaps = (a, b) => Math.abs(a.x - b.x) * 2 < a.w + b.w && Math.abs(a.y - b.y) * 2 < a.h + b.h;

test('labels go above their term where there is room, else below or aside, apart and on the screen', () => {
  const width = 500;
  const height = 400;
  // one alone: right above its term
  const [alone] = geometry.placeLabels([label(250, 200)], [], width, height);
  assert.deepEqual(alone, { x: 250, y: 200 - 10 - 21 / 2 - 2, shown: true });
  // a crowd of labels at nearby terms, among circles: more than there is room for
  const next = random(3);
  const labels = Array.from({ length: 60 }, () => label(40 + next() * 420, 30 + next() * 340));
  const circles = labels.map((l) => ({ x: l.x, y: l.y, r: l.r }));
  const places = geometry.placeLabels(labels, circles, width, height);
  const shown = [];
  places.forEach((place, i) => {
    if (!place.shown) return;
    const box = { x: place.x, y: place.y, w: labels[i].w, h: labels[i].h };
    assert.ok(box.x - box.w / 2 >= 0 && box.x + box.w / 2 <= width, 'within the width');
    assert.ok(box.y - box.h / 2 >= 0 && box.y + box.h / 2 <= height, 'within the height');
    for (const other of shown) assert.ok(!overlaps(box, other), 'labels shown stay apart');
    shown.push(box);
  });
  assert.ok(shown.length >= 5 && shown.length < labels.length, `${shown.length} shown`);
  // the first label (in order) takes the nearest place: the others give way
  assert.deepEqual(places[0], geometry.placeLabels([labels[0]], circles, width, height)[0]);
});

test('a label with no room waits, unless it is first (the selected cluster), above its term', () => {
  // a screen the label cannot fit into above or below its term
  const tight = [label(50, 20, { r: 5 }), label(50, 20, { r: 5, first: true })];
  const places = geometry.placeLabels([tight[0]], [], 200, 30);
  assert.equal(places[0].shown, false);
  const first = geometry.placeLabels([tight[1]], [], 200, 30)[0];
  assert.equal(first.shown, true);
  assert.equal(first.y, 20 - 5 - 21 / 2 - 2);
  // and kept within the width
  const edge = geometry.placeLabels([label(5, 20, { r: 5, first: true })], [], 200, 30)[0];
  assert.equal(edge.x, 120 / 2 + 2);
  // with room but no place clear of terms, it covers a term rather than wait
  const covered = geometry.placeLabels([label(100, 100)], [{ x: 100, y: 100, r: 500 }], 400, 400)[0];
  assert.equal(covered.shown, true);
});
