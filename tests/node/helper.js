// What the tests of the report's script share: its parts, loaded as node
// modules from inst/htmlwidgets/lib/velloria-report, and the data of a
// small report (fixtures/report-data.json, of the shape that
// R/report_annotation.R writes: test-report_annotation.R checks it).
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const lib = path.join(__dirname, '..', '..', 'inst', 'htmlwidgets', 'lib', 'velloria-report');

function part(name) {
  return require(path.join(lib, name + '.js'));
}

// A fresh copy of the fixture's data, changed by `change` (a function of
// the data) when given.
function reportData(change) {
  const data = JSON.parse(fs.readFileSync(path.join(__dirname, 'fixtures', 'report-data.json'), 'utf8'));
  if (change) change(data);
  return data;
}

function reportModel(change) {
  return new (part('model').Model)(reportData(change));
}

module.exports = { lib, part, reportData, reportModel };
