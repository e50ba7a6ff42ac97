// Exact pair counts of a membership matrix or of compressed sets: the
// members of each compared vector and the co-presence of each pair, by the
// cheaper of two counting routes, with the co-absence derived.  Nothing here
// is specific to kappa.
#ifndef VELLORIA_CORE_PAIR_COUNTS_H
#define VELLORIA_CORE_PAIR_COUNTS_H

#include <cstdint>
#include <vector>

#include "compare_axis.h"
#include "compressed_sets.h"
#include "sparse_pair_counts.h"
#include "task_runner.h"

namespace velloria {

// How the co-presence counts are taken.
enum class CountRoute { sparse, bits };

// Picks the cheaper route from the estimated work: the sparse route does one
// step per pair of members sharing a position (sum over positions of
// c(c + 1) / 2), the bit route one word per pair of vectors (k (k + 1) / 2
// words of length ceil(len / 64)).  `position_ones` holds c for every
// position; `sparse_fits` tells whether the sparse index stays within its
// memory share.
CountRoute choose_count_route(const std::vector<std::uint32_t>& position_ones,
                              std::int64_t k, std::int64_t len,
                              bool sparse_fits);

// Exact counts of the compared vectors of a membership matrix, with the
// co-presence kept in the result buffer until the finish overwrites it;
// or, when the caller counts column by column, the index of the members
// to count from.
struct PairCounts {
  std::int64_t k = 0;    // compared vectors
  std::int64_t len = 0;  // their length
  std::vector<std::uint32_t> ones;  // members of each vector
  std::vector<double> r;            // the same as doubles
  std::vector<double> z;            // non-members of each vector
  const double* co_presence_of = nullptr;  // pair i <= j at [j + i * k]
  bool counted = true;  // false: the counts are to be taken from `index`
  MemberIndex index;

  // Rows where both vectors of pair i <= j are members.
  double co_presence(std::int64_t i, std::int64_t j) const {
    return co_presence_of[j + i * k];
  }
  // Rows where neither is: len minus the rows where either is, in 64 bits.
  std::int64_t co_absence(std::int64_t i, std::int64_t j) const {
    return len - static_cast<std::int64_t>(ones[i]) -
           static_cast<std::int64_t>(ones[j]) +
           static_cast<std::int64_t>(co_presence(i, j));
  }
};

// Counts the membership matrix `x` (n_rows x n_cols, column-major) under the
// rule `Cells` (membership_rules.h) by the cheaper route: the co-presence of
// every pair i <= j of compared vectors lands, as a double, in
// out[j + i * k] (k x k), and `counts` describes it.  Returns false, with
// `out` untouched, when a checked rule finds a cell it does not admit.
// With `index_only`, the sparse route stops at the index of the members
// (counts.counted false) for the caller to count column by column.  Extra
// memory stays within a small share of the input's bytes, besides a few
// words per vector (and per position and thread).
template <typename Cells>
bool count_co_presence(const typename Cells::value_type* x,
                       std::int64_t n_rows, std::int64_t n_cols,
                       CompareAxis axis, const Execution& exec, double* out,
                       PairCounts& counts, bool index_only = false);

// The margins of the sets of `sets` as the compared vectors, over their
// universe, without a dense matrix: those of the 0/1 matrix with a row per
// member of the universe and a column per set.  By the cheaper route, the
// co-presence counted into `out` (bits) or left to the caller with the
// index of the sets holding each member (counts.index.positions).
PairCounts count_set_co_presence(const CompressedSetsView& sets,
                                 const Execution& exec, double* out);

}  // namespace velloria

#endif
