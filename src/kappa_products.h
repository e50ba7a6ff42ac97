// Cross-products of an incidence matrix and of its complement, by BLAS.
#ifndef VELLORIA_KAPPA_PRODUCTS_H
#define VELLORIA_KAPPA_PRODUCTS_H

#include <cstdint>

#include "kappa_core.h"

namespace velloria {

// For columns: a = X'X and d = C'C with C = 1 - X; for rows: a = XX' and
// d = CC'.  Both k x k, column-major, exactly symmetric.  `x` is read only.
void cross_products(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                    KappaAxis axis, double* a, double* d);

}  // namespace velloria

#endif
