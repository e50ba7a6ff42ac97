// The cross-products on R's BLAS.  A product small enough to take a
// fraction of a second is one symmetric rank-k update (Armadillo's dsyrk),
// computing one triangle and mirroring it.  A larger one is cut into slices
// of result columns, each a general product (dgemm) of the rows it needs,
// read in place through the leading dimension; between slices the caller is
// polled, since a single BLAS call cannot be stopped.  Either way the upper
// triangle is computed and mirrored, so the result is exactly symmetric.
// The slices call dgemm through Armadillo's own BLAS wrapper: including R's
// BLAS header beside Armadillo's declarations is refused by clang++ (the two
// declare the complex routines with different types).
#include <RcppArmadillo.h>

#include <algorithm>
#include <cmath>

#include "core/cross_products.h"

namespace velloria {

namespace {

// Multiply-adds per slice: about a tenth of a second on R's reference BLAS.
constexpr double kSliceWork = 134217728.0;

// Copies the upper triangle of the k x k `a` into its lower triangle.
void mirror_upper(double* a, std::int64_t k) {
  for (std::int64_t j = 0; j < k; ++j) {
    for (std::int64_t i = 0; i < j; ++i) a[j + i * k] = a[i + j * k];
  }
}

// Columns [j0, j1) of the upper triangle of the cross-product of `x`
// (n_rows x n_cols, column-major): X'X for columns, XX' for rows.
void product_slice(const double* x, arma::blas_int n_rows, arma::blas_int n_cols,
                   CompareAxis axis, arma::blas_int j0, arma::blas_int j1,
                   arma::blas_int k, double* a) {
  const double one = 1.0;
  const double zero = 0.0;
  const arma::blas_int width = j1 - j0;
  double* out = a + static_cast<std::int64_t>(j0) * k;
  if (axis == CompareAxis::columns) {
    arma::blas::gemm<double>("T", "N", &j1, &width, &n_rows, &one, x, &n_rows,
                             x + static_cast<std::int64_t>(j0) * n_rows, &n_rows,
                             &zero, out, &k);
  } else {
    arma::blas::gemm<double>("N", "T", &j1, &width, &n_cols, &one, x, &n_rows,
                             x + j0, &n_rows, &zero, out, &k);
  }
}

}  // namespace

void cross_products(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                    CompareAxis axis, CallControl& control, double* a,
                    double* d) {
  const arma::uword n = static_cast<arma::uword>(n_rows);
  const arma::uword m = static_cast<arma::uword>(n_cols);
  const bool by_columns = axis == CompareAxis::columns;
  const std::int64_t k = by_columns ? n_cols : n_rows;
  const std::int64_t len = by_columns ? n_rows : n_cols;
  // Views over memory owned elsewhere: the input is never written.
  const arma::mat X(const_cast<double*>(x), n, m, false, true);
  const arma::mat C = 1.0 - X;
  const double total = static_cast<double>(k) * static_cast<double>(k) *
                       static_cast<double>(std::max<std::int64_t>(len, 1));
  if (total <= kSliceWork) {
    arma::mat A(a, k, k, false, true);
    arma::mat D(d, k, k, false, true);
    if (by_columns) {
      A = X.t() * X;
      D = C.t() * C;
    } else {
      A = X * X.t();
      D = C * C.t();
    }
    return;
  }
  Poll poll(control, "multiplying", k);
  const auto rows = static_cast<arma::blas_int>(n_rows);
  const auto cols = static_cast<arma::blas_int>(n_cols);
  const auto kk = static_cast<arma::blas_int>(k);
  for (std::int64_t j0 = 0; j0 < k;) {
    // Slice [j0, j0 + w) costs (j0 + w) w len: the largest w within kSliceWork.
    const double start = static_cast<double>(j0);
    const double budget = kSliceWork / static_cast<double>(std::max<std::int64_t>(len, 1));
    const std::int64_t width = std::max<std::int64_t>(
        1, static_cast<std::int64_t>((std::sqrt(start * start + 4 * budget) - start) / 2));
    const std::int64_t j1 = std::min(k, j0 + width);
    const auto b0 = static_cast<arma::blas_int>(j0);
    const auto b1 = static_cast<arma::blas_int>(j1);
    product_slice(x, rows, cols, axis, b0, b1, kk, a);
    product_slice(C.memptr(), rows, cols, axis, b0, b1, kk, d);
    poll.set_done(j1);
    poll.look();
    j0 = j1;
  }
  mirror_upper(a, k);
  mirror_upper(d, k);
}

}  // namespace velloria
