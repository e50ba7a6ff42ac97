// The package's computations, exported for native callers under the names
// below; R reaches them through the registered routines only.
#ifndef VELLORIA_COMPUTATIONS_H
#define VELLORIA_COMPUTATIONS_H

#include <Rcpp.h>

extern "C" {
SEXP colKappa(Rcpp::NumericMatrix x, int minOverlap);
}

#endif
