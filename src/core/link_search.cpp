// The choice between the scan and the prefix search (link_search.h).
#include "link_search.h"

namespace velloria {

namespace link_search {

namespace {

// Fixed cost of the prefix search per membership, in the units of the
// pairs of memberships: renumbering, sorting and indexing each set.
constexpr double kPrefixCostPerMembership = 20;
// A probing pair of the prefix search costs more than one of the scan's
// (the candidates' verification, a sparser use of the cache): the prefix
// search runs only when it is expected to meet this many times fewer pairs
// within the size windows.  Measured at kappa 0.35 on the generators of
// tools/shared/make-collections.R, at 10^5 and 10^6 sets alike: the GO-like
// collection (ratio 2.66) runs as fast or faster by the scan (1.0x and
// 0.66x by prefixes), the skewed one (3.34-3.37) 2.4x and 5.3x faster by
// prefixes; at kappa 0.5 both (4.2-5.2) gain from the prefixes.
constexpr double kPrefixPairCost = 2.8;
// Below this much of the scan's work (about half a second on all GO,
// 2 x 10^8), the scan runs without further ado: the prefix search's ordering
// and indexing would eat most of what it could gain.
constexpr double kLeastScanPairs = 5e8;

}  // namespace

bool prefix_search_may_pay(double scan_pairs, std::int64_t memberships) {
  return scan_pairs >= kLeastScanPairs &&
         scan_pairs >= kPrefixCostPerMembership * static_cast<double>(memberships);
}

bool choose_prefix_search(const SearchWork& work, std::int64_t memberships) {
  const double fixed = kPrefixCostPerMembership * static_cast<double>(memberships);
  return kPrefixPairCost * work.prefix + fixed < work.scan;
}

}  // namespace link_search

}  // namespace velloria
