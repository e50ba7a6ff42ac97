/*
 * velloria's report page and enrichment map widget: the files the page
 * saves. The tables (the cluster table and the term table as CSV, the
 * clusters' genes as GMT) are pure, tested under node; the map as SVG and
 * PNG and the buttons are methods of the view (velloria-report.js).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var dom = ns.dom || require('./dom.js');
  var geometry = ns.geometry || require('./geometry.js');
  var map = ns.map || require('./map.js');
  var h = dom.h;
  var s = dom.s;

  // The view, in pixels, whose labels the exports take: the whole map
  // fitted into it, its labels at their screen size.
  var EXPORT_VIEW = [900, 700];

  // A value for a CSV file as R's write.csv() writes it: strings quoted with
  // inner quotes doubled, NA for missing values, TRUE and FALSE.
  function csvValue(value) {
    if (value === null || value === undefined) return 'NA';
    if (typeof value === 'number') return isFinite(value) ? String(value) : 'NA';
    if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
    return '"' + String(value).replace(/"/g, '""') + '"';
  }

  // A CSV file of the column `names` and the `rows` (arrays of values).
  function csv(names, rows) {
    var lines = [names.map(csvValue).join(',')];
    rows.forEach(function (row) { lines.push(row.map(csvValue).join(',')); });
    return lines.join('\n') + '\n';
  }

  // A field of a tab-separated line: no tab or line break inside.
  function gmtField(text) {
    return String(text).replace(/[\t\r\n]+/g, ' ');
  }

  // The cluster table as summary() gives it.
  function clustersCsv(model) {
    var data = model.data;
    var rows = [];
    for (var k = 1; k <= model.nClusters; k++) {
      rows.push(data.clusterTable.columns.map(function (column) { return column[k - 1]; }));
    }
    return csv(data.clusterTable.names, rows);
  }

  // The term table, as cytoscapeTables()$nodes gives it.
  function termsCsv(model) {
    var data = model.data;
    var terms = model.terms;
    var header = ['id', 'description', 'pValue', 'pAdjust', 'nGenes', 'genes', 'cluster',
                  'clusters', 'score', 'representative'];
    if (data.results) header = header.concat(data.results.map(function (r) { return 'pValue.' + r; }));
    var rows = [];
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
      rows.push(row);
    }
    return csv(header, rows);
  }

  // The genes of each cluster as a GMT file: cluster_k, its
  // representative's id and description, its genes.
  function clustersGmt(model) {
    var terms = model.terms;
    var lines = [];
    for (var k = 1; k <= model.nClusters; k++) {
      var rep = model.data.clusters.representative[k - 1];
      lines.push(['cluster_' + k, gmtField(terms.id[rep] + ' ' + terms.description[rep])]
        .concat(model.clusterGenes(k).map(function (g) { return gmtField(model.genes[g]); })).join('\t'));
    }
    return lines.length ? lines.join('\n') + '\n' : '';
  }

  var TABLES = { 'clusters.csv': clustersCsv, 'terms.csv': termsCsv, 'clusters.gmt': clustersGmt };

  // The text of the file `kind` of the tables ("clusters.csv", "terms.csv"
  // or "clusters.gmt").
  function tableText(model, kind) {
    if (!Object.prototype.hasOwnProperty.call(TABLES, kind)) throw new Error('unknown export: ' + kind);
    return TABLES[kind](model);
  }

  var methods = {};

  // The export buttons, each saving a file.
  methods.buildExportsBar = function () {
    var self = this;
    var save = function (name, kind, type) {
      return function () { dom.download(name, self.exportText(kind), type); };
    };
    return h('span', { class: 'vr-exports' }, [
      h('span', { class: 'vr-label', text: 'Export:' }),
      h('button', { type: 'button', text: 'PNG', title: 'The map as PNG at screen size',
                    onclick: function () { self.downloadPng(1); } }),
      h('button', { type: 'button', text: 'PNG 3x', title: 'The map as PNG at 3 times the screen size',
                    onclick: function () { self.downloadPng(3); } }),
      h('button', { type: 'button', text: 'SVG', onclick: save('velloria-map.svg', 'map.svg', 'image/svg+xml') }),
      h('button', { type: 'button', text: 'Clusters CSV',
                    onclick: save('velloria-clusters.csv', 'clusters.csv', 'text/csv') }),
      h('button', { type: 'button', text: 'Terms CSV', onclick: save('velloria-terms.csv', 'terms.csv', 'text/csv') }),
      h('button', { type: 'button', text: 'Genes GMT', title: 'The genes of each cluster',
                    onclick: save('velloria-clusters.gmt', 'clusters.gmt', 'text/plain') })
    ]);
  };

  // The text of an export: a table, or the map as SVG ("map.svg").
  methods.exportText = function (kind) {
    return kind === 'map.svg' ? this.mapSvg() : tableText(this.model, kind);
  };

  // The exports' frame of labels: the whole map (its terms shown) fitted
  // into EXPORT_VIEW pixels, the labels placed there without the screen's
  // bounds (so every label gets a place) and given back in layout units:
  // {unit (layout units per pixel of that view), fontSize, labels (as
  // layOutLabels() gives them, in layout units), extent {x1, y1, x2, y2}
  // that holds the terms, the clusters' hulls and the labels, `pad` round
  // them}. The SVG and the PNG exports both draw this.
  methods.exportLayout = function () {
    var model = this.model;
    var positions = this.positions;
    var sizes = model.terms.size;
    var hidden = this.nodeHidden;
    var view = geometry.fittingView(positions, sizes, EXPORT_VIEW[0], EXPORT_VIEW[1], hidden);
    var unit = 1 / view.zoom;
    var scale = function (v) { return v * unit; };
    var labels = this.layOutLabels(view.zoom, { x: 0, y: 0 }, null, { reach: 1e5 }).map(function (item) {
      return { cluster: item.cluster, text: item.text, colour: item.colour, shown: item.shown,
               x: scale(item.x), y: scale(item.y), w: scale(item.w), h: scale(item.h),
               line: item.line && { x1: scale(item.line.x1), y1: scale(item.line.y1),
                                    x2: scale(item.line.x2), y2: scale(item.line.y2) } };
    }).filter(function (item) { return item.shown; });
    var x1 = Infinity, y1 = Infinity, x2 = -Infinity, y2 = -Infinity;
    var grow = function (ax, ay, bx, by) {
      x1 = Math.min(x1, ax); y1 = Math.min(y1, ay); x2 = Math.max(x2, bx); y2 = Math.max(y2, by);
    };
    for (var t = 0; t < model.n; t++) {
      if (hidden[t]) continue;
      // the hull reaches 8 units past a term of a coloured cluster
      var r = geometry.nodeRadius(sizes[t]) + (model.colouredTerms[t] ? 8 : 1);
      grow(positions[2 * t] - r, positions[2 * t + 1] - r, positions[2 * t] + r, positions[2 * t + 1] + r);
    }
    labels.forEach(function (item) {
      grow(item.x - item.w / 2, item.y - item.h / 2, item.x + item.w / 2, item.y + item.h / 2);
    });
    if (!isFinite(x1)) { x1 = 0; y1 = 0; x2 = 100; y2 = 100; }
    var pad = 20;
    return { unit: unit, fontSize: map.LABEL_PX * unit, labels: labels,
             extent: { x1: x1 - pad, y1: y1 - pad, x2: x2 + pad, y2: y2 + pad } };
  };

  // The map as drawn (visible terms and links, hulls, colours) with the
  // labels of exportLayout(), as an SVG document in layout units.
  methods.mapSvg = function () {
    var cy = this.cy;
    var hidden = this.nodeHidden;
    var layout = this.exportLayout();
    var e = layout.extent;
    var w = e.x2 - e.x1;
    var hgt = e.y2 - e.y1;
    var nodes = cy.nodes().filter(function (node) { return !hidden[Number(node.id().slice(1))]; });
    var svg = s('svg', { xmlns: dom.SVG_NS, width: Math.ceil(w), height: Math.ceil(hgt),
                         viewBox: [e.x1, e.y1, w, hgt].join(' ') });
    svg.appendChild(s('rect', { x: e.x1, y: e.y1, width: w, height: hgt, fill: '#ffffff' }));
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
    var unit = layout.unit;
    var labels = s('g', { class: 'vr-labels', 'font-family': 'sans-serif', 'text-anchor': 'middle',
                          'font-size': layout.fontSize });
    layout.labels.forEach(function (item) {
      labels.appendChild(s('g', { class: 'vr-label' }, [
        item.line ? s('line', { class: 'vr-label-line', x1: item.line.x1, y1: item.line.y1, x2: item.line.x2,
                                y2: item.line.y2, stroke: map.LINE_COLOUR, 'stroke-width': unit }) : null,
        s('rect', { x: item.x - item.w / 2, y: item.y - item.h / 2, width: item.w, height: item.h,
                    fill: '#ffffff', 'fill-opacity': map.BOX_OPACITY, stroke: item.colour,
                    'stroke-width': map.FRAME_PX * unit }),
        s('text', { x: item.x, y: item.y + 0.5 * unit, 'dominant-baseline': 'central', fill: '#111111',
                    style: 'white-space: pre', text: item.text })
      ]));
    });
    svg.appendChild(labels);
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(svg) + '\n';
  };

  // The whole map as PNG, `scale` pixels per layout unit (times the
  // screen's pixel ratio), in the frame of exportLayout(): the hulls and
  // links, cytoscape's picture of the terms over them, the labels on top.
  methods.pngBlob = function (scale) {
    var self = this;
    var cy = this.cy;
    var box = cy.elements().boundingBox();
    var layout = this.exportLayout();
    var e = layout.extent;
    return cy.png({ output: 'blob-promise', full: true, scale: scale }).then(function (blob) {
      return createImageBitmap(blob);
    }).then(function (image) {
      // cytoscape draws the full map at this many pixels per unit, from the
      // corner of the elements' bounding box
      var zoom = image.width / Math.max(1, Math.ceil(box.w));
      var canvas = document.createElement('canvas');
      canvas.width = Math.ceil((e.x2 - e.x1) * zoom);
      canvas.height = Math.ceil((e.y2 - e.y1) * zoom);
      var context = canvas.getContext('2d');
      context.fillStyle = '#ffffff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.setTransform(zoom, 0, 0, zoom, -e.x1 * zoom, -e.y1 * zoom);
      self.fillHulls(context);
      self.strokeLinks(context);
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.drawImage(image, (box.x1 - e.x1) * zoom, (box.y1 - e.y1) * zoom);
      context.setTransform(zoom, 0, 0, zoom, -e.x1 * zoom, -e.y1 * zoom);
      map.paintLabels(context, layout.labels, layout.unit);
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    });
  };

  methods.downloadPng = function (scale) {
    return this.pngBlob(scale).then(function (blob) {
      dom.download(scale === 1 ? 'velloria-map.png' : 'velloria-map@' + scale + 'x.png', blob, 'image/png');
    });
  };

  var saving = { csvValue: csvValue, csv: csv, gmtField: gmtField, tableText: tableText,
                 methods: methods };
  ns.exports = saving;
  if (typeof module === 'object' && module && module.exports) module.exports = saving;
})(typeof window !== 'undefined' ? window : globalThis);
