#!/bin/sh
# Builds and installs the package from the repository root, keeping the
# object files, so that the next install recompiles only the sources that
# changed (`make install`, `make check-asan`, `make test CXX=clang++`).
#
#   sh tools/build/install-package.sh [--flavour NAME --makevars FILE] [--jobs N]
#                               [--library DIR] [other R CMD INSTALL options]
#
# --jobs N compiles N sources at a time (R runs make as $MAKE).
#
# The default flavour (R's own compiler and flags) compiles in src/. Any
# other flavour (another compiler, the sanitizers) compiles in its own copy
# of the sources, build/flavour-NAME/, with FILE as R's user Makevars: no
# object of one flavour is ever linked into another, and each keeps its
# objects for its next build. The copy keeps the files' times, so make sees
# only the sources that really changed.
#
# R's make knows no header dependencies: when a header (of src/ or
# inst/include/), a Makevars file,
# R's own Makeconf or a package of LinkingTo (Rcpp, RcppArmadillo) changed
# since the flavour's last build, all its objects are removed first.
# `make clean` removes them all.
set -e
flavour=default
makevars=
library=
jobs=
while [ $# -gt 0 ]; do
  case "$1" in
    --flavour) flavour=$2; shift 2 ;;
    --makevars) makevars=$2; shift 2 ;;
    --library) library=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) break ;;
  esac
done

mkdir -p build
if [ "$flavour" = default ]; then
  dir=.
else
  dir=build/flavour-$flavour
  # A fresh copy of everything but the objects: deleted files must not
  # linger, and tar restores the original modification times.
  mkdir -p "$dir/src"
  rm -rf "$dir/R" "$dir/man" "$dir/inst" "$dir/data" "$dir/exec"
  find "$dir/src" -type f ! -name '*.o' ! -name '*.so' -exec rm -f {} +
  tar -cf - --exclude='*.o' --exclude='*.so' \
    $(ls -d DESCRIPTION NAMESPACE R src man inst data exec 2>/dev/null) | tar -xf - -C "$dir"
fi
stamp=build/install-$flavour.stamp

stale=no
if [ ! -f "$stamp" ]; then
  stale=yes
else
  linked=$(Rscript --vanilla -e 'p <- strsplit(read.dcf("DESCRIPTION", "LinkingTo")[1, 1], ",")[[1]]
    p <- sub("[ (].*", "", trimws(p))
    cat(file.path(find.package(p, quiet = TRUE), "DESCRIPTION"))' 2>/dev/null || true)
  newer=$(find "$dir/src" "$dir/inst/include" $makevars "$(R RHOME)/etc/Makeconf" $linked -newer "$stamp" \
            \( -name '*.h' -o -name 'Makevars*' -o -name '*.mk' -o -name Makeconf -o -name DESCRIPTION \) | head -n 1)
  [ -z "$newer" ] || stale=yes
fi
if [ "$stale" = yes ]; then
  find "$dir/src" \( -name '*.o' -o -name '*.so' \) -exec rm -f {} +
fi
touch "$stamp"

log=build/install-$flavour.log
if [ -n "$library" ]; then
  mkdir -p "$library"
  set -- --library="$library" "$@"
fi
if [ -n "$makevars" ]; then
  R_MAKEVARS_USER=$(cd "$(dirname "$makevars")" && pwd)/$(basename "$makevars")
  export R_MAKEVARS_USER
fi
if [ -n "$jobs" ]; then
  MAKE="make -j$jobs"
  export MAKE
fi
R CMD INSTALL --no-multiarch --with-keep.source "$@" "$dir" >"$log" 2>&1 || {
  cat "$log"
  exit 1
}
compiled=$(grep -c ' -c [^ ]*\.cpp -o ' "$log" || true)
[ "$compiled" = 1 ] && sources=source || sources=sources
echo "velloria installed ($flavour build, $compiled $sources compiled)"
