/*
 * velloria's report page and enrichment map widget: building elements,
 * saving files, the page's clock.
 *
 * Every text of the data (term ids, descriptions, gene names, titles) comes
 * from users' files: it enters the page through textContent and attribute
 * setters of the DOM only, never as markup.
 *
 * Each file of the page's script adds one part to the namespace
 * window.VelloriaReport, and reads the parts listed before it in
 * inst/htmlwidgets/enrichmentMap.yaml; under node (the tests in tests/node)
 * each file is also a module that require() loads.
 */
(function (global) {
  'use strict';
  var ns = global.VelloriaReport = global.VelloriaReport || {};

  var SVG_NS = 'http://www.w3.org/2000/svg';

  // An element with properties (text: its text; class; on<event>: a
  // listener; anything else: an attribute) and children (nodes or strings).
  function h(tag, props, children) {
    var node = document.createElement(tag);
    setProps(node, props);
    append(node, children);
    return node;
  }

  // The same for an SVG element.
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

  // Children after those `node` has; strings become text nodes, and null,
  // undefined and false are left out.
  function append(node, children) {
    (children || []).forEach(function (child) {
      if (child === null || child === undefined || child === false) return;
      node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
    });
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  // A 2D context for measuring text (its font set before each use), made
  // on first use.
  var measuring = null;
  function measureContext() {
    return measuring || (measuring = document.createElement('canvas').getContext('2d'));
  }

  // Saves `content` (a string or a Blob) as the file `name`.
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

  // Milliseconds, for the page's timings.
  function now() {
    return global.performance ? performance.now() : Date.now();
  }

  var dom = { SVG_NS: SVG_NS, h: h, s: s, append: append, clear: clear,
              measureContext: measureContext, download: download, now: now };
  ns.dom = dom;
  if (typeof module === 'object' && module && module.exports) module.exports = dom;
})(typeof window !== 'undefined' ? window : globalThis);
