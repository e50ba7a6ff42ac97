/*
 * velloria's report page and enrichment map widget: DAVID's two-way heat
 * map of the selected cluster, its terms by its genes. Its cells (cells())
 * are pure, tested under node; the rest are methods of the view
 * (velloria-report.js).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var dom = ns.dom || require('./dom.js');
  var formats = ns.formats || require('./formats.js');
  var h = dom.h;
  var s = dom.s;

  // Cluster k's heat map: its terms (rows, in the cluster's order) by its
  // genes (columns), genes held by more of the terms first, then by name;
  // `holds[row]`, the genes of the row's term, as a Set.
  function cells(model, k) {
    var members = model.clusterTerms[k - 1];
    var genes = model.clusterGenes(k);
    var holds = members.map(function (t) { return new Set(model.terms.genes[t]); });
    var count = new Map();
    genes.forEach(function (g) {
      count.set(g, holds.reduce(function (n, set) { return n + (set.has(g) ? 1 : 0); }, 0));
    });
    var order = genes.slice().sort(function (a, b) {
      return count.get(b) - count.get(a) || (model.genes[a] < model.genes[b] ? -1 : model.genes[a] > model.genes[b] ? 1 : 0);
    });
    return { terms: members, genes: order, holds: holds };
  }

  var methods = {};

  methods.buildHeatmapSection = function () {
    this.heatmap = h('div', { class: 'vr-heatmap' });
    this.heatmapTitle = h('h2', { text: 'Genes by terms of the selected cluster' });
    return h('section', { class: 'vr-section' }, [this.heatmapTitle, this.heatmap]);
  };

  // The heat map of cluster k, or a hint for none (k null); a filled cell:
  // the term holds the gene.
  methods.renderHeatmap = function (k) {
    dom.clear(this.heatmap);
    var model = this.model;
    if (!k) {
      this.heatmapTitle.textContent = 'Genes by terms of the selected cluster';
      dom.append(this.heatmap, [h('p', { class: 'vr-note', text: 'Select a cluster to see which of its genes each of its terms holds.' })]);
      return;
    }
    var grid = cells(model, k);
    this.heatmapTitle.textContent = 'Cluster ' + k + ': ' + formats.countOf(grid.genes.length, 'gene') +
      ' by ' + formats.countOf(grid.terms.length, 'term');
    var cell = grid.genes.length > 150 ? 8 : 12;
    var context = dom.measureContext();
    context.font = '11px system-ui, sans-serif';
    var termLabels = grid.terms.map(function (t) { return formats.shorten(String(model.terms.description[t]), 50); });
    var widest = function (labels, least) {
      return labels.reduce(function (w, l) { return Math.max(w, context.measureText(l).width); }, least);
    };
    var left = Math.ceil(widest(termLabels, 40)) + 10;
    var geneLabels = grid.genes.map(function (g) { return String(model.genes[g]); });
    var top = Math.ceil(widest(geneLabels, 20)) + 10;
    var width = left + cell * grid.genes.length + 10;
    var height = top + cell * grid.terms.length + 10;
    var svg = s('svg', { width: width, height: height, viewBox: '0 0 ' + width + ' ' + height,
                         class: 'vr-heatmap-svg', role: 'img' });
    var filled = 0;
    var rects = s('g');
    grid.terms.forEach(function (t, row) {
      svg.appendChild(s('text', { x: left - 6, y: top + cell * row + cell * 0.75, 'text-anchor': 'end',
                                  'font-size': 11, text: termLabels[row] }, [s('title', { text: model.terms.id[t] + ' ' + model.terms.description[t] })]));
      grid.genes.forEach(function (g, column) {
        var on = grid.holds[row].has(g);
        if (on) filled++;
        rects.appendChild(s('rect', { x: left + cell * column, y: top + cell * row, width: cell - 1,
                                      height: cell - 1, fill: on ? '#2E7D32' : '#ECECEC',
                                      'data-on': on ? 1 : 0 }));
      });
    });
    svg.appendChild(rects);
    grid.genes.forEach(function (g, column) {
      var x = left + cell * column + cell * 0.7;
      svg.appendChild(s('text', { x: x, y: top - 6, transform: 'rotate(-90 ' + x + ' ' + (top - 6) + ')',
                                  'font-size': Math.min(11, cell), text: geneLabels[column] }));
    });
    this.heatmapInfo = { cluster: k, terms: grid.terms.map(function (t) { return model.terms.id[t]; }),
                         genes: geneLabels, filled: filled };
    dom.append(this.heatmap, [
      h('p', { class: 'vr-note', text: 'Green: the term holds the gene; grey: it does not. Genes held by more terms come first.' }),
      h('div', { class: 'vr-heatmap-scroll' }, [svg])
    ]);
  };

  var heatmap = { cells: cells, methods: methods };
  ns.heatmap = heatmap;
  if (typeof module === 'object' && module && module.exports) module.exports = heatmap;
})(typeof window !== 'undefined' ? window : globalThis);
