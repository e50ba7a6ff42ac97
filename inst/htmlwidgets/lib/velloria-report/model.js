/*
 * velloria's report page and enrichment map widget: the model, what the
 * data say, indexed. The data are those that R/report_annotation.R writes:
 * columns of values, term, gene and cluster indices from 0 (cluster ranks
 * from 1 in the model's methods). Pure, tested under node (tests/node).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var formats = ns.formats || require('./formats.js');

  // The map draws at most this many links, the strongest; the details list
  // them all.
  var MAX_DRAWN_EDGES = 100000;

  function Model(data) {
    var terms = data.terms;
    var n = terms.id.length;
    this.data = data;
    this.n = n;
    this.terms = terms;
    this.genes = data.genes;
    // what the links measure: kappa, or one of the other similarities
    this.similarityLabel = data.similarityLabel || 'kappa';
    this.table = {};
    for (var c = 0; c < data.clusterTable.names.length; c++) {
      this.table[data.clusterTable.names[c]] = data.clusterTable.columns[c];
    }
    this.clusterTerms = data.clusters.terms;
    this.nClusters = this.clusterTerms.length;
    // the terms the map's layout holds (the others have no place, x null),
    // and those of the coloured clusters, which labels keep clear of
    this.drawn = new Uint8Array(n);
    this.nDrawn = 0;
    for (var d = 0; d < n; d++) {
      if (formats.isNumber(terms.x[d])) { this.drawn[d] = 1; this.nDrawn++; }
    }
    this.colouredTerms = new Uint8Array(n);
    for (var c2 = 0; c2 < data.clusters.colour.length; c2++) {
      var colouredRow = this.clusterTerms[c2];
      for (var m = 0; m < colouredRow.length; m++) this.colouredTerms[colouredRow[m]] = 1;
    }
    // each link's similarity as the clustering compared it with its
    // threshold: rounded half up to similarityDigits decimals, where it
    // rounds
    var digits = data.similarityDigits;
    var similarity = data.links.similarity;
    this.linkValues = similarity;
    if (formats.isNumber(digits)) {
      var unit = Math.pow(10, digits);
      this.linkValues = similarity.map(function (v) { return Math.floor(v * unit + 0.5 + 1e-9) / unit; });
    }
    // each term's clusters (ranks from 1), best first
    var termClusters = [];
    for (var i = 0; i < n; i++) termClusters.push([]);
    this.clusterTerms.forEach(function (members, k) {
      members.forEach(function (t) { termClusters[t].push(k + 1); });
    });
    this.termClusters = termClusters;
    this.isRepresentative = new Uint8Array(n);
    var self = this;
    data.clusters.representative.forEach(function (t) { self.isRepresentative[t] = 1; });
    // each term's links (indices into data.links)
    var links = data.links;
    var adjacency = [];
    for (i = 0; i < n; i++) adjacency.push([]);
    for (var e = 0; e < links.from.length; e++) {
      adjacency[links.from[e]].push(e);
      adjacency[links.to[e]].push(e);
    }
    this.adjacency = adjacency;
    this.nLinks = links.from.length;
    // the links the map draws: all, or the strongest MAX_DRAWN_EDGES
    var order = [];
    for (e = 0; e < this.nLinks; e++) order.push(e);
    if (order.length > MAX_DRAWN_EDGES) {
      order.sort(function (a, b) { return links.similarity[b] - links.similarity[a] || a - b; });
      order = order.slice(0, MAX_DRAWN_EDGES);
    }
    this.drawnLinks = order;
    this.geneTerms = null;
    this.geneByName = null;
  }

  // The terms (indices) that hold gene `g`, by an index built on first use.
  Model.prototype.termsOfGene = function (g) {
    if (!this.geneTerms) {
      var lists = [];
      for (var k = 0; k < this.genes.length; k++) lists.push([]);
      var termGenes = this.terms.genes;
      for (var t = 0; t < this.n; t++) {
        for (var j = 0; j < termGenes[t].length; j++) lists[termGenes[t][j]].push(t);
      }
      this.geneTerms = lists;
    }
    return this.geneTerms[g];
  };

  // The index of a gene by its name in any case, without surrounding
  // spaces, or -1; of names that differ in case only, the first.
  Model.prototype.geneIndex = function (name) {
    if (!this.geneByName) {
      var map = new Map();
      for (var g = 0; g < this.genes.length; g++) {
        var key = String(this.genes[g]).toLowerCase();
        if (!map.has(key)) map.set(key, g);
      }
      this.geneByName = map;
    }
    var found = this.geneByName.get(String(name).trim().toLowerCase());
    return found === undefined ? -1 : found;
  };

  // A cluster's genes (indices) in the order its terms hold them, each once.
  Model.prototype.clusterGenes = function (k) {
    var seen = new Set();
    var genes = [];
    var termGenes = this.terms.genes;
    this.clusterTerms[k - 1].forEach(function (t) {
      termGenes[t].forEach(function (g) {
        if (!seen.has(g)) { seen.add(g); genes.push(g); }
      });
    });
    return genes;
  };

  Model.prototype.clusterScore = function (k) {
    return this.table.score[k - 1];
  };

  // The label of a cluster's representative: rank, description cut to 40
  // characters, and the direction or stability where there is one.
  Model.prototype.clusterLabel = function (k) {
    var t = this.data.clusters.representative[k - 1];
    var label = k + '  ' + formats.shorten(String(this.terms.description[t]), 40);
    if (this.table.direction && this.table.direction[k - 1]) {
      label += ' (' + this.table.direction[k - 1] + ')';
    }
    if (this.table.stability) label += ' [stability ' + formats.formatFixed(this.table.stability[k - 1], 2) + ']';
    return label;
  };

  // Term t's links (indices into data.links), the most similar terms first.
  Model.prototype.termLinks = function (t) {
    var similarity = this.data.links.similarity;
    return this.adjacency[t].slice().sort(function (a, b) {
      return similarity[b] - similarity[a] || a - b;
    });
  };

  // Link e's similarity as the clustering compared it with its threshold.
  Model.prototype.linkValue = function (e) {
    return this.linkValues[e];
  };

  // The least value of the similarity slider, where it starts: the
  // clustering's threshold (1 at most), which every link reaches as the
  // clustering compared them; below it only for links that do not (data
  // made elsewhere), in the slider's steps.
  Model.prototype.similarityFloor = function () {
    var floor = Math.min(this.data.similarityThreshold, 1);
    var step = formats.cutoffStep(floor);
    this.linkValues.forEach(function (v) {
      if (v < floor - 1e-12) floor = Math.floor(v / step + 1e-9) * step;
    });
    return Number(floor.toFixed(10));
  };

  // The range of the p-value slider, in powers of ten: from the smallest p
  // above 0 down to its power, to the largest up to its power, at least
  // one power apart; [-10, 0] without any.
  Model.prototype.pRange = function () {
    var smallest = Infinity;
    var largest = 0;
    this.terms.pValue.forEach(function (p) {
      if (formats.isNumber(p) && p > 0) {
        smallest = Math.min(smallest, p);
        largest = Math.max(largest, p);
      }
    });
    var low = isFinite(smallest) ? Math.floor(Math.log10(smallest)) : -10;
    var high = isFinite(smallest) ? Math.ceil(Math.log10(largest)) : 0;
    if (high <= low) high = low + 1;
    return [low, high];
  };

  var model = { Model: Model, MAX_DRAWN_EDGES: MAX_DRAWN_EDGES };
  ns.model = model;
  if (typeof module === 'object' && module && module.exports) module.exports = model;
})(typeof window !== 'undefined' ? window : globalThis);
