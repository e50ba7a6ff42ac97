// The counts come from the routes of the 0/1 kappa matrices (pair_counts.h)
// under the positive-cell rule, so any input is counted like a 0/1 matrix:
// the sparse route for sparse memberships, the bit route for dense ones.
#include "kappa_simple.h"

#include "pair_counts.h"
#include "kappa_finish.h"
#include "membership_rules.h"
#include "na_values.h"

namespace velloria {

template <typename T>
void simple_kappa_matrix(const T* x, std::int64_t n_rows, std::int64_t n_cols,
                         int min_overlap, const Execution& exec, double* out) {
  if (n_cols == 0) return;
  PairCounts counts;
  // Every cell is a member or not: the rule admits any input.
  count_co_presence<PositiveCells<T>>(x, n_rows, n_cols, CompareAxis::columns,
                                      exec, out, counts);
  const double n = static_cast<double>(n_rows);
  const double n2 = n * n;  // exact as the rounding of the 64-bit square
  const double na = na_real();
  // The counts a, d and the margins are exact integers, in doubles; the
  // statistic takes them in the documented order and nothing replaces an
  // undefined 0/0.
  fill_symmetric(
      counts.k, exec,
      [&](std::int64_t i, std::int64_t j) {
        if (i == j) return 1.0;
        const std::int64_t a = static_cast<std::int64_t>(counts.co_presence(i, j));
        if (a < min_overlap) return na;
        return kappa_from_counts(static_cast<double>(a),
                                 static_cast<double>(counts.co_absence(i, j)),
                                 counts.r[i], counts.r[j], counts.z[i],
                                 counts.z[j], n, n2);
      },
      out);
}

template void simple_kappa_matrix<double>(const double*, std::int64_t,
                                          std::int64_t, int, const Execution&,
                                          double*);
template void simple_kappa_matrix<int>(const int*, std::int64_t, std::int64_t,
                                       int, const Execution&, double*);

}  // namespace velloria
