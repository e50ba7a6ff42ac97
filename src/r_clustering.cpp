// R glue of the kappa clustering: read the kappa matrix's shape (or the
// collection, or the links), run the stages of the core on the seed list,
// and return the clusters as an R list of integer vectors of 1-based item
// numbers.  A user interrupt stops the seeds or the merging.
#include <string>
#include <vector>

#include "core/clustering.h"
#include "core/kappa_links.h"
#include "core/link_graph.h"
#include "r_call_control.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_gene_sets.h"
#include "r_result.h"
#include "r_routines.h"

namespace velloria {

namespace {

// The row (= column) count of `kappa_matrix`, read from both extents of its
// "dim" (with no rows the length tells nothing about the column count);
// refused with the clustering's message when it is not square.
int square_extent(SEXP kappa_matrix) {
  const MatrixExtents extents = matrix_extents(kappa_matrix);
  if (extents.rows != extents.cols) {
    Rcpp::stop("The input matrix must be a square matrix, i.e. row numbers "
               "must equal to column numbers");
  }
  return extents.rows;
}

// The clustering's arguments after the kappa threshold, which every
// clustering routine takes as consecutive arguments.
struct ClusterSettings {
  unsigned int min_seed_size;
  double merge_threshold;
  int merge_rule;
  SeedRule seed_rule;
};

// "pairs" or "members".
SeedRule as_seed_rule(SEXP x) {
  if (TYPEOF(x) == STRSXP && Rf_xlength(x) == 1 && STRING_ELT(x, 0) != NA_STRING) {
    const std::string rule = CHAR(STRING_ELT(x, 0));
    if (rule == "pairs") return SeedRule::pairs;
    if (rule == "members") return SeedRule::members;
  }
  throw Rcpp::not_compatible("seedRule must be \"pairs\" or \"members\".");
}

// Converted from the last to the first.
ClusterSettings as_cluster_settings(SEXP minSeedSize, SEXP mergeThreshold,
                                    SEXP mergeRule, SEXP seedRule) {
  ClusterSettings settings{};
  settings.seed_rule = as_seed_rule(seedRule);
  settings.merge_rule = as_int_scalar(mergeRule);
  settings.merge_threshold = as_double_scalar(mergeThreshold);
  settings.min_seed_size = as_unsigned_scalar(minSeedSize, "minSeedSize");
  return settings;
}

// Deduplication and merging of 0-based seeds; the clusters for R.
SEXP clusters_of(SeedList seeds, const ClusterSettings& settings,
                 CallControl& control) {
  unique_seeds(seeds);
  try {
    merge_seeds(seeds, settings.merge_threshold, settings.merge_rule, control);
  } catch (const unknown_merge_rule&) {
    Rcpp::stop("should not be here");
  }
  return new_integer_vector_list(seeds, 1);
}

}  // namespace

}  // namespace velloria

// The exported computations: the three stages and the driver, on R's thread
// alone.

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

// The core's canonical form, then numbered from 1 as R reads it.
void dc_uniqueSeeds(std::vector<std::vector<int>>& seeds) {
  velloria::unique_seeds(seeds);
  for (std::vector<int>& group : seeds) {
    for (int& member : group) ++member;
  }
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

// The routines.

extern "C" SEXP _velloria_davidClustering_kappa(SEXP kappaMatrix,
                                                SEXP kappaThreshold,
                                                SEXP minSeedSize,
                                                SEXP mergeThreshold,
                                                SEXP mergeRule) {
  return velloria::call_entry([&]() -> SEXP {
    const int merge_rule = velloria::as_int_scalar(mergeRule);
    const double merge_threshold = velloria::as_double_scalar(mergeThreshold);
    const unsigned int min_seed_size =
        velloria::as_unsigned_scalar(minSeedSize, "minSeedSize");
    const double kappa_threshold = velloria::as_double_scalar(kappaThreshold);
    const Rcpp::NumericMatrix kappa = velloria::as_numeric_matrix(kappaMatrix);
    return davidClustering_kappa(kappa, kappa_threshold, min_seed_size,
                                 merge_threshold, merge_rule);
  });
}

// The stages one at a time (seed lists as lists of integer vectors), so
// that the package's tests reach them.
extern "C" SEXP _velloria_dc_kappaRowSeeds(SEXP kappaMatrix, SEXP kappaThreshold,
                                           SEXP minSeedSize) {
  return velloria::internal_entry([&]() -> SEXP {
    const unsigned int min_seed_size =
        velloria::as_unsigned_scalar(minSeedSize, "minSeedSize");
    const double kappa_threshold = velloria::as_double_scalar(kappaThreshold);
    const Rcpp::NumericMatrix kappa = velloria::as_numeric_matrix(kappaMatrix);
    return velloria::new_integer_vector_list(
        dc_kappaRowSeeds(kappa, kappa_threshold, min_seed_size));
  });
}

extern "C" SEXP _velloria_dc_uniqueSeeds(SEXP seeds) {
  return velloria::internal_entry([&]() -> SEXP {
    std::vector<std::vector<int>> list =
        velloria::as_seed_list(seeds, velloria::SeedForm::zero_based);
    dc_uniqueSeeds(list);
    return velloria::new_integer_vector_list(list);
  });
}

extern "C" SEXP _velloria_dc_mergeSeeds(SEXP seeds, SEXP mergeThreshold,
                                        SEXP mergeRule) {
  return velloria::internal_entry([&]() -> SEXP {
    const int merge_rule = velloria::as_int_scalar(mergeRule);
    const double merge_threshold = velloria::as_double_scalar(mergeThreshold);
    std::vector<std::vector<int>> list =
        velloria::as_seed_list(seeds, velloria::SeedForm::canonical);
    dc_mergeSeeds(list, merge_threshold, merge_rule);
    return velloria::new_integer_vector_list(list);
  });
}

// davidClustering_kappa under either seed rule, on threads, with progress
// for its seeds.
extern "C" SEXP _velloria_clusterKappa(SEXP kappaMatrix, SEXP kappaThreshold,
                                       SEXP minSeedSize, SEXP mergeThreshold,
                                       SEXP mergeRule, SEXP seedRule,
                                       SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::ClusterSettings settings =
        velloria::as_cluster_settings(minSeedSize, mergeThreshold, mergeRule, seedRule);
    const double kappa_threshold = velloria::as_double_scalar(kappaThreshold);
    const Rcpp::NumericMatrix kappa = velloria::as_numeric_matrix(kappaMatrix);
    const int n = velloria::square_extent(kappa);
    return velloria::clusters_of(
        velloria::kappa_row_seeds(REAL(kappa), n, kappa_threshold,
                                  settings.min_seed_size, settings.seed_rule, exec),
        settings, exec.control());
  });
}

// The clusters of a collection of compressed sets, from the linked pairs
// of its sets (no kappa matrix), found by the search `search`.
extern "C" SEXP _velloria_clusterSets(SEXP sets, SEXP kappaThreshold,
                                      SEXP minOverlap, SEXP minSeedSize,
                                      SEXP mergeThreshold, SEXP mergeRule,
                                      SEXP seedRule, SEXP search, SEXP threads,
                                      SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::LinkSearch how = velloria::as_link_search(search);
    const velloria::ClusterSettings settings =
        velloria::as_cluster_settings(minSeedSize, mergeThreshold, mergeRule, seedRule);
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const double threshold = velloria::as_double_scalar(kappaThreshold);
    const velloria::RSets collection = velloria::as_sets(sets, "sets");
    const velloria::LinkGraph graph(
        collection.view.n_sets,
        velloria::find_kappa_links(collection.view, 0,
                                   velloria::LinkQuery{threshold, min_overlap, false, how},
                                   exec));
    return velloria::clusters_of(velloria::link_seeds(graph, settings.min_seed_size, settings.seed_rule, exec),
                                 settings, exec.control());
  });
}

// The clusters of nItems items from their links (from, to: 1-based).
extern "C" SEXP _velloria_clusterLinks(SEXP nItems, SEXP from, SEXP to,
                                       SEXP minSeedSize, SEXP mergeThreshold,
                                       SEXP mergeRule, SEXP seedRule,
                                       SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::ClusterSettings settings =
        velloria::as_cluster_settings(minSeedSize, mergeThreshold, mergeRule, seedRule);
    const Rcpp::IntegerVector second = velloria::as_integer_vector(to);
    const Rcpp::IntegerVector first = velloria::as_integer_vector(from);
    const int n_items = velloria::as_count(nItems, "n_items");
    if (first.size() != second.size()) {
      throw Rcpp::not_compatible("from and to must have the same length.");
    }
    const std::vector<std::int32_t> a =
        velloria::zero_based(velloria::integers_of(first), first.size(), n_items);
    const std::vector<std::int32_t> b =
        velloria::zero_based(velloria::integers_of(second), second.size(), n_items);
    const std::string problem =
        velloria::link_pairs_problem(n_items, a.data(), b.data(), first.size());
    if (!problem.empty()) throw Rcpp::not_compatible("%s.", problem.c_str());
    const velloria::LinkGraph graph(n_items, a.data(), b.data(), first.size(), exec);
    return velloria::clusters_of(velloria::link_seeds(graph, settings.min_seed_size, settings.seed_rule, exec),
                                 settings, exec.control());
  });
}
