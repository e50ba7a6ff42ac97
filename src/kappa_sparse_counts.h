// Co-presence counts of 0/1 data from its ones only (sparse co-occurrence).
#ifndef VELLORIA_KAPPA_SPARSE_COUNTS_H
#define VELLORIA_KAPPA_SPARSE_COUNTS_H

#include <cstdint>
#include <vector>

#include "kappa_core.h"

namespace velloria {

// Bytes of the index of the ones that sparse_co_presence builds.
std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones);

// For 0/1 data `x` (n_rows x n_cols, column-major) whose ones per row and
// per column are `row_ones` and `col_ones`: writes the co-presence of every
// pair i <= j of compared vectors, as a double, into out[j + i * k] (column
// i of `out` from row i down).  The rest of `out` is not written.
void sparse_co_presence(const double* x, std::int64_t n_rows,
                        std::int64_t n_cols, KappaAxis axis,
                        const std::vector<std::uint32_t>& row_ones,
                        const std::vector<std::uint32_t>& col_ones,
                        double* out);

}  // namespace velloria

#endif
