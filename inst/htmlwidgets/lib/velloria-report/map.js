/*
 * velloria's report page and enrichment map widget: the enrichment map
 * (cytoscape.js draws the terms; the links and the clusters' hulls are
 * drawn on a canvas under it), its labels, caption and sliders. Which links
 * are drawn and how (linkGroups()) and the caption are pure, tested under
 * node; the rest are methods of the view (velloria-report.js).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var dom = ns.dom || require('./dom.js');
  var formats = ns.formats || require('./formats.js');
  var geometry = ns.geometry || require('./geometry.js');
  var h = dom.h;

  // Labels keep this size on the screen, in pixels, whatever the zoom.
  var LABEL_PX = 13;

  // Whether link e is drawn: its similarity reaches `cutoff`, and neither
  // of its terms is `hidden` (a flag per term).
  function linkShown(links, cutoff, hidden, e) {
    return links.similarity[e] >= cutoff && !hidden[links.from[e]] && !hidden[links.to[e]];
  }

  // The links drawn, in groups stroked at once, each group's similarity in
  // tenths and dimmed or not (a link is dimmed when terms are lit, `lit` not
  // null, and one of its terms is not): {width, opacity, links: [from, to,
  // from, to, ...]}, wider and darker for more similar terms.
  function linkGroups(model, cutoff, hidden, lit) {
    var links = model.data.links;
    var groups = {};
    model.drawnLinks.forEach(function (e) {
      if (!linkShown(links, cutoff, hidden, e)) return;
      var from = links.from[e];
      var to = links.to[e];
      var level = Math.round(10 * Math.max(0, Math.min(1, links.similarity[e])));
      var dim = lit !== null && !(lit[from] && lit[to]);
      var key = (dim ? 'd' : 'l') + level;
      if (!groups[key]) {
        var strength = level / 10;
        groups[key] = { width: 1.5 * (0.5 + 1.5 * strength), opacity: dim ? 0.05 : 0.2 + 0.4 * strength,
                        links: [] };
      }
      groups[key].links.push(from, to);
    });
    return Object.keys(groups).sort().map(function (key) { return groups[key]; });
  }

  // The caption under the map: what it holds and how it is drawn, the
  // terms coloured by `colour` ("cluster" or "nes").
  function captionText(model, colour) {
    var data = model.data;
    var coloured = data.clusters.colour.length;
    var parts = [formats.countOf(model.n, 'term') + ', ' + formats.countOf(model.nClusters, 'cluster') +
      (coloured < model.nClusters ? ' (the first ' + coloured + ' coloured and labelled)' : ''),
      'node area: list genes'];
    if (colour === 'nes') {
      var top = data.nesTop;
      parts.push('colour: NES from blue (' + (-top).toPrecision(2) + ') to red (' + top.toPrecision(2) + ')');
    } else {
      parts.push('colour: cluster (grey: ' + (coloured < model.nClusters ? 'lower-ranked or none' : 'none') + ')');
    }
    if (coloured) parts.push('shaded: the terms of each coloured cluster');
    parts.push('edges: ' + model.similarityLabel + ' \u2265 ' + data.similarityThreshold);
    var text = parts.join('; ') + '.';
    if (model.drawnLinks.length < model.nLinks) {
      text += ' The map draws the ' + model.drawnLinks.length.toLocaleString('en') +
        ' strongest of ' + model.nLinks.toLocaleString('en') +
        ' links; the details of each term list all of its links.';
    }
    return text + ' Scroll to zoom, drag to pan or to move a term.';
  }

  var methods = {};

  // The pane of the map and its caption.
  methods.buildMapPane = function () {
    // the links are drawn on a canvas of their own under cytoscape's, which
    // draws the terms: thousands of straight lines take a few milliseconds
    // there, where as cytoscape elements they took seconds to set up
    this.edgeCanvas = h('canvas', { class: 'vr-layer', 'aria-hidden': 'true' });
    this.cyElement = h('div', { class: 'vr-layer' });
    this.mapElement = h('div', { class: 'vr-map', role: 'img', 'aria-label': 'Enrichment map' },
                        [this.edgeCanvas, this.cyElement]);
    this.caption = h('p', { class: 'vr-caption' });
    return h('section', { class: 'vr-pane vr-map-pane' }, [this.mapElement, this.caption]);
  };

  // The sliders, as two labelled groups of the controls: one hides the
  // links under a similarity, the other the terms above a p-value (its
  // scale in powers of ten, its top end showing all).
  methods.buildSliders = function () {
    var self = this;
    var floor = this.state.similarityCutoff;
    this.similaritySlider = h('input', {
      type: 'range', min: floor, max: 1, step: 0.01, value: floor,
      'aria-label': 'Hide links under this ' + this.model.similarityLabel
    });
    this.similarityValue = h('span', { class: 'vr-value' });
    this.similaritySlider.addEventListener('input', function () {
      self.setSimilarityCutoff(Number(self.similaritySlider.value));
    });
    this.pRange = this.model.pRange();
    this.pSlider = h('input', {
      type: 'range', min: this.pRange[0], max: this.pRange[1], step: 0.1, value: this.pRange[1],
      'aria-label': 'Hide terms above this p-value'
    });
    this.pValue = h('span', { class: 'vr-value' });
    this.pSlider.addEventListener('input', function () {
      var v = Number(self.pSlider.value);
      self.setPCutoff(v >= self.pRange[1] ? Infinity : Math.pow(10, v));
    });
    return [
      h('label', { class: 'vr-group' }, [this.model.similarityLabel + ' \u2265 ', this.similaritySlider,
                                         this.similarityValue]),
      h('label', { class: 'vr-group' }, ['p \u2264 ', this.pSlider, this.pValue])
    ];
  };

  methods.drawMap = function () {
    var self = this;
    var model = this.model;
    var terms = model.terms;
    var large = model.n > 2000;
    var elements = [];
    var colours = model.data.clusters.colour;
    this.positions = geometry.layoutPositions(terms);
    var positions = this.positions;
    for (var i = 0; i < model.n; i++) {
      elements.push({
        group: 'nodes',
        data: { id: 't' + i, size: geometry.NODE_UNIT * terms.size[i], fill: this.fillOf(i), label: '',
                labelColour: '#444444' },
        position: { x: positions[2 * i], y: positions[2 * i + 1] }
      });
    }
    // the representatives of the coloured clusters carry their labels
    for (var k = colours.length; k >= 1; k--) {
      var t = model.data.clusters.representative[k - 1];
      elements[t].data.label = model.clusterLabel(k);
      elements[t].data.labelColour = colours[k - 1];
      elements[t].classes = 'vr-labelled';
    }
    this.nodeHidden = new Uint8Array(model.n);
    this.lit = null;
    var view = this.fittingView();
    var cyStart = dom.now();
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
    this.timings.cytoscape = dom.now() - cyStart;
    cy.on('tap', 'node', function (event) {
      self.select({ kind: 'term', term: Number(event.target.id().slice(1)) });
    });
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
    var labelStart = dom.now();
    this.scaleLabels();
    this.timings.labels = dom.now() - labelStart;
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
  methods.fittingView = function () {
    return geometry.fittingView(this.positions, this.model.terms.size, this.cyElement.clientWidth,
                                this.cyElement.clientHeight);
  };

  // Whether link e is drawn: its similarity reaches the slider's, and
  // neither of its terms is hidden.
  methods.linkShown = function (e) {
    return linkShown(this.model.data.links, this.state.similarityCutoff, this.nodeHidden, e);
  };

  methods.linkGroups = function () {
    return linkGroups(this.model, this.state.similarityCutoff, this.nodeHidden, this.lit);
  };

  // Strokes the links onto `context`, whose transform maps the layout's
  // units to its pixels.
  methods.strokeLinks = function (context) {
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

  // The coloured clusters as groups, as the map shows them now (see
  // geometry.clusterHulls()).
  methods.clusterHulls = function () {
    var model = this.model;
    return geometry.clusterHulls(model.clusterTerms, model.data.clusters.colour, this.positions,
                                 model.terms.size, this.nodeHidden, this.lit);
  };

  // Fills the coloured clusters' hulls onto `context` (layout units).
  methods.fillHulls = function (context) {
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
  methods.drawEdges = function () {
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

  methods.fillOf = function (i) {
    var terms = this.model.terms;
    return this.state.colour === 'nes' ? terms.nesFill[i] : terms.fill[i];
  };

  methods.applyColours = function () {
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
  // plotEnrichmentMap()'s labels, applied in screen pixels after each zoom
  // (geometry.placeLabels()).
  methods.scaleLabels = function () {
    var cy = this.cy;
    var zoom = cy.zoom();
    var width = cy.width();
    var height = cy.height();
    var hidden = this.nodeHidden;
    var labelled = cy.nodes('.vr-labelled').filter(function (node) {
      return !hidden[Number(node.id().slice(1))];
    });
    if (!labelled.length) return;
    var context = dom.measureContext();
    context.font = LABEL_PX + 'px system-ui, sans-serif';
    // the terms on the screen, as circles to keep clear of (from the
    // layout, at the map's pan and zoom: asking cytoscape for each term's
    // rendered place would compute its style)
    var pan = cy.pan();
    var positions = this.positions;
    var sizes = this.model.terms.size;
    var circles = geometry.screenCircles(positions, sizes, hidden, zoom, pan, width, height);
    var ordered = labelled.toArray().sort(function (a, b) {
      return (b.hasClass('vr-first') ? 1 : 0) - (a.hasClass('vr-first') ? 1 : 0) ||
        String(a.data('label')).localeCompare(String(b.data('label')), undefined, { numeric: true });
    });
    var labels = ordered.map(function (node) {
      var t = Number(node.id().slice(1));
      return { x: positions[2 * t] * zoom + pan.x, y: positions[2 * t + 1] * zoom + pan.y,
               r: geometry.nodeRadius(sizes[t]) * zoom,
               w: context.measureText(node.data('label')).width + 10, h: LABEL_PX + 8,
               first: node.hasClass('vr-first') };
    });
    var places = geometry.placeLabels(labels, circles, width, height);
    this.labelBoxes = [];
    for (var i = 0; i < places.length; i++) {
      if (places[i].shown) {
        this.labelBoxes.push({ label: ordered[i].data('label'), x: places[i].x, y: places[i].y,
                               w: labels[i].w, h: labels[i].h });
      }
    }
    cy.batch(function () {
      places.forEach(function (place, i) {
        ordered[i].style({
          'font-size': LABEL_PX / zoom,
          'text-valign': 'center',
          'text-margin-x': (place.x - labels[i].x) / zoom,
          'text-margin-y': (place.y - labels[i].y) / zoom,
          'text-background-padding': 3 / zoom,
          'text-border-width': 1.2 / zoom,
          'text-opacity': place.shown ? 1 : 0,
          'text-background-opacity': place.shown ? 0.85 : 0,
          'text-border-opacity': place.shown ? 1 : 0
        });
      });
    });
  };

  methods.renderCaption = function () {
    this.caption.textContent = captionText(this.model, this.state.colour);
  };

  // Lights up the terms `lit` (indices) and dims the rest; `picked` (a term
  // index or null) is marked apart. With `lit` null nothing is dimmed.
  methods.highlight = function (lit, picked) {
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
  methods.labelCluster = function (k) {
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

  // ---- sliders ------------------------------------------------------------------

  methods.updateSliderLabels = function () {
    this.similarityValue.textContent = formats.formatCutoff(this.state.similarityCutoff);
    this.pValue.textContent = this.state.pCutoff === Infinity ? 'all' : formats.formatP(this.state.pCutoff);
  };

  methods.setSimilarityCutoff = function (value) {
    value = Math.max(value, Number(this.similaritySlider.min));
    this.state.similarityCutoff = value;
    this.similaritySlider.value = value;
    this.updateSliderLabels();
    this.drawEdges();
  };

  methods.setPCutoff = function (value) {
    var cy = this.cy;
    var p = this.model.terms.pValue;
    var hidden = this.nodeHidden;
    this.state.pCutoff = value;
    this.pSlider.value = value === Infinity ? this.pRange[1] : Math.log10(value);
    cy.batch(function () {
      cy.nodes().forEach(function (node) {
        var t = Number(node.id().slice(1));
        hidden[t] = formats.isNumber(p[t]) && p[t] > value ? 1 : 0;
        if (hidden[t]) node.addClass('vr-hidden');
        else node.removeClass('vr-hidden');
      });
    });
    this.updateSliderLabels();
    this.scaleLabels();
    this.drawEdges();
  };

  var map = { LABEL_PX: LABEL_PX, linkShown: linkShown, linkGroups: linkGroups,
              captionText: captionText, methods: methods };
  ns.map = map;
  if (typeof module === 'object' && module && module.exports) module.exports = map;
})(typeof window !== 'undefined' ? window : globalThis);
