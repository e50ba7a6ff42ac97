// Cross-products of an incidence matrix and of its complement.  Declared
// here, defined outside the core (blas_cross_products.cpp): the products
// run on the matrix library over R's BLAS.
#ifndef VELLORIA_CORE_CROSS_PRODUCTS_H
#define VELLORIA_CORE_CROSS_PRODUCTS_H

#include <cstdint>

#include "call_control.h"
#include "compare_axis.h"

namespace velloria {

// For columns: a = X'X and d = C'C with C = 1 - X; for rows: a = XX' and
// d = CC'.  Both k x k, column-major, exactly symmetric.  `x` is read only.
// The products go in slices of the result, between which `control` is
// polled (a single BLAS call could not be stopped).
void cross_products(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                    CompareAxis axis, CallControl& control, double* a,
                    double* d);

}  // namespace velloria

#endif
