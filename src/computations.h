// The package's computations, exported for native callers under the names
// below; R reaches them through the registered routines only.
#ifndef VELLORIA_COMPUTATIONS_H
#define VELLORIA_COMPUTATIONS_H

#include <Rcpp.h>

extern "C" {
SEXP colKappa(Rcpp::NumericMatrix x, int minOverlap);
SEXP rowKappa(Rcpp::NumericMatrix x, int minOverlap);
SEXP colKappaSimp(SEXP x, int minOverlap);
SEXP cossimVec(SEXP x, SEXP y, SEXP skipNA);
SEXP empval(SEXP stats, SEXP nullSample);
}

#endif
