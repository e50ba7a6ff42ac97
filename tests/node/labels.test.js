// Where the clusters' labels go (labels.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part } = require('./helper.js');

const labels = part('labels');

// A generator of numbers in [0, 1) from a seed, the same on every run.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const label = (x, y, extra) => Object.assign({ x, y, r: 10, w: 120, h: 21 }, extra);
const boxOf = (place, l) => ({ x: place.x, y: place.y, w: l.w, h: l.h });
// the least distance from a circle's centre to a box, against its radius
const covers = (box, c) => {
  const dx = c.x - Math.min(Math.max(c.x, box.x - box.w / 2), box.x + box.w / 2);
  const dy = c.y - Math.min(Math.max(c.y, box.y - box.h / 2), box.y + box.h / 2);
  return dx * dx + dy * dy < c.r * c.r;
};
const screen = { x1: 0, y1: 0, x2: 600, y2: 400 };

test('a label alone sits right above its term, without a line', () => {
  const [place] = labels.placeLabels([label(300, 200)], [], [], screen);
  assert.deepEqual(place, { x: 300, y: 200 - 10 - 2 - 21 / 2, shown: true, line: null });
});

test('labels in a crowd of coloured terms cover none of them, nor each other, and stay on the screen', () => {
  // the faults seen on a 487-term map: the first clusters' terms dense in
  // the middle, every label's term among them
  const next = random(5);
  const hard = Array.from({ length: 300 }, () => ({ x: 200 + next() * 200, y: 120 + next() * 160, r: 4 + next() * 8 }));
  const soft = Array.from({ length: 400 }, () => ({ x: next() * 600, y: next() * 400, r: 5 }));
  const wanted = hard.slice(0, 12).map((c) => label(c.x, c.y, { r: c.r, w: 80 + next() * 120 }));
  const places = labels.placeLabels(wanted, hard, soft, screen);
  const shown = [];
  places.forEach((place, i) => {
    if (!place.shown) return;
    const box = boxOf(place, wanted[i]);
    for (const c of hard) assert.ok(!covers(box, c), `label ${i} covers a coloured term`);
    for (const other of shown) assert.ok(!labels.boxesOverlap(box, other, 0), `label ${i} covers another`);
    assert.ok(box.x - box.w / 2 >= 0 && box.x + box.w / 2 <= 600 && box.y - box.h / 2 >= 0 && box.y + box.h / 2 <= 400);
    // moved away from its term: a line from the term's edge to the box
    if (place.line) {
      assert.ok(Math.abs(Math.hypot(place.line.x1 - wanted[i].x, place.line.y1 - wanted[i].y) - wanted[i].r) < 1e-9);
      assert.ok(Math.abs(place.line.x2 - box.x) <= box.w / 2 + 1e-9 && Math.abs(place.line.y2 - box.y) <= box.h / 2 + 1e-9);
    }
    shown.push(box);
  });
  assert.ok(shown.length >= 8, `${shown.length} of 12 shown`);
  assert.ok(places.some((place) => place.line), 'some had to move away, with a line');
});

test('a label keeps off the other terms where a place nearby allows, and covers them rather than vanish', () => {
  // grey terms right above and below: it goes aside
  const soft = [{ x: 300, y: 170, r: 12 }, { x: 300, y: 230, r: 12 }];
  const [aside] = labels.placeLabels([label(300, 200)], [], soft, screen);
  assert.ok(aside.shown && !covers(boxOf(aside, label(300, 200)), soft[0]) && !covers(boxOf(aside, label(300, 200)), soft[1]));
  // a field of grey terms everywhere: shown all the same, near its term
  const field = [];
  for (let x = 0; x <= 600; x += 15) for (let y = 0; y <= 400; y += 15) field.push({ x, y, r: 5 });
  const [over] = labels.placeLabels([label(300, 200)], [], field, screen);
  assert.equal(over.shown, true);
  assert.ok(Math.abs(over.y - 200) < 40);
});

test('a label whose term is off the screen, or that finds no free place, is left out', () => {
  const places = labels.placeLabels([label(-20, 200), label(300, 450), label(300, 200)], [], [], screen);
  assert.deepEqual(places.map((p) => [p.shown, p.reason]), [[false, 'outside'], [false, 'outside'], [true, undefined]]);
  // coloured terms all around, as far as a label may go
  const hard = [];
  for (let x = 0; x <= 600; x += 8) for (let y = 0; y <= 400; y += 8) hard.push({ x, y, r: 5 });
  const [crowded] = labels.placeLabels([label(300, 200)], hard, [], screen);
  assert.deepEqual([crowded.shown, crowded.reason, crowded.line], [false, 'crowded', null]);
  // without bounds and with the reach of the exports every label finds a place
  const all = labels.placeLabels(Array.from({ length: 12 }, (_, i) => label(300 + i, 200)), hard, [], null, { reach: 1e4 });
  assert.ok(all.every((p) => p.shown));
});

test('a later label covers no earlier line, and its own line crosses no earlier label', () => {
  const next = random(9);
  const hard = Array.from({ length: 200 }, () => ({ x: 250 + next() * 100, y: 150 + next() * 100, r: 6 }));
  const wanted = hard.slice(0, 10).map((c) => label(c.x, c.y, { r: c.r }));
  const places = labels.placeLabels(wanted, hard, [], screen);
  places.forEach((a, i) => places.forEach((b, j) => {
    if (i === j || !a.shown || !b.shown || !a.line) return;
    assert.ok(!labels.segmentHitsBox(a.line.x1, a.line.y1, a.line.x2, a.line.y2,
                                     { x: b.x, y: b.y, w: wanted[j].w - 1e-6, h: wanted[j].h - 1e-6 }), `${i} over ${j}`);
  }));
});

test('segments and boxes: crossing, touching from outside, inside', () => {
  const box = { x: 0, y: 0, w: 10, h: 10 };
  assert.equal(labels.segmentHitsBox(-10, 0, 10, 0, box), true);
  assert.equal(labels.segmentHitsBox(-10, 6, 10, 6, box), false);
  assert.equal(labels.segmentHitsBox(1, 1, 2, 2, box), true);
  assert.equal(labels.segmentHitsBox(-10, -10, -6, 10, box), false);
  const index = new labels.CircleIndex([{ x: 100, y: 100, r: 10 }, { x: 500, y: 5, r: 1 }], 48);
  assert.equal(index.count({ x: 100, y: 88, w: 20, h: 10 }, 0, false), 1);
  assert.equal(index.count({ x: 100, y: 88, w: 20, h: 10 }, -4, false), 0);
  assert.equal(index.count({ x: 100, y: 100, w: 900, h: 200 }, 0, false), 2);
});
