// The element-wise part of a kappa matrix, shared by every way of counting.
#ifndef VELLORIA_CORE_KAPPA_FINISH_H
#define VELLORIA_CORE_KAPPA_FINISH_H

#include <algorithm>
#include <cstdint>

#include "na_values.h"

namespace velloria {

// Kappa of one pair from its counts, in the documented order of operations:
// p_o = (a + d) / n, p_e = (r_x r_y + z_x z_y) / n^2, (p_o - p_e) / (1 - p_e).
inline double kappa_from_counts(double a, double d, double r_x, double r_y,
                                double z_x, double z_y, double n, double n2) {
  const double p_o = (a + d) / n;
  const double p_e = (r_x * r_y + z_x * z_y) / n2;
  return (p_o - p_e) / (1.0 - p_e);
}

// Writes pair_value(i, j) into cells (i, j) and (j, i) of the k x k `out`
// for every pair i <= j, so the result is exactly symmetric.  Pair (i, j)
// is evaluated before its two cells are written, and no other cell is
// written then: counts kept in cell (j, i) of `out` itself may therefore be
// read in place.  Pairs go tile by tile so that the mirrored writes, a whole
// row apart, stay within a few cache lines.
template <typename PairValue>
void fill_symmetric(std::int64_t k, PairValue pair_value, double* out) {
  constexpr std::int64_t tile = 64;
  for (std::int64_t j0 = 0; j0 < k; j0 += tile) {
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
    }
  }
}

// Fills the k x k result from the counts of each pair.  `co_presence(i, j)`
// and `co_absence(i, j)` are read for i <= j only, before the pair's cells
// are written (see fill_symmetric); `r` and `z` are the per-vector sums of
// squares of the vector and of its complement; `len` is the length of the
// compared vectors.  A cell whose co-presence is below a positive
// `min_overlap` becomes NA; a NaN that is not NA becomes 1.
template <typename CoPresence, typename CoAbsence>
void fill_kappa(std::int64_t k, std::int64_t len, const double* r,
                const double* z, CoPresence co_presence, CoAbsence co_absence,
                int min_overlap, double* out) {
  const double n = static_cast<double>(len);
  const double n2 = n * n;  // exact as the rounding of the 64-bit square
  const bool blank_low = min_overlap > 0;
  const double threshold = static_cast<double>(min_overlap);
  const double na = na_real();
  fill_symmetric(
      k,
      [&](std::int64_t i, std::int64_t j) {
        const double a = co_presence(i, j);
        double value = kappa_from_counts(a, co_absence(i, j), r[i], r[j], z[i],
                                         z[j], n, n2);
        if (blank_low && a < threshold) value = na;
        if (is_nan_not_na(value)) value = 1.0;
        return value;
      },
      out);
}

}  // namespace velloria

#endif
