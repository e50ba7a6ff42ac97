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
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/clustering.h"
#include "core/compressed_sets.h"
#include "core/kappa_links.h"
#include "core/kappa_matrix.h"
#include "core/link_graph.h"
#include "r_call_control.h"
#include "r_call_entry.h"
#include "r_clustering.h"
#include "r_computations.h"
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
SEXP links_as_list(const KappaLinks& links) {
  return Rcpp::unwindProtect([&links] {
    const R_xlen_t count = static_cast<R_xlen_t>(links.size());
    SEXP list = PROTECT(Rf_allocVector(VECSXP, 4));
    SEXP from = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 0, from);
    SEXP to = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 1, to);
    SEXP kappa = Rf_allocVector(REALSXP, count);
    SET_VECTOR_ELT(list, 2, kappa);
    SEXP overlap = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(list, 3, overlap);
    for (R_xlen_t e = 0; e < count; ++e) {
      INTEGER(from)[e] = links.from[static_cast<std::size_t>(e)] + 1;
      INTEGER(to)[e] = links.to[static_cast<std::size_t>(e)] + 1;
    }
    std::copy(links.kappa.begin(), links.kappa.end(), REAL(kappa));
    std::copy(links.overlap.begin(), links.overlap.end(), INTEGER(overlap));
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

// Numbers for strings, by the address of R's cached string (CHARSXP).  Two
// cached strings of the same encoding are equal exactly when they are the
// same object; strings that could be equal across encodings (non-ASCII
// strings marked differently) make `mixed()` true, and the caller then
// leaves the matching to R.
class StringNumbers {
public:
  // The number of `x`, a new one (the count so far) when `add` and `x` is
  // new, or -1.
  std::int32_t number(SEXP x, bool add) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t at = slot_of(x);
    if (slots_[at].key == x) return slots_[at].value;
    note_encoding(x);
    if (!add) return -1;
    slots_[at] = Slot{x, static_cast<std::int32_t>(count_)};
    return static_cast<std::int32_t>(count_++);
  }
  std::int64_t count() const { return static_cast<std::int64_t>(count_); }
  bool mixed() const { return mixed_; }

private:
  struct Slot {
    SEXP key = nullptr;
    std::int32_t value = 0;
  };

  std::size_t slot_of(SEXP x) const {
    std::uintptr_t h = reinterpret_cast<std::uintptr_t>(x);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ULL;
    std::size_t at = static_cast<std::size_t>(h >> 20) & (slots_.size() - 1);
    while (slots_[at].key != nullptr && slots_[at].key != x) at = (at + 1) & (slots_.size() - 1);
    return at;
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.key != nullptr) slots_[slot_of(slot.key)] = slot;
    }
  }

  void note_encoding(SEXP x) {
    const char* text = CHAR(x);
    const std::size_t length = std::strlen(text);
    bool ascii = true;
    for (std::size_t c = 0; c < length && ascii; ++c) ascii = static_cast<unsigned char>(text[c]) < 128;
    if (ascii) return;
    const int encoding = static_cast<int>(Rf_getCharCE(x));
    if (encoding_ < 0) encoding_ = encoding;
    if (encoding != encoding_) mixed_ = true;
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  int encoding_ = -1;
  bool mixed_ = false;
};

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

// A list of character vectors (or NULL), with a universe (a character
// vector without NA or repeats) or NULL, to list(p, i, n_genes): what
// _velloria_compress_sets gives from the list's (set, gene) pairs, NA genes
// and genes outside the universe dropped, the genes numbered in order of
// first appearance.  FALSE when the list holds anything else or strings
// that only R can match; the caller then takes the general route.
extern "C" SEXP _velloria_compress_list(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const SEXP universe = a2;
    const SEXP sets = a1;
    if (TYPEOF(sets) != VECSXP || (!Rf_isNull(universe) && TYPEOF(universe) != STRSXP)) {
      throw Rcpp::not_compatible("Expecting a list of gene vectors and a character universe.");
    }
    const R_xlen_t n_sets = Rf_xlength(sets);
    std::int64_t total = 0;
    for (R_xlen_t s = 0; s < n_sets; ++s) {
      const SEXP genes = VECTOR_ELT(sets, s);
      if (Rf_isNull(genes)) continue;
      if (TYPEOF(genes) != STRSXP || !Rf_isNull(Rf_getAttrib(genes, R_DimSymbol))) {
        return Rcpp::unwindProtect([] { return Rf_ScalarLogical(FALSE); });
      }
      total += Rf_xlength(genes);
    }
    velloria::StringNumbers numbers;
    const bool fixed = !Rf_isNull(universe);
    if (fixed) {
      for (R_xlen_t g = 0; g < Rf_xlength(universe); ++g) {
        numbers.number(STRING_ELT(universe, g), true);
      }
    }
    std::vector<std::int64_t> starts(static_cast<std::size_t>(n_sets) + 1, 0);
    std::vector<std::int32_t> members;
    members.reserve(static_cast<std::size_t>(total));
    for (R_xlen_t s = 0; s < n_sets; ++s) {
      const SEXP genes = VECTOR_ELT(sets, s);
      const std::size_t first = members.size();
      const R_xlen_t length = Rf_isNull(genes) ? 0 : Rf_xlength(genes);
      for (R_xlen_t g = 0; g < length; ++g) {
        const SEXP gene = STRING_ELT(genes, g);
        if (gene == NA_STRING) continue;
        const std::int32_t number = numbers.number(gene, !fixed);
        if (number >= 0) members.push_back(number);
      }
      std::sort(members.begin() + first, members.end());
      members.erase(std::unique(members.begin() + first, members.end()), members.end());
      starts[static_cast<std::size_t>(s) + 1] = static_cast<std::int64_t>(members.size());
    }
    if (numbers.mixed()) return Rcpp::unwindProtect([] { return Rf_ScalarLogical(FALSE); });
    const int n_genes = static_cast<int>(numbers.count());
    return Rcpp::unwindProtect([&] {
      SEXP list = PROTECT(Rf_allocVector(VECSXP, 3));
      SEXP p = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(starts.size()));
      SET_VECTOR_ELT(list, 0, p);
      std::copy(starts.begin(), starts.end(), INTEGER(p));
      SEXP i = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(members.size()));
      SET_VECTOR_ELT(list, 1, i);
      std::copy(members.begin(), members.end(), INTEGER(i));
      SET_VECTOR_ELT(list, 2, Rf_ScalarInteger(n_genes));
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

// The linked pairs among the sets `rows` (numbered from row_offset; cols
// NULL), or between them and the sets `cols` (numbered from col_offset, at
// or after the end of the rows), 1-based.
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
    const bool diagonal = Rf_isNull(a2);
    const velloria::RSets cols = diagonal ? velloria::RSets() : velloria::as_sets(a2, "cols");
    const velloria::RSets rows = velloria::as_sets(a1, "rows");
    const std::int64_t row_end = row_offset + rows.view.n_sets;
    if (!diagonal && (cols.view.universe != rows.view.universe || col_offset < row_end)) {
      throw Rcpp::not_compatible(
          "cols must have the genes of rows and be numbered after them.");
    }
    if ((diagonal ? row_end : col_offset + cols.view.n_sets) > 2147483647LL) {
      throw Rcpp::not_compatible("set numbers must stay below 2^31.");
    }
    velloria::RCallControl control(progress);
    const velloria::Execution exec(control, threads);
    const velloria::LinkQuery query{threshold, min_overlap, true};
    const velloria::KappaLinks links = velloria::with_interrupts([&] {
      return diagonal ? velloria::find_kappa_links(rows.view, row_offset, query, exec)
                      : velloria::find_kappa_links(rows.view, row_offset, cols.view,
                                                   col_offset, query, exec);
    });
    return velloria::links_as_list(links);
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
          velloria::find_kappa_links(sets.view, 0,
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

// davidClustering_kappa with a thread count and progress for its seeds.
extern "C" SEXP _velloria_davidClustering_kappa_threads(SEXP a1, SEXP a2, SEXP a3,
                                                        SEXP a4, SEXP a5, SEXP a6,
                                                        SEXP a7) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const bool progress = velloria::as_flag(a7);
    const int threads = velloria::as_thread_count(a6);
    const int merge_rule = velloria::as_int_scalar(a5);
    const double merge_threshold = velloria::as_double_scalar(a4);
    const unsigned int min_seed_size = velloria::as_unsigned_scalar(a3, "minSeedSize");
    const double kappa_threshold = velloria::as_double_scalar(a2);
    const Rcpp::NumericMatrix kappa_matrix = velloria::as_numeric_matrix(a1);
    const int n = velloria::square_extent(kappa_matrix);
    velloria::RCallControl control(progress);
    std::vector<std::vector<int>> seeds = velloria::with_interrupts([&] {
      return velloria::kappa_row_seeds(REAL(kappa_matrix), n, kappa_threshold,
                                       min_seed_size, velloria::Execution(control, threads));
    });
    dc_uniqueSeeds(seeds);
    dc_mergeSeeds(seeds, merge_threshold, merge_rule);
    return velloria::new_integer_vector_list(seeds);
  });
}
