// The kappa matrix of 0/1 data from exact integer counts: the ones of each
// vector, the co-presence of each pair (by one of two counting routes) and
// the rest derived, finished in place in the result.
#ifndef VELLORIA_KAPPA_BINARY_H
#define VELLORIA_KAPPA_BINARY_H

#include <cstdint>
#include <vector>

#include "kappa_core.h"

namespace velloria {

// Ones of each row and of each column; a vector left empty was not asked for.
struct OnesTally {
  std::vector<std::uint32_t> per_row;
  std::vector<std::uint32_t> per_col;
};

// One pass over `x` (n_rows x n_cols, column-major).  Returns false as soon
// as a column holds a value other than 0 or 1 (-0 counts as 0; NA and NaN
// are neither); otherwise fills the tallies asked for and returns true.
bool tally_ones(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                bool count_rows, bool count_cols, OnesTally& tally);

// How the co-presence counts are taken.
enum class CountRoute { sparse, bits };

// Picks the cheaper route from the estimated work: the sparse route does one
// step per pair of ones sharing a position (sum over positions of c(c + 1) /
// 2), the bit route one word per pair of vectors (k (k + 1) / 2 words of
// length ceil(len / 64)).  `position_ones` holds c for every position;
// `sparse_fits` tells whether the sparse index stays within its memory share.
CountRoute choose_count_route(const std::vector<std::uint32_t>& position_ones,
                              std::int64_t k, std::int64_t len,
                              bool sparse_fits);

// Writes the kappa matrix of the columns or rows of `x` into `out` (k x k)
// and returns true when `x` holds only 0 and 1; returns false, with `out`
// untouched, when it holds any other value.  For 0/1 data every count is an
// exact integer, so the result is bit for bit that of the product route.
bool binary_kappa_matrix(const double* x, std::int64_t n_rows,
                         std::int64_t n_cols, KappaAxis axis, int min_overlap,
                         double* out);

}  // namespace velloria

#endif
