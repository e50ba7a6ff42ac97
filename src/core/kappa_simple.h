// Simple column kappa matrix on plain memory: a cell is a member when it is
// positive, every pair is counted exactly and finished by this kappa's own
// rules.  Nothing here knows about R.
#ifndef VELLORIA_CORE_KAPPA_SIMPLE_H
#define VELLORIA_CORE_KAPPA_SIMPLE_H

#include <cstdint>

#include "task_runner.h"

namespace velloria {

// Writes into `out` (n_cols x n_cols, column-major) the kappa of every pair
// of columns of `x` (n_rows x n_cols, column-major; double, or int for R's
// integer and logical matrices), a cell counting as present when it is > 0
// (NA and NaN are absent).  A pair sharing fewer than `min_overlap` present
// rows is NA, whatever the sign of `min_overlap`; an undefined kappa (0/0)
// stays NaN; the diagonal is 1.
template <typename T>
void simple_kappa_matrix(const T* x, std::int64_t n_rows, std::int64_t n_cols,
                         int min_overlap, const Execution& exec, double* out);

}  // namespace velloria

#endif
