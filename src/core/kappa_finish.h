// The element-wise part of a kappa matrix, shared by every way of counting
// and by the search for linked pairs, so that a pair's kappa is the same
// double whichever route computed it.
#ifndef VELLORIA_CORE_KAPPA_FINISH_H
#define VELLORIA_CORE_KAPPA_FINISH_H

#include <algorithm>
#include <cstdint>

#include "na_values.h"
#include "task_runner.h"

namespace velloria {

// Kappa of one pair from its counts, in the documented order of operations:
// p_o = (a + d) / n, p_e = (r_x r_y + z_x z_y) / n^2, (p_o - p_e) / (1 - p_e).
inline double kappa_from_counts(double a, double d, double r_x, double r_y,
                                double z_x, double z_y, double n, double n2) {
  const double p_o = (a + d) / n;
  const double p_e = (r_x * r_y + z_x * z_y) / n2;
  return (p_o - p_e) / (1.0 - p_e);
}

// The value of a cell of colKappa's result from the pair's counts over
// vectors of length `len`: its kappa; NA when the co-presence `a` is below
// a positive `min_overlap`; 1 where kappa is undefined (a NaN that is not
// NA).
class KappaCell {
public:
  KappaCell(std::int64_t len, int min_overlap)
      : n_(static_cast<double>(len)),
        n2_(n_ * n_),  // exact as the rounding of the 64-bit square
        blank_low_(min_overlap > 0),
        threshold_(static_cast<double>(min_overlap)),
        na_(na_real()) {}

  double operator()(double a, double d, double r_x, double r_y, double z_x,
                    double z_y) const {
    double value = kappa_from_counts(a, d, r_x, r_y, z_x, z_y, n_, n2_);
    if (blank_low_ && a < threshold_) value = na_;
    if (is_nan_not_na(value)) value = 1.0;
    return value;
  }

  // The cells of vector x with the vectors y = first, ..., k - 1 into
  // column[first, k): the same values as operator(), from the co-presence
  // counts `shared` (each set back to 0), the sizes r and complements z of
  // every vector, and x's own.  The statistic is computed for the whole
  // range first, a loop without branches, and the rare NA and undefined
  // cells are set after.  Every count is an integer below 2^31, so forming
  // the co-absence in doubles is exact.
  void fill_column(std::int64_t first, std::int64_t k, std::uint32_t* shared,
                   const double* r, const double* z, double r_x, double z_x,
                   double* column) const {
    const double absent_x = n_ - r_x;
    for (std::int64_t y = first; y < k; ++y) {
      const double a = static_cast<double>(shared[y]);
      const double value =
          kappa_from_counts(a, absent_x - r[y] + a, r_x, r[y], z_x, z[y], n_, n2_);
      column[y] = blank_low_ && a < threshold_ ? na_ : value;
      shared[y] = 0;
    }
    for (std::int64_t y = first; y < k; ++y) {
      if (column[y] != column[y] && !is_na_real(column[y])) column[y] = 1.0;
    }
  }

private:
  double n_;
  double n2_;
  bool blank_low_;
  double threshold_;
  double na_;
};

// Writes pair_value(i, j) into cells (i, j) and (j, i) of the k x k `out`
// for every pair i <= j, so the result is exactly symmetric.  Pair (i, j)
// is evaluated before its two cells are written, and no other cell is
// written then: counts kept in cell (j, i) of `out` itself may therefore be
// read in place.  Pairs go tile by tile so that the mirrored writes, a whole
// row apart, stay within a few cache lines; a task is a column of tiles,
// the longest first, and writes only the cells of its own tiles.
template <typename PairValue>
void fill_symmetric(std::int64_t k, const Execution& exec, PairValue pair_value,
                    double* out) {
  constexpr std::int64_t tile = 64;
  const std::int64_t n_tiles = (k + tile - 1) / tile;
  run_tasks(exec.for_work(static_cast<double>(k) * k), "finishing",
            n_tiles, [&](std::int64_t t, TaskContext& context) {
    const std::int64_t j0 = (n_tiles - 1 - t) * tile;
    const std::int64_t j1 = std::min(j0 + tile, k);
    for (std::int64_t i0 = 0; i0 <= j0; i0 += tile) {
      for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t i1 = std::min(i0 + tile, j + 1);
        for (std::int64_t i = i0; i < i1; ++i) {
          const double value = pair_value(i, j);
          out[i + j * k] = value;
          out[j + i * k] = value;
        }
      }
      if (context.stopping(4 * tile * tile)) return;
    }
  });
}

// Fills the k x k result from the counts of each pair.  `co_presence(i, j)`
// and `co_absence(i, j)` are read for i <= j only, before the pair's cells
// are written (see fill_symmetric); `r` and `z` are the per-vector sums of
// squares of the vector and of its complement; `len` is the length of the
// compared vectors.  Cells as KappaCell gives them.
template <typename CoPresence, typename CoAbsence>
void fill_kappa(std::int64_t k, std::int64_t len, const double* r,
                const double* z, CoPresence co_presence, CoAbsence co_absence,
                int min_overlap, const Execution& exec, double* out) {
  const KappaCell cell(len, min_overlap);
  fill_symmetric(
      k, exec,
      [&](std::int64_t i, std::int64_t j) {
        return cell(co_presence(i, j), co_absence(i, j), r[i], r[j], z[i], z[j]);
      },
      out);
}

}  // namespace velloria

#endif
