#!/bin/sh
# Installs what the package needs, only where it is missing: Debian's
# packages through apt-get when run as root, otherwise R packages from the
# repositories R is configured with (its "repos" option) into the user's
# library.
#   sh tools/install-deps.sh        to build and test (`make deps`)
#   sh tools/install-deps.sh docs   to regenerate the help pages (`make docs`)
# A new dependency goes into the R list and the Debian list of its set.
set -e
R_PKGS="Rcpp RcppArmadillo testthat igraph knitr rmarkdown readxl"
DEB_PKGS="r-base-dev r-cran-rcpp r-cran-rcpparmadillo r-cran-testthat r-cran-igraph r-cran-knitr r-cran-rmarkdown r-cran-readxl pandoc"
DOCS_R_PKGS="roxygen2"
DOCS_DEB_PKGS="r-cran-roxygen2"

need_compiler=yes
if [ "$1" = docs ]; then
  R_PKGS=$DOCS_R_PKGS
  DEB_PKGS=$DOCS_DEB_PKGS
  need_compiler=no
fi

missing_r_pkgs() {
  command -v Rscript >/dev/null 2>&1 || { echo "$R_PKGS"; return; }
  Rscript --vanilla -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' $R_PKGS 2>/dev/null
}

need=$(missing_r_pkgs)
have_compiler=yes
if [ "$need_compiler" = yes ]; then
  command -v g++ >/dev/null 2>&1 && [ -f "$(R RHOME 2>/dev/null)/etc/Makeconf" ] || have_compiler=no
  # pandoc builds the vignette in `make check`; Debian installs it with the rest
  command -v pandoc >/dev/null 2>&1 || have_compiler=no
fi
[ -z "$need" ] && [ "$have_compiler" = yes ] && exit 0
missing=$need
[ "$have_compiler" = yes ] || missing="$missing${missing:+ }(R's build tools or pandoc)"
echo "Missing: $missing"

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing from Debian: $DEB_PKGS"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends $DEB_PKGS >/dev/null
else
  echo "Installing into the user library: $need"
  # Not --vanilla: the repositories are set in the site or user profile.
  Rscript -e '
    repos <- getOption("repos")
    repos <- repos[!is.na(repos) & nzchar(repos) & repos != "@CRAN@"]
    if (length(repos) == 0L) {
      message("No package repository is set for R (the \"repos\" option is unset or ",
              "\"@CRAN@\"): set options(repos = c(CRAN = \"<a repository URL>\")) in ",
              "~/.Rprofile or in R'"'"'s Rprofile.site, then run this again.")
      quit(status = 1)
    }
    lib <- Sys.getenv("R_LIBS_USER"); dir.create(lib, recursive = TRUE, showWarnings = FALSE)
    pkgs <- commandArgs(TRUE)
    install.packages(pkgs, lib = lib, repos = repos)
    left <- pkgs[!vapply(pkgs, requireNamespace, TRUE, lib.loc = c(lib, .libPaths()), quietly = TRUE)]
    if (length(left)) {
      message("Still missing after the install: ", paste(left, collapse = " "))
      quit(status = 1)
    }' $need
fi
