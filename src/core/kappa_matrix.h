// Kappa matrices of an incidence matrix, or of sets held as compressed
// members, on plain memory.  Nothing here knows about R: callers hand in
// column-major data (or the sets) and a buffer for the result.
#ifndef VELLORIA_CORE_KAPPA_MATRIX_H
#define VELLORIA_CORE_KAPPA_MATRIX_H

#include <cstdint>

#include "compare_axis.h"
#include "compressed_sets.h"
#include "task_runner.h"

namespace velloria {

// Largest element count of any matrix on the product route.
constexpr std::uint64_t kMaxMatrixElements = 4294967295ULL;

// Refuses, before anything is allocated, an input whose own size or whose
// result size exceeds kMaxMatrixElements (std::logic_error).
void check_kappa_size(std::int64_t n_rows, std::int64_t n_cols, CompareAxis axis);

// Writes into `out` (k x k, column-major, k = n_cols for columns and n_rows
// for rows) the kappa statistic of every pair of columns or rows of `x`
// (n_rows x n_cols, column-major).  Pairs whose co-presence is below a
// positive `min_overlap` become NA; undefined cells (0/0) become 1.
void kappa_matrix(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                  CompareAxis axis, int min_overlap, const Execution& exec,
                  double* out);

// Writes into `out` (k x k for the k sets) what kappa_matrix writes for the
// columns of the 0/1 matrix with a row per member of the universe and a
// column per set, bit for bit, without building that matrix.  No size
// limit besides the result's memory.
void set_kappa_matrix(const CompressedSetsView& sets, int min_overlap,
                      const Execution& exec, double* out);

}  // namespace velloria

#endif
