// Armadillo evaluates a matrix times its own transpose as one symmetric
// rank-k update (BLAS dsyrk), computing one triangle and mirroring it.
#include <RcppArmadillo.h>

#include "core/cross_products.h"

namespace velloria {

void cross_products(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                    CompareAxis axis, double* a, double* d) {
  const arma::uword n = static_cast<arma::uword>(n_rows);
  const arma::uword m = static_cast<arma::uword>(n_cols);
  const arma::uword k = axis == CompareAxis::columns ? m : n;
  // Views over memory owned elsewhere: the input is never written.
  const arma::mat X(const_cast<double*>(x), n, m, false, true);
  arma::mat A(a, k, k, false, true);
  arma::mat D(d, k, k, false, true);
  const arma::mat C = 1.0 - X;
  if (axis == CompareAxis::columns) {
    A = X.t() * X;
    D = C.t() * C;
  } else {
    A = X * X.t();
    D = C * C.t();
  }
}

}  // namespace velloria
