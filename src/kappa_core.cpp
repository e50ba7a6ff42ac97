/*
 * Checks the sizes, then fills the kappa matrix by one of two routes: exact counts when the data
 * is all 0/1, cross-products otherwise. The 0/1 route reports by its return value whether it
 * applied, and both routes end in fill_kappa.
 */
#include "kappa_core.h"

#include <stdexcept>
#include <vector>

#include "kappa_binary.h"
#include "kappa_finish.h"
#include "kappa_products.h"

namespace velloria {

void check_kappa_size(std::int64_t n_rows, std::int64_t n_cols,
                      KappaAxis axis) {
  // The result has k * k elements: k = 65535 gives 4294836225 and passes, while 65536 would give
  // 4294967296, one over the limit.
  const std::uint64_t k = static_cast<std::uint64_t>(
      axis == KappaAxis::columns ? n_cols : n_rows);
  const std::uint64_t cells = static_cast<std::uint64_t>(n_rows) *
                              static_cast<std::uint64_t>(n_cols);
  // k <= 65535 keeps k * k within range; checking k first avoids overflow.
  if (cells > kMaxMatrixElements || k > 65535 || k * k > kMaxMatrixElements) {
    throw std::logic_error(
        "Mat::init(): requested size is too large; suggest to enable "
        "ARMA_64BIT_WORD");
  }
}

void kappa_matrix(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                  KappaAxis axis, int min_overlap, double* out) {
  // Must come before the k * k buffers below are allocated.
  check_kappa_size(n_rows, n_cols, axis);
  const std::int64_t k = axis == KappaAxis::columns ? n_cols : n_rows;
  const std::int64_t len = axis == KappaAxis::columns ? n_rows : n_cols;
  if (k == 0) return;

  // 0/1 data: exact counts without products.
  if (binary_kappa_matrix(x, n_rows, n_cols, axis, min_overlap, out)) return;

  // Any other values: co-presence and co-absence from the two cross-products.
  std::vector<double> a(static_cast<std::size_t>(k * k));
  std::vector<double> d(static_cast<std::size_t>(k * k));
  cross_products(x, n_rows, n_cols, axis, a.data(), d.data());
  std::vector<double> r(static_cast<std::size_t>(k));
  std::vector<double> z(static_cast<std::size_t>(k));
  // The diagonals hold each vector's product with itself: for (1, 0.5), r is 1 + 0.25 = 1.25 and z
  // is 0 + 0.25 = 0.25.
  for (std::int64_t i = 0; i < k; ++i) {
    r[i] = a[i + i * k];
    z[i] = d[i + i * k];
  }
  // Here the counts live in their own buffers, so writing `out` cannot disturb them.
  fill_kappa(
      k, len, r.data(), z.data(),
      [&](std::int64_t i, std::int64_t j) { return a[i + j * k]; },
      [&](std::int64_t i, std::int64_t j) { return d[i + j * k]; },
      min_overlap, out);
}

}  // namespace velloria
