#include "clustering_core.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace velloria {

namespace {

// The partners of `row`: every other item whose value in that row reaches
// the threshold, in increasing order.  `>=` is false for NaN on either side.
std::vector<int> row_partners(const double* kappa, std::int64_t n,
                              std::int64_t row, double threshold) {
  std::vector<int> partners;
  for (std::int64_t j = 0; j < n; ++j) {
    if (j != row && kappa[row + j * n] >= threshold) {
      partners.push_back(static_cast<int>(j));
    }
  }
  return partners;
}

// Whether at least half of the partner pairs are linked, each pair read once
// in the upper triangle (row of the smaller item, column of the larger).
bool dense_enough(const double* kappa, std::int64_t n,
                  const std::vector<int>& partners, double threshold) {
  const std::int64_t p = static_cast<std::int64_t>(partners.size());
  if (p <= 1) return true;
  std::int64_t linked = 0;
  for (std::int64_t a = 0; a < p; ++a) {
    const std::int64_t row = partners[a];
    for (std::int64_t b = a + 1; b < p; ++b) {
      if (kappa[row + partners[b] * n] >= threshold) ++linked;
    }
  }
  const std::int64_t pairs = p * (p - 1) / 2;
  return static_cast<double>(linked) >= 0.5 * static_cast<double>(pairs);
}

// The overlap test `rule` for groups of sizes a and b that share k members
// and whose union has u members; x is the merge threshold.
bool overlaps_enough(int rule, double k, double a, double b, double u,
                     double x) {
  switch (rule) {
  case 1: return k >= x * a || k >= x * b;
  case 2: return k >= x * a && k >= x * b;
  case 3: return k >= x * u;
  case 4: return k * k / (a * b) >= x * x;
  case 5: return (k / a + k / b) / 2 >= x;
  default: throw unknown_merge_rule();
  }
}

// Number of members two strictly increasing groups have in common.
std::size_t common_count(const SeedGroup& a, const SeedGroup& b) {
  std::size_t k = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      ++k;
      ++i;
      ++j;
    }
  }
  return k;
}

// Looks for the first pair (A, B), A before B, that passes the test and
// merges it: A becomes the union, B leaves the list.  Returns whether a
// merge happened.
bool merge_first_pair(SeedList& seeds, double threshold, int rule) {
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    for (std::size_t j = i + 1; j < seeds.size(); ++j) {
      SeedGroup& a = seeds[i];
      const SeedGroup& b = seeds[j];
      const std::size_t k = common_count(a, b);
      const std::size_t u = a.size() + b.size() - k;
      if (!overlaps_enough(rule, static_cast<double>(k),
                           static_cast<double>(a.size()),
                           static_cast<double>(b.size()),
                           static_cast<double>(u), threshold)) {
        continue;
      }
      SeedGroup united;
      united.reserve(u);
      std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                     std::back_inserter(united));
      a.swap(united);
      seeds.erase(seeds.begin() + static_cast<std::ptrdiff_t>(j));
      return true;
    }
  }
  return false;
}

}  // namespace

SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size) {
  SeedList seeds;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<int> group = row_partners(kappa, n, i, threshold);
    const std::uint64_t size = group.size() + 1;  // the partners and i
    if (size < min_seed_size) continue;
    if (!dense_enough(kappa, n, group, threshold)) continue;
    group.push_back(static_cast<int>(i));
    seeds.push_back(std::move(group));
  }
  return seeds;
}

void unique_seeds(SeedList& seeds) {
  for (SeedGroup& group : seeds) {
    std::sort(group.begin(), group.end());
    for (int& member : group) ++member;  // 0-based to 1-based
  }
  // std::vector's operator< is the lexicographic order, a prefix first.
  std::stable_sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
}

void merge_seeds(SeedList& seeds, double threshold, int rule) {
  while (merge_first_pair(seeds, threshold, rule)) {
  }
}

}  // namespace velloria
