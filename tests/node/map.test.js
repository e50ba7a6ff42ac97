// The map's links and caption (map.js), and the view put together from
// every part (velloria-report.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part, reportModel } = require('./helper.js');

const map = part('map');

// The links of the groups, as [from, to] pairs, with the group's style.
const drawn = (groups) => groups.flatMap((group) => {
  const pairs = [];
  for (let j = 0; j < group.links.length; j += 2) {
    pairs.push([group.links[j], group.links[j + 1], group.width, group.opacity]);
  }
  return pairs;
});

test('links are drawn from the cut-off up, between terms shown, wider and darker the more similar', () => {
  const model = reportModel();
  const none = new Uint8Array(model.n);
  // every link at the slider's floor
  const all = drawn(map.linkGroups(model, 0.49, none, null));
  assert.equal(all.length, 7);
  // links at 0.7 and above; and of those, none at the hidden term 4
  const strong = drawn(map.linkGroups(model, 0.7, none, null));
  assert.deepEqual(strong.map(([from, to]) => [from, to]).sort(), [[0, 1], [1, 2], [3, 4], [3, 5], [4, 5]]);
  const hidden = Uint8Array.from([0, 0, 0, 0, 1, 0, 0]);
  assert.deepEqual(drawn(map.linkGroups(model, 0.7, hidden, null)).map(([from, to]) => [from, to]).sort(),
                   [[0, 1], [1, 2], [3, 5]]);
  assert.equal(map.linkShown(model, 0.7, hidden, 3), false);
  assert.equal(map.linkShown(model, 0.7, hidden, 0), true);
  assert.equal(map.linkShown(model, model.data.links.similarity[1], none, 1), true, 'at the cut-off');
  // compared as the clustering compared it: 0.497 rounded to 2 decimals reaches 0.5
  assert.equal(map.linkShown(model, 0.5, none, 6), true);
  const unrounded = reportModel((data) => { data.similarityDigits = null; });
  assert.equal(map.linkShown(unrounded, 0.5, none, 6), false);
  // styled by the similarity rounded to tenths: 0.87 as 0.9, 0.846 as 0.8, 0.586 as 0.6
  const style = new Map(all.map(([from, to, width, opacity]) => [from + '-' + to, [width, opacity]]));
  const styleOf = (tenths) => {
    const strength = tenths / 10;
    return [1.5 * (0.5 + 1.5 * strength), 0.2 + 0.4 * strength];
  };
  assert.deepEqual(style.get('0-1'), styleOf(9));
  assert.deepEqual(style.get('3-4'), styleOf(8));
  assert.deepEqual(style.get('4-5'), styleOf(8));
  assert.deepEqual(style.get('0-2'), styleOf(6));
  assert.deepEqual(style.get('2-6'), styleOf(5));
});

test('with terms lit, the links not between two of them are dimmed; values beyond [0, 1] are clamped', () => {
  const model = reportModel((data) => { data.links.similarity[5] = 1.4; data.links.similarity[6] = -0.2; });
  const lit = Uint8Array.from([1, 1, 1, 0, 0, 0, 0]);
  const groups = drawn(map.linkGroups(model, -1, new Uint8Array(model.n), lit));
  const dim = groups.filter(([, , , opacity]) => opacity === 0.05).map(([from, to]) => [from, to]).sort();
  assert.deepEqual(dim, [[2, 6], [3, 4], [3, 5], [4, 5]]);
  const widths = new Map(groups.map(([from, to, width]) => [from + '-' + to, width]));
  assert.equal(widths.get('4-5'), 1.5 * (0.5 + 1.5 * 1));
  assert.equal(widths.get('2-6'), 1.5 * 0.5);
  // the map draws only the links it keeps
  model.drawnLinks = [0];
  assert.deepEqual(drawn(map.linkGroups(model, 0, new Uint8Array(model.n), null)).map(([f, t]) => [f, t]), [[0, 1]]);
});

const state = (extra) => Object.assign({ colour: 'cluster', similarityCutoff: 0.5, pCutoff: Infinity,
                                         allTerms: false }, extra);

test('the caption says what the map holds, how it is coloured and which links it draws', () => {
  assert.equal(map.captionText(reportModel(), state()),
               '7 terms, 2 clusters; node area: list genes; colour: cluster (grey: none); ' +
               'shaded: the terms of each coloured cluster; edges: kappa \u2265 0.50. ' +
               'Scroll to zoom, drag to pan or to move a term.');
  const model = reportModel((data) => {
    data.clusters.colour = ['#E16A86'];
    data.similarityLabel = 'combined similarity (k = 0.5)';
    data.similarityThreshold = 0.375;
    data.nesTop = 2.345;
  });
  model.drawnLinks = model.drawnLinks.slice(0, 3);
  model.nLinks = 123456;
  assert.equal(map.captionText(model, state({ colour: 'nes', similarityCutoff: 0.375 })),
               '7 terms, 2 clusters (the first 1 coloured and labelled); node area: list genes; ' +
               'colour: NES from blue (-2.3) to red (2.3); shaded: the terms of each coloured cluster; ' +
               'edges: combined similarity (k = 0.5) \u2265 0.375. The map draws the 3 strongest of ' +
               '123,456 links; the details of each term list all of its links. ' +
               'Scroll to zoom, drag to pan or to move a term.');
  const single = reportModel((data) => {
    data.terms = Object.fromEntries(Object.entries(data.terms).map(([k, v]) => [k, v && v.slice(0, 1)]));
    data.links = { from: [], to: [], similarity: [] };
    data.clusters = { terms: [], representative: [], colour: [] };
  });
  assert.ok(map.captionText(single, state()).startsWith('1 term, 0 clusters; node area: list genes; ' +
                                                          'colour: cluster (grey: none); edges: kappa'));
});

test('the caption follows the sliders and says which terms are left out', () => {
  const moved = map.captionText(reportModel(), state({ similarityCutoff: 0.73, pCutoff: 1e-4 }));
  assert.match(moved, /; edges: kappa \u2265 0\.73; terms: p \u2264 1\.0e-4\. /);
  // two terms outside the layout: counted, listed, or drawn round it
  const left = reportModel((data) => { data.terms.x[5] = null; data.terms.x[6] = null; });
  assert.ok(map.captionText(left, state()).startsWith('5 of 7 terms drawn, 2 clusters; '));
  assert.match(map.captionText(left, state()), / 2 other terms, not drawn, are listed under the map\./);
  assert.ok(map.captionText(left, state({ allTerms: true })).startsWith('7 terms, 2 clusters; '));
  assert.match(map.captionText(left, state({ allTerms: true })), / The 2 terms around the map stand outside its layout\./);
});

test('the view takes every part, each of its methods defined once', () => {
  const report = part('velloria-report');
  assert.equal(typeof report.render, 'function');
  const methods = ['table', 'map', 'details', 'heatmap', 'exports']
    .flatMap((name) => Object.keys(report[name].methods));
  assert.equal(new Set(methods).size, methods.length);
  for (const name of ['table', 'map', 'details', 'heatmap', 'exports']) {
    for (const [method, fn] of Object.entries(report[name].methods)) {
      assert.equal(report.View.prototype[method], fn, name + ': ' + method);
    }
  }
  for (const name of ['build', 'select', 'searchGene', 'makeController', 'renderTable', 'drawMap',
                      'showTerm', 'renderHeatmap', 'mapSvg', 'setSimilarityCutoff']) {
    assert.equal(typeof report.View.prototype[name], 'function', name);
  }
});
