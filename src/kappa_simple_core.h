// Column kappa matrix by counting pair by pair, on plain memory.  Nothing
// here knows about R.
#ifndef VELLORIA_KAPPA_SIMPLE_CORE_H
#define VELLORIA_KAPPA_SIMPLE_CORE_H

#include <cstdint>

namespace velloria {

// Writes into `out` (n_cols x n_cols, column-major) the kappa of every pair
// of columns of `x` (n_rows x n_cols, column-major), a cell counting as
// present when it is > 0 (NA and NaN are absent).  A pair sharing fewer than
// `min_overlap` present rows is NA; an undefined kappa (0/0) stays NaN; the
// diagonal is 1.
void simple_kappa_matrix(const double* x, int n_rows, int n_cols,
                         int min_overlap, double* out);

}  // namespace velloria

#endif
