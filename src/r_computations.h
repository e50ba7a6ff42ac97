// The package's computations, exported for native callers under the names
// below; R reaches them through the registered routines only.
#ifndef VELLORIA_R_COMPUTATIONS_H
#define VELLORIA_R_COMPUTATIONS_H

#include <Rcpp.h>

#include <vector>

extern "C" {
SEXP colKappa(Rcpp::NumericMatrix x, int minOverlap);
SEXP rowKappa(Rcpp::NumericMatrix x, int minOverlap);
SEXP colKappaSimp(SEXP x, int minOverlap);
SEXP cossimVec(SEXP x, SEXP y, SEXP skipNA);
SEXP empval(SEXP stats, SEXP nullSample);
}

// The kappa clustering and its three stages.  These are C++ symbols: their
// names encode the parameter types.  A seed list is a list of groups of item
// numbers, 0-based as dc_kappaRowSeeds builds them, 1-based and sorted from
// dc_uniqueSeeds on.
Rcpp::List davidClustering_kappa(Rcpp::NumericMatrix kappaMatrix,
                                 double kappaThreshold,
                                 unsigned int minSeedSize,
                                 double mergeThreshold, int mergeRule);
std::vector<std::vector<int>> dc_kappaRowSeeds(Rcpp::NumericMatrix kappaMatrix,
                                               double kappaThreshold,
                                               unsigned int minSeedSize);
void dc_uniqueSeeds(std::vector<std::vector<int>>& seeds);
void dc_mergeSeeds(std::vector<std::vector<int>>& seeds, double mergeThreshold,
                   int mergeRule);

#endif
