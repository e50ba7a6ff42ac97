/*
 * velloria's report page and enrichment map widget (annotationReport(),
 * enrichmentMapWidget()): the header, the cluster table, the enrichment map
 * (cytoscape.js), term details, gene search, the cluster heat map, the
 * sliders and the exports, built from the data that R/annotation_report.R
 * writes (columns of values; term, gene and cluster indices from 0).
 *
 * Every text of the data (term ids, descriptions, gene names, titles) comes
 * from users' files: it enters the page through textContent, attribute
 * setters of the DOM and the XML serializer only, never as markup.
 *
 * VelloriaReport.render(container, data, options) builds the view and
 * returns its controller, which is also window.velloriaReport: the page's
 * own state queries, for the tests and for scripts.
 */
(function (global) {
  'use strict';

  // The map draws at most this many links, the strongest; the details list
  // them all.
  var MAX_DRAWN_EDGES = 100000;
  // Layout units per unit of R's layout, which spans [-1, 1].
  var SCALE = 1000;
  // Node diameter per unit of plotEnrichmentMap()'s symbol size (0.5 to 3),
  // in layout units: the proportions of the 2000 x 1600 pixel PNG.
  var NODE_UNIT = 29;
  // Labels keep this size on the screen, in pixels, whatever the zoom.
  var LABEL_PX = 13;
  var UNCLUSTERED_SHOWN = 100;
  var SVG_NS = 'http://www.w3.org/2000/svg';

  // ---- small helpers ------------------------------------------------------

  // An element with properties (text: its text; class; on<event>: a
  // listener; anything else: an attribute) and children (nodes or strings).
  function h(tag, props, children) {
    var node = document.createElement(tag);
    setProps(node, props);
    append(node, children);
    return node;
  }

  function s(tag, props, children) {
    var node = document.createElementNS(SVG_NS, tag);
    setProps(node, props);
    append(node, children);
    return node;
  }

  function setProps(node, props) {
    if (!props) return;
    Object.keys(props).forEach(function (key) {
      var value = props[key];
      if (value === undefined || value === null) return;
      if (key === 'text') node.textContent = String(value);
      else if (key === 'class') node.setAttribute('class', value);
      else if (key.slice(0, 2) === 'on') node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, String(value));
    });
  }

  function append(node, children) {
    (children || []).forEach(function (child) {
      if (child === null || child === undefined || child === false) return;
      node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
    });
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  function isNumber(x) {
    return typeof x === 'number' && isFinite(x);
  }

  function formatP(p) {
    if (!isNumber(p)) return '\u2013';
    if (p === 0) return '0';
    return p < 0.001 ? p.toExponential(1) : p.toPrecision(2);
  }

  function formatFixed(x, digits) {
    return isNumber(x) ? x.toFixed(digits) : '\u2013';
  }

  // "1 term", "2 terms": a count with its noun, singular or plural.
  function countOf(n, noun) {
    return n + ' ' + (n === 1 ? noun : noun + 's');
  }

  function shorten(text, room) {
    return text.length > room ? text.slice(0, room - 3) + '...' : text;
  }

  // A value for a CSV file as R's write.csv() writes it: strings quoted with
  // inner quotes doubled, NA for missing values, TRUE and FALSE.
  function csvValue(value) {
    if (value === null || value === undefined) return 'NA';
    if (typeof value === 'number') return isFinite(value) ? String(value) : 'NA';
    if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
    return '"' + String(value).replace(/"/g, '""') + '"';
  }

  // The convex hull of points [x, y], counter-clockwise (Andrew's monotone chain).
  function convexHull(points) {
    var sorted = points.slice().sort(function (a, b) { return a[0] - b[0] || a[1] - b[1]; });
    var cross = function (o, a, b) {
      return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    var lower = [];
    var upper = [];
    sorted.forEach(function (p) {
      while (lower.length >= 2 && cross(lower[lower.length - 2], lower[lower.length - 1], p) <= 0) lower.pop();
      lower.push(p);
    });
    sorted.slice().reverse().forEach(function (p) {
      while (upper.length >= 2 && cross(upper[upper.length - 2], upper[upper.length - 1], p) <= 0) upper.pop();
      upper.push(p);
    });
    return lower.slice(0, -1).concat(upper.slice(0, -1));
  }

  function csv(names, rows) {
    var lines = [names.map(csvValue).join(',')];
    rows.forEach(function (row) { lines.push(row.map(csvValue).join(',')); });
    return lines.join('\n') + '\n';
  }

  // A field of a tab-separated line: no tab or line break inside.
  function gmtField(text) {
    return String(text).replace(/[\t\r\n]+/g, ' ');
  }

  function download(name, content, type) {
    var blob = content instanceof Blob ? content : new Blob([content], { type: type });
    var url = URL.createObjectURL(blob);
    var link = h('a', { href: url, download: name });
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    // the browser reads the blob after the click returns, later on a busy
    // machine: free it only well after
    setTimeout(function () { URL.revokeObjectURL(url); }, 40000);
  }

  var COLUMN_LABELS = {
    cluster: '#', score: 'Score', stability: 'Stability', recovered: 'Recovered',
    scoreP: 'Score p', scorePAdjusted: 'Score p (adj.)', size: 'Terms',
    representative: 'Representative', description: 'Representative term', genes: 'Genes',
    direction: 'Direction'
  };

  function columnLabel(name) {
    if (COLUMN_LABELS[name]) return COLUMN_LABELS[name];
    if (name.slice(0, 6) === 'score.') return 'Score: ' + name.slice(6);
    return name;
  }

  // Columns of figures with two decimals, whatever their value.
  function fractional(name) {
    return name === 'score' || name === 'stability' || name === 'recovered' ||
      name.slice(0, 6) === 'score.';
  }

  function formatCell(name, value) {
    if (value === null || value === undefined) return '\u2013';
    if (name === 'scoreP' || name === 'scorePAdjusted') return formatP(value);
    if (typeof value === 'number' && (fractional(name) || Math.round(value) !== value)) {
      return value.toFixed(2);
    }
    return String(value);
  }

  // The columns of the cluster table as shown: the rank, the description of
  // the representative (its id in the tooltip), then the figures; the
  // exported table keeps the columns of summary().
  function shownColumns(names) {
    var rest = names.filter(function (name) {
      return name !== 'cluster' && name !== 'description' && name !== 'representative';
    });
    return ['cluster', 'description'].concat(rest);
  }

  // ---- the model: what the data say, indexed --------------------------------

  function Model(data) {
    var terms = data.terms;
    var n = terms.id.length;
    this.data = data;
    this.n = n;
    this.terms = terms;
    this.genes = data.genes;
    // what the links measure: kappa, or one of EnrichmentMap's similarities
    this.similarity = data.similarity || 'kappa';
    this.table = {};
    for (var c = 0; c < data.clusterTable.names.length; c++) {
      this.table[data.clusterTable.names[c]] = data.clusterTable.columns[c];
    }
    this.clusterTerms = data.clusters.terms;
    this.nClusters = this.clusterTerms.length;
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
      order.sort(function (a, b) { return links.kappa[b] - links.kappa[a] || a - b; });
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

  // The index of a gene by its name in any case, or -1.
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
    var label = k + '  ' + shorten(String(this.terms.description[t]), 40);
    if (this.table.direction && this.table.direction[k - 1]) {
      label += ' (' + this.table.direction[k - 1] + ')';
    }
    if (this.table.stability) label += ' [stability ' + formatFixed(this.table.stability[k - 1], 2) + ']';
    return label;
  };

  // ---- the view -------------------------------------------------------------

  function render(container, data, options) {
    options = options || {};
    var started = now();
    var model = new Model(data);
    var view = new View(container, model, options);
    view.timings.model = view.timings.start - started;
    global.velloriaReport = view.controller;
    return view.controller;
  }

  function now() {
    return global.performance ? performance.now() : Date.now();
  }

  function View(container, model, options) {
    this.timings = { start: now() };
    this.container = container;
    this.model = model;
    this.options = options;
    this.state = {
      selection: null,        // {kind: 'cluster' | 'term' | 'gene', ...}
      kappaCutoff: model.data.kappaThreshold,
      pCutoff: Infinity,
      colour: model.terms.nesFill ? 'nes' : 'cluster',
      sortColumn: 'cluster',
      sortDescending: false,
      filter: ''
    };
    clear(container);
    container.classList.add('velloria-report');
    if (!options.page) container.classList.add('vr-widget');
    this.build();
    this.timings.build = now() - this.timings.start;
    this.controller = this.makeController();
    this.controller.timings = this.timings;
    var mapStart = now();
    this.drawMap();
    this.timings.map = now() - mapStart;
  }

  View.prototype.build = function () {
    var model = this.model;
    var data = model.data;
    var self = this;
    var root = this.container;

    // header
    var header = h('header', { class: 'vr-header' }, [
      h('h1', { text: data.title }),
      h('pre', { class: 'vr-about', text: data.header.join('\n') }),
      h('p', { class: 'vr-made', text: 'velloria ' + data.version + ', ' + data.date })
    ]);
    // the widget shows the title only: its document says the rest
    root.appendChild(this.options.page ? header : h('h1', { class: 'vr-widget-title', text: data.title }));

    // controls
    this.searchInput = h('input', {
      type: 'search', placeholder: 'gene, e.g. ' + (data.genes[0] || 'TP53'),
      'aria-label': 'Search a gene', class: 'vr-search'
    });
    this.searchInput.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') self.searchGene(self.searchInput.value);
    });
    var searchButton = h('button', { type: 'button', text: 'Find gene', onclick: function () {
      self.searchGene(self.searchInput.value);
    } });

    // links reach the threshold after rounding (kappaDigits): some lie below it
    var kappaMin = Math.min(data.kappaThreshold, 1);
    data.links.kappa.forEach(function (k) { if (k < kappaMin) kappaMin = Math.floor(k * 100) / 100; });
    this.state.kappaCutoff = kappaMin;
    this.kappaSlider = h('input', {
      type: 'range', min: kappaMin, max: 1, step: 0.01, value: kappaMin,
      'aria-label': 'Hide links under this ' + this.model.similarity
    });
    this.kappaValue = h('span', { class: 'vr-value' });
    this.kappaSlider.addEventListener('input', function () {
      self.setKappaCutoff(Number(self.kappaSlider.value));
    });

    var smallest = Infinity;
    var largest = 0;
    model.terms.pValue.forEach(function (p) {
      if (isNumber(p) && p > 0) {
        smallest = Math.min(smallest, p);
        largest = Math.max(largest, p);
      }
    });
    var lowP = isFinite(smallest) ? Math.floor(Math.log10(smallest)) : -10;
    var highP = isFinite(smallest) ? Math.ceil(Math.log10(largest)) : 0;
    if (highP <= lowP) highP = lowP + 1;
    this.pRange = [lowP, highP];
    this.pSlider = h('input', {
      type: 'range', min: lowP, max: highP, step: 0.1, value: highP,
      'aria-label': 'Hide terms above this p-value'
    });
    this.pValue = h('span', { class: 'vr-value' });
    this.pSlider.addEventListener('input', function () {
      var v = Number(self.pSlider.value);
      self.setPCutoff(v >= self.pRange[1] ? Infinity : Math.pow(10, v));
    });

    var colourChoice = null;
    if (model.terms.nesFill) {
      colourChoice = h('select', { 'aria-label': 'Colour of the terms', onchange: function () {
        self.state.colour = colourChoice.value;
        self.applyColours();
      } }, [
        h('option', { value: 'nes', text: 'colour: NES' }),
        h('option', { value: 'cluster', text: 'colour: cluster' })
      ]);
    }

    var exportsBar = h('span', { class: 'vr-exports' }, [
      h('span', { class: 'vr-label', text: 'Export:' }),
      h('button', { type: 'button', text: 'PNG', title: 'The map as PNG at screen size',
                    onclick: function () { self.downloadPng(1); } }),
      h('button', { type: 'button', text: 'PNG 3x', title: 'The map as PNG at 3 times the screen size',
                    onclick: function () { self.downloadPng(3); } }),
      h('button', { type: 'button', text: 'SVG', onclick: function () {
        download('velloria-map.svg', self.exportText('map.svg'), 'image/svg+xml');
      } }),
      h('button', { type: 'button', text: 'Clusters CSV', onclick: function () {
        download('velloria-clusters.csv', self.exportText('clusters.csv'), 'text/csv');
      } }),
      h('button', { type: 'button', text: 'Terms CSV', onclick: function () {
        download('velloria-terms.csv', self.exportText('terms.csv'), 'text/csv');
      } }),
      h('button', { type: 'button', text: 'Genes GMT', title: 'The genes of each cluster',
                    onclick: function () {
        download('velloria-clusters.gmt', self.exportText('clusters.gmt'), 'text/plain');
      } })
    ]);

    root.appendChild(h('div', { class: 'vr-controls' }, [
      h('span', { class: 'vr-group' }, [this.searchInput, searchButton]),
      h('label', { class: 'vr-group' }, [this.model.similarity + ' \u2265 ', this.kappaSlider,
                                         this.kappaValue]),
      h('label', { class: 'vr-group' }, ['p \u2264 ', this.pSlider, this.pValue]),
      colourChoice ? h('span', { class: 'vr-group' }, [colourChoice]) : null,
      h('button', { type: 'button', text: 'Clear selection', onclick: function () { self.select(null); } }),
      h('button', { type: 'button', text: 'Fit map', onclick: function () { self.cy.fit(undefined, 20); } }),
      exportsBar
    ]));

    // cluster table, map, details
    this.filterInput = h('input', { type: 'search', placeholder: 'filter clusters',
                                    'aria-label': 'Filter the clusters', class: 'vr-filter' });
    this.filterInput.addEventListener('input', function () {
      self.state.filter = self.filterInput.value;
      self.renderTable();
    });
    this.tableBody = h('tbody');
    this.tableHead = h('thead');
    this.tableNote = h('p', { class: 'vr-note' });
    var tablePane = h('section', { class: 'vr-pane vr-table-pane' }, [
      h('div', { class: 'vr-pane-title' }, [h('h2', { text: 'Clusters' }), this.filterInput]),
      h('div', { class: 'vr-scroll' }, [h('table', { class: 'vr-table' }, [this.tableHead, this.tableBody]),
                                        this.tableNote])
    ]);
    // the links are drawn on a canvas of their own under cytoscape's, which
    // draws the terms: thousands of straight lines take a few milliseconds
    // there, where as cytoscape elements they took seconds to set up
    this.edgeCanvas = h('canvas', { class: 'vr-layer', 'aria-hidden': 'true' });
    this.cyElement = h('div', { class: 'vr-layer' });
    this.mapElement = h('div', { class: 'vr-map', role: 'img', 'aria-label': 'Enrichment map' },
                        [this.edgeCanvas, this.cyElement]);
    this.caption = h('p', { class: 'vr-caption' });
    var mapPane = h('section', { class: 'vr-pane vr-map-pane' }, [this.mapElement, this.caption]);
    this.details = h('div', { class: 'vr-details' });
    var detailsPane = h('section', { class: 'vr-pane vr-details-pane' }, [
      h('h2', { text: 'Details' }), this.details
    ]);
    root.appendChild(h('div', { class: 'vr-main' }, [tablePane, mapPane, detailsPane]));

    // cluster heat map and the terms in no cluster
    this.heatmap = h('div', { class: 'vr-heatmap' });
    this.heatmapTitle = h('h2', { text: 'Genes by terms of the selected cluster' });
    root.appendChild(h('section', { class: 'vr-section' }, [this.heatmapTitle, this.heatmap]));
    this.unclustered = h('div');
    root.appendChild(h('section', { class: 'vr-section' }, [
      h('h2', { text: 'Terms in no cluster: ' + data.unclustered.length }), this.unclustered
    ]));

    this.renderTableHead();
    this.renderTable();
    this.renderUnclustered(UNCLUSTERED_SHOWN);
    this.showHint();
    this.renderHeatmap(null);
    this.updateSliderLabels();
  };

  View.prototype.showHint = function () {
    clear(this.details);
    append(this.details, [h('p', { class: 'vr-note', text:
      'Click a cluster in the table, a term on the map, or search a gene.' })]);
  };

  // ---- cluster table ---------------------------------------------------------

  View.prototype.renderTableHead = function () {
    var self = this;
    var names = shownColumns(this.model.data.clusterTable.names);
    clear(this.tableHead);
    var row = h('tr');
    names.forEach(function (name) {
      var mark = self.state.sortColumn === name ? (self.state.sortDescending ? ' \u25BC' : ' \u25B2') : '';
      row.appendChild(h('th', { text: columnLabel(name) + mark, title: 'Sort by ' + name,
                                'data-column': name, onclick: function () {
        if (self.state.sortColumn === name) self.state.sortDescending = !self.state.sortDescending;
        else {
          self.state.sortColumn = name;
          self.state.sortDescending = name !== 'cluster' && name !== 'representative' &&
            name !== 'description' && name !== 'direction' && name !== 'scoreP' &&
            name !== 'scorePAdjusted';
        }
        self.renderTableHead();
        self.renderTable();
      } }));
    });
    this.tableHead.appendChild(row);
  };

  // The ranks of the rows the table shows, in its order.
  View.prototype.tableRanks = function () {
    var model = this.model;
    var names = model.data.clusterTable.names;
    var columns = model.data.clusterTable.columns;
    var query = this.state.filter.trim().toLowerCase();
    var ranks = [];
    for (var k = 1; k <= model.nClusters; k++) {
      if (query) {
        var text = names.map(function (name, c) { return formatCell(name, columns[c][k - 1]); })
          .join(' ').toLowerCase();
        if (text.indexOf(query) < 0) continue;
      }
      ranks.push(k);
    }
    var values = model.table[this.state.sortColumn];
    var sign = this.state.sortDescending ? -1 : 1;
    ranks.sort(function (a, b) {
      var x = values[a - 1];
      var y = values[b - 1];
      var missingX = x === null || x === undefined;
      var missingY = y === null || y === undefined;
      if (missingX || missingY) return missingX === missingY ? a - b : (missingX ? 1 : -1);
      if (x < y) return -sign;
      if (x > y) return sign;
      return a - b;
    });
    return ranks;
  };

  View.prototype.renderTable = function () {
    var self = this;
    var model = this.model;
    var names = shownColumns(model.data.clusterTable.names);
    var ranks = this.tableRanks();
    var selected = this.state.selection && this.state.selection.kind === 'cluster' ?
      this.state.selection.cluster : null;
    clear(this.tableBody);
    this.rowOf = {};
    var fragment = document.createDocumentFragment();
    ranks.forEach(function (k) {
      var choose = function () { self.select({ kind: 'cluster', cluster: k }); };
      // rows take the keyboard's focus too: Enter or Space selects
      var row = h('tr', { 'data-cluster': k, tabindex: 0, onclick: choose, onkeydown: function (event) {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          choose();
        }
      } });
      if (k === selected) row.classList.add('vr-selected');
      names.forEach(function (name) {
        var value = model.table[name][k - 1];
        var cell = h('td', { text: formatCell(name, value) });
        if (typeof value === 'number') cell.classList.add('vr-number');
        if (name === 'cluster' && k <= model.data.clusters.colour.length) {
          cell.insertBefore(h('span', { class: 'vr-swatch', style: 'background:' +
            model.data.clusters.colour[k - 1] }), cell.firstChild);
        }
        if (name === 'description') {
          cell.classList.add('vr-text');
          cell.title = model.table.representative[k - 1] + ' ' + value;
        }
        row.appendChild(cell);
      });
      self.rowOf[k] = row;
      fragment.appendChild(row);
    });
    this.tableBody.appendChild(fragment);
    this.tableNote.textContent = model.nClusters === 0 ? 'No clusters: every term stands alone.' :
      (ranks.length < model.nClusters ? ranks.length + ' of ' + model.nClusters + ' clusters shown.' : '');
  };

  // ---- the map ----------------------------------------------------------------

  View.prototype.drawMap = function () {
    var self = this;
    var model = this.model;
    var terms = model.terms;
    var large = model.n > 2000;
    var elements = [];
    var colours = model.data.clusters.colour;
    for (var i = 0; i < model.n; i++) {
      elements.push({
        group: 'nodes',
        data: { id: 't' + i, size: NODE_UNIT * terms.size[i], fill: this.fillOf(i), label: '',
                labelColour: '#444444' },
        position: { x: SCALE * terms.x[i], y: -SCALE * terms.y[i] }
      });
    }
    // the representatives of the coloured clusters carry their labels
    for (var k = colours.length; k >= 1; k--) {
      var t = model.data.clusters.representative[k - 1];
      elements[t].data.label = model.clusterLabel(k);
      elements[t].data.labelColour = colours[k - 1];
      elements[t].classes = 'vr-labelled';
    }
    this.positions = new Float64Array(2 * model.n);
    for (i = 0; i < model.n; i++) {
      this.positions[2 * i] = SCALE * terms.x[i];
      this.positions[2 * i + 1] = -SCALE * terms.y[i];
    }
    this.nodeHidden = new Uint8Array(model.n);
    this.lit = null;
    var view = this.fittingView();
    var cyStart = now();
    this.timings.elements = cyStart - this.timings.start - this.timings.build;
    var cy = global.cytoscape({
      container: this.cyElement,
      elements: elements,
      // the view that fits the terms, computed here from the stored layout:
      // cytoscape's own fit measures every element first
      layout: { name: 'preset', fit: false },
      zoom: view.zoom,
      pan: view.pan,
      minZoom: 0.02,
      maxZoom: 8,
      boxSelectionEnabled: false,
      // large maps move as a picture while the user pans or zooms, and are
      // drawn anew when they stop
      textureOnViewport: large,
      pixelRatio: large ? 1 : 'auto',
      style: [
        { selector: 'node', style: {
          width: 'data(size)', height: 'data(size)', 'background-color': 'data(fill)',
          'border-width': large ? 0 : 1.5, 'border-color': '#404040' } },
        { selector: 'node.vr-labelled', style: {
          label: 'data(label)', 'font-size': LABEL_PX, color: '#111111',
          'text-valign': 'top', 'text-halign': 'center', 'text-margin-y': -4,
          'text-background-color': '#ffffff', 'text-background-opacity': 0.85,
          'text-background-padding': 2, 'text-border-width': 1.2, 'text-border-opacity': 1,
          'text-border-color': 'data(labelColour)', 'font-family': 'system-ui, sans-serif',
          'z-index': 10 } },
        { selector: 'node.vr-dim', style: { opacity: 0.15 } },
        { selector: 'node.vr-lit', style: { 'border-width': 3, 'border-color': '#111111' } },
        { selector: 'node.vr-picked', style: { 'border-width': 5, 'border-color': '#D62728' } },
        { selector: '.vr-hidden', style: { display: 'none' } }
      ]
    });
    this.cy = cy;
    this.timings.cytoscape = now() - cyStart;
    cy.on('tap', 'node', function (event) {
      self.select({ kind: 'term', term: Number(event.target.id().slice(1)) });
    });
    var positions = this.positions;
    cy.on('position', 'node', function (event) {
      var i = Number(event.target.id().slice(1));
      var p = event.target.position();
      positions[2 * i] = p.x;
      positions[2 * i + 1] = p.y;
    });
    cy.on('render', function () { self.drawEdges(); });
    var pending = false;
    cy.on('zoom pan dragfree', function () {
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () { pending = false; self.scaleLabels(); });
    });
    var labelStart = now();
    this.scaleLabels();
    this.timings.labels = now() - labelStart;
    this.renderCaption();
    cy.ready(function () {
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          if (global.performance && performance.mark) performance.mark('velloria-ready');
          self.controller.readyTime = global.performance ? performance.now() : null;
          self.controller.ready = true;
          self.container.setAttribute('data-velloria-ready', 'true');
        });
      });
    });
  };

  // The zoom and pan at which all terms fit the map, 30 pixels from its edges.
  View.prototype.fittingView = function () {
    var positions = this.positions;
    var sizes = this.model.terms.size;
    var x1 = Infinity, y1 = Infinity, x2 = -Infinity, y2 = -Infinity;
    for (var i = 0; i < this.model.n; i++) {
      var r = NODE_UNIT * sizes[i] / 2;
      x1 = Math.min(x1, positions[2 * i] - r);
      x2 = Math.max(x2, positions[2 * i] + r);
      y1 = Math.min(y1, positions[2 * i + 1] - r);
      y2 = Math.max(y2, positions[2 * i + 1] + r);
    }
    if (!isFinite(x1)) return { zoom: 1, pan: { x: 0, y: 0 } };
    var width = Math.max(1, this.cyElement.clientWidth - 60);
    var height = Math.max(1, this.cyElement.clientHeight - 60);
    var zoom = Math.min(8, width / Math.max(x2 - x1, 1), height / Math.max(y2 - y1, 1));
    return { zoom: zoom, pan: { x: this.cyElement.clientWidth / 2 - zoom * (x1 + x2) / 2,
                                y: this.cyElement.clientHeight / 2 - zoom * (y1 + y2) / 2 } };
  };

  // Whether link e is drawn: its kappa reaches the slider's, and neither of
  // its terms is hidden.
  View.prototype.linkShown = function (e) {
    var links = this.model.data.links;
    return links.kappa[e] >= this.state.kappaCutoff && !this.nodeHidden[links.from[e]] &&
      !this.nodeHidden[links.to[e]];
  };

  // The links drawn, each as [from, to, width, opacity], grouped so that
  // each group is stroked at once: kappa in tenths, dimmed or not.
  View.prototype.linkGroups = function () {
    var links = this.model.data.links;
    var lit = this.lit;
    var groups = {};
    var self = this;
    this.model.drawnLinks.forEach(function (e) {
      if (!self.linkShown(e)) return;
      var from = links.from[e];
      var to = links.to[e];
      var level = Math.round(10 * Math.max(0, Math.min(1, links.kappa[e])));
      var dim = lit !== null && !(lit[from] && lit[to]);
      var key = (dim ? 'd' : 'l') + level;
      if (!groups[key]) {
        var kappa = level / 10;
        groups[key] = { width: 1.5 * (0.5 + 1.5 * kappa), opacity: dim ? 0.05 : 0.2 + 0.4 * kappa,
                        links: [] };
      }
      groups[key].links.push(from, to);
    });
    return Object.keys(groups).sort().map(function (key) { return groups[key]; });
  };

  // Strokes the links onto `context`, whose transform maps the layout's
  // units to its pixels.
  View.prototype.strokeLinks = function (context) {
    var positions = this.positions;
    this.linkGroups().forEach(function (group) {
      context.beginPath();
      for (var j = 0; j < group.links.length; j += 2) {
        var a = 2 * group.links[j];
        var b = 2 * group.links[j + 1];
        context.moveTo(positions[a], positions[a + 1]);
        context.lineTo(positions[b], positions[b + 1]);
      }
      context.lineWidth = group.width;
      context.strokeStyle = 'rgba(64, 64, 64, ' + group.opacity + ')';
      context.stroke();
    });
  };

  // The coloured clusters as groups: for each, the convex hull of its
  // terms' circles (each circle taken as 12 points around it, 8 units out),
  // with its colour, dimmed when terms are lit and some of its terms are not;
  // a cluster all of whose terms are hidden has none.
  View.prototype.clusterHulls = function () {
    var model = this.model;
    var positions = this.positions;
    var sizes = model.terms.size;
    var hidden = this.nodeHidden;
    var lit = this.lit;
    var hulls = [];
    model.data.clusters.colour.forEach(function (colour, index) {
      var points = [];
      var dim = false;
      model.clusterTerms[index].forEach(function (t) {
        if (hidden[t]) return;
        if (lit !== null && !lit[t]) dim = true;
        var r = NODE_UNIT * sizes[t] / 2 + 8;
        for (var a = 0; a < 12; a++) {
          points.push([positions[2 * t] + r * Math.cos(a * Math.PI / 6),
                       positions[2 * t + 1] + r * Math.sin(a * Math.PI / 6)]);
        }
      });
      if (points.length >= 3) {
        hulls.push({ cluster: index + 1, colour: colour, points: convexHull(points),
                     dim: dim });
      }
    });
    return hulls;
  };

  // Fills the coloured clusters' hulls onto `context` (layout units).
  View.prototype.fillHulls = function (context) {
    this.clusterHulls().forEach(function (hull) {
      context.beginPath();
      hull.points.forEach(function (p, i) {
        if (i === 0) context.moveTo(p[0], p[1]);
        else context.lineTo(p[0], p[1]);
      });
      context.closePath();
      context.globalAlpha = hull.dim ? 0.04 : 0.14;
      context.fillStyle = hull.colour;
      context.fill();
      context.globalAlpha = hull.dim ? 0.1 : 0.45;
      context.lineWidth = 1.5;
      context.strokeStyle = hull.colour;
      context.stroke();
    });
    context.globalAlpha = 1;
  };

  // Draws the clusters' hulls and the links under the terms, at the map's
  // pan and zoom.
  View.prototype.drawEdges = function () {
    var cy = this.cy;
    var canvas = this.edgeCanvas;
    var ratio = global.devicePixelRatio || 1;
    var width = Math.max(1, Math.round(cy.width() * ratio));
    var height = Math.max(1, Math.round(cy.height() * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var context = canvas.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    var zoom = cy.zoom() * ratio;
    var pan = cy.pan();
    context.setTransform(zoom, 0, 0, zoom, pan.x * ratio, pan.y * ratio);
    this.fillHulls(context);
    this.strokeLinks(context);
  };

  View.prototype.fillOf = function (i) {
    var terms = this.model.terms;
    return this.state.colour === 'nes' ? terms.nesFill[i] : terms.fill[i];
  };

  View.prototype.applyColours = function () {
    var self = this;
    this.cy.batch(function () {
      self.cy.nodes().forEach(function (node) {
        node.data('fill', self.fillOf(Number(node.id().slice(1))));
      });
    });
    this.renderCaption();
  };

  // Labels keep their size on the screen, and each is placed, the first
  // clusters first, at the nearest place (above its node, else below, then
  // shifted sideways, then further away) where it covers no term drawn and
  // no label placed before it, within the map's bounds: the rule of
  // plotEnrichmentMap()'s labels, applied in screen pixels after each zoom.
  View.prototype.scaleLabels = function () {
    var cy = this.cy;
    var zoom = cy.zoom();
    var width = cy.width();
    var height = cy.height();
    var hidden = this.nodeHidden;
    var labelled = cy.nodes('.vr-labelled').filter(function (node) {
      return !hidden[Number(node.id().slice(1))];
    });
    if (!labelled.length) return;
    var context = this.measureContext || (this.measureContext = document.createElement('canvas').getContext('2d'));
    context.font = LABEL_PX + 'px system-ui, sans-serif';
    // the terms on the screen, as circles to keep clear of (from the
    // layout, at the map's pan and zoom: asking cytoscape for each term's
    // rendered place would compute its style)
    var circles = [];
    var pan = cy.pan();
    var positions = this.positions;
    var sizes = this.model.terms.size;
    for (var t = 0; t < this.model.n; t++) {
      if (this.nodeHidden[t]) continue;
      var cx = positions[2 * t] * zoom + pan.x;
      var cyy = positions[2 * t + 1] * zoom + pan.y;
      var cr = NODE_UNIT * sizes[t] / 2 * zoom;
      if (cx + cr >= 0 && cx - cr <= width && cyy + cr >= 0 && cyy - cr <= height) {
        circles.push({ x: cx, y: cyy, r: cr });
      }
    }
    if (circles.length > 3000) circles = [];
    var ordered = labelled.toArray().sort(function (a, b) {
      return (b.hasClass('vr-first') ? 1 : 0) - (a.hasClass('vr-first') ? 1 : 0) ||
        String(a.data('label')).localeCompare(String(b.data('label')), undefined, { numeric: true });
    });
    var boxes = [];
    var placements = ordered.map(function (node) {
      var w = context.measureText(node.data('label')).width + 10;
      var hh = LABEL_PX + 8;
      var t = Number(node.id().slice(1));
      var p = { x: positions[2 * t] * zoom + pan.x, y: positions[2 * t + 1] * zoom + pan.y };
      var r = NODE_UNIT * sizes[t] / 2 * zoom;
      var best = null;
      // the nearest place that covers no label placed before, and no term
      // when `terms`
      var covers = function (x, y, terms) {
        for (var i = 0; i < boxes.length; i++) {
          var b = boxes[i];
          if (Math.abs(b.x - x) * 2 < b.w + w && Math.abs(b.y - y) * 2 < b.h + hh) return true;
        }
        if (!terms) return false;
        for (var j = 0; j < circles.length; j++) {
          var c = circles[j];
          if (Math.abs(c.x - x) < w / 2 + c.r && Math.abs(c.y - y) < hh / 2 + c.r) return true;
        }
        return false;
      };
      var nearest = function (terms) {
        for (var step = 0; step <= 10; step++) {
          var dy = r + hh / 2 + 2 + step * hh * 0.6;
          var shifts = [0, -w / 2, w / 2];
          for (var side = 0; side < 2; side++) {
            for (var k = 0; k < shifts.length; k++) {
              var x = Math.min(Math.max(p.x + shifts[k], w / 2 + 2), width - w / 2 - 2);
              var y = p.y + (side === 0 ? -dy : dy);
              if (y < hh / 2 || y > height - hh / 2) continue;
              if (!covers(x, y, terms)) return { x: x, y: y };
            }
          }
        }
        return null;
      };
      best = nearest(true) || nearest(false);
      // no room: the label waits for the user to zoom in, unless it is the
      // selected cluster's
      var shown = best !== null || node.hasClass('vr-first');
      if (!best) {
        best = { x: Math.min(Math.max(p.x, w / 2 + 2), width - w / 2 - 2), y: p.y - r - hh / 2 - 2 };
      }
      if (shown) boxes.push({ x: best.x, y: best.y, w: w, h: hh });
      return { node: node, dx: best.x - p.x, dy: best.y - p.y, shown: shown,
               box: { x: best.x, y: best.y, w: w, h: hh } };
    });
    this.labelBoxes = placements.filter(function (place) { return place.shown; }).map(function (place) {
      return { label: place.node.data('label'), x: place.box.x, y: place.box.y, w: place.box.w, h: place.box.h };
    });
    cy.batch(function () {
      placements.forEach(function (place) {
        place.node.style({
          'font-size': LABEL_PX / zoom,
          'text-valign': 'center',
          'text-margin-x': place.dx / zoom,
          'text-margin-y': place.dy / zoom,
          'text-background-padding': 3 / zoom,
          'text-border-width': 1.2 / zoom,
          'text-opacity': place.shown ? 1 : 0,
          'text-background-opacity': place.shown ? 0.85 : 0,
          'text-border-opacity': place.shown ? 1 : 0
        });
      });
    });
  };

  View.prototype.renderCaption = function () {
    var model = this.model;
    var data = model.data;
    var parts = [countOf(model.n, 'term') + ', ' + countOf(model.nClusters, 'cluster') +
      (data.clusters.colour.length < model.nClusters ?
        ' (the first ' + data.clusters.colour.length + ' coloured and labelled)' : ''),
      'node area: list genes'];
    if (this.state.colour === 'nes') {
      var top = data.nesTop;
      parts.push('colour: NES from blue (' + (-top).toPrecision(2) + ') to red (' + top.toPrecision(2) + ')');
    } else {
      parts.push('colour: cluster (grey: ' + (data.clusters.colour.length < model.nClusters ?
        'lower-ranked or none' : 'none') + ')');
    }
    if (data.clusters.colour.length) parts.push('shaded: the terms of each coloured cluster');
    parts.push('edges: ' + this.model.similarity + ' \u2265 ' + data.kappaThreshold);
    var text = parts.join('; ') + '.';
    if (model.drawnLinks.length < model.nLinks) {
      text += ' The map draws the ' + model.drawnLinks.length.toLocaleString('en') +
        ' strongest of ' + model.nLinks.toLocaleString('en') +
        ' links; the details of each term list all of its links.';
    }
    this.caption.textContent = text + ' Scroll to zoom, drag to pan or to move a term.';
  };

  // ---- selection --------------------------------------------------------------

  // Lights up the terms `lit` (indices) and dims the rest; `picked` (a term
  // index or null) is marked apart. With `lit` null nothing is dimmed.
  View.prototype.highlight = function (lit, picked) {
    var cy = this.cy;
    var self = this;
    this.lit = null;
    if (lit) {
      this.lit = new Uint8Array(this.model.n);
      lit.forEach(function (t) { self.lit[t] = 1; });
    }
    cy.batch(function () {
      cy.nodes().removeClass('vr-dim vr-lit vr-picked');
      if (self.lit) {
        cy.nodes().forEach(function (node) {
          node.addClass(self.lit[Number(node.id().slice(1))] ? 'vr-lit' : 'vr-dim');
        });
      }
      if (picked !== null && picked !== undefined) cy.getElementById('t' + picked).addClass('vr-picked');
    });
    this.drawEdges();
  };

  // Labels the representative of cluster k while it is selected, when the
  // map does not label it already.
  View.prototype.labelCluster = function (k) {
    var cy = this.cy;
    var model = this.model;
    cy.nodes('.vr-extra-label').removeClass('vr-labelled vr-extra-label vr-first');
    if (k) {
      var node = cy.getElementById('t' + model.data.clusters.representative[k - 1]);
      if (!node.hasClass('vr-labelled')) {
        node.data('label', model.clusterLabel(k));
        node.data('labelColour', '#111111');
        node.addClass('vr-labelled vr-extra-label vr-first');
      }
    }
    this.scaleLabels();
  };

  View.prototype.select = function (selection) {
    var model = this.model;
    this.state.selection = selection;
    var previous = this.tableBody.querySelector('tr.vr-selected');
    if (previous) previous.classList.remove('vr-selected');
    if (!selection) {
      this.highlight(null, null);
      this.labelCluster(null);
      this.showHint();
      this.renderHeatmap(null);
      return;
    }
    if (selection.kind === 'cluster') {
      var k = selection.cluster;
      this.highlight(model.clusterTerms[k - 1], null);
      this.labelCluster(k);
      var row = this.rowOf[k];
      if (row) {
        row.classList.add('vr-selected');
        // into view within the table's own scrolling, not the page's
        var pane = row.closest('.vr-scroll');
        if (pane) {
          var paneBox = pane.getBoundingClientRect();
          var rowBox = row.getBoundingClientRect();
          var top = paneBox.top + this.tableHead.offsetHeight;
          if (rowBox.top < top) pane.scrollTop -= top - rowBox.top;
          else if (rowBox.bottom > paneBox.bottom) pane.scrollTop += rowBox.bottom - paneBox.bottom;
        }
      }
      this.showCluster(k);
      this.renderHeatmap(k);
    } else if (selection.kind === 'term') {
      this.highlight(null, selection.term);
      this.labelCluster(null);
      this.showTerm(selection.term);
    } else if (selection.kind === 'gene') {
      this.highlight(selection.terms, null);
      this.labelCluster(null);
      this.showGene(selection.gene, selection.terms, selection.query);
    }
  };

  View.prototype.searchGene = function (query) {
    query = String(query || '').trim();
    if (!query) { this.select(null); return []; }
    var g = this.model.geneIndex(query);
    var found = g < 0 ? [] : this.model.termsOfGene(g).slice();
    this.select({ kind: 'gene', gene: g, terms: found, query: query });
    var ids = this.model.terms.id;
    return found.map(function (t) { return ids[t]; });
  };

  // ---- details ------------------------------------------------------------------

  function definitionList(pairs) {
    var list = h('dl', { class: 'vr-facts' });
    pairs.forEach(function (pair) {
      if (pair === null) return;
      list.appendChild(h('dt', { text: pair[0] }));
      var value = pair[1];
      list.appendChild(typeof value === 'string' ? h('dd', { text: value }) : h('dd', null, [value]));
    });
    return list;
  }

  View.prototype.termLink = function (t) {
    var self = this;
    var terms = this.model.terms;
    return h('a', { href: '#', class: 'vr-term-link', text: terms.id[t] + ' ' + terms.description[t],
                    onclick: function (event) {
      event.preventDefault();
      self.select({ kind: 'term', term: t });
    } });
  };

  View.prototype.clusterLink = function (k) {
    var self = this;
    var colour = this.model.data.clusters.colour[k - 1];
    return h('a', { href: '#', class: 'vr-cluster-link', onclick: function (event) {
      event.preventDefault();
      self.select({ kind: 'cluster', cluster: k });
    } }, [colour ? h('span', { class: 'vr-swatch', style: 'background:' + colour }) : null,
          'cluster ' + k]);
  };

  View.prototype.geneChips = function (genes) {
    var self = this;
    var names = this.model.genes;
    return h('div', { class: 'vr-genes' }, genes.map(function (g) {
      return h('button', { type: 'button', class: 'vr-gene', text: names[g], onclick: function () {
        self.searchInput.value = names[g];
        self.searchGene(names[g]);
      } });
    }));
  };

  View.prototype.showTerm = function (t) {
    var self = this;
    var model = this.model;
    var terms = model.terms;
    var data = model.data;
    var links = data.links;
    var pairs = [
      ['Term', String(terms.id[t])],
      ['Description', String(terms.description[t])],
      ['p-value', formatP(terms.pValue[t])],
      ['Adjusted p-value', formatP(terms.pAdjust[t])],
      ['Count (list genes)', String(terms.nGenes[t])]
    ];
    if (terms.nes) pairs.push(['NES', isNumber(terms.nes[t]) ? terms.nes[t].toFixed(2) : '\u2013']);
    if (data.results) {
      data.results.forEach(function (name, r) {
        pairs.push(['p-value, ' + name, formatP(terms.pResults[r][t])]);
      });
    }
    var clusters = model.termClusters[t];
    pairs.push(['Clusters', clusters.length ?
      h('span', null, clusters.map(function (k) { return self.clusterLink(k); })) : 'none']);
    var linked = model.adjacency[t].slice().sort(function (a, b) {
      return links.kappa[b] - links.kappa[a] || a - b;
    });
    var linkRows = linked.map(function (e) {
      var other = links.from[e] === t ? links.to[e] : links.from[e];
      return h('tr', null, [h('td', null, [self.termLink(other)]),
                            h('td', { class: 'vr-number', text: links.kappa[e].toFixed(2) })]);
    });
    clear(this.details);
    append(this.details, [
      h('h3', { text: String(terms.description[t]) }),
      definitionList(pairs),
      h('h4', { text: 'Genes (' + terms.genes[t].length + ')' }),
      this.geneChips(terms.genes[t]),
      h('h4', { text: 'Linked terms (' + linked.length + ')' }),
      linked.length ? h('table', { class: 'vr-small-table' }, [
        h('thead', null, [h('tr', null, [h('th', { text: 'Term' }),
                                         h('th', { text: this.model.similarity })])]),
        h('tbody', null, linkRows)]) : h('p', { class: 'vr-note', text: 'No link reaches the threshold.' })
    ]);
  };

  View.prototype.showCluster = function (k) {
    var self = this;
    var model = this.model;
    var names = model.data.clusterTable.names;
    var columns = model.data.clusterTable.columns;
    var pairs = names.filter(function (name) { return name !== 'cluster'; }).map(function (name) {
      return [columnLabel(name), formatCell(name, columns[names.indexOf(name)][k - 1])];
    });
    var members = model.clusterTerms[k - 1];
    clear(this.details);
    append(this.details, [
      h('h3', null, [this.clusterLink(k), ': ' + model.terms.description[model.data.clusters.representative[k - 1]]]),
      definitionList(pairs),
      h('button', { type: 'button', text: 'Zoom to its terms', onclick: function () {
        self.cy.fit(self.cy.collection(members.map(function (t) { return self.cy.getElementById('t' + t); })), 40);
      } }),
      h('h4', { text: 'Terms (' + members.length + ')' }),
      h('ol', { class: 'vr-term-list' }, members.map(function (t) {
        return h('li', null, [self.termLink(t), ' ', h('span', { class: 'vr-note', text: 'p ' + formatP(model.terms.pValue[t]) })]);
      }))
    ]);
  };

  View.prototype.showGene = function (g, found, query) {
    var self = this;
    var model = this.model;
    clear(this.details);
    if (g < 0) {
      append(this.details, [h('h3', { text: query }),
        h('p', { class: 'vr-note', text: 'No term holds a gene of this name.' })]);
      return;
    }
    append(this.details, [
      h('h3', { text: model.genes[g] }),
      h('p', { text: found.length + (found.length === 1 ? ' term holds it:' : ' terms hold it:') }),
      h('table', { class: 'vr-small-table' }, [
        h('thead', null, [h('tr', null, [h('th', { text: 'Term' }), h('th', { text: 'Clusters' })])]),
        h('tbody', null, found.map(function (t) {
          var clusters = model.termClusters[t];
          return h('tr', null, [h('td', null, [self.termLink(t)]),
            h('td', null, clusters.length ? clusters.map(function (k) { return self.clusterLink(k); }) : ['none'])]);
        }))
      ])
    ]);
  };

  // ---- cluster heat map ----------------------------------------------------------

  // DAVID's two-way view of cluster k: its terms (rows) by its genes
  // (columns), genes held by more of the terms first; a filled cell: the
  // term holds the gene.
  View.prototype.heatmapCells = function (k) {
    var model = this.model;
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
  };

  View.prototype.renderHeatmap = function (k) {
    clear(this.heatmap);
    var model = this.model;
    if (!k) {
      this.heatmapTitle.textContent = 'Genes by terms of the selected cluster';
      append(this.heatmap, [h('p', { class: 'vr-note', text: 'Select a cluster to see which of its genes each of its terms holds.' })]);
      return;
    }
    var cells = this.heatmapCells(k);
    this.heatmapTitle.textContent = 'Cluster ' + k + ': ' + countOf(cells.genes.length, 'gene') +
      ' by ' + countOf(cells.terms.length, 'term');
    var cell = cells.genes.length > 150 ? 8 : 12;
    var context = this.measureContext || (this.measureContext = document.createElement('canvas').getContext('2d'));
    context.font = '11px system-ui, sans-serif';
    var termLabels = cells.terms.map(function (t) { return shorten(String(model.terms.description[t]), 50); });
    var widest = function (labels, least) {
      return labels.reduce(function (w, l) { return Math.max(w, context.measureText(l).width); }, least);
    };
    var left = Math.ceil(widest(termLabels, 40)) + 10;
    var geneLabels = cells.genes.map(function (g) { return String(model.genes[g]); });
    var top = Math.ceil(widest(geneLabels, 20)) + 10;
    var width = left + cell * cells.genes.length + 10;
    var height = top + cell * cells.terms.length + 10;
    var svg = s('svg', { width: width, height: height, viewBox: '0 0 ' + width + ' ' + height,
                         class: 'vr-heatmap-svg', role: 'img' });
    var filled = 0;
    var grid = s('g');
    cells.terms.forEach(function (t, row) {
      svg.appendChild(s('text', { x: left - 6, y: top + cell * row + cell * 0.75, 'text-anchor': 'end',
                                  'font-size': 11, text: termLabels[row] }, [s('title', { text: model.terms.id[t] + ' ' + model.terms.description[t] })]));
      cells.genes.forEach(function (g, column) {
        var on = cells.holds[row].has(g);
        if (on) filled++;
        grid.appendChild(s('rect', { x: left + cell * column, y: top + cell * row, width: cell - 1,
                                     height: cell - 1, fill: on ? '#2E7D32' : '#ECECEC',
                                     'data-on': on ? 1 : 0 }));
      });
    });
    svg.appendChild(grid);
    cells.genes.forEach(function (g, column) {
      var x = left + cell * column + cell * 0.7;
      svg.appendChild(s('text', { x: x, y: top - 6, transform: 'rotate(-90 ' + x + ' ' + (top - 6) + ')',
                                  'font-size': Math.min(11, cell), text: geneLabels[column] }));
    });
    this.heatmapInfo = { cluster: k, terms: cells.terms.map(function (t) { return model.terms.id[t]; }),
                         genes: geneLabels, filled: filled };
    append(this.heatmap, [
      h('p', { class: 'vr-note', text: 'Green: the term holds the gene; grey: it does not. Genes held by more terms come first.' }),
      h('div', { class: 'vr-heatmap-scroll' }, [svg])
    ]);
  };

  // ---- terms in no cluster -------------------------------------------------------

  View.prototype.renderUnclustered = function (limit) {
    var self = this;
    var model = this.model;
    var rows = model.data.unclustered;
    var terms = model.terms;
    clear(this.unclustered);
    if (!rows.length) {
      append(this.unclustered, [h('p', { class: 'vr-note', text: 'Every term is in a cluster.' })]);
      return;
    }
    var shown = rows.slice(0, limit);
    append(this.unclustered, [
      h('p', { class: 'vr-note', text: 'Most significant first. They link to too few other terms, or their groups were too small.' }),
      h('table', { class: 'vr-small-table vr-unclustered' }, [
        h('thead', null, [h('tr', null, ['Term', 'Description', 'p-value', 'Count'].map(function (l) { return h('th', { text: l }); }))]),
        h('tbody', null, shown.map(function (t) {
          return h('tr', { onclick: function () { self.select({ kind: 'term', term: t }); } }, [
            h('td', { text: terms.id[t] }), h('td', { class: 'vr-text', text: terms.description[t] }),
            h('td', { class: 'vr-number', text: formatP(terms.pValue[t]) }),
            h('td', { class: 'vr-number', text: String(terms.nGenes[t]) })]);
        }))
      ]),
      shown.length < rows.length ? h('button', { type: 'button', text: 'Show all ' + rows.length,
        onclick: function () { self.renderUnclustered(Infinity); } }) : null
    ]);
  };

  // ---- sliders -------------------------------------------------------------------

  View.prototype.updateSliderLabels = function () {
    // two decimals, or three where a threshold has them (combined 0.375)
    var cutoff = Number(this.state.kappaCutoff);
    var shown = cutoff.toFixed(2);
    if (Number(shown) !== cutoff) shown = String(Math.round(1000 * cutoff) / 1000);
    this.kappaValue.textContent = shown;
    this.pValue.textContent = this.state.pCutoff === Infinity ? 'all' : formatP(this.state.pCutoff);
  };

  View.prototype.setKappaCutoff = function (value) {
    value = Math.max(value, Number(this.kappaSlider.min));
    this.state.kappaCutoff = value;
    this.kappaSlider.value = value;
    this.updateSliderLabels();
    this.drawEdges();
  };

  View.prototype.setPCutoff = function (value) {
    var cy = this.cy;
    var p = this.model.terms.pValue;
    var hidden = this.nodeHidden;
    this.state.pCutoff = value;
    this.pSlider.value = value === Infinity ? this.pRange[1] : Math.log10(value);
    cy.batch(function () {
      cy.nodes().forEach(function (node) {
        var t = Number(node.id().slice(1));
        hidden[t] = isNumber(p[t]) && p[t] > value ? 1 : 0;
        if (hidden[t]) node.addClass('vr-hidden');
        else node.removeClass('vr-hidden');
      });
    });
    this.updateSliderLabels();
    this.scaleLabels();
    this.drawEdges();
  };

  // ---- exports -------------------------------------------------------------------

  View.prototype.exportText = function (kind) {
    var model = this.model;
    var data = model.data;
    var terms = model.terms;
    if (kind === 'clusters.csv') {
      var names = data.clusterTable.names;
      var rows = [];
      for (var k = 1; k <= model.nClusters; k++) {
        rows.push(data.clusterTable.columns.map(function (column) { return column[k - 1]; }));
      }
      return csv(names, rows);
    }
    if (kind === 'terms.csv') {
      var header = ['id', 'description', 'pValue', 'pAdjust', 'nGenes', 'genes', 'cluster',
                    'clusters', 'score', 'representative'];
      if (data.results) header = header.concat(data.results.map(function (r) { return 'pValue.' + r; }));
      var termRows = [];
      for (var t = 0; t < model.n; t++) {
        var clusters = model.termClusters[t];
        var best = clusters.length ? clusters[0] : null;
        var row = [terms.id[t], terms.description[t], terms.pValue[t], terms.pAdjust[t], terms.nGenes[t],
                   terms.genes[t].map(function (g) { return model.genes[g]; }).join('/'),
                   best, clusters.join(';'), best ? model.clusterScore(best) : null,
                   model.isRepresentative[t] === 1];
        if (data.results) {
          for (var r = 0; r < data.results.length; r++) row.push(terms.pResults[r][t]);
        }
        termRows.push(row);
      }
      return csv(header, termRows);
    }
    if (kind === 'clusters.gmt') {
      var lines = [];
      for (k = 1; k <= model.nClusters; k++) {
        var rep = data.clusters.representative[k - 1];
        lines.push(['cluster_' + k, gmtField(terms.id[rep] + ' ' + terms.description[rep])]
          .concat(model.clusterGenes(k).map(function (g) { return gmtField(model.genes[g]); })).join('\t'));
      }
      return lines.length ? lines.join('\n') + '\n' : '';
    }
    if (kind === 'map.svg') return this.mapSvg();
    throw new Error('unknown export: ' + kind);
  };

  // The map as drawn (visible terms and links, labels, colours) as an SVG
  // document, in layout units.
  View.prototype.mapSvg = function () {
    var cy = this.cy;
    var hidden = this.nodeHidden;
    var nodes = cy.nodes().filter(function (node) { return !hidden[Number(node.id().slice(1))]; });
    var box = nodes.length ? nodes.boundingBox({ includeLabels: true }) : { x1: 0, y1: 0, w: 100, h: 100 };
    var pad = 20;
    var svg = s('svg', { xmlns: SVG_NS, width: Math.ceil(box.w + 2 * pad), height: Math.ceil(box.h + 2 * pad),
                         viewBox: [box.x1 - pad, box.y1 - pad, box.w + 2 * pad, box.h + 2 * pad].join(' ') });
    svg.appendChild(s('rect', { x: box.x1 - pad, y: box.y1 - pad, width: box.w + 2 * pad,
                                height: box.h + 2 * pad, fill: '#ffffff' }));
    var edges = s('g', { stroke: '#404040' });
    var positions = this.positions;
    this.linkGroups().forEach(function (group) {
      for (var j = 0; j < group.links.length; j += 2) {
        var a = 2 * group.links[j];
        var b = 2 * group.links[j + 1];
        edges.appendChild(s('line', { x1: positions[a], y1: positions[a + 1], x2: positions[b],
                                      y2: positions[b + 1], 'stroke-width': group.width,
                                      'stroke-opacity': group.opacity }));
      }
    });
    var groups = s('g', { 'stroke-width': 1.5 });
    this.clusterHulls().forEach(function (hull) {
      groups.appendChild(s('polygon', { points: hull.points.map(function (p) { return p[0] + ',' + p[1]; }).join(' '),
                                        fill: hull.colour, 'fill-opacity': hull.dim ? 0.04 : 0.14,
                                        stroke: hull.colour, 'stroke-opacity': hull.dim ? 0.1 : 0.45 }));
    });
    svg.appendChild(groups);
    svg.appendChild(edges);
    var circles = s('g', { stroke: '#404040', 'stroke-width': 1.5 });
    var sorted = nodes.toArray().sort(function (a, b) { return b.data('size') - a.data('size'); });
    sorted.forEach(function (node) {
      var p = node.position();
      circles.appendChild(s('circle', { cx: p.x, cy: p.y, r: node.data('size') / 2, fill: node.data('fill'),
                                        'fill-opacity': node.hasClass('vr-dim') ? 0.15 : 1 }));
    });
    svg.appendChild(circles);
    var labels = s('g', { 'font-family': 'sans-serif', 'text-anchor': 'middle' });
    nodes.filter('.vr-labelled').forEach(function (node) {
      var p = node.position();
      var size = parseFloat(node.style('font-size'));
      var y = p.y + parseFloat(node.style('text-margin-y'));
      labels.appendChild(s('text', { x: p.x, y: y, 'font-size': size, 'dominant-baseline': 'middle',
                                     stroke: '#ffffff', 'stroke-width': size / 4, 'paint-order': 'stroke',
                                     text: node.data('label') }));
    });
    svg.appendChild(labels);
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(svg) + '\n';
  };

  // The whole map as PNG, `scale` pixels per layout unit (times the
  // screen's pixel ratio): cytoscape's picture of the terms over the links.
  View.prototype.pngBlob = function (scale) {
    var self = this;
    var cy = this.cy;
    var box = cy.elements().boundingBox();
    return cy.png({ output: 'blob-promise', full: true, scale: scale }).then(function (blob) {
      return createImageBitmap(blob);
    }).then(function (image) {
      var canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      var context = canvas.getContext('2d');
      context.fillStyle = '#ffffff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      // cytoscape draws the full map at this many pixels per unit, from the
      // corner of the elements' bounding box
      var zoom = image.width / Math.max(1, Math.ceil(box.w));
      context.setTransform(zoom, 0, 0, zoom, -box.x1 * zoom, -box.y1 * zoom);
      self.fillHulls(context);
      self.strokeLinks(context);
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.drawImage(image, 0, 0);
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    });
  };

  View.prototype.downloadPng = function (scale) {
    return this.pngBlob(scale).then(function (blob) {
      download(scale === 1 ? 'velloria-map.png' : 'velloria-map@' + scale + 'x.png', blob, 'image/png');
    });
  };

  // ---- the controller: what scripts and tests may ask -------------------------------

  View.prototype.makeController = function () {
    var self = this;
    var ids = function (indices) {
      return indices.map(function (t) { return self.model.terms.id[t]; });
    };
    var displayed = function (element) { return element.style('display') !== 'none'; };
    var nodeIndices = function (selector) {
      return self.cy.nodes(selector).map(function (node) { return Number(node.id().slice(1)); })
        .sort(function (a, b) { return a - b; });
    };
    return {
      ready: false,
      readyTime: null,
      counts: function () {
        return { nodes: self.cy.nodes().length, edges: self.model.drawnLinks.length,
                 links: self.model.nLinks, clusters: self.model.nClusters,
                 tableRows: self.tableBody.children.length,
                 unclustered: self.model.data.unclustered.length };
      },
      selectCluster: function (k) { self.select({ kind: 'cluster', cluster: k }); },
      selectTerm: function (id) {
        var t = self.model.terms.id.indexOf(id);
        if (t < 0) throw new Error('no term ' + id);
        self.select({ kind: 'term', term: t });
      },
      clearSelection: function () { self.select(null); },
      searchGene: function (name) {
        self.searchInput.value = name;
        return self.searchGene(name);
      },
      litTermIds: function () { return ids(nodeIndices('.vr-lit')); },
      pickedTermIds: function () { return ids(nodeIndices('.vr-picked')); },
      // what is displayed, read from each element's computed style (which
      // the queries bring up to date, unlike the ':visible' selector)
      visibleTermIds: function () {
        return ids(self.cy.nodes().filter(displayed).map(function (node) { return Number(node.id().slice(1)); }));
      },
      visibleEdgeCount: function () {
        return self.model.drawnLinks.filter(function (e) { return self.linkShown(e); }).length;
      },
      labels: function () {
        return self.cy.nodes('.vr-labelled').map(function (node) { return node.data('label'); });
      },
      // the labels shown, each with its box on the screen (centre and size)
      labelBoxes: function () { return self.labelBoxes || []; },
      // the coloured clusters drawn as groups: rank, colour, dimmed
      hulls: function () {
        return self.clusterHulls().map(function (hull) {
          return { cluster: hull.cluster, colour: hull.colour, dim: hull.dim, corners: hull.points.length };
        });
      },
      setKappaCutoff: function (v) { self.setKappaCutoff(v); },
      setPCutoff: function (p) { self.setPCutoff(p); },
      filterTable: function (text) {
        self.filterInput.value = text;
        self.state.filter = text;
        self.renderTable();
        return this.tableRanks();
      },
      sortTable: function (column, descending) {
        self.state.sortColumn = column;
        self.state.sortDescending = !!descending;
        self.renderTableHead();
        self.renderTable();
        return this.tableRanks();
      },
      tableRanks: function () {
        return Array.prototype.map.call(self.tableBody.children, function (row) {
          return Number(row.getAttribute('data-cluster'));
        });
      },
      details: function () { return self.details.textContent; },
      heatmap: function () { return self.heatmapInfo || null; },
      exportText: function (kind) { return self.exportText(kind); },
      exportPng: function (scale) {
        return self.pngBlob(scale).then(function (blob) {
          return createImageBitmap(blob).then(function (image) {
            return { width: image.width, height: image.height, bytes: blob.size, type: blob.type };
          });
        });
      },
      // each term's colour and position on the map, in the order of the terms
      fills: function () {
        return self.model.terms.id.map(function (id, t) { return self.cy.getElementById('t' + t).data('fill'); });
      },
      positions: function () {
        return self.model.terms.id.map(function (id, t) {
          var p = self.cy.getElementById('t' + t).position();
          return [p.x, p.y];
        });
      },
      setColour: function (colour) { self.state.colour = colour; self.applyColours(); },
      resize: function () { self.cy.resize(); self.scaleLabels(); },
      cy: function () { return self.cy; }
    };
  };

  global.VelloriaReport = { render: render, version: '0.1.0' };
})(typeof window !== 'undefined' ? window : this);
