#!/bin/sh
# Installs what the package needs to build and test, only where it is
# missing: Debian's packages through apt-get when run as root, otherwise
# CRAN packages into the user's library.
set -e
R_PKGS="Rcpp RcppArmadillo testthat igraph knitr rmarkdown"
DEB_PKGS="r-base-dev r-cran-rcpp r-cran-rcpparmadillo r-cran-testthat r-cran-igraph r-cran-knitr r-cran-rmarkdown pandoc"

missing_r_pkgs() {
  command -v Rscript >/dev/null 2>&1 || { echo "$R_PKGS"; return; }
  Rscript --vanilla -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' $R_PKGS 2>/dev/null
}

need=$(missing_r_pkgs)
have_compiler=yes
command -v g++ >/dev/null 2>&1 && [ -f "$(R RHOME 2>/dev/null)/etc/Makeconf" ] || have_compiler=no
# pandoc builds the vignette in `make check`; Debian installs it with the rest
command -v pandoc >/dev/null 2>&1 || have_compiler=no
[ -z "$need" ] && [ "$have_compiler" = yes ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing from Debian: $DEB_PKGS"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends $DEB_PKGS >/dev/null
else
  echo "Installing from CRAN into the user library: $need"
  Rscript --vanilla -e '
    lib <- Sys.getenv("R_LIBS_USER"); dir.create(lib, recursive = TRUE, showWarnings = FALSE)
    install.packages(commandArgs(TRUE), lib = lib, repos = "https://cloud.r-project.org")' $need
fi
