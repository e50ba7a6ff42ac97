// Empirical p-values against a null sample, on plain memory.  Nothing here
// knows about R.
#ifndef VELLORIA_CORE_EMPVAL_H
#define VELLORIA_CORE_EMPVAL_H

#include <cstdint>

#include "call_control.h"

namespace velloria {

// out[i] = (k + 1) / (m + 1), k the number of null values <= stats[i] and m
// the number of null values that are not NaN.  NaN null values (R's NA
// included) are left out before sorting: such a value has no place in the
// order.  A NaN statistic gets 1.  `null_sample` is only read: a private
// copy, as order-preserving keys, is radix sorted in O(m), and the
// statistics are then looked up by binary search, O(n log m).  `control`
// is polled along the way and may stop the computation.
void empirical_pvalues(const double* stats, std::int64_t n_stats,
                       const double* null_sample, std::int64_t n_null,
                       CallControl& control, double* out);

}  // namespace velloria

#endif
