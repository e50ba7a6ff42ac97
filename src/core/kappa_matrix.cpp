#include "kappa_matrix.h"

#include <stdexcept>
#include <vector>

#include "cross_products.h"
#include "kappa_finish.h"
#include "membership_rules.h"
#include "pair_counts.h"

namespace velloria {

namespace {

// Finishes exact counts into the kappa matrix.  Counts already in `out`
// are read in place before the finish overwrites them; otherwise each
// column's lower part is counted from the members and written at once, in
// the order of memory, and mirrored into the upper triangle at the end.
// Either way both cells of a pair hold the same double.
void finish_counts(const PairCounts& counts, const CompressedSetsView& vectors,
                   int min_overlap, const Execution& exec, double* out) {
  if (!counts.counted) {
    const KappaCell cell(counts.len, min_overlap);
    const std::int64_t k = counts.k;
    const double* r = counts.r.data();
    const double* z = counts.z.data();
    for_each_counted_column(
        vectors, counts.index.positions.view(), exec,
        [&](std::int64_t i, std::uint32_t* shared) {
          cell.fill_column(i, k, shared, r, z, r[i], z[i], out + i * k);
        });
    mirror_lower(k, exec, out);
    return;
  }
  fill_kappa(
      counts.k, counts.len, counts.r.data(), counts.z.data(),
      [&counts](std::int64_t i, std::int64_t j) {
        return counts.co_presence(i, j);
      },
      [&counts](std::int64_t i, std::int64_t j) {
        return static_cast<double>(counts.co_absence(i, j));
      },
      min_overlap, exec, out);
}

// Writes the kappa matrix of the columns or rows of `x` into `out` (k x k)
// and returns true when `x` holds only 0 and 1; returns false, with `out`
// untouched, when it holds any other value.  For 0/1 data every count is an
// exact integer, so the result is bit for bit that of the product route.
bool binary_kappa_matrix(const double* x, std::int64_t n_rows,
                         std::int64_t n_cols, CompareAxis axis, int min_overlap,
                         const Execution& exec, double* out) {
  PairCounts counts;
  if (!count_co_presence<ExactBinaryCells>(x, n_rows, n_cols, axis, exec, out,
                                           counts, true)) {
    return false;
  }
  finish_counts(counts, counts.index.vectors.view(), min_overlap, exec, out);
  return true;
}

}  // namespace

void check_kappa_size(std::int64_t n_rows, std::int64_t n_cols,
                      CompareAxis axis) {
  const std::uint64_t k = static_cast<std::uint64_t>(
      axis == CompareAxis::columns ? n_cols : n_rows);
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
                  CompareAxis axis, int min_overlap, const Execution& exec,
                  double* out) {
  check_kappa_size(n_rows, n_cols, axis);
  const std::int64_t k = axis == CompareAxis::columns ? n_cols : n_rows;
  const std::int64_t len = axis == CompareAxis::columns ? n_rows : n_cols;
  if (k == 0) return;

  // 0/1 data: exact counts without products.
  if (binary_kappa_matrix(x, n_rows, n_cols, axis, min_overlap, exec, out)) {
    return;
  }

  // Any other values: co-presence and co-absence from the two cross-products.
  std::vector<double> a(static_cast<std::size_t>(k * k));
  std::vector<double> d(static_cast<std::size_t>(k * k));
  cross_products(x, n_rows, n_cols, axis, exec.control(), a.data(), d.data());
  std::vector<double> r(static_cast<std::size_t>(k));
  std::vector<double> z(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i) {
    r[i] = a[i + i * k];
    z[i] = d[i + i * k];
  }
  fill_kappa(
      k, len, r.data(), z.data(),
      [&](std::int64_t i, std::int64_t j) { return a[i + j * k]; },
      [&](std::int64_t i, std::int64_t j) { return d[i + j * k]; },
      min_overlap, exec, out);
}

void set_kappa_matrix(const CompressedSetsView& sets, int min_overlap,
                      const Execution& exec, double* out) {
  if (sets.n_sets == 0) return;
  const PairCounts counts = count_set_co_presence(sets, exec, out);
  finish_counts(counts, sets, min_overlap, exec, out);
}

}  // namespace velloria
