// The package's internal .Call routines (r_links.cpp), registered after the
// public ones: the kappa matrices with a thread count, and the gene-set
// collections without a dense matrix.
#ifndef VELLORIA_R_INTERNAL_ROUTINES_H
#define VELLORIA_R_INTERNAL_ROUTINES_H

#include <Rinternals.h>

extern "C" {
SEXP _velloria_colKappa_threads(SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_rowKappa_threads(SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_colKappaSimp_threads(SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_compress_sets(SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_setKappa_sets(SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_kappaLinks_sets(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_clusterSets_links(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_cluster_links(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _velloria_compress_list(SEXP, SEXP);
SEXP _velloria_davidClustering_kappa_threads(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
}

#endif
