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
#include "core/link_search.h"
#include "r_result.h"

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

// A block of the pairs of a collection, as the link searches take it: the
// sets `rows`, numbered from `row_offset`, among themselves (`diagonal`,
// cols NULL in R) or with the sets `cols`, numbered from `col_offset`, at
// or after the end of the rows, over the same genes.
struct RLinkBlock {
  RSets rows;
  RSets cols;
  int row_offset = 0;
  int col_offset = 0;
  bool diagonal = true;
};

// The block of R's rows, cols (a collection or NULL), rowOffset and
// colOffset, converted from the last to the first and checked.
RLinkBlock as_link_block(SEXP rows, SEXP cols, SEXP rowOffset, SEXP colOffset);

// The search for links, "auto", "scan" or "prefix" (the option
// velloria.linkSearch, read in R).
LinkSearch as_link_search(SEXP x);

// The linked pairs as an R list of from, to (1-based), the values (named
// `value_name`) and overlap.
SEXP links_as_list(const SetLinks& links, const char* value_name);

// A k x k double matrix for the k sets of `collection`, written by
// fill(out), named by the sets when a matrix of them carries their names.
template <typename Fill>
SEXP sets_matrix(const RSets& collection, Fill fill) {
  Rcpp::NumericMatrix result = new_square_matrix(static_cast<int>(collection.view.n_sets));
  fill(REAL(result));
  if (collection.named) set_names_both_ways(result, collection.names);
  return result;
}

}  // namespace velloria

#endif
