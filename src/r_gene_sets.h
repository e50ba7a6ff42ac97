// Gene-set collections in compressed form, as R hands them to the routines
// of the kappa and clustering families.
//
// A collection is an R list whose first elements are "p" (integer offsets,
// one per set and one more), "i" (the 0-based genes of the sets, strictly
// increasing within each set), "n_genes" (the universe), then optionally
// "names" (the set names) and "named" (whether a kappa matrix carries them).
// compressPairs and compressList (r_gene_sets.cpp) build them.
#ifndef VELLORIA_R_GENE_SETS_H
#define VELLORIA_R_GENE_SETS_H

#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "core/compressed_sets.h"

namespace velloria {

// A collection read and checked; `view` reads the R list's memory.
struct RSets {
  std::vector<std::int64_t> starts;
  CompressedSetsView view;
  SEXP names = R_NilValue;
  bool named = false;
};

// The collection `x`, refused with a message naming `argument` when it is
// not well formed.
RSets as_sets(SEXP x, const char* argument);

// A whole number >= 0, refused by name otherwise.
int as_count(SEXP x, const char* argument);

// An integer vector, coerced when it is another numeric type.
Rcpp::IntegerVector as_integer_vector(SEXP x);

// The elements of an integer vector, materialised under unwind protection
// (a deferred vector allocates when first read).
const int* integers_of(SEXP x);

// R's 1-based item numbers as the core's 0-based ones; a number outside
// 1..n (NA among them) becomes -1, for the caller to refuse.
std::vector<std::int32_t> zero_based(const int* numbers, R_xlen_t count,
                                     std::int64_t n);

}  // namespace velloria

#endif
