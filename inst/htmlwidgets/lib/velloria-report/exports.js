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
  var h = dom.h;
  var s = dom.s;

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

  // The map as drawn (visible terms and links, labels, colours) as an SVG
  // document, in layout units.
  methods.mapSvg = function () {
    var cy = this.cy;
    var hidden = this.nodeHidden;
    var nodes = cy.nodes().filter(function (node) { return !hidden[Number(node.id().slice(1))]; });
    var box = nodes.length ? nodes.boundingBox({ includeLabels: true }) : { x1: 0, y1: 0, w: 100, h: 100 };
    var pad = 20;
    var svg = s('svg', { xmlns: dom.SVG_NS, width: Math.ceil(box.w + 2 * pad), height: Math.ceil(box.h + 2 * pad),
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
  methods.pngBlob = function (scale) {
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
