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
  var placing = ns.labels || require('./labels.js');
  var h = dom.h;

  // Labels keep this size on the screen, in pixels, whatever the zoom,
  // in a box this much wider than their text on either side.
  var LABEL_PX = 13;
  var LABEL_PAD = 5;
  var LABEL_FONT = 'system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif';
  var FRAME_PX = 1.5;
  var BOX_OPACITY = 0.88;
  var LINE_COLOUR = '#333333';

  // Whether link e is drawn: its similarity, as the clustering compared it
  // (model.linkValue()), reaches `cutoff`, and neither of its terms is
  // `hidden` (a flag per term).
  function linkShown(model, cutoff, hidden, e) {
    var links = model.data.links;
    return model.linkValue(e) >= cutoff - 1e-12 && !hidden[links.from[e]] && !hidden[links.to[e]];
  }

  // The links drawn, in groups stroked at once, each group's similarity in
  // tenths and dimmed or not (a link is dimmed when terms are lit, `lit` not
  // null, and one of its terms is not): {width, opacity, links: [from, to,
  // from, to, ...]}, wider and darker for more similar terms.
  function linkGroups(model, cutoff, hidden, lit) {
    var links = model.data.links;
    var groups = {};
    model.drawnLinks.forEach(function (e) {
      if (!linkShown(model, cutoff, hidden, e)) return;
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

  // The caption under the map: what it holds and how it is drawn, as the
  // view's `state` has it: the terms coloured by `colour` ("cluster" or
  // "nes"), the links from `similarityCutoff` up, the terms up to `pCutoff`,
  // the terms the map leaves out drawn or not (`allTerms`).
  function captionText(model, state) {
    var data = model.data;
    var coloured = data.clusters.colour.length;
    var colour = state.colour;
    var left = model.n - model.nDrawn;
    var terms = formats.countOf(model.n, 'term');
    if (left > 0 && !state.allTerms) terms = model.nDrawn.toLocaleString('en') + ' of ' + terms + ' drawn';
    var parts = [terms + ', ' + formats.countOf(model.nClusters, 'cluster') +
      (coloured < model.nClusters ? ' (the first ' + coloured + ' coloured and labelled)' : ''),
      'node area: list genes'];
    if (colour === 'nes') {
      var top = data.nesTop;
      parts.push('colour: NES from blue (' + (-top).toPrecision(2) + ') to red (' + top.toPrecision(2) + ')');
    } else {
      parts.push('colour: cluster (grey: ' + (coloured < model.nClusters ? 'lower-ranked or none' : 'none') + ')');
    }
    if (coloured) parts.push('shaded: the terms of each coloured cluster');
    parts.push('edges: ' + model.similarityLabel + ' \u2265 ' + formats.formatCutoff(state.similarityCutoff));
    if (state.pCutoff !== Infinity) parts.push('terms: p \u2264 ' + formats.formatP(state.pCutoff));
    var text = parts.join('; ') + '.';
    if (left > 0) {
      text += state.allTerms ? ' The ' + formats.countOf(left, 'term') + ' around the map stand outside its layout.' :
        ' ' + formats.countOf(left, 'other term') + ', not drawn, ' + (left === 1 ? 'is' : 'are') +
        ' listed under the map.';
    }
    if (model.drawnLinks.length < model.nLinks) {
      text += ' The map draws the ' + model.drawnLinks.length.toLocaleString('en') +
        ' strongest of ' + model.nLinks.toLocaleString('en') +
        ' links; the details of each term list all of its links.';
    }
    return text + ' Scroll to zoom, drag to pan or to move a term.';
  }

  // Draws the labels `items` ({text, colour, x, y, w, h: the box's centre
  // and size; line: null or {x1, y1, x2, y2} from the term to the box}) onto
  // `context`, in its units, `unit` of them per screen pixel: a line to the
  // term, a white box framed in the cluster's colour, the text. The map's
  // overlay and the PNG export draw them alike; the SVG export writes the
  // same shapes (exports.js).
  function paintLabels(context, items, unit) {
    context.save();
    context.font = LABEL_PX * unit + 'px ' + LABEL_FONT;
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    items.forEach(function (item) {
      if (item.line) {
        context.beginPath();
        context.moveTo(item.line.x1, item.line.y1);
        context.lineTo(item.line.x2, item.line.y2);
        context.lineWidth = unit;
        context.strokeStyle = LINE_COLOUR;
        context.stroke();
      }
      context.fillStyle = 'rgba(255, 255, 255, ' + BOX_OPACITY + ')';
      context.fillRect(item.x - item.w / 2, item.y - item.h / 2, item.w, item.h);
      context.lineWidth = FRAME_PX * unit;
      context.strokeStyle = item.colour;
      context.strokeRect(item.x - item.w / 2, item.y - item.h / 2, item.w, item.h);
      context.fillStyle = '#111111';
      context.fillText(item.text, item.x, item.y + 0.5 * unit);
    });
    context.restore();
  }

  var methods = {};

  // The pane of the map and its caption.
  methods.buildMapPane = function () {
    var self = this;
    // the links are drawn on a canvas of their own under cytoscape's, which
    // draws the terms: thousands of straight lines take a few milliseconds
    // there, where as cytoscape elements they took seconds to set up; the
    // labels on one over it, placed by labels.js
    this.edgeCanvas = h('canvas', { class: 'vr-layer', 'aria-hidden': 'true' });
    this.cyElement = h('div', { class: 'vr-layer' });
    this.labelCanvas = h('canvas', { class: 'vr-layer vr-label-layer', 'aria-hidden': 'true' });
    this.mapElement = h('div', { class: 'vr-map', role: 'img', 'aria-label': 'Enrichment map' },
                        [this.edgeCanvas, this.cyElement, this.labelCanvas]);
    this.caption = h('p', { class: 'vr-caption' });
    var left = this.model.n - this.model.nDrawn;
    this.allTermsBox = null;
    var toggle = null;
    if (left > 0) {
      this.allTermsBox = h('input', { type: 'checkbox', onchange: function () {
        self.showAllTerms(self.allTermsBox.checked);
      } });
      toggle = h('label', { class: 'vr-group vr-all-terms' }, [this.allTermsBox,
        'also draw the ' + formats.countOf(left, 'term') + ' left out, around the map']);
    }
    return h('section', { class: 'vr-pane vr-map-pane' }, [this.mapElement, this.caption, toggle]);
  };

  // The sliders, as two labelled groups of the controls: one hides the
  // links under a similarity, from the clustering's threshold up in its
  // steps (hundredths, or the threshold's own decimals), the other the terms
  // above a p-value (its scale in powers of ten, its top end showing all).
  methods.buildSliders = function () {
    var self = this;
    var floor = this.state.similarityCutoff;
    this.similaritySlider = h('input', {
      type: 'range', min: floor, max: 1, step: formats.cutoffStep(floor), value: floor,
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
    this.nodeHidden = new Uint8Array(model.n);
    for (var i = 0; i < model.n; i++) {
      var off = !model.drawn[i];
      this.nodeHidden[i] = off ? 1 : 0;
      elements.push({
        group: 'nodes',
        data: { id: 't' + i, size: geometry.NODE_UNIT * terms.size[i], fill: this.fillOf(i), label: '' },
        position: { x: positions[2 * i], y: positions[2 * i + 1] },
        classes: off ? 'vr-hidden' : ''
      });
    }
    // the representatives of the coloured clusters carry their labels, which
    // the overlay draws
    for (var k = colours.length; k >= 1; k--) {
      var t = model.data.clusters.representative[k - 1];
      elements[t].data.label = model.clusterLabel(k);
      elements[t].classes += ' vr-labelled';
    }
    this.lit = null;
    this.extraLabel = null;
    // the caption first: the map takes the height it leaves
    this.renderCaption();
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
        // the labelled terms above the others, as their labels point to them
        { selector: 'node.vr-labelled', style: { 'z-index': 10 } },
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
    // the links and hulls follow each frame; the labels are placed anew once
    // a frame, after it
    var pending = false;
    cy.on('render', function () {
      self.drawEdges();
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () { pending = false; self.placeLabels(); });
    });
    var labelStart = dom.now();
    this.placeLabels();
    this.timings.labels = dom.now() - labelStart;
    this.watchSize();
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

  // Fits the map to its element again whenever the element changes size
  // (the window resized, the widget's pane dragged), once a frame.
  methods.watchSize = function () {
    var self = this;
    var element = this.cyElement;
    var pending = false;
    var changed = function () {
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () {
        pending = false;
        if (element.clientWidth === self.cy.width() && element.clientHeight === self.cy.height()) return;
        self.fitMap();
      });
    };
    // the table may no longer fit beside the map, or fit again
    var resized = function () { self.fitTable(); changed(); };
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver(changed).observe(element);
      new ResizeObserver(resized).observe(this.container);
    } else {
      global.addEventListener('resize', resized);
    }
  };

  // The map fitted to its element: every term shown, 30 pixels from its edges.
  methods.fitMap = function () {
    var cy = this.cy;
    cy.resize();
    var view = this.fittingView();
    cy.viewport({ zoom: view.zoom, pan: view.pan });
    this.drawEdges();
    this.placeLabels();
  };
  methods.fittingView = function () {
    return geometry.fittingView(this.positions, this.model.terms.size, this.cyElement.clientWidth,
                                this.cyElement.clientHeight, this.nodeHidden);
  };

  // Whether link e is drawn: its similarity reaches the slider's, and
  // neither of its terms is hidden.
  methods.linkShown = function (e) {
    return linkShown(this.model, this.state.similarityCutoff, this.nodeHidden, e);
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
  // The 2D context of one of the map's layers, sized to the map in the
  // screen's pixels and cleared, its transform mapping the layout's units
  // (at `zoom` and `pan`) to them.
  methods.layerContext = function (canvas, zoom, pan) {
    var cy = this.cy;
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
    context.setTransform(zoom * ratio, 0, 0, zoom * ratio, pan.x * ratio, pan.y * ratio);
    return context;
  };

  methods.drawEdges = function () {
    var context = this.layerContext(this.edgeCanvas, this.cy.zoom(), this.cy.pan());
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

  // The labels the map carries: those of the coloured clusters, from the
  // first, and that of the selected cluster when it has none, placed first;
  // each {cluster, term, text, colour}.
  methods.labelItems = function () {
    var model = this.model;
    var colours = model.data.clusters.colour;
    var items = [];
    for (var k = 1; k <= colours.length; k++) {
      items.push({ cluster: k, term: model.data.clusters.representative[k - 1], text: model.clusterLabel(k),
                   colour: colours[k - 1] });
    }
    if (this.extraLabel) {
      var e = this.extraLabel;
      items.unshift({ cluster: e, term: model.data.clusters.representative[e - 1], text: model.clusterLabel(e),
                      colour: '#111111' });
    }
    var hidden = this.nodeHidden;
    return items.filter(function (item) { return !hidden[item.term]; });
  };

  // The labels placed at `zoom` and `pan` within `bounds` (screen pixels, or
  // null for none): each of labelItems() with its box {x, y, w, h} and line
  // in those pixels, and `shown`. No label covers a term of a coloured
  // cluster (nor of the selected one) or another label (labels.js).
  methods.layOutLabels = function (zoom, pan, bounds, options) {
    var model = this.model;
    var items = this.labelItems();
    var positions = this.positions;
    var sizes = model.terms.size;
    var hidden = this.nodeHidden;
    var context = dom.measureContext();
    context.font = LABEL_PX + 'px ' + LABEL_FONT;
    var protect = model.colouredTerms;
    if (this.extraLabel) {
      protect = protect.slice();
      model.clusterTerms[this.extraLabel - 1].forEach(function (t) { protect[t] = 1; });
    }
    var margin = 40;
    var hard = [];
    var soft = [];
    for (var t = 0; t < model.n; t++) {
      if (hidden[t]) continue;
      var c = { x: positions[2 * t] * zoom + pan.x, y: positions[2 * t + 1] * zoom + pan.y,
                r: geometry.nodeRadius(sizes[t]) * zoom };
      if (bounds && (c.x + c.r < bounds.x1 - margin || c.x - c.r > bounds.x2 + margin ||
                     c.y + c.r < bounds.y1 - margin || c.y - c.r > bounds.y2 + margin)) continue;
      (protect[t] ? hard : soft).push(c);
    }
    var wanted = items.map(function (item) {
      return { x: positions[2 * item.term] * zoom + pan.x, y: positions[2 * item.term + 1] * zoom + pan.y,
               r: geometry.nodeRadius(sizes[item.term]) * zoom,
               w: Math.ceil(context.measureText(item.text).width) + 2 * LABEL_PAD, h: LABEL_PX + 8 };
    });
    var places = placing.placeLabels(wanted, hard, soft, bounds, options);
    return items.map(function (item, i) {
      return { cluster: item.cluster, term: item.term, text: item.text, colour: item.colour,
               x: places[i].x, y: places[i].y, w: wanted[i].w, h: wanted[i].h, line: places[i].line,
               shown: places[i].shown };
    });
  };

  // Places the labels at the map's pan and zoom, within its bounds, and
  // draws them on the overlay: a label whose term is off the screen, or
  // that finds no place, is left out until the user pans or zooms.
  methods.placeLabels = function () {
    var cy = this.cy;
    var width = cy.width();
    var height = cy.height();
    var laid = this.layOutLabels(cy.zoom(), cy.pan(), { x1: 0, y1: 0, x2: width, y2: height });
    this.labelBoxes = laid.filter(function (item) { return item.shown; });
    // the labels in screen pixels
    paintLabels(this.layerContext(this.labelCanvas, 1, { x: 0, y: 0 }), this.labelBoxes, 1);
  };

  methods.renderCaption = function () {
    this.caption.textContent = captionText(this.model, this.state);
  };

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
  // Labels the representative of cluster k while it is selected, when the
  // map does not label it already.
  methods.labelCluster = function (k) {
    this.extraLabel = k && k > this.model.data.clusters.colour.length ? k : null;
    this.placeLabels();
  };

  // ---- sliders and the terms drawn --------------------------------------------------

  methods.updateSliderLabels = function () {
    this.similarityValue.textContent = formats.formatCutoff(this.state.similarityCutoff);
    this.pValue.textContent = this.state.pCutoff === Infinity ? 'all' : formats.formatP(this.state.pCutoff);
  };

  methods.setSimilarityCutoff = function (value) {
    value = Math.max(value, Number(this.similaritySlider.min));
    this.state.similarityCutoff = value;
    this.similaritySlider.value = value;
    this.updateSliderLabels();
    this.renderCaption();
    this.drawEdges();
  };

  methods.setPCutoff = function (value) {
    this.state.pCutoff = value;
    this.pSlider.value = value === Infinity ? this.pRange[1] : Math.log10(value);
    this.updateSliderLabels();
    this.updateHidden();
  };

  // Draws the terms the map's layout leaves out too, around it, or not.
  methods.showAllTerms = function (on) {
    this.state.allTerms = !!on;
    if (this.allTermsBox) this.allTermsBox.checked = !!on;
    this.updateHidden();
    // the terms around the map come into view, or the map closes in again
    this.fitMap();
  };

  // Hides the terms above the p-value cut-off, and those the layout leaves
  // out unless they are asked for.
  methods.updateHidden = function () {
    var cy = this.cy;
    var model = this.model;
    var p = model.terms.pValue;
    var hidden = this.nodeHidden;
    var cutoff = this.state.pCutoff;
    var all = this.state.allTerms;
    cy.batch(function () {
      cy.nodes().forEach(function (node) {
        var t = Number(node.id().slice(1));
        var now = (!all && !model.drawn[t]) || (formats.isNumber(p[t]) && p[t] > cutoff) ? 1 : 0;
        if (now === hidden[t]) return;
        hidden[t] = now;
        if (now) node.addClass('vr-hidden');
        else node.removeClass('vr-hidden');
      });
    });
    this.renderCaption();
    this.placeLabels();
    this.drawEdges();
  };

  var map = { LABEL_PX: LABEL_PX, FRAME_PX: FRAME_PX, BOX_OPACITY: BOX_OPACITY, LINE_COLOUR: LINE_COLOUR,
              linkShown: linkShown, linkGroups: linkGroups,
              captionText: captionText, paintLabels: paintLabels, methods: methods };
  ns.map = map;
  if (typeof module === 'object' && module && module.exports) module.exports = map;
})(typeof window !== 'undefined' ? window : globalThis);
