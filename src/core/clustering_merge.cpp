// Merging of the seed groups.
//
// The merging is defined by passes that restart from the first group after
// every merge.  Each pass finds the first pair (A, B), A before B, in list
// order that passes the test, so the whole is: "merge the first passing
// pair, in lexicographic order of list places, until none passes".  Groups
// keep their list places (a union takes the place of A), so places are fixed
// numbers, and a test's outcome depends only on the two groups' members: a
// pair that failed keeps failing until one of its groups changes.
//
// That gives the order used here.  Groups are settled one at a time, from
// the first place on; a settled group has no passing pair with any group.
// Settling group c:
//   - a group g before c: if c is unchanged, (g, c) failed when g was
//     settled; if c has just changed, (g, c) is the only pair of g that may
//     now pass, and the first such g gives the first passing pair overall;
//     it takes in c and is settled next;
//   - otherwise the first passing (c, g), g after c, is the first pair
//     overall, since every pair before it starts with a settled group;
//     c takes in g and is settled again;
//   - otherwise c is settled.
// Unless every pair passes (see merge_seeds), a pair without common members
// fails, so only the groups that share a member with c are examined, found
// through an index of the groups that hold each item; the same walk counts
// the common members of every such pair.
#include "clustering.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace velloria {

namespace {

// The merge rules: the test `rule` for groups of sizes a and b, the earlier
// first, that share k members and whose union has u members; x is the merge
// threshold.  The package's R list of rules (R/merge_rules.R) names the same
// numbers and documents each test.
//
// The merging below relies on two properties that every rule must keep:
//   - whether a pair without common members (k = 0) passes depends on x
//     alone, not on the sizes;
//   - when such a pair passes, every pair passes.
// Rules 1, 2, 3 and 5 pass disjoint pairs exactly when x <= 0; rule 4 when
// x * x == 0 (x is 0, or so small that its square underflows).  Every left
// side is then at least 0 and reaches its right side.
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

// Whether pairs without common members pass `rule` at threshold x, and so
// (see above) every pair does; an unknown rule fails here.
bool disjoint_pairs_pass(int rule, double x) {
  return overlaps_enough(rule, 0, 1, 1, 2, x);
}

bool pair_passes(int rule, std::size_t k, std::size_t a, std::size_t b,
                 double x) {
  return overlaps_enough(rule, static_cast<double>(k), static_cast<double>(a),
                         static_cast<double>(b),
                         static_cast<double>(a + b - k), x);
}

// Every pair passes: the first group takes in all others, one by one, which
// leaves one group, the union of all, in the first place.
void unite_all(SeedList& seeds) {
  SeedGroup all;
  for (const SeedGroup& group : seeds) {
    all.insert(all.end(), group.begin(), group.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  seeds.front().swap(all);
  seeds.erase(seeds.begin() + 1, seeds.end());
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The merging over a seed list whose disjoint pairs never pass.  Groups are
// named by their place in the list at the start; merged-away groups are
// marked dead and leave the list at the end.
class OverlapMerging {
public:
  OverlapMerging(SeedList& seeds, double threshold, int rule, Poll& poll)
      : seeds_(seeds), threshold_(threshold), rule_(rule), poll_(poll),
        alive_(seeds.size(), true), shared_(seeds.size(), 0) {
    for (const SeedGroup& group : seeds_) {
      items_.insert(items_.end(), group.begin(), group.end());
    }
    std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    holders_.resize(items_.size());
    for (std::size_t g = 0; g < seeds_.size(); ++g) {
      for (const int item : seeds_[g]) holders_[item_index(item)].push_back(g);
    }
  }

  void run() {
    try {
      for (std::size_t c = 0; c < seeds_.size(); ++c) {
        poll_.set_done(static_cast<std::int64_t>(c));
        if (alive_[c]) settle(c);
      }
    } catch (...) {
      drop_dead();  // keep the merges made so far
      throw;
    }
    drop_dead();
  }

private:
  std::size_t item_index(int item) const {
    return static_cast<std::size_t>(
        std::lower_bound(items_.begin(), items_.end(), item) - items_.begin());
  }

  void settle(std::size_t c) {
    for (;;) {
      count_shared(c);
      poll_.work(static_cast<std::int64_t>(seeds_[c].size() + touched_.size()));
      std::size_t earlier = kNone;  // first passing group before c
      std::size_t later = kNone;    // first passing group after c
      for (const std::size_t g : touched_) {
        const std::size_t k = shared_[g];
        if (g < c) {
          if (g < earlier &&
              pair_passes(rule_, k, seeds_[g].size(), seeds_[c].size(),
                          threshold_)) {
            earlier = g;
          }
        } else if (g < later &&
                   pair_passes(rule_, k, seeds_[c].size(), seeds_[g].size(),
                               threshold_)) {
          later = g;
        }
      }
      for (const std::size_t g : touched_) shared_[g] = 0;
      touched_.clear();
      if (earlier != kNone) {
        absorb(earlier, c);
        c = earlier;
      } else if (later != kNone) {
        absorb(c, later);
      } else {
        return;
      }
    }
  }

  // shared_[g] = number of members of c in group g, for every live g != c
  // that shares one; those g are listed in touched_.
  void count_shared(std::size_t c) {
    for (const int item : seeds_[c]) {
      for (const std::size_t g : holders_[item_index(item)]) {
        if (g != c && shared_[g]++ == 0) touched_.push_back(g);
      }
    }
  }

  // Group `into` becomes the union of both, group `from` dies.  Everything
  // that can fail to allocate comes before the list changes.
  void absorb(std::size_t into, std::size_t from) {
    const SeedGroup& a = seeds_[into];
    const SeedGroup& b = seeds_[from];
    SeedGroup united;
    united.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                   std::back_inserter(united));
    std::vector<int> new_items;
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(),
                        std::back_inserter(new_items));
    for (const int item : new_items) {
      holders_[item_index(item)].push_back(into);
    }
    for (const int item : b) {
      std::vector<std::size_t>& holders = holders_[item_index(item)];
      const auto at = std::find(holders.begin(), holders.end(), from);
      if (at != holders.end()) holders.erase(at);  // absent only for unsorted input
    }
    seeds_[into].swap(united);
    seeds_[from].clear();
    alive_[from] = false;
  }

  void drop_dead() {
    std::size_t kept = 0;
    for (std::size_t g = 0; g < seeds_.size(); ++g) {
      if (alive_[g]) {
        if (kept != g) seeds_[kept].swap(seeds_[g]);
        ++kept;
      }
    }
    seeds_.resize(kept);
  }

  SeedList& seeds_;
  const double threshold_;
  const int rule_;
  Poll& poll_;
  std::vector<bool> alive_;
  std::vector<int> items_;  // every member of every group, sorted, distinct
  std::vector<std::vector<std::size_t>> holders_;  // per item: live groups
  std::vector<std::size_t> shared_;
  std::vector<std::size_t> touched_;
};

}  // namespace

void merge_seeds(SeedList& seeds, double threshold, int rule) {
  NoCallControl control;
  merge_seeds(seeds, threshold, rule, control);
}

void merge_seeds(SeedList& seeds, double threshold, int rule,
                 CallControl& control) {
  if (seeds.size() < 2) return;
  // The first pair is tested whatever the groups, so an unknown rule fails
  // here, before any merge.
  if (disjoint_pairs_pass(rule, threshold)) {
    unite_all(seeds);
    return;
  }
  Poll poll(control, "merging seed groups", static_cast<std::int64_t>(seeds.size()));
  OverlapMerging(seeds, threshold, rule, poll).run();
}

}  // namespace velloria
