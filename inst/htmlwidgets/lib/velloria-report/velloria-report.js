/*
 * velloria's report page and enrichment map widget (annotationReport(),
 * enrichmentMapWidget()): the view and its controller. The view puts
 * together the parts of the files before this one (listed in order in
 * inst/htmlwidgets/enrichmentMap.yaml): the header, the controls, the
 * cluster table (table.js), the enrichment map with its sliders (map.js),
 * the details (details.js), the cluster heat map (heatmap.js) and the
 * exports (exports.js), over the model of the data (model.js) that
 * R/report_annotation.R writes; here are the selection, the gene search and
 * the controller.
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
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  // under node, the parts are modules to load first
  if (typeof module === 'object' && module && module.exports) {
    ['dom', 'formats', 'geometry', 'labels', 'model', 'table', 'map', 'details', 'heatmap', 'exports']
      .forEach(function (part) { if (!ns[part]) require('./' + part + '.js'); });
  }
  var h = ns.dom.h;

  function render(container, data, options) {
    options = options || {};
    var started = ns.dom.now();
    var model = new ns.model.Model(data);
    var view = new View(container, model, options);
    view.timings.model = view.timings.start - started;
    global.velloriaReport = view.controller;
    return view.controller;
  }

  function View(container, model, options) {
    this.timings = { start: ns.dom.now() };
    this.container = container;
    this.model = model;
    this.options = options;
    this.state = {
      selection: null,        // {kind: 'cluster' | 'term' | 'gene', ...}
      similarityCutoff: model.similarityFloor(),
      pCutoff: Infinity,
      allTerms: false,        // the terms the layout leaves out drawn too
      colour: model.terms.nesFill ? 'nes' : 'cluster',
      sortColumn: 'cluster',
      sortDescending: false,
      filter: ''
    };
    ns.dom.clear(container);
    container.classList.add('velloria-report');
    if (!options.page) container.classList.add('vr-widget');
    this.build();
    this.fitTable();
    this.timings.build = ns.dom.now() - this.timings.start;
    this.controller = this.makeController();
    this.controller.timings = this.timings;
    var mapStart = ns.dom.now();
    this.drawMap();
    this.timings.map = ns.dom.now() - mapStart;
  }

  // The methods of the view's parts, each defined in one part only.
  [ns.table, ns.map, ns.details, ns.heatmap, ns.exports].forEach(function (part) {
    Object.keys(part.methods).forEach(function (name) {
      if (View.prototype[name]) throw new Error('two parts of the view define ' + name);
      View.prototype[name] = part.methods[name];
    });
  });

  View.prototype.build = function () {
    var root = this.container;
    root.appendChild(this.buildHeader());
    root.appendChild(this.buildControls());
    root.appendChild(h('div', { class: 'vr-main' }, [this.buildTablePane(), this.buildMapPane(),
                                                     this.buildDetailsPane()]));
    root.appendChild(this.buildHeatmapSection());
    root.appendChild(this.buildUnclustered());
    this.renderTableHead();
    this.renderTable();
    this.renderUnclustered(ns.table.UNCLUSTERED_SHOWN);
    this.showHint();
    this.renderHeatmap(null);
    this.updateSliderLabels();
  };

  // The page's header: the title, what was clustered and how, its
  // provenance, velloria's version and the date; the widget shows the title only, its document
  // says the rest.
  View.prototype.buildHeader = function () {
    var data = this.model.data;
    if (!this.options.page) return h('h1', { class: 'vr-widget-title', text: data.title });
    return h('header', { class: 'vr-header' }, [
      h('h1', { text: data.title }),
      h('pre', { class: 'vr-about', text: data.header.join('\n') }),
      // how to make the result again: the inputs, their checksums, every
      // argument; folded, so that the map stays in view
      (data.provenance && data.provenance.length) ?
        h('details', { class: 'vr-provenance' }, [
          h('summary', { text: 'How this result was made (inputs, versions, arguments)' }),
          h('pre', { class: 'vr-about', text: data.provenance.join('\n') })
        ]) : null,
      h('p', { class: 'vr-made', text: 'velloria ' + data.version + ', ' + data.date })
    ]);
  };

  // The controls: gene search, the sliders, the colouring (for a result
  // with NES), clearing the selection, fitting the map, the exports.
  View.prototype.buildControls = function () {
    var self = this;
    var model = this.model;
    this.searchInput = h('input', {
      type: 'search', placeholder: 'gene, e.g. ' + (model.genes[0] || 'TP53'),
      'aria-label': 'Search a gene', class: 'vr-search'
    });
    this.searchInput.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') self.searchGene(self.searchInput.value);
    });
    var searchButton = h('button', { type: 'button', text: 'Find gene', onclick: function () {
      self.searchGene(self.searchInput.value);
    } });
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
    return h('div', { class: 'vr-controls' }, [
      h('span', { class: 'vr-group' }, [this.searchInput, searchButton])
    ].concat(this.buildSliders(), [
      colourChoice ? h('span', { class: 'vr-group' }, [colourChoice]) : null,
      h('button', { type: 'button', text: 'Clear selection', onclick: function () { self.select(null); } }),
      h('button', { type: 'button', text: 'Fit map', onclick: function () { self.fitMap(); } }),
      this.buildExportsBar()
    ]));
  };

  // ---- selection --------------------------------------------------------------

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
      this.showRow(k);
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

  // Selects the terms that hold the gene named `query` (in any case) and
  // returns their ids; an empty query clears the selection.
  View.prototype.searchGene = function (query) {
    query = String(query || '').trim();
    if (!query) { this.select(null); return []; }
    var g = this.model.geneIndex(query);
    var found = g < 0 ? [] : this.model.termsOfGene(g).slice();
    this.select({ kind: 'gene', gene: g, terms: found, query: query });
    var ids = this.model.terms.id;
    return found.map(function (t) { return ids[t]; });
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
    var setSimilarityCutoff = function (v) { self.setSimilarityCutoff(v); };
    return {
      ready: false,
      readyTime: null,
      counts: function () {
        return { nodes: self.cy.nodes().filter(displayed).length, terms: self.model.n,
                 drawn: self.model.nDrawn, edges: self.model.drawnLinks.length,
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
        return self.labelItems().map(function (item) { return item.text; });
      },
      // the labels shown, each with its box on the screen (centre and size)
      labelBoxes: function () {
        return (self.labelBoxes || []).map(function (item) {
          return { label: item.text, cluster: item.cluster, x: item.x, y: item.y, w: item.w, h: item.h,
                   line: item.line };
        });
      },
      // the coloured clusters drawn as groups: rank, colour, dimmed
      hulls: function () {
        return self.clusterHulls().map(function (hull) {
          return { cluster: hull.cluster, colour: hull.colour, dim: hull.dim, corners: hull.points.length };
        });
      },
      // hides the links under a similarity (setKappaCutoff: its former name,
      // from when the map showed kappa only)
      setSimilarityCutoff: setSimilarityCutoff,
      setKappaCutoff: setSimilarityCutoff,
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
      // the map fitted to its element again (the widget's resize)
      resize: function () { self.fitMap(); },
      showAllTerms: function (on) { self.showAllTerms(on); },
      // the labels as the exports place them: their boxes in layout units
      // and the extent that holds the map and them
      exportLayout: function () { return self.exportLayout(); },
      sliders: function () {
        return { similarity: { min: self.similaritySlider.min, value: self.similaritySlider.value,
                               step: self.similaritySlider.step, shown: self.similarityValue.textContent },
                 p: { value: self.pSlider.value, shown: self.pValue.textContent } };
      },
      caption: function () { return self.caption.textContent; },
      cy: function () { return self.cy; }
    };
  };

  ns.render = render;
  ns.version = '0.1.0';
  ns.View = View;
  if (typeof module === 'object' && module && module.exports) module.exports = ns;
})(typeof window !== 'undefined' ? window : globalThis);
