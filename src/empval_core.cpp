/*
 * Ranks each statistic within a null sample that is sorted once, so a statistic costs one binary
 * search.
 */
#include "empval_core.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <vector>

namespace velloria {

void empirical_pvalues(const double* stats, std::int64_t n_stats,
                       const double* null_sample, std::int64_t n_null,
                       double* out) {
  std::vector<double> sorted;
  sorted.reserve(static_cast<std::size_t>(n_null));
  // NaN would break the ordering that std::sort needs; the values dropped here also stay out of
  // the denominator.
  std::copy_if(null_sample, null_sample + n_null, std::back_inserter(sorted),
               [](double v) { return !std::isnan(v); });
  std::sort(sorted.begin(), sorted.end());
  const double denominator = static_cast<double>(sorted.size()) + 1.0;
  for (std::int64_t i = 0; i < n_stats; ++i) {
    const double s = stats[i];
    if (std::isnan(s)) {  // compares with nothing: counts every null value
      out[i] = 1.0;
      continue;
    }
    // Ties count: with null values 1, 2, 2, 5 and s = 2, k is 3 and the result (3 + 1) / 5 = 0.8.
    const auto at_most = std::upper_bound(sorted.begin(), sorted.end(), s);
    const double k = static_cast<double>(at_most - sorted.begin());
    out[i] = (k + 1.0) / denominator;
  }
}

}  // namespace velloria
