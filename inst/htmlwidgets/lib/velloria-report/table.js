/*
 * velloria's report page and enrichment map widget: the cluster table (its
 * columns, sorting and filter) and the table of the terms in no cluster.
 * The order of the rows is pure (ranks(), tested under node); the rest are
 * methods of the view (velloria-report.js).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var dom = ns.dom || require('./dom.js');
  var formats = ns.formats || require('./formats.js');
  var h = dom.h;

  // The terms in no cluster shown at first; a button shows the rest.
  var UNCLUSTERED_SHOWN = 100;

  // What the list of the terms in no cluster says of the terms the map's
  // layout leaves out: how many, and those in a cluster by id (the list
  // marks the others).
  function leftOutNote(model) {
    var left = model.n - model.nDrawn;
    if (!left) return '';
    var clustered = [];
    for (var t = 0; t < model.n; t++) {
      if (!model.drawn[t] && model.termClusters[t].length) clustered.push(model.terms.id[t]);
    }
    var text = formats.countOf(left, 'term') + ' ' + (left === 1 ? 'is' : 'are') +
      ' not drawn on the map ("also draw" under it shows ' + (left === 1 ? 'it' : 'them') + ')';
    if (clustered.length) {
      text += ': ' + formats.countOf(left - clustered.length, 'term') + ' in no cluster, marked below, and ' +
        clustered.length + ' in a cluster (' + clustered.slice(0, 20).join(', ') +
        (clustered.length > 20 ? ', ...' : '') + ')';
    } else {
      text += ', marked below';
    }
    return text + '.';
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

  // Whether a first click on a column's header sorts it largest first: the
  // figures, but not the rank, the texts or the p-values.
  function firstDescending(name) {
    return name !== 'cluster' && name !== 'representative' && name !== 'description' &&
      name !== 'direction' && name !== 'scoreP' && name !== 'scorePAdjusted';
  }

  // The ranks of the clusters the table shows, in its order: those whose
  // cells, as shown, hold `filter` (in any case, without surrounding
  // spaces), sorted by `column` (ties and missing values, last, by rank).
  function ranks(model, filter, column, descending) {
    var names = model.data.clusterTable.names;
    var columns = model.data.clusterTable.columns;
    var query = filter.trim().toLowerCase();
    var found = [];
    for (var k = 1; k <= model.nClusters; k++) {
      if (query) {
        var text = names.map(function (name, c) { return formats.formatCell(name, columns[c][k - 1]); })
          .join(' ').toLowerCase();
        if (text.indexOf(query) < 0) continue;
      }
      found.push(k);
    }
    var values = model.table[column];
    var sign = descending ? -1 : 1;
    found.sort(function (a, b) {
      var x = values[a - 1];
      var y = values[b - 1];
      var missingX = x === null || x === undefined;
      var missingY = y === null || y === undefined;
      if (missingX || missingY) return missingX === missingY ? a - b : (missingX ? 1 : -1);
      if (x < y) return -sign;
      if (x > y) return sign;
      return a - b;
    });
    return found;
  }

  // The table's share of the page's width, in per cent, beside the map
  // (`wide`: beside the details too), so that its columns fit: the map
  // keeps half of the width or more.
  function tableShare(columns, wide) {
    return wide ? Math.min(30, 14 + 1.8 * columns) : Math.min(45, 22 + 2.6 * columns);
  }

  var methods = {};

  // The pane of the cluster table, with its filter box.
  methods.buildTablePane = function () {
    var self = this;
    this.filterInput = h('input', { type: 'search', placeholder: 'filter clusters',
                                    'aria-label': 'Filter the clusters', class: 'vr-filter' });
    this.filterInput.addEventListener('input', function () {
      self.state.filter = self.filterInput.value;
      self.renderTable();
    });
    this.tableBody = h('tbody');
    this.tableHead = h('thead');
    this.tableNote = h('p', { class: 'vr-note' });
    var columns = shownColumns(this.model.data.clusterTable.names).length;
    this.container.style.setProperty('--vr-table-share', tableShare(columns, false) + '%');
    this.container.style.setProperty('--vr-table-share-wide', tableShare(columns, true) + '%');
    return h('section', { class: 'vr-pane vr-table-pane' }, [
      h('div', { class: 'vr-pane-title' }, [h('h2', { text: 'Clusters' }), this.filterInput]),
      h('div', { class: 'vr-scroll' }, [h('table', { class: 'vr-table' }, [this.tableHead, this.tableBody]),
                                        this.tableNote])
    ]);
  };

  // Puts the map above the table and the details when the table's columns
  // do not fit beside it (many columns on a narrow page), and back beside
  // them when they do; measured on the page as laid out, whenever the view
  // changes size.
  methods.fitTable = function () {
    var root = this.container;
    var scroller = this.tableBody.closest('.vr-scroll');
    if (!scroller) return;
    var above = root.classList.contains('vr-map-above');
    root.classList.remove('vr-map-above');
    var overflows = scroller.scrollWidth > scroller.clientWidth + 1;
    if (overflows) root.classList.add('vr-map-above');
    if (overflows !== above && this.cy) this.fitMap();
  };

  methods.renderTableHead = function () {
    var self = this;
    var names = shownColumns(this.model.data.clusterTable.names);
    dom.clear(this.tableHead);
    var row = h('tr');
    names.forEach(function (name) {
      var mark = self.state.sortColumn === name ? (self.state.sortDescending ? ' \u25BC' : ' \u25B2') : '';
      row.appendChild(h('th', { text: formats.columnLabel(name) + mark, title: 'Sort by ' + name,
                                'data-column': name, onclick: function () {
        if (self.state.sortColumn === name) self.state.sortDescending = !self.state.sortDescending;
        else {
          self.state.sortColumn = name;
          self.state.sortDescending = firstDescending(name);
        }
        self.renderTableHead();
        self.renderTable();
      } }));
    });
    this.tableHead.appendChild(row);
  };

  // The ranks of the rows the table shows, in its order.
  methods.tableRanks = function () {
    return ranks(this.model, this.state.filter, this.state.sortColumn, this.state.sortDescending);
  };

  methods.renderTable = function () {
    var self = this;
    var model = this.model;
    var names = shownColumns(model.data.clusterTable.names);
    var shown = this.tableRanks();
    var selected = this.state.selection && this.state.selection.kind === 'cluster' ?
      this.state.selection.cluster : null;
    dom.clear(this.tableBody);
    this.rowOf = {};
    var fragment = document.createDocumentFragment();
    shown.forEach(function (k) {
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
        var cell = h('td', { text: formats.formatCell(name, value) });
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
      (shown.length < model.nClusters ? shown.length + ' of ' + model.nClusters + ' clusters shown.' : '');
  };

  // Brings the selected cluster's row into view within the table's own
  // scrolling, not the page's.
  methods.showRow = function (k) {
    var row = this.rowOf[k];
    if (!row) return;
    row.classList.add('vr-selected');
    var pane = row.closest('.vr-scroll');
    if (pane) {
      var paneBox = pane.getBoundingClientRect();
      var rowBox = row.getBoundingClientRect();
      var top = paneBox.top + this.tableHead.offsetHeight;
      if (rowBox.top < top) pane.scrollTop -= top - rowBox.top;
      else if (rowBox.bottom > paneBox.bottom) pane.scrollTop += rowBox.bottom - paneBox.bottom;
    }
  };

  // ---- terms in no cluster --------------------------------------------------

  methods.buildUnclustered = function () {
    this.unclustered = h('div');
    var note = leftOutNote(this.model);
    return h('section', { class: 'vr-section' }, [
      h('h2', { text: 'Terms in no cluster: ' + this.model.data.unclustered.length }),
      note ? h('p', { class: 'vr-note vr-left-out', text: note }) : null, this.unclustered
    ]);
  };

  // The first `limit` terms in no cluster, with a button for the others.
  methods.renderUnclustered = function (limit) {
    var self = this;
    var model = this.model;
    var rows = model.data.unclustered;
    var terms = model.terms;
    dom.clear(this.unclustered);
    if (!rows.length) {
      dom.append(this.unclustered, [h('p', { class: 'vr-note', text: 'Every term is in a cluster.' })]);
      return;
    }
    var shown = rows.slice(0, limit);
    dom.append(this.unclustered, [
      h('p', { class: 'vr-note', text: 'Most significant first. They link to too few other terms, or their groups were too small.' }),
      h('table', { class: 'vr-small-table vr-unclustered' }, [
        h('thead', null, [h('tr', null, ['Term', 'Description', 'p-value', 'Count', 'Map'].map(function (l) { return h('th', { text: l }); }))]),
        h('tbody', null, shown.map(function (t) {
          return h('tr', { onclick: function () { self.select({ kind: 'term', term: t }); } }, [
            h('td', { text: terms.id[t] }), h('td', { class: 'vr-text', text: terms.description[t] }),
            h('td', { class: 'vr-number', text: formats.formatP(terms.pValue[t]) }),
            h('td', { class: 'vr-number', text: String(terms.nGenes[t]) }),
            h('td', { class: model.drawn[t] ? 'vr-drawn' : 'vr-not-drawn', text: model.drawn[t] ? 'drawn' : 'not drawn' })]);
        }))
      ]),
      shown.length < rows.length ? h('button', { type: 'button', text: 'Show all ' + rows.length,
        onclick: function () { self.renderUnclustered(Infinity); } }) : null
    ]);
  };

  var table = { UNCLUSTERED_SHOWN: UNCLUSTERED_SHOWN, leftOutNote: leftOutNote, tableShare: tableShare,
                shownColumns: shownColumns,
                firstDescending: firstDescending, ranks: ranks, methods: methods };
  ns.table = table;
  if (typeof module === 'object' && module && module.exports) module.exports = table;
})(typeof window !== 'undefined' ? window : globalThis);
