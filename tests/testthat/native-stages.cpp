// Calls the package's exported clustering stages under their C++ names, as
// another package's native code would.  Linked against the package's own
// shared library by the test helper.
#include <Rcpp.h>

#include <vector>

using SeedList = std::vector<std::vector<int>>;

SeedList dc_kappaRowSeeds(Rcpp::NumericMatrix kappaMatrix,
                          double kappaThreshold, unsigned int minSeedSize);
void dc_uniqueSeeds(SeedList& seeds);
void dc_mergeSeeds(SeedList& seeds, double mergeThreshold, int mergeRule);
Rcpp::List davidClustering_kappa(Rcpp::NumericMatrix kappaMatrix,
                                 double kappaThreshold,
                                 unsigned int minSeedSize,
                                 double mergeThreshold, int mergeRule);

// [[Rcpp::export]]
Rcpp::List row_seeds(Rcpp::NumericMatrix kappaMatrix, double kappaThreshold,
                     unsigned int minSeedSize) {
  return Rcpp::wrap(dc_kappaRowSeeds(kappaMatrix, kappaThreshold, minSeedSize));
}

// [[Rcpp::export]]
Rcpp::List unique_seeds(Rcpp::List seeds) {
  SeedList list = Rcpp::as<SeedList>(seeds);
  dc_uniqueSeeds(list);
  return Rcpp::wrap(list);
}

// [[Rcpp::export]]
Rcpp::List merge_seeds(Rcpp::List seeds, double mergeThreshold,
                       int mergeRule) {
  SeedList list = Rcpp::as<SeedList>(seeds);
  dc_mergeSeeds(list, mergeThreshold, mergeRule);
  return Rcpp::wrap(list);
}

// [[Rcpp::export]]
Rcpp::List clustering(Rcpp::NumericMatrix kappaMatrix, double kappaThreshold,
                      unsigned int minSeedSize, double mergeThreshold,
                      int mergeRule) {
  return davidClustering_kappa(kappaMatrix, kappaThreshold, minSeedSize,
                               mergeThreshold, mergeRule);
}
