// Co-presence counts of a membership matrix from bit-packed vectors
// (popcount).
#ifndef VELLORIA_CORE_BIT_PAIR_COUNTS_H
#define VELLORIA_CORE_BIT_PAIR_COUNTS_H

#include <cstdint>

#include "compare_axis.h"
#include "compressed_sets.h"
#include "task_runner.h"

namespace velloria {

// Whether this processor counts bits in one instruction.
bool has_hardware_popcount();

// For `x` (n_rows x n_cols, column-major) read by the membership rule
// `Cells` (membership_rules.h): writes the co-presence of every pair i <= j
// of compared vectors, as a double, into out[j + i * k] (column i of `out`
// from row i down).  The rest of `out` is not written.
template <typename Cells>
void bit_co_presence(const typename Cells::value_type* x, std::int64_t n_rows,
                     std::int64_t n_cols, CompareAxis axis,
                     const Execution& exec, double* out);

// The same for the sets of `sets` (the compared vectors), packed from their
// members.
void bit_co_presence_of_sets(const CompressedSetsView& sets,
                             const Execution& exec, double* out);

}  // namespace velloria

#endif
