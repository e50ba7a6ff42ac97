// EnrichmentMap's similarities of gene sets (Merico et al. 2010), from the
// members two sets share: Jaccard |A n B| / |A u B|, overlap
// |A n B| / min(|A|, |B|), their combination k overlap + (1 - k) Jaccard,
// and Dice 2 |A n B| / (|A| + |B|).  The dense matrix of a collection, and
// the pairs at or above a cut-off found as kappa's links are (the search of
// link_search.h).  Both routes compute each value with the same expression
// (similarity_cell.h), so a linked pair's value is the very double of its
// matrix cell.  Nothing here knows about R.
#ifndef VELLORIA_CORE_SET_SIMILARITY_H
#define VELLORIA_CORE_SET_SIMILARITY_H

#include <cstdint>

#include "compressed_sets.h"
#include "link_search.h"
#include "similarity_measures.h"
#include "task_runner.h"

namespace velloria {

struct SimilarityQuery {
  SimilarityMeasure measure;
  double combined_k;  // weight of the overlap in the combined measure, in [0, 1]
  int min_overlap;    // pairs sharing fewer members are NA, and never link
};

// Writes into `out` (k x k, column-major, for the k sets) the similarity of
// every pair of sets, symmetric.  A set's cell with itself is 1 when it has
// members.  NA where the value is undefined (a pair with a set without
// members, but the Jaccard of such a set with a set that has members,
// which is 0) and where the pair shares fewer than a positive
// `min_overlap` members.
void set_similarity_matrix(const CompressedSetsView& sets, const SimilarityQuery& query,
                           const Execution& exec, double* out);

// The pairs among the sets `rows` (numbered from `row_offset`) whose
// similarity is at least `cutoff` (NaN links nothing), as
// find_kappa_links() finds them, with their value and shared members.
SetLinks find_similarity_links(const CompressedSetsView& rows, std::int64_t row_offset,
                               const SimilarityQuery& query, double cutoff,
                               const Execution& exec);

// The same between the sets `rows` and the sets `cols` (numbered from
// `col_offset` >= row_offset + rows.n_sets, over the same universe).
SetLinks find_similarity_links(const CompressedSetsView& rows, std::int64_t row_offset,
                               const CompressedSetsView& cols, std::int64_t col_offset,
                               const SimilarityQuery& query, double cutoff,
                               const Execution& exec);

}  // namespace velloria

#endif
