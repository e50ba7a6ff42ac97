// The model of the report's data (model.js) and what is read from it: the
// cluster table's order (table.js), the heat map's cells (heatmap.js) and
// the facts of the details (details.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part, reportData, reportModel } = require('./helper.js');

const { Model, MAX_DRAWN_EDGES } = part('model');
const table = part('table');
const heatmap = part('heatmap');
const details = part('details');
const DASH = '\u2013';

test('the model indexes the terms by cluster, their links and which represent a cluster', () => {
  const model = reportModel();
  assert.equal(model.n, 7);
  assert.equal(model.nClusters, 2);
  assert.deepEqual(model.termClusters, [[2], [2], [2], [1], [1], [1], []]);
  assert.deepEqual(Array.from(model.isRepresentative), [1, 0, 0, 0, 1, 0, 0]);
  // each link, by its index, at both of its terms
  assert.deepEqual(model.adjacency, [[0, 1], [0, 2], [1, 2, 6], [3, 4], [3, 5], [4, 5], [6]]);
  assert.deepEqual(model.drawnLinks, [0, 1, 2, 3, 4, 5, 6]);
  assert.equal(model.similarityLabel, 'kappa');
  // a term in two clusters lists them best first
  const twice = reportModel((data) => { data.clusters.terms[1].push(3); });
  assert.deepEqual(twice.termClusters[3], [1, 2]);
});

test('a map of more links than it draws keeps the strongest, ties in their order', () => {
  const extra = MAX_DRAWN_EDGES + 5;
  const model = reportModel((data) => {
    const links = { from: [], to: [], similarity: [] };
    for (let e = 0; e < extra; e++) {
      links.from.push(e % 6);
      links.to.push(6);
      // five weak links, then equally strong ones
      links.similarity.push(e < 5 ? 0.1 + e / 100 : 0.9);
    }
    data.links = links;
  });
  assert.equal(model.nLinks, extra);
  assert.equal(model.drawnLinks.length, MAX_DRAWN_EDGES);
  // the five weak ones go, and of the strong ones (all equal) none: in order
  assert.equal(model.drawnLinks[0], 5);
  assert.equal(model.drawnLinks[MAX_DRAWN_EDGES - 1], extra - 1);
  assert.ok(model.drawnLinks.every((e, i) => i === 0 || e > model.drawnLinks[i - 1]));
});

test('genes are found by name in any case, without surrounding spaces, with their terms', () => {
  const model = reportModel();
  const cases = [['CASP3', 0], ['casp3', 0], ['  Bax ', 3], ['PKM', 15], ['pkm2', -1], ['', -1],
                 ['toString', -1]];
  for (const [name, index] of cases) assert.equal(model.geneIndex(name), index, name);
  // "casp3" is a gene of its own in the data, found under CASP3's name first
  assert.deepEqual(model.termsOfGene(0), [0, 1, 2]);
  assert.deepEqual(model.termsOfGene(16), [6]);
  assert.deepEqual(model.termsOfGene(model.geneIndex('rpl3')), [3, 4, 5]);
  // a cluster's genes: in its terms' order, each once
  assert.deepEqual(model.clusterGenes(1), [7, 8, 9, 10, 11, 12]);
  assert.deepEqual(model.clusterGenes(2), [0, 1, 2, 3, 4, 5, 6]);
});

test("a cluster's label: rank, description cut to 40 characters, direction and stability", () => {
  const model = reportModel((data) => {
    data.terms.description[4] = 'a description of many words, longer than the label has room for';
    data.clusterTable.names.push('direction');
    data.clusterTable.columns.push(['up', null]);
  });
  assert.equal(model.clusterLabel(1), '1  a description of many words, longer t... (up) [stability 0.80]');
  assert.equal(model.clusterLabel(2), `2  apoptotic process [stability ${DASH}]`);
  assert.equal(reportModel((data) => {
    data.clusterTable.names.splice(2, 1);
    data.clusterTable.columns.splice(2, 1);
  }).clusterLabel(2), '2  apoptotic process');
});

test("a term's links, the most similar terms first, ties in their order", () => {
  const model = reportModel((data) => { data.links.similarity[4] = data.links.similarity[3]; });
  assert.deepEqual(model.termLinks(2), [2, 1, 6]);
  assert.deepEqual(model.termLinks(3), [3, 4]);
  assert.deepEqual(model.termLinks(6), [6]);
});

test("the similarity slider starts at the threshold, or lower to keep every link", () => {
  const cases = [
    // threshold, the decimals the clustering rounds to, links' values, least value of the slider
    [0.5, 2, [0.5, 0.9], 0.5],
    // 0.497 reached 0.5 once rounded: the slider starts at 0.50, not 0.49
    [0.5, 2, [0.9, 0.497, 0.6], 0.5],
    [0.5, null, [0.9, 0.497, 0.6], 0.49],
    [0.5, 2, [0.9, 0.494], 0.49],
    [0.375, null, [0.375, 0.4], 0.375],
    [0.375, null, [0.3749, 0.4], 0.374],
    [1.2, 2, [1, 1], 1],
    [0.5, 2, [], 0.5]
  ];
  for (const [threshold, digits, values, floor] of cases) {
    const model = new Model(reportData((data) => {
      data.similarityThreshold = threshold;
      data.similarityDigits = digits;
      data.links = { from: values.map(() => 0), to: values.map(() => 1), similarity: values };
    }));
    assert.equal(model.similarityFloor(), floor, `${threshold} ${values}`);
  }
});

test('the p-value slider spans the powers of ten of the p-values above 0', () => {
  const cases = [
    [[1e-9, 0.001, null, 0.02], [-9, -1]],
    [[0, 3e-5, 0.04], [-5, -1]],
    [[0.01, 0.01], [-2, -1]],
    [[0.05, 1], [-2, 0]],
    [[null, 0], [-10, 0]],
    [[], [-10, 0]]
  ];
  for (const [p, range] of cases) {
    const model = reportModel((data) => { data.terms.pValue = p; });
    assert.deepEqual(model.pRange(), range, String(p));
  }
});

test('the cluster table: its columns, its filter on the cells as shown, its sorting', () => {
  const names = ['cluster', 'score', 'representative', 'size', 'description', 'genes'];
  assert.deepEqual(table.shownColumns(names), ['cluster', 'description', 'score', 'size', 'genes']);
  assert.equal(table.firstDescending('score'), true);
  assert.equal(table.firstDescending('score.up'), true);
  for (const name of ['cluster', 'description', 'representative', 'direction', 'scoreP']) {
    assert.equal(table.firstDescending(name), false, name);
  }
  // five clusters, with ties and missing values
  const model = reportModel((data) => {
    data.clusters.terms = [[0], [1], [2], [3], [4]];
    data.clusters.representative = [0, 1, 2, 3, 4];
    data.clusterTable = {
      names: ['cluster', 'score', 'stability', 'description'],
      columns: [[1, 2, 3, 4, 5], [3.5, 9, 3.5, 0.25, 12], [0.5, null, 0.9, 0.5, null],
                ['Cell death', 'DNA repair', 'cell cycle', '"quoted" death', 'translation']]
    };
  });
  const cases = [
    // filter, column, descending, ranks
    ['', 'cluster', false, [1, 2, 3, 4, 5]],
    ['', 'cluster', true, [5, 4, 3, 2, 1]],
    ['', 'score', true, [5, 2, 1, 3, 4]],
    ['', 'score', false, [4, 1, 3, 2, 5]],
    ['', 'stability', false, [1, 4, 3, 2, 5]],
    ['', 'stability', true, [3, 1, 4, 2, 5]],
    // texts by their characters' codes: capitals before small letters
    ['', 'description', false, [4, 1, 2, 3, 5]],
    ['DEATH', 'cluster', false, [1, 4]],
    ['  death ', 'score', true, [1, 4]],
    ['"quoted"', 'cluster', false, [4]],
    // as shown: the score 3.5 is "3.50", a missing stability a dash
    ['3.50', 'cluster', false, [1, 3]],
    ['0.25', 'cluster', false, [4]],
    [DASH, 'cluster', false, [2, 5]],
    ['nothing like it', 'cluster', false, []]
  ];
  for (const [filter, column, descending, ranks] of cases) {
    assert.deepEqual(table.ranks(model, filter, column, descending), ranks,
                     `${filter} ${column} ${descending}`);
  }
});

test("the heat map: a cluster's terms by its genes, those held by more terms first, then by name", () => {
  const model = reportModel((data) => { data.terms.genes[5] = [12, 7, 11]; });
  const cells = heatmap.cells(model, 1);
  assert.deepEqual(cells.terms, [4, 3, 5]);
  // RPL3 (7) in all three terms; EEF2 (11), RPL4, RPS3 and RPS6 in two; NOP56 in one
  assert.deepEqual(cells.genes.map((g) => model.genes[g]), ['RPL3', 'EEF2', 'RPL4', 'RPS3', 'RPS6', 'NOP56']);
  assert.deepEqual(cells.holds.map((set) => [...set].sort((a, b) => a - b)),
                   [[7, 8, 9, 10], [7, 8, 9, 10, 11], [7, 11, 12]]);
});

test("the details: a term's facts, with NES and each result's p-value where there are any", () => {
  assert.deepEqual(details.termFacts(reportModel(), 6), [
    ['Term', 'GO:0006096'], ['Description', 'glycolytic "process"\twith a tab'], ['p-value', DASH],
    ['Adjusted p-value', DASH], ['Count (list genes)', '4']]);
  const model = reportModel((data) => {
    data.terms.nes = [1.234, -2, null, 0, 1, 1, 1];
    data.results = ['up', '<b>down</b>'];
    data.terms.pResults = [[0.5, 0.01, 0.1, 0.2, 0.3, 0.4, 0.5], [0.00002, null, 1, 1, 1, 1, 1]];
  });
  assert.deepEqual(details.termFacts(model, 0).slice(5),
                   [['NES', '1.23'], ['p-value, up', '0.50'], ['p-value, <b>down</b>', '2.0e-5']]);
  assert.deepEqual(details.termFacts(model, 2)[5], ['NES', DASH]);
  // a cluster's: its row of the table as shown, but the rank
  assert.deepEqual(details.clusterFacts(reportModel(), 2), [
    ['Score', '4.25'], ['Stability', DASH], ['Terms', '3'], ['Representative', 'GO:0006915'],
    ['Representative term', 'apoptotic process'], ['Genes', '7']]);
});
