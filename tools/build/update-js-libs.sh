#!/bin/sh
# Refreshes the JavaScript library that the report and the widget ship
# (inst/htmlwidgets/lib/): cytoscape.js, from the npm registry that npm is
# configured with. Fetches the package with `npm pack` into a temporary
# folder, copies its minified build and its licence, and names the version in
# inst/htmlwidgets/enrichmentMap.yaml (from which R finds the files) and in
# inst/COPYRIGHTS.
#   sh tools/build/update-js-libs.sh            the version below
#   sh tools/build/update-js-libs.sh 3.36.0     another version
# Then run the browser tests (make test) and look at a report.
set -e
CYTOSCAPE_VERSION=${1:-3.35.1}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
npm pack --silent "cytoscape@$CYTOSCAPE_VERSION" >/dev/null
tar -xzf "cytoscape-$CYTOSCAPE_VERSION.tgz"
# The file is put inline into a <script> element of the report: it must not
# hold text that ends or changes that element.
if grep -qiE '</script|<!--' package/dist/cytoscape.min.js; then
  echo "cytoscape.min.js holds </script or <!--: it cannot be put inline as it is" >&2
  exit 1
fi
lib="$root/inst/htmlwidgets/lib"
rm -rf "$lib"/cytoscape-*
mkdir -p "$lib/cytoscape-$CYTOSCAPE_VERSION"
cp package/dist/cytoscape.min.js package/LICENSE "$lib/cytoscape-$CYTOSCAPE_VERSION/"
sed -i "s/^\(    version: \)[0-9][0-9.]*\( # cytoscape\)$/\1$CYTOSCAPE_VERSION\2/; s/lib\/cytoscape-[0-9][0-9.]*$/lib\/cytoscape-$CYTOSCAPE_VERSION/" \
  "$root/inst/htmlwidgets/enrichmentMap.yaml"
sed -i "s/cytoscape\.js [0-9][0-9.]*/cytoscape.js $CYTOSCAPE_VERSION/; s/cytoscape-[0-9][0-9.]*\//cytoscape-$CYTOSCAPE_VERSION\//" \
  "$root/inst/COPYRIGHTS"
echo "cytoscape.js $CYTOSCAPE_VERSION in inst/htmlwidgets/lib/cytoscape-$CYTOSCAPE_VERSION/"
