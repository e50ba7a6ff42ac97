// The registered .Call routines and their table.  Each entry converts its
// arguments from the last to the first, one full statement each, so the
// order never depends on how a compiler evaluates function arguments.
#include <R_ext/Rdynload.h>

#include "r_call_entry.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_internal_routines.h"
#include "r_result.h"

#include <vector>

extern "C" SEXP _velloria_colKappa(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(a2);
    const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(a1);
    return colKappa(incidence, min_overlap);
  });
}

extern "C" SEXP _velloria_rowKappa(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(a2);
    const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(a1);
    return rowKappa(incidence, min_overlap);
  });
}

// The matrix is converted inside the computation, after minOverlap.
extern "C" SEXP _velloria_colKappaSimp(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(a2);
    return colKappaSimp(a1, min_overlap);
  });
}

// The next two convert their arguments themselves, first to last.
extern "C" SEXP _velloria_cossimVec(SEXP a1, SEXP a2, SEXP a3) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym,
                             [&]() -> SEXP { return cossimVec(a1, a2, a3); });
}

extern "C" SEXP _velloria_empval(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym,
                             [&]() -> SEXP { return empval(a1, a2); });
}

extern "C" SEXP _velloria_davidClustering_kappa(SEXP a1, SEXP a2, SEXP a3,
                                                SEXP a4, SEXP a5) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int merge_rule = velloria::as_int_scalar(a5);
    const double merge_threshold = velloria::as_double_scalar(a4);
    const unsigned int min_seed_size =
        velloria::as_unsigned_scalar(a3, "minSeedSize");
    const double kappa_threshold = velloria::as_double_scalar(a2);
    const Rcpp::NumericMatrix kappa_matrix = velloria::as_numeric_matrix(a1);
    return davidClustering_kappa(kappa_matrix, kappa_threshold, min_seed_size,
                                 merge_threshold, merge_rule);
  });
}

// Internal routines: the three stages of the clustering one at a time, so
// that the package's tests reach them (seed lists as lists of integer
// vectors).  Their rows follow the six public ones in the table.
extern "C" SEXP _velloria_dc_kappaRowSeeds(SEXP a1, SEXP a2, SEXP a3) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const unsigned int min_seed_size =
        velloria::as_unsigned_scalar(a3, "minSeedSize");
    const double kappa_threshold = velloria::as_double_scalar(a2);
    const Rcpp::NumericMatrix kappa_matrix = velloria::as_numeric_matrix(a1);
    return velloria::new_integer_vector_list(
        dc_kappaRowSeeds(kappa_matrix, kappa_threshold, min_seed_size));
  });
}

extern "C" SEXP _velloria_dc_uniqueSeeds(SEXP a1) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    std::vector<std::vector<int>> seeds =
        velloria::as_seed_list(a1, velloria::SeedForm::zero_based);
    dc_uniqueSeeds(seeds);
    return velloria::new_integer_vector_list(seeds);
  });
}

extern "C" SEXP _velloria_dc_mergeSeeds(SEXP a1, SEXP a2, SEXP a3) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int merge_rule = velloria::as_int_scalar(a3);
    const double merge_threshold = velloria::as_double_scalar(a2);
    std::vector<std::vector<int>> seeds =
        velloria::as_seed_list(a1, velloria::SeedForm::canonical);
    dc_mergeSeeds(seeds, merge_threshold, merge_rule);
    return velloria::new_integer_vector_list(seeds);
  });
}

static const R_CallMethodDef call_routines[] = {
    {"_velloria_cossimVec", (DL_FUNC)&_velloria_cossimVec, 3},
    {"_velloria_davidClustering_kappa",
     (DL_FUNC)&_velloria_davidClustering_kappa, 5},
    {"_velloria_empval", (DL_FUNC)&_velloria_empval, 2},
    {"_velloria_colKappa", (DL_FUNC)&_velloria_colKappa, 2},
    {"_velloria_colKappaSimp", (DL_FUNC)&_velloria_colKappaSimp, 2},
    {"_velloria_rowKappa", (DL_FUNC)&_velloria_rowKappa, 2},
    {"_velloria_dc_kappaRowSeeds", (DL_FUNC)&_velloria_dc_kappaRowSeeds, 3},
    {"_velloria_dc_uniqueSeeds", (DL_FUNC)&_velloria_dc_uniqueSeeds, 1},
    {"_velloria_dc_mergeSeeds", (DL_FUNC)&_velloria_dc_mergeSeeds, 3},
    // internal routines, after the public ones (r_internal_routines.h)
    {"_velloria_colKappa_threads", (DL_FUNC)&_velloria_colKappa_threads, 4},
    {"_velloria_rowKappa_threads", (DL_FUNC)&_velloria_rowKappa_threads, 4},
    {"_velloria_colKappaSimp_threads", (DL_FUNC)&_velloria_colKappaSimp_threads, 4},
    {"_velloria_compress_sets", (DL_FUNC)&_velloria_compress_sets, 4},
    {"_velloria_setKappa_sets", (DL_FUNC)&_velloria_setKappa_sets, 4},
    {"_velloria_kappaLinks_sets", (DL_FUNC)&_velloria_kappaLinks_sets, 8},
    {"_velloria_clusterSets_links", (DL_FUNC)&_velloria_clusterSets_links, 8},
    {"_velloria_cluster_links", (DL_FUNC)&_velloria_cluster_links, 8},
    {"_velloria_compress_list", (DL_FUNC)&_velloria_compress_list, 2},
    {"_velloria_davidClustering_kappa_threads",
     (DL_FUNC)&_velloria_davidClustering_kappa_threads, 7},
    {NULL, NULL, 0}};

extern "C" void R_init_velloria(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_routines, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
