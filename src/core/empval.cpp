#include "empval.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "radix_sort.h"

namespace velloria {

namespace {

// Statistics searched side by side.  The searches are independent, so the
// processor overlaps their memory reads instead of waiting for one read
// after another; this is what makes a large null sample cheap to search.
constexpr std::size_t kLanes = 16;

// A NaN statistic compares with nothing and so counts every null value.
// The largest key lies above the key of every value, +Inf included, so the
// search gives it exactly that count.
inline std::uint64_t search_key(double statistic) {
  return std::isnan(statistic) ? std::numeric_limits<std::uint64_t>::max()
                               : ordered_key(statistic);
}

// counts[l] = the number of the m sorted keys that are <= keys[l], for
// lanes <= kLanes statistics at once (m > 0).  Each step halves the range by
// a conditional move, not a branch: the comparisons are coin tosses that no
// predictor learns.  The range length never depends on the key, so every
// lane takes the same steps.
void count_at_most(const std::uint64_t* sorted, std::size_t m,
                   const std::uint64_t* keys, std::size_t lanes,
                   std::size_t* counts) {
  const std::uint64_t* base[kLanes];
  for (std::size_t l = 0; l < lanes; ++l) base[l] = sorted;
  std::size_t length = m;
  while (length > 1) {
    const std::size_t half = length / 2;
    for (std::size_t l = 0; l < lanes; ++l) {
      base[l] = base[l][half] <= keys[l] ? base[l] + half : base[l];
    }
    length -= half;
  }
  for (std::size_t l = 0; l < lanes; ++l) {
    counts[l] = static_cast<std::size_t>(base[l] - sorted) +
                (*base[l] <= keys[l] ? 1 : 0);
  }
}

}  // namespace

void empirical_pvalues(const double* stats, std::int64_t n_stats,
                       const double* null_sample, std::int64_t n_null,
                       CallControl& control, double* out) {
  Poll poll(control, "ranking", 0);
  std::vector<std::uint64_t> null_keys;
  null_keys.reserve(static_cast<std::size_t>(n_null));
  for (std::int64_t i = 0; i < n_null; ++i) {
    if (!std::isnan(null_sample[i])) {
      null_keys.push_back(ordered_key(null_sample[i]));
    }
    if ((i & 0xFFFF) == 0) poll.work(0x10000);
  }
  sort_keys(null_keys, poll);
  const std::size_t m = null_keys.size();
  const std::size_t n = static_cast<std::size_t>(n_stats);
  if (m == 0) {  // no null value: every p-value is (0 + 1) / (0 + 1)
    std::fill(out, out + n, 1.0);
    return;
  }
  const double denominator = static_cast<double>(m) + 1.0;
  std::uint64_t keys[kLanes];
  std::size_t counts[kLanes];
  // A search of all lanes reads about log2(m) scattered keys per lane.
  std::int64_t search_units = kLanes;
  for (std::size_t left = m; left > 1; left /= 2) search_units += 4 * kLanes;
  for (std::size_t first = 0; first < n; first += kLanes) {
    poll.work(search_units);
    const std::size_t lanes = std::min(kLanes, n - first);
    for (std::size_t l = 0; l < lanes; ++l) {
      keys[l] = search_key(stats[first + l]);
    }
    count_at_most(null_keys.data(), m, keys, lanes, counts);
    for (std::size_t l = 0; l < lanes; ++l) {
      out[first + l] = (static_cast<double>(counts[l]) + 1.0) / denominator;
    }
  }
}

}  // namespace velloria
