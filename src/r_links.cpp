// R glue of gene-set collections without a dense matrix: building the
// compressed sets from (set, gene) pairs, their kappa matrix, the linked
// pairs, and the clustering on those links; and the kappa matrices of R
// matrices with a thread count.  These are the package's internal routines,
// registered after the public ones; each takes a thread count and a flag
// that shows progress on the console, and a user interrupt stops it.
//
// A collection is an R list whose first elements are "p" (integer offsets,
// one per set and one more), "i" (the 0-based genes of the sets, strictly
// increasing within each set), "n_genes" (the universe), then optionally
// "names" (the set names) and "named" (whether a kappa matrix carries them).
#include <string>
#include <vector>

#include "core/clustering.h"
#include "core/compressed_sets.h"
#include "core/kappa_links.h"
#include "core/kappa_matrix.h"
#include "core/link_graph.h"
#include "r_call_control.h"
#include "r_call_entry.h"
#include "r_conversions.h"
#include "r_internal_routines.h"
#include "r_kappa.h"
#include "r_result.h"

namespace velloria {

namespace {

// The elements of an integer vector, materialised under unwind protection
// (a deferred vector allocates when first read).
const int* integers_of(SEXP x) {
  const int* values = nullptr;
  Rcpp::unwindProtect([&] {
    values = INTEGER(x);
    return R_NilValue;
  });
  return values;
}

// A collection of compressed sets, read and checked.
struct RSets {
  std::vector<std::int64_t> starts;
  CompressedSetsView view;
  SEXP names = R_NilValue;
  bool named = false;
};

RSets as_sets(SEXP x, const char* argument) {
  if (TYPEOF(x) != VECSXP || Rf_xlength(x) < 3 ||
      TYPEOF(VECTOR_ELT(x, 0)) != INTSXP || TYPEOF(VECTOR_ELT(x, 1)) != INTSXP ||
      Rf_xlength(VECTOR_ELT(x, 0)) < 1) {
    throw Rcpp::not_compatible(
        "%s must be a collection of compressed sets: a list of integer "
        "offsets, integer members and the number of genes.", argument);
  }
  const int n_genes = as_int_scalar(VECTOR_ELT(x, 2));
  if (n_genes < 0) {
    throw Rcpp::not_compatible("%s must have a number of genes >= 0.", argument);
  }
  const SEXP p = VECTOR_ELT(x, 0);
  const SEXP i = VECTOR_ELT(x, 1);
  RSets sets;
  const int* offsets = integers_of(p);
  sets.starts.assign(offsets, offsets + Rf_xlength(p));
  sets.view = CompressedSetsView{sets.starts.data(), integers_of(i),
                                 Rf_xlength(p) - 1, n_genes};
  std::string problem = compressed_sets_problem(sets.view);
  if (problem.empty() && sets.view.total() != Rf_xlength(i)) {
    problem = "the last offset is not the number of members";
  }
  if (!problem.empty()) {
    throw Rcpp::not_compatible("%s is not a collection of compressed sets: %s.",
                               argument, problem.c_str());
  }
  if (Rf_xlength(x) >= 5) {
    sets.names = VECTOR_ELT(x, 3);
    sets.named = as_flag(VECTOR_ELT(x, 4));
  }
  return sets;
}

// An integer vector, coerced when it is another numeric type.
Rcpp::IntegerVector as_integer_vector(SEXP x) {
  return Rcpp::IntegerVector(as_vector_of(x, INTSXP));
}

int as_count(SEXP x, const char* argument) {
  const int value = as_int_scalar(x);
  if (value < 0) {
    throw Rcpp::not_compatible("%s must be a whole number >= 0.", argument);
  }
  return value;
}

// The linked pairs as an R list of from, to (1-based), kappa and overlap.
SEXP links_as_list(const std::vector<KappaLinks>& pieces) {
  return Rcpp::unwindProtect([&pieces] {
    R_xlen_t count = 0;
    for (const KappaLinks& piece : pieces) count += static_cast<R_xlen_t>(piece.size());
    SEXP list = PROTECT(Rf_allocVector(VECSXP, 4));
    SEXP from = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 0, from);
    SEXP to = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 1, to);
    SEXP kappa = Rf_allocVector(REALSXP, count);
    SET_VECTOR_ELT(list, 2, kappa);
    SEXP overlap = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 3, overlap);
    R_xlen_t at = 0;
    for (const KappaLinks& piece : pieces) {
      for (std::size_t e = 0; e < piece.size(); ++e, ++at) {
        INTEGER(from)[at] = piece.from[e] + 1;
        INTEGER(to)[at] = piece.to[e] + 1;
        REAL(kappa)[at] = piece.kappa[e];
        INTEGER(overlap)[at] = piece.overlap[e];
      }
    }
    SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
    SET_STRING_ELT(names, 0, Rf_mkChar("from"));
    SET_STRING_ELT(names, 1, Rf_mkChar("to"));
    SET_STRING_ELT(names, 2, Rf_mkChar("kappa"));
    SET_STRING_ELT(names, 3, Rf_mkChar("overlap"));
    Rf_setAttrib(list, R_NamesSymbol, names);
    UNPROTECT(2);
    return list;
  });
}

// Seeds, deduplication and merging on `graph`, returned as the R list that
// davidClustering_kappa returns.
SEXP clusters_of(const LinkGraph& graph, unsigned int min_seed_size,
                 double merge_threshold, int merge_rule, const Execution& exec) {
  SeedList clusters;
  try {
    clusters = cluster_link_graph(graph, min_seed_size, merge_threshold,
                                  merge_rule, exec);
  } catch (const unknown_merge_rule&) {
    Rcpp::stop("should not be here");
  }
  return new_integer_vector_list(clusters);
}

SEXP threaded_kappa(SEXP a1, SEXP a2, SEXP a3, SEXP a4, CompareAxis axis) {
  const bool progress = as_flag(a4);
  const int threads = as_thread_count(a3);
  const int min_overlap = as_int_scalar(a2);
  const Rcpp::NumericMatrix incidence = as_numeric_matrix(a1);
  RCallControl control(progress);
  return with_interrupts(
      [&] { return kappa_of(incidence, min_overlap, axis, Execution(control, threads)); });
}

}  // namespace

}  // namespace velloria

extern "C" SEXP _velloria_colKappa_threads(SEXP a1, SEXP a2, SEXP a3, SEXP a4) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    return velloria::threaded_kappa(a1, a2, a3, a4, velloria::CompareAxis::columns);
  });
}

extern "C" SEXP _velloria_rowKappa_threads(SEXP a1, SEXP a2, SEXP a3, SEXP a4) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    return velloria::threaded_kappa(a1, a2, a3, a4, velloria::CompareAxis::rows);
  });
}

extern "C" SEXP _velloria_colKappaSimp_threads(SEXP a1, SEXP a2, SEXP a3, SEXP a4) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a4);
    const int threads = velloria::as_thread_count(a3);
    const int min_overlap = velloria::as_int_scalar(a2);
    velloria::RCallControl control(progress);
    return velloria::with_interrupts([&] {
      return velloria::simple_kappa_of(a1, min_overlap,
                                       velloria::Execution(control, threads));
    });
  });
}

// (set, gene) pairs, both 1-based, to list(p, i).
extern "C" SEXP _velloria_compress_sets(SEXP a1, SEXP a2, SEXP a3, SEXP a4) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int n_genes = velloria::as_count(a4, "n_genes");
    const int n_sets = velloria::as_count(a3, "n_sets");
    const Rcpp::IntegerVector gene = velloria::as_integer_vector(a2);
    const Rcpp::IntegerVector set = velloria::as_integer_vector(a1);
    if (gene.size() != set.size()) {
      throw Rcpp::not_compatible("set and gene must have the same length.");
    }
    const int* sets = velloria::integers_of(set);
    const int* genes = velloria::integers_of(gene);
    for (R_xlen_t p = 0; p < set.size(); ++p) {
      if (sets[p] < 1 || sets[p] > n_sets || genes[p] < 1 || genes[p] > n_genes) {
        throw Rcpp::not_compatible("set and gene must be numbers from 1 to n_sets and n_genes.");
      }
    }
    velloria::RCallControl control;
    const velloria::CompressedSets compressed = velloria::with_interrupts([&] {
      return velloria::compress_pairs(sets, genes, set.size(), n_sets, n_genes, 1,
                                      velloria::Execution(control, 1));
    });
    return Rcpp::unwindProtect([&compressed] {
      SEXP list = PROTECT(Rf_allocVector(VECSXP, 2));
      SEXP p = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(compressed.starts.size()));
      SET_VECTOR_ELT(list, 0, p);
      std::copy(compressed.starts.begin(), compressed.starts.end(), INTEGER(p));
      SEXP i = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(compressed.members.size()));
      SET_VECTOR_ELT(list, 1, i);
      std::copy(compressed.members.begin(), compressed.members.end(), INTEGER(i));
      UNPROTECT(1);
      return list;
    });
  });
}

extern "C" SEXP _velloria_setKappa_sets(SEXP a1, SEXP a2, SEXP a3, SEXP a4) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a4);
    const int threads = velloria::as_thread_count(a3);
    const int min_overlap = velloria::as_int_scalar(a2);
    const velloria::RSets sets = velloria::as_sets(a1, "sets");
    Rcpp::NumericMatrix result =
        velloria::new_square_matrix(static_cast<int>(sets.view.n_sets));
    velloria::RCallControl control(progress);
    velloria::with_interrupts([&] {
      velloria::set_kappa_matrix(sets.view, min_overlap,
                                 velloria::Execution(control, threads), REAL(result));
    });
    if (sets.named) velloria::set_names_both_ways(result, sets.names);
    return result;
  });
}

// The linked pairs between the sets `rows` (numbered from row_offset) and
// `cols` (numbered from col_offset; NULL: the rows themselves), 1-based.
extern "C" SEXP _velloria_kappaLinks_sets(SEXP a1, SEXP a2, SEXP a3, SEXP a4,
                                          SEXP a5, SEXP a6, SEXP a7, SEXP a8) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a8);
    const int threads = velloria::as_thread_count(a7);
    const int min_overlap = velloria::as_int_scalar(a6);
    const double threshold = velloria::as_double_scalar(a5);
    const int col_offset = velloria::as_count(a4, "col_offset");
    const int row_offset = velloria::as_count(a3, "row_offset");
    const velloria::RSets cols = Rf_isNull(a2) ? velloria::RSets() : velloria::as_sets(a2, "cols");
    const velloria::RSets rows = velloria::as_sets(a1, "rows");
    const velloria::CompressedSetsView& col_view = Rf_isNull(a2) ? rows.view : cols.view;
    if (col_view.universe != rows.view.universe) {
      throw Rcpp::not_compatible("rows and cols must have the same number of genes.");
    }
    if (row_offset + rows.view.n_sets > 2147483647LL ||
        (Rf_isNull(a2) ? row_offset : col_offset) + col_view.n_sets > 2147483647LL) {
      throw Rcpp::not_compatible("set numbers must stay below 2^31.");
    }
    const int first_col = Rf_isNull(a2) ? row_offset : col_offset;
    velloria::RCallControl control(progress);
    const std::vector<velloria::KappaLinks> pieces = velloria::with_interrupts([&] {
      return velloria::find_kappa_links(rows.view, row_offset, col_view, first_col,
                                        velloria::LinkQuery{threshold, min_overlap, true},
                                        velloria::Execution(control, threads));
    });
    return velloria::links_as_list(pieces);
  });
}

extern "C" SEXP _velloria_clusterSets_links(SEXP a1, SEXP a2, SEXP a3, SEXP a4,
                                            SEXP a5, SEXP a6, SEXP a7, SEXP a8) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a8);
    const int threads = velloria::as_thread_count(a7);
    const int merge_rule = velloria::as_int_scalar(a6);
    const double merge_threshold = velloria::as_double_scalar(a5);
    const unsigned int min_seed_size = velloria::as_unsigned_scalar(a4, "minSeedSize");
    const int min_overlap = velloria::as_int_scalar(a3);
    const double threshold = velloria::as_double_scalar(a2);
    const velloria::RSets sets = velloria::as_sets(a1, "sets");
    velloria::RCallControl control(progress);
    const velloria::Execution exec(control, threads);
    return velloria::with_interrupts([&] {
      const velloria::LinkGraph graph(
          sets.view.n_sets,
          velloria::find_kappa_links(sets.view, 0, sets.view, 0,
                                     velloria::LinkQuery{threshold, min_overlap, false},
                                     exec));
      return velloria::clusters_of(graph, min_seed_size, merge_threshold, merge_rule, exec);
    });
  });
}

// Clusters of n_items items from their links (from, to: 1-based).
extern "C" SEXP _velloria_cluster_links(SEXP a1, SEXP a2, SEXP a3, SEXP a4,
                                        SEXP a5, SEXP a6, SEXP a7, SEXP a8) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a8);
    const int threads = velloria::as_thread_count(a7);
    const int merge_rule = velloria::as_int_scalar(a6);
    const double merge_threshold = velloria::as_double_scalar(a5);
    const unsigned int min_seed_size = velloria::as_unsigned_scalar(a4, "minSeedSize");
    const Rcpp::IntegerVector to = velloria::as_integer_vector(a3);
    const Rcpp::IntegerVector from = velloria::as_integer_vector(a2);
    const int n_items = velloria::as_count(a1, "n_items");
    if (from.size() != to.size()) {
      throw Rcpp::not_compatible("from and to must have the same length.");
    }
    const int* first = velloria::integers_of(from);
    const int* second = velloria::integers_of(to);
    const std::string problem =
        velloria::link_pairs_problem(n_items, first, second, from.size(), 1);
    if (!problem.empty()) throw Rcpp::not_compatible("%s.", problem.c_str());
    velloria::RCallControl control(progress);
    const velloria::Execution exec(control, threads);
    return velloria::with_interrupts([&] {
      const velloria::LinkGraph graph(n_items, first, second, from.size(), 1, exec);
      return velloria::clusters_of(graph, min_seed_size, merge_threshold, merge_rule, exec);
    });
  });
}
