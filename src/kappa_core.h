// Kappa matrices of an incidence matrix, on plain memory.  Nothing here
// knows about R: callers hand in column-major data and a buffer for the
// result.
#ifndef VELLORIA_KAPPA_CORE_H
#define VELLORIA_KAPPA_CORE_H

#include <cstdint>

namespace velloria {

// Which vectors of the incidence matrix are compared with one another.
enum class KappaAxis { columns, rows };

// Largest element count of any matrix on the product route.
constexpr std::uint64_t kMaxMatrixElements = 4294967295ULL;

// Refuses, before anything is allocated, an input whose own size or whose
// result size exceeds kMaxMatrixElements (std::logic_error).
void check_kappa_size(std::int64_t n_rows, std::int64_t n_cols, KappaAxis axis);

// Writes into `out` (k x k, column-major, k = n_cols for columns and n_rows
// for rows) the kappa statistic of every pair of columns or rows of `x`
// (n_rows x n_cols, column-major).  Pairs whose co-presence is below a
// positive `min_overlap` become NA; undefined cells (0/0) become 1.
void kappa_matrix(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                  KappaAxis axis, int min_overlap, double* out);

}  // namespace velloria

#endif
