// The tables the page saves (exports.js): CSV as R's write.csv() writes
// it, the clusters' genes as GMT.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part, reportModel } = require('./helper.js');

const exportsPart = part('exports');

test('CSV values as write.csv() writes them', () => {
  const cases = [
    ['text', '"text"'], ['say "hi"', '"say ""hi"""'], ['a,b\nc', '"a,b\nc"'], ['', '""'],
    [1.5, '1.5'], [1 / 3, '0.3333333333333333'], [1e-300, '1e-300'], [0, '0'], [-2, '-2'], [NaN, 'NA'], [Infinity, 'NA'],
    [null, 'NA'], [undefined, 'NA'], [true, 'TRUE'], [false, 'FALSE']
  ];
  for (const [value, written] of cases) assert.equal(exportsPart.csvValue(value), written, String(value));
  assert.equal(exportsPart.csv(['a', 'b "c"'], [[1, 'x'], [null, true]]),
               '"a","b ""c"""\n1,"x"\nNA,TRUE\n');
  assert.equal(exportsPart.csv(['a'], []), '"a"\n');
});

test('the cluster table as summary() gives it', () => {
  assert.equal(exportsPart.tableText(reportModel(), 'clusters.csv'), [
    '"cluster","score","stability","size","representative","description","genes"',
    '1,5,0.8,3,"GO:0002181","cytoplasmic translation",6',
    '2,4.25,NA,3,"GO:0006915","apoptotic process",7', ''].join('\n'));
});

test("the term table: each term's genes, clusters, best score and whether it represents one", () => {
  const lines = exportsPart.tableText(reportModel(), 'terms.csv').split('\n');
  assert.deepEqual(lines[0].split(','), ['"id"', '"description"', '"pValue"', '"pAdjust"', '"nGenes"',
                                         '"genes"', '"cluster"', '"clusters"', '"score"', '"representative"']);
  assert.equal(lines.length, 7 + 2);
  assert.equal(lines[1], '"GO:0006915","apoptotic process",0.000001,NA,6,"CASP3/CASP8/CASP9/BAX/BCL2/FAS",2,"2",4.25,TRUE');
  assert.equal(lines[5], '"GO:0002181","cytoplasmic translation",1e-9,NA,4,"RPL3/RPL4/RPS6/RPS3",1,"1",5,TRUE');
  // a term in no cluster, its description holding quotes and a tab
  assert.equal(lines[7], '"GO:0006096","glycolytic ""process""\twith a tab",NA,NA,4,"HK1/PFKM/PKM/casp3",NA,"",NA,FALSE');
  assert.equal(lines[8], '');
  // a term in two clusters; a p-value per result
  const model = reportModel((data) => {
    data.clusters.terms[0].push(0);
    data.results = ['up', 'down'];
    data.terms.pResults = [[0.1, 0, 0, 0, 0, 0, 0], [null, 1, 1, 1, 1, 1, 1]];
  });
  const both = exportsPart.tableText(model, 'terms.csv').split('\n');
  assert.ok(both[0].endsWith(',"representative","pValue.up","pValue.down"'));
  assert.ok(both[1].endsWith(',1,"1;2",5,TRUE,0.1,NA'), both[1]);
});

test("the clusters' genes as GMT: name, representative, genes, with no tab or line break in a field", () => {
  const gmt = exportsPart.tableText(reportModel((data) => {
    data.clusters.representative[1] = 6;
    data.genes[0] = 'CASP\t3\r\nX';
  }), 'clusters.gmt');
  assert.equal(gmt, [
    'cluster_1\tGO:0002181 cytoplasmic translation\tRPL3\tRPL4\tRPS6\tRPS3\tEEF2\tNOP56',
    'cluster_2\tGO:0006096 glycolytic "process" with a tab\tCASP 3 X\tCASP8\tCASP9\tBAX\tBCL2\tFAS\tTNF',
    ''].join('\n'));
  const none = reportModel((data) => {
    data.clusters = { terms: [], representative: [], colour: [] };
    data.clusterTable.columns = data.clusterTable.columns.map(() => []);
  });
  assert.equal(exportsPart.tableText(none, 'clusters.gmt'), '');
  assert.equal(exportsPart.tableText(none, 'clusters.csv'),
               '"cluster","score","stability","size","representative","description","genes"\n');
});

test('an unknown export is an error, not an empty file', () => {
  for (const kind of ['map.png', 'toString', '', 'constructor']) {
    assert.throws(() => exportsPart.tableText(reportModel(), kind), /unknown export/, kind);
  }
});
