#!/bin/sh
# Installs what the package needs, only where it is missing: Debian's
# packages through apt-get when run as root, otherwise R packages from the
# repositories R is configured with (its "repos" option) into the user's
# library.
#   sh tools/build/install-deps.sh        to build and test (`make deps`)
#   sh tools/build/install-deps.sh docs   to regenerate the help pages (`make docs`)
# A new dependency goes into the R list and the Debian list of its set.
# The suggested annotation packages (goSets() and its tests read them) are
# installed alike, but one that cannot be installed is only reported: the
# package builds and tests without them.
set -e
R_PKGS="Rcpp RcppArmadillo testthat igraph knitr rmarkdown readxl jsonlite htmlwidgets ggplot2 ggrepel vdiffr colorspace patchwork"
DEB_PKGS="r-base-dev zlib1g-dev r-cran-rcpp r-cran-rcpparmadillo r-cran-testthat r-cran-igraph r-cran-knitr r-cran-rmarkdown r-cran-readxl r-cran-jsonlite r-cran-htmlwidgets r-cran-ggplot2 r-cran-ggrepel r-cran-vdiffr r-cran-colorspace r-cran-patchwork pandoc"
SUGGESTED_R_PKGS="AnnotationDbi GO.db org.Hs.eg.db GOSemSim BiocParallel batchtools GSEABase"
SUGGESTED_DEB_PKGS="r-bioc-annotationdbi r-bioc-go.db r-bioc-org.hs.eg.db r-bioc-gosemsim r-bioc-biocparallel r-cran-batchtools r-bioc-gseabase"
# The browser tests (tests/testthat/test-report_annotation-browser.R) open the report in
# Debian's chromium, installed when run as root, and drive it with
# puppeteer-core (tools/browser/, installed by npm ci where node and npm are);
# without them those tests skip and say why.
BROWSER_DEB_PKGS="chromium fonts-dejavu-core"
DOCS_R_PKGS="roxygen2"
DOCS_DEB_PKGS="r-cran-roxygen2"

need_compiler=yes
if [ "$1" = docs ]; then
  R_PKGS=$DOCS_R_PKGS
  DEB_PKGS=$DOCS_DEB_PKGS
  SUGGESTED_R_PKGS=
  SUGGESTED_DEB_PKGS=
  need_compiler=no
fi

# The R packages among "$@" that are not installed.
missing_r_pkgs() {
  [ $# -gt 0 ] || return 0
  command -v Rscript >/dev/null 2>&1 || { echo "$*"; return; }
  Rscript --vanilla -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' "$@" 2>/dev/null
}

# Installs the R packages "$@" (after the word strict or optional) into the
# user's library from the repositories R is configured with. A strict
# package still missing afterwards fails the set-up; an optional one is
# reported, with the way to install it.
install_r_pkgs() {
  # Not --vanilla: the repositories are set in the site or user profile.
  Rscript -e '
    args <- commandArgs(TRUE)
    strict <- args[[1L]] == "strict"
    pkgs <- args[-1L]
    give_up <- function(...) {
      message(...)
      if (!strict) {
        debian <- paste0(ifelse(pkgs %in% c("batchtools"), "r-cran-", "r-bioc-"), tolower(pkgs))
        message("Not installed (suggested: the functions that need them say so, and their ",
                "tests skip): ", paste(pkgs, collapse = " "), "; install them with ",
                "BiocManager::install(), or as root with Debian'"'"'s ",
                paste(debian, collapse = " "), ".")
      }
      quit(status = if (strict) 1 else 0)
    }
    repos <- getOption("repos")
    repos <- repos[!is.na(repos) & nzchar(repos) & repos != "@CRAN@"]
    if (length(repos) == 0L) {
      give_up("No package repository is set for R (the \"repos\" option is unset or ",
              "\"@CRAN@\"): set options(repos = c(CRAN = \"<a repository URL>\")) in ",
              "~/.Rprofile or in R'"'"'s Rprofile.site, then run this again.")
    }
    lib <- Sys.getenv("R_LIBS_USER"); dir.create(lib, recursive = TRUE, showWarnings = FALSE)
    tryCatch(install.packages(pkgs, lib = lib, repos = repos),
             error = function(e) if (strict) stop(e) else message(conditionMessage(e)))
    left <- pkgs[!vapply(pkgs, requireNamespace, TRUE, lib.loc = c(lib, .libPaths()), quietly = TRUE)]
    if (length(left)) {
      pkgs <- left
      give_up("Still missing after the install: ", paste(left, collapse = " "))
    }' "$@"
}

# Chromium and puppeteer-core for the browser tests, where they are missing;
# a failure is reported, not fatal.
browser_setup() {
  [ "$need_compiler" = yes ] || return 0
  if ! command -v chromium >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
      echo "Installing from Debian (for the browser tests): $BROWSER_DEB_PKGS"
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
          --no-install-recommends $BROWSER_DEB_PKGS; } >/dev/null 2>&1 ||
        echo "Could not install $BROWSER_DEB_PKGS: the browser tests will skip."
    else
      echo "chromium is not installed (Debian package chromium, as root): the browser tests will skip."
    fi
  fi
  browser_dir=$(dirname "$0")/../browser
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed: the browser tests will skip."
  elif [ ! -f "$browser_dir/node_modules/.package-lock.json" ] ||
       [ "$browser_dir/package-lock.json" -nt "$browser_dir/node_modules/.package-lock.json" ]; then
    echo "Installing puppeteer-core into tools/browser (npm ci)"
    (cd "$browser_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) ||
      echo "npm ci failed in tools/browser: the browser tests will skip."
  fi
}
browser_setup

need=$(missing_r_pkgs $R_PKGS)
want=$(missing_r_pkgs $SUGGESTED_R_PKGS)
have_compiler=yes
if [ "$need_compiler" = yes ]; then
  command -v g++ >/dev/null 2>&1 && [ -f "$(R RHOME 2>/dev/null)/etc/Makeconf" ] || have_compiler=no
  # pandoc builds the vignette in `make check`; Debian installs it with the rest
  command -v pandoc >/dev/null 2>&1 || have_compiler=no
  # zlib's header: the package checks gzip files whole with zlib
  echo '#include <zlib.h>' | g++ -E -x c++ - >/dev/null 2>&1 || have_compiler=no
fi
[ -z "$need" ] && [ -z "$want" ] && [ "$have_compiler" = yes ] && exit 0
missing=$need
[ "$have_compiler" = yes ] || missing="$missing${missing:+ }(R's build tools, zlib's header or pandoc)"
[ -z "$missing" ] || echo "Missing: $missing"
[ -z "$want" ] || echo "Missing suggested packages (goSets() and its tests use them): $want"

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  if [ -n "$missing" ]; then
    echo "Installing from Debian: $DEB_PKGS"
    apt-get install -y -qq --no-install-recommends $DEB_PKGS >/dev/null
  fi
  if [ -n "$want" ]; then
    echo "Installing from Debian: $SUGGESTED_DEB_PKGS"
    apt-get install -y -qq --no-install-recommends $SUGGESTED_DEB_PKGS >/dev/null ||
      echo "Could not install $SUGGESTED_DEB_PKGS: goSets() and its tests will not run."
  fi
else
  if [ -n "$need" ]; then
    echo "Installing into the user library: $need"
    install_r_pkgs strict $need
  fi
  if [ -n "$want" ]; then
    echo "Installing into the user library (suggested): $want"
    install_r_pkgs optional $want
  fi
fi
