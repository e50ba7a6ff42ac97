// Canonical form of the seed list: sorted groups in lexicographic order,
// without repeats.
#include "clustering.h"

#include <algorithm>

namespace velloria {

void unique_seeds(SeedList& seeds) {
  for (SeedGroup& group : seeds) std::sort(group.begin(), group.end());
  // std::vector's operator< is the lexicographic order, a prefix first.
  std::stable_sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
}

}  // namespace velloria
