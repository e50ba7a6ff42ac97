// The three stages of the kappa clustering on plain memory: seed groups
// from a kappa matrix, their canonical form without duplicates, and their
// merging under one of the overlap tests (the merge rules, numbered from 1,
// defined in clustering_merge.cpp).  Nothing here knows about R.
#ifndef VELLORIA_CORE_CLUSTERING_H
#define VELLORIA_CORE_CLUSTERING_H

#include <cstdint>
#include <exception>
#include <vector>

#include "call_control.h"
#include "task_runner.h"

namespace velloria {

// One candidate cluster: item numbers, distinct within the group.
using SeedGroup = std::vector<int>;
// The ordered list of candidate clusters; its order decides the order of
// merging and of the result.
using SeedList = std::vector<SeedGroup>;

// Which partners of an item stay in its seed group.
enum class SeedRule {
  // All of them, when at least half of the pairs among them are linked.
  pairs,
  // Each partner linked to at least half of the item's other partners.
  members
};

// Raised by merge_seeds when the first pair is tested under a rule number
// that names no merge rule.
class unknown_merge_rule : public std::exception {
public:
  const char* what() const noexcept override { return "unknown merge rule"; }
};

// One seed group per qualifying row of the n x n column-major matrix
// `kappa`, in row order: the row's partners (the other items whose value in
// that row is >= `threshold`) in increasing order, then the row itself, all
// 0-based.  A row qualifies when the group has at least `min_seed_size`
// members and at least half of the partner pairs are linked in the upper
// triangle.  NaN values and a NaN threshold link nothing.
SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size);
// The same, polling `control`, which may stop it.
SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size, CallControl& control);
// The same under the seed rule `rule`, on the threads of `exec`.  Under
// SeedRule::members a partner stays when its own row links it to at least
// half of the row's other partners; the group (the staying partners, then
// the row) is a seed when it holds at least `min_seed_size` members.  For a
// symmetric matrix, as kappa matrices are, the rule reads each link the way
// the pairs rule does.
SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size, SeedRule rule,
                         const Execution& exec);

// Sorts every group, sorts the list lexicographically (stable) and drops
// groups equal to the one before.
void unique_seeds(SeedList& seeds);

// Unites pairs of groups that pass the merge rule `rule` with fraction
// `threshold`, one merge per pass, restarting from the first group after
// every merge, until a whole pass merges nothing.  The union takes the place
// of the earlier group.  Groups must be non-empty and strictly increasing.
void merge_seeds(SeedList& seeds, double threshold, int rule);
// The same, polling `control`, which may stop it (the list then keeps the
// merges made so far).
void merge_seeds(SeedList& seeds, double threshold, int rule,
                 CallControl& control);

}  // namespace velloria

#endif
