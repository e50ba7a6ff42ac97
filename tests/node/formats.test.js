// The number formats of the report's script (formats.js): p-values, the
// cluster table's cells and headers, the slider's cut-off, counts.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { part } = require('./helper.js');

const formats = part('formats');
const DASH = '\u2013';

test('p-values: two significant digits, below 0.001 in exponent form, a dash for none', () => {
  const cases = [
    [0.5, '0.50'], [0.0123, '0.012'], [0.001, '0.0010'], [0.000999, '1.0e-3'],
    [0.000123, '1.2e-4'], [1e-300, '1.0e-300'], [0, '0'], [1, '1.0'],
    [null, DASH], [undefined, DASH], [NaN, DASH], [Infinity, DASH], ['0.5', DASH]
  ];
  for (const [p, shown] of cases) assert.equal(formats.formatP(p), shown, String(p));
});

test("the cluster table's cells: figures in two decimals, counts and text as they are", () => {
  const cases = [
    ['score', 3, '3.00'], ['score', 17.6049, '17.60'], ['stability', 1, '1.00'],
    ['recovered', 0.5, '0.50'], ['score.up', 2, '2.00'], ['size', 12, '12'],
    ['genes', 2.5, '2.50'], ['scoreP', 0.00012, '1.2e-4'], ['scorePAdjusted', 0.04, '0.040'],
    ['description', 'cell "death" <b>', 'cell "death" <b>'], ['direction', 'up', 'up'],
    ['stability', null, DASH], ['direction', undefined, DASH], ['cluster', 3, '3']
  ];
  for (const [name, value, shown] of cases) {
    assert.equal(formats.formatCell(name, value), shown, name + ' ' + value);
  }
});

test('column headers: the known columns by name, one per condition, others as they are', () => {
  assert.equal(formats.columnLabel('cluster'), '#');
  assert.equal(formats.columnLabel('scorePAdjusted'), 'Score p (adj.)');
  assert.equal(formats.columnLabel('description'), 'Representative term');
  assert.equal(formats.columnLabel('score.<img src=x>'), 'Score: <img src=x>');
  assert.equal(formats.columnLabel('constructor'), 'constructor');
  assert.equal(formats.columnLabel('nothing known'), 'nothing known');
});

test("the similarity slider's cut-off: two decimals, three where it has them", () => {
  const cases = [[0.5, '0.50'], [0.49, '0.49'], [0.375, '0.375'], [1, '1.00'], [0, '0.00'],
                 ['0.7', '0.70'], [0.12345, '0.123']];
  for (const [value, shown] of cases) assert.equal(formats.formatCutoff(value), shown, String(value));
});

test('counts take their noun in the singular or plural; long texts are cut', () => {
  assert.equal(formats.countOf(1, 'term'), '1 term');
  assert.equal(formats.countOf(0, 'cluster'), '0 clusters');
  assert.equal(formats.countOf(2, 'gene'), '2 genes');
  assert.equal(formats.countOf(3637, 'term'), '3,637 terms');
  assert.equal(formats.shorten('abcdefghij', 10), 'abcdefghij');
  assert.equal(formats.shorten('abcdefghijk', 10), 'abcdefg...');
  assert.equal(formats.formatFixed(2.345, 1), '2.3');
  assert.equal(formats.formatFixed(null, 2), DASH);
});
