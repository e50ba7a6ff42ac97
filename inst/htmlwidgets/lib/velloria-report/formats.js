/*
 * velloria's report page and enrichment map widget: how numbers and the
 * cluster table's cells are written. Pure functions, tested under node
 * (tests/node).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};

  var DASH = '\u2013';

  function isNumber(x) {
    return typeof x === 'number' && isFinite(x);
  }

  // A p-value in two significant digits, under 0.001 as 1.2e-5; a dash
  // when there is none.
  function formatP(p) {
    if (!isNumber(p)) return DASH;
    if (p === 0) return '0';
    return p < 0.001 ? p.toExponential(1) : p.toPrecision(2);
  }

  function formatFixed(x, digits) {
    return isNumber(x) ? x.toFixed(digits) : DASH;
  }

  // A cut-off of the similarity slider: two decimals, or three where a
  // threshold has them (the combined similarity's 0.375).
  function formatCutoff(value) {
    var cutoff = Number(value);
    var shown = cutoff.toFixed(2);
    if (Number(shown) !== cutoff) shown = String(Math.round(1000 * cutoff) / 1000);
    return shown;
  }

  // The step of the similarity slider from `floor`: hundredths, or the
  // floor's own decimals where it has more (0.375: thousandths).
  function cutoffStep(floor) {
    var decimals = 2;
    while (decimals < 6 && Math.abs(Math.round(floor * Math.pow(10, decimals)) - floor * Math.pow(10, decimals)) > 1e-6) {
      decimals++;
    }
    return Math.pow(10, -decimals);
  }

  // "1 term", "2 terms", "3,637 terms": a count with its noun, singular or
  // plural, thousands marked as R's print() marks them.
  function countOf(n, noun) {
    return n.toLocaleString('en') + ' ' + (n === 1 ? noun : noun + 's');
  }

  // `text` cut to `room` characters, the last three of them "...".
  function shorten(text, room) {
    return text.length > room ? text.slice(0, room - 3) + '...' : text;
  }

  var COLUMN_LABELS = {
    cluster: '#', score: 'Score', stability: 'Stability', recovered: 'Recovered',
    scoreP: 'Score p', scorePAdjusted: 'Score p (adj.)', size: 'Terms',
    representative: 'Representative', description: 'Representative term', genes: 'Genes',
    direction: 'Direction'
  };

  // The header of a column of summary() in the cluster table (a name such
  // as "constructor" is no key of the labels, whatever Object holds).
  function columnLabel(name) {
    if (Object.prototype.hasOwnProperty.call(COLUMN_LABELS, name)) return COLUMN_LABELS[name];
    if (name.slice(0, 6) === 'score.') return 'Score: ' + name.slice(6);
    return name;
  }

  // Columns of figures with two decimals, whatever their value.
  function fractional(name) {
    return name === 'score' || name === 'stability' || name === 'recovered' ||
      name.slice(0, 6) === 'score.';
  }

  // A cell of the cluster table: p-values as formatP(), the scores and
  // stabilities and any fraction in two decimals, whole numbers and text as
  // they are, a dash for a missing value.
  function formatCell(name, value) {
    if (value === null || value === undefined) return DASH;
    if (name === 'scoreP' || name === 'scorePAdjusted') return formatP(value);
    if (typeof value === 'number' && (fractional(name) || Math.round(value) !== value)) {
      return value.toFixed(2);
    }
    return String(value);
  }

  var formats = { isNumber: isNumber, formatP: formatP, formatFixed: formatFixed,
                  formatCutoff: formatCutoff, cutoffStep: cutoffStep, countOf: countOf, shorten: shorten,
                  columnLabel: columnLabel, formatCell: formatCell };
  ns.formats = formats;
  if (typeof module === 'object' && module && module.exports) module.exports = formats;
})(typeof window !== 'undefined' ? window : globalThis);
