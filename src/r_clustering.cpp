// R glue of the kappa clustering: read the kappa matrix's shape, run the
// three stages of the core on the seed list, and return the clusters as an
// R list of integer vectors.  A user interrupt stops the seeds or the
// merging.
#include "r_clustering.h"

#include "core/clustering.h"
#include "r_call_control.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_result.h"

int velloria::square_extent(SEXP kappa_matrix) {
  // Both extents from "dim": with no rows the length tells nothing about
  // the column count.
  const velloria::MatrixExtents extents =
      velloria::matrix_extents(kappa_matrix);
  const int n_rows = extents.rows;
  const int n_cols = extents.cols;
  if (n_rows != n_cols) {
    Rcpp::stop("The input matrix must be a square matrix, i.e. row numbers "
               "must equal to column numbers");
  }
  return n_rows;
}

std::vector<std::vector<int>> dc_kappaRowSeeds(Rcpp::NumericMatrix kappaMatrix,
                                               double kappaThreshold,
                                               unsigned int minSeedSize) {
  const int n_rows = velloria::square_extent(kappaMatrix);
  velloria::RCallControl control;
  return velloria::with_interrupts([&] {
    return velloria::kappa_row_seeds(REAL(kappaMatrix), n_rows, kappaThreshold,
                                     minSeedSize, control);
  });
}

void dc_uniqueSeeds(std::vector<std::vector<int>>& seeds) {
  velloria::unique_seeds(seeds);
}

void dc_mergeSeeds(std::vector<std::vector<int>>& seeds, double mergeThreshold,
                   int mergeRule) {
  velloria::RCallControl control;
  try {
    velloria::with_interrupts([&] {
      velloria::merge_seeds(seeds, mergeThreshold, mergeRule, control);
    });
  } catch (const velloria::unknown_merge_rule&) {
    Rcpp::stop("should not be here");
  }
}

Rcpp::List davidClustering_kappa(Rcpp::NumericMatrix kappaMatrix,
                                 double kappaThreshold,
                                 unsigned int minSeedSize,
                                 double mergeThreshold, int mergeRule) {
  std::vector<std::vector<int>> seeds =
      dc_kappaRowSeeds(kappaMatrix, kappaThreshold, minSeedSize);
  dc_uniqueSeeds(seeds);
  dc_mergeSeeds(seeds, mergeThreshold, mergeRule);
  return velloria::new_integer_vector_list(seeds);
}
