// Co-presence counts of a membership matrix from its members only (sparse
// co-occurrence).
#ifndef VELLORIA_CORE_SPARSE_PAIR_COUNTS_H
#define VELLORIA_CORE_SPARSE_PAIR_COUNTS_H

#include <cstdint>
#include <vector>

#include "compare_axis.h"
#include "compressed_sets.h"
#include "task_runner.h"

namespace velloria {

// Bytes of the two indexes of the members (the compressed columns and their
// transpose) that sparse_co_presence builds for `ones` members.
std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones);

// For the k sets of `vectors` (their members are positions) and `positions`
// = transpose(vectors): writes the co-presence of every pair i <= j, as a
// double, into out[j + i * k] (column i of `out` from row i down).  The rest
// of `out` is not written.  The work is the number of pairs of members that
// share a position.
void co_presence_from_members(const CompressedSetsView& vectors,
                              const CompressedSetsView& positions,
                              const Execution& exec, double* out);

// For `x` (n_rows x n_cols, column-major) whose members under the rule
// `Cells` (membership_rules.h) number `col_ones` per column: the same counts
// for the compared vectors along `axis`.
template <typename Cells>
void sparse_co_presence(const typename Cells::value_type* x,
                        std::int64_t n_rows, std::int64_t n_cols,
                        CompareAxis axis,
                        const std::vector<std::uint32_t>& col_ones,
                        const Execution& exec, double* out);

}  // namespace velloria

#endif
