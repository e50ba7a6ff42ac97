// Co-presence counts of a membership matrix from its members only (sparse
// co-occurrence).
#ifndef VELLORIA_CORE_SPARSE_PAIR_COUNTS_H
#define VELLORIA_CORE_SPARSE_PAIR_COUNTS_H

#include <cstdint>
#include <vector>

#include "compare_axis.h"

namespace velloria {

// Bytes of the index of the members that sparse_co_presence builds.
std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones);

// The index addresses its members with 32-bit offsets: a matrix with more
// members than this takes another route.
constexpr std::uint64_t kMaxSparseMembers = 4294967295ULL;

// For `x` (n_rows x n_cols, column-major) whose members under the rule
// `Cells` (membership_rules.h) number `row_ones` per row and `col_ones` per
// column, at most kMaxSparseMembers in all: writes the co-presence of every
// pair i <= j of compared vectors, as a double, into out[j + i * k] (column
// i of `out` from row i down).  The rest of `out` is not written.
template <typename Cells>
void sparse_co_presence(const typename Cells::value_type* x,
                        std::int64_t n_rows, std::int64_t n_cols,
                        CompareAxis axis,
                        const std::vector<std::uint32_t>& row_ones,
                        const std::vector<std::uint32_t>& col_ones,
                        double* out);

}  // namespace velloria

#endif
