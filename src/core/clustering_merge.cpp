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
//
// Every test fails more easily as a group grows while the common members
// stay as they are (each side of each rule is monotone in the sizes).  So
// while c takes in later groups one by one, the common members of c with
// every other group are updated by the members that c gains, and only the
// groups whose common members grew are tested again; a group that failed
// and shares no more than before keeps failing.  The groups that passed are
// kept in order and tested again when they come first.  The members of c
// are flagged, so that what a merge adds is found from the smaller group.
// This keeps the work near the members added rather than the size of c
// times its merges.
#include "clustering.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>

namespace velloria {

namespace {

// The merge rules: the test `rule` for groups of sizes a and b, the earlier
// first, that share k members and whose union has u members; x is the merge
// threshold.  The package's R list of rules (R/cluster_merge_rules.R) names the same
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
// marked dead and leave the list at the end.  While it works, the groups
// hold item indices (places in the sorted list of all items, an order-
// preserving renumbering) instead of the items themselves.
class OverlapMerging {
public:
  OverlapMerging(SeedList& seeds, double threshold, int rule, Poll& poll)
      : seeds_(seeds), threshold_(threshold), rule_(rule), poll_(poll),
        alive_(seeds.size(), true), shared_(seeds.size(), 0),
        in_dirty_(seeds.size(), false) {
    for (const SeedGroup& group : seeds_) {
      items_.insert(items_.end(), group.begin(), group.end());
    }
    std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    holders_.resize(items_.size());
    in_current_.assign(items_.size(), false);
    in_other_.assign(items_.size(), false);
    for (std::size_t g = 0; g < seeds_.size(); ++g) {
      for (int& item : seeds_[g]) {
        item = static_cast<int>(std::lower_bound(items_.begin(), items_.end(), item) -
                                items_.begin());
        holders_[static_cast<std::size_t>(item)].push_back(g);
      }
    }
  }

  void run() {
    try {
      for (std::size_t c = 0; c < seeds_.size(); ++c) {
        poll_.set_done(static_cast<std::int64_t>(c));
        if (alive_[c]) settle(c);
      }
    } catch (...) {
      finish();  // keep the merges made so far
      throw;
    }
    finish();
  }

private:
  // The test of the group being settled, c, and another group g with their
  // common members, the earlier group first.
  bool passes(std::size_t g, std::size_t c) const {
    return g < c ? pair_passes(rule_, shared_[g], seeds_[g].size(), seeds_[c].size(), threshold_)
                 : pair_passes(rule_, shared_[g], seeds_[c].size(), seeds_[g].size(), threshold_);
  }

  void settle(std::size_t c) {
    begin_current(c);
    for (;;) {
      // Test the groups whose common members with c changed.
      for (const std::size_t g : dirty_) {
        in_dirty_[g] = false;
        if (!alive_[g] || g == c) continue;
        std::set<std::size_t>& side = g < c ? earlier_ : later_;
        if (passes(g, c)) {
          side.insert(g);
        } else {
          side.erase(g);
        }
      }
      poll_.work(static_cast<std::int64_t>(dirty_.size()) + 1);
      dirty_.clear();
      const std::size_t earlier = first_passing(earlier_, c);
      if (earlier != kNone) {
        join_earlier(earlier, c);
        c = earlier;
        continue;
      }
      const std::size_t later = first_passing(later_, c);
      if (later == kNone) break;
      take_in(c, later);
    }
    end_current(c);
  }

  // The first group of `side` that passes with c now; the groups before it
  // that fail now leave the side (they cannot pass again until they share
  // more with c).
  std::size_t first_passing(std::set<std::size_t>& side, std::size_t c) {
    while (!side.empty()) {
      const std::size_t g = *side.begin();
      if (alive_[g] && passes(g, c)) return g;
      side.erase(side.begin());
    }
    return kNone;
  }

  void mark_dirty(std::size_t g) {
    if (!in_dirty_[g]) {
      in_dirty_[g] = true;
      dirty_.push_back(g);
    }
  }

  // c becomes the group settled: its members flagged, its common members
  // with every other group counted.
  void begin_current(std::size_t c) {
    for (const int item : seeds_[c]) in_current_[static_cast<std::size_t>(item)] = true;
    count_members(c, seeds_[c]);
  }

  // c is settled: its members (appended to while it grew) sorted again, the
  // flags and counts cleared.
  void end_current(std::size_t c) {
    SeedGroup& group = seeds_[c];
    std::sort(group.begin(), group.end());
    for (const int item : group) in_current_[static_cast<std::size_t>(item)] = false;
    for (const std::size_t g : touched_) shared_[g] = 0;
    touched_.clear();
    earlier_.clear();
    later_.clear();
  }

  // Counts `members`, now members of c, into the common members of c with
  // the other groups that hold them; those groups are marked for testing.
  void count_members(std::size_t c, const std::vector<int>& members) {
    std::int64_t work = 0;
    for (const int item : members) {
      const std::vector<std::size_t>& holders = holders_[static_cast<std::size_t>(item)];
      for (const std::size_t g : holders) {
        if (g == c) continue;
        if (shared_[g]++ == 0) touched_.push_back(g);
        mark_dirty(g);
      }
      work += static_cast<std::int64_t>(holders.size()) + 1;
    }
    poll_.work(work);
  }

  // Removes group `g` from the holders of its members and marks it dead.
  void bury(std::size_t g) {
    for (const int item : seeds_[g]) {
      std::vector<std::size_t>& holders = holders_[static_cast<std::size_t>(item)];
      const auto at = std::find(holders.begin(), holders.end(), g);
      if (at != holders.end()) holders.erase(at);  // absent only for unsorted input
    }
    poll_.work(static_cast<std::int64_t>(seeds_[g].size()));
    SeedGroup().swap(seeds_[g]);
    alive_[g] = false;
  }

  // c, the group settled, takes in the later group g: the members of g that
  // c lacks join c, and only they change the common members.
  void take_in(std::size_t c, std::size_t g) {
    std::vector<int> gained;
    for (const int item : seeds_[g]) {
      if (!in_current_[static_cast<std::size_t>(item)]) gained.push_back(item);
    }
    bury(g);
    later_.erase(g);
    SeedGroup& group = seeds_[c];
    group.reserve(group.size() + gained.size());
    for (const int item : gained) {
      in_current_[static_cast<std::size_t>(item)] = true;
      holders_[static_cast<std::size_t>(item)].push_back(c);
      group.push_back(item);
    }
    count_members(c, gained);
  }

  // c, the group settled, joins the earlier group e, which is settled next:
  // the common members of the union are those of c plus those of the
  // members that only e held.
  void join_earlier(std::size_t e, std::size_t c) {
    std::vector<int> gained;  // members of e that c lacks
    for (const int item : seeds_[e]) {
      in_other_[static_cast<std::size_t>(item)] = true;
      if (!in_current_[static_cast<std::size_t>(item)]) gained.push_back(item);
    }
    std::vector<int> lacking;  // members of c that e lacks
    for (const int item : seeds_[c]) {
      if (!in_other_[static_cast<std::size_t>(item)]) lacking.push_back(item);
    }
    for (const int item : seeds_[e]) in_other_[static_cast<std::size_t>(item)] = false;
    bury(c);
    SeedGroup& group = seeds_[e];
    group.reserve(group.size() + lacking.size());
    for (const int item : lacking) {
      holders_[static_cast<std::size_t>(item)].push_back(e);
      group.push_back(item);
    }
    for (const int item : gained) in_current_[static_cast<std::size_t>(item)] = true;
    shared_[e] = 0;
    count_members(e, gained);
    // The sides and the sizes changed: test every group that shares a
    // member.
    earlier_.clear();
    later_.clear();
    for (const std::size_t g : touched_) mark_dirty(g);
  }

  // Drops the dead groups and turns item indices back into items.  A group
  // left unsorted by an interruption is sorted too.
  void finish() {
    std::size_t kept = 0;
    for (std::size_t g = 0; g < seeds_.size(); ++g) {
      if (!alive_[g]) continue;
      if (!std::is_sorted(seeds_[g].begin(), seeds_[g].end())) {
        std::sort(seeds_[g].begin(), seeds_[g].end());
      }
      for (int& item : seeds_[g]) item = items_[static_cast<std::size_t>(item)];
      if (kept != g) seeds_[kept].swap(seeds_[g]);
      ++kept;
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
  std::vector<bool> in_current_;      // per item: a member of the group settled
  std::vector<bool> in_other_;        // per item: scratch flags
  std::vector<std::size_t> shared_;   // common members with the group settled
  std::vector<std::size_t> touched_;  // the groups with shared_ > 0
  std::vector<bool> in_dirty_;
  std::vector<std::size_t> dirty_;    // groups whose shared_ changed
  std::set<std::size_t> earlier_;     // groups before c that passed
  std::set<std::size_t> later_;       // groups after c that passed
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
