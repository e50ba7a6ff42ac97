/*
 * velloria's report page and enrichment map widget: the details pane, of a
 * cluster, a term or a gene. What they list (termFacts(), clusterFacts())
 * is pure, tested under node; the rest are methods of the view
 * (velloria-report.js).
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};
  var dom = ns.dom || require('./dom.js');
  var formats = ns.formats || require('./formats.js');
  var h = dom.h;

  // Term t's facts as [label, text]: id, description, p-values, count,
  // NES, and its p-value in each result where there are several.
  function termFacts(model, t) {
    var terms = model.terms;
    var data = model.data;
    var pairs = [
      ['Term', String(terms.id[t])],
      ['Description', String(terms.description[t])],
      ['p-value', formats.formatP(terms.pValue[t])],
      ['Adjusted p-value', formats.formatP(terms.pAdjust[t])],
      ['Count (list genes)', String(terms.nGenes[t])]
    ];
    if (terms.nes) pairs.push(['NES', formats.formatFixed(terms.nes[t], 2)]);
    if (data.results) {
      data.results.forEach(function (name, r) {
        pairs.push(['p-value, ' + name, formats.formatP(terms.pResults[r][t])]);
      });
    }
    return pairs;
  }

  // Cluster k's facts as [label, text]: its row of the cluster table but
  // the rank, as the table writes it.
  function clusterFacts(model, k) {
    var names = model.data.clusterTable.names;
    var columns = model.data.clusterTable.columns;
    return names.filter(function (name) { return name !== 'cluster'; }).map(function (name) {
      return [formats.columnLabel(name), formats.formatCell(name, columns[names.indexOf(name)][k - 1])];
    });
  }

  // A list of [label, value] pairs, each value a string or an element.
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

  var methods = {};

  methods.buildDetailsPane = function () {
    this.details = h('div', { class: 'vr-details' });
    return h('section', { class: 'vr-pane vr-details-pane' }, [
      h('h2', { text: 'Details' }), this.details
    ]);
  };

  methods.showHint = function () {
    dom.clear(this.details);
    dom.append(this.details, [h('p', { class: 'vr-note', text:
      'Click a cluster in the table, a term on the map, or search a gene.' })]);
  };

  methods.termLink = function (t) {
    var self = this;
    var terms = this.model.terms;
    return h('a', { href: '#', class: 'vr-term-link', text: terms.id[t] + ' ' + terms.description[t],
                    onclick: function (event) {
      event.preventDefault();
      self.select({ kind: 'term', term: t });
    } });
  };

  methods.clusterLink = function (k) {
    var self = this;
    var colour = this.model.data.clusters.colour[k - 1];
    return h('a', { href: '#', class: 'vr-cluster-link', onclick: function (event) {
      event.preventDefault();
      self.select({ kind: 'cluster', cluster: k });
    } }, [colour ? h('span', { class: 'vr-swatch', style: 'background:' + colour }) : null,
          'cluster ' + k]);
  };

  methods.geneChips = function (genes) {
    var self = this;
    var names = this.model.genes;
    return h('div', { class: 'vr-genes' }, genes.map(function (g) {
      return h('button', { type: 'button', class: 'vr-gene', text: names[g], onclick: function () {
        self.searchInput.value = names[g];
        self.searchGene(names[g]);
      } });
    }));
  };

  methods.showTerm = function (t) {
    var self = this;
    var model = this.model;
    var terms = model.terms;
    var links = model.data.links;
    var pairs = termFacts(model, t);
    var clusters = model.termClusters[t];
    pairs.push(['Clusters', clusters.length ?
      h('span', null, clusters.map(function (k) { return self.clusterLink(k); })) : 'none']);
    var linked = model.termLinks(t);
    var linkRows = linked.map(function (e) {
      var other = links.from[e] === t ? links.to[e] : links.from[e];
      return h('tr', null, [h('td', null, [self.termLink(other)]),
                            h('td', { class: 'vr-number', text: links.similarity[e].toFixed(2) })]);
    });
    dom.clear(this.details);
    dom.append(this.details, [
      h('h3', { text: String(terms.description[t]) }),
      definitionList(pairs),
      h('h4', { text: 'Genes (' + terms.genes[t].length + ')' }),
      this.geneChips(terms.genes[t]),
      h('h4', { text: 'Linked terms (' + linked.length + ')' }),
      linked.length ? h('table', { class: 'vr-small-table' }, [
        h('thead', null, [h('tr', null, [h('th', { text: 'Term' }),
                                         h('th', { text: model.similarityLabel })])]),
        h('tbody', null, linkRows)]) : h('p', { class: 'vr-note', text: 'No link reaches the threshold.' })
    ]);
  };

  methods.showCluster = function (k) {
    var self = this;
    var model = this.model;
    var members = model.clusterTerms[k - 1];
    dom.clear(this.details);
    dom.append(this.details, [
      h('h3', null, [this.clusterLink(k), ': ' + model.terms.description[model.data.clusters.representative[k - 1]]]),
      definitionList(clusterFacts(model, k)),
      h('button', { type: 'button', text: 'Zoom to its terms', onclick: function () {
        self.cy.fit(self.cy.collection(members.map(function (t) { return self.cy.getElementById('t' + t); })), 40);
      } }),
      h('h4', { text: 'Terms (' + members.length + ')' }),
      h('ol', { class: 'vr-term-list' }, members.map(function (t) {
        return h('li', null, [self.termLink(t), ' ', h('span', { class: 'vr-note', text: 'p ' + formats.formatP(model.terms.pValue[t]) })]);
      }))
    ]);
  };

  // The terms `found` that hold gene g, with their clusters; for a gene of
  // no term (g < 0), the name searched, `query`, and that none holds it.
  methods.showGene = function (g, found, query) {
    var self = this;
    var model = this.model;
    dom.clear(this.details);
    if (g < 0) {
      dom.append(this.details, [h('h3', { text: query }),
        h('p', { class: 'vr-note', text: 'No term holds a gene of this name.' })]);
      return;
    }
    dom.append(this.details, [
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

  var details = { termFacts: termFacts, clusterFacts: clusterFacts, methods: methods };
  ns.details = details;
  if (typeof module === 'object' && module && module.exports) module.exports = details;
})(typeof window !== 'undefined' ? window : globalThis);
