// The search for linked pairs by a prefix filter (the set-similarity joins
// AllPairs and PPJoin), beside the scan of whole sets (link_scan.h; both
// reached through link_search.h, the header to include), for measures
// under which a linked pair must share at least a known number of members
// (`need`, from the two sizes: LeastOverlap).  Genes are ordered by rarity
// (fewest holders first) and each set lists its members in that order.  If
// two sets share a >= need members, their first k common members
// (k = min(a, counted_part())) lie among the first size - need + k members of
// each (its prefix): so each set is indexed by the prefix that partners of
// its own size or larger allow, and probes that index with the prefix that
// its smallest partner allows; at each place of its prefix it meets only the
// partners whose own need leaves that place in the prefix (the length
// filter: larger partners need more common members and shorter prefixes).
// The popular genes, which make the scan's work grow with the square of
// their holders, come last and mostly fall outside the prefixes.
//
// A candidate met fewer than min(need, k) times is dropped; the
// others are verified by counting their common members, which stops as soon
// as the members left cannot reach `need` (the positional filter), and the
// measure's own test then decides on the exact overlap.  The links and their
// values are therefore those of the scan.  Also the estimates of the work of
// both searches, on which link_search.h chooses.  Nothing here knows about
// R.
#include "link_search.h"

#ifndef VELLORIA_CORE_PREFIX_SEARCH_H
#define VELLORIA_CORE_PREFIX_SEARCH_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "compressed_sets.h"
#include "link_scan.h"
#include "page_advice.h"
#include "task_runner.h"

namespace velloria {

namespace link_search {

// The sets by size, in rarity order, with the index of their prefixes.
// Ranks are as in RankedSets (by size, then number); `members` holds the
// sets of each rank, renumbered by rarity and ascending; the index lists,
// for each renumbered member, the ranks whose index prefix holds it,
// ascending.
struct PrefixIndex {
  template <typename T>
  using Large = std::vector<T, LargeAllocator<T>>;

  std::vector<std::int32_t> by_rank;       // rank -> set
  std::vector<std::int64_t> size_at_rank;  // nondecreasing
  std::vector<std::int64_t> starts;        // rank -> its run of `members`
  Large<std::int32_t> members;             // renumbered, ascending per rank
  std::vector<std::int64_t> entry_starts;  // renumbered member -> its run of entries
  Large<std::int32_t> entry_rank;
  std::vector<std::int32_t> probe_length;  // per rank
  std::vector<std::int32_t> window_start;  // per rank: lowest partner rank

  // Builds everything but the index (`index_length(rank)`, then
  // build_index()), so that the probe lengths and the work they imply are
  // known first.
  PrefixIndex(const CompressedSetsView& sets, const std::vector<std::int64_t>& holders,
              const Execution& exec);
  void build_index(const std::vector<std::int32_t>& index_length, Poll& poll);

  // Calls visit(p, reach) for each place p of rank q's probe prefix, where
  // reach is the end of the ranks whose index prefix can hold that place:
  // partners needing at most r_x - p + k - 1 common members, the smaller
  // ones (the need grows with the partner's size).  Stops at the first place
  // that no partner's prefix reaches.
  template <typename Visit>
  void for_each_place(std::int64_t q, const LeastOverlap& least, Visit visit) const;

  // The index entries that the probes of rank q may meet.
  double probe_work(std::int64_t q) const;

  std::int32_t first_rank(std::int64_t size) const {
    return static_cast<std::int32_t>(
        std::lower_bound(size_at_rank.begin(), size_at_rank.end(), size) - size_at_rank.begin());
  }
};

// The number of sets holding each member.
std::vector<std::int64_t> member_holders(const CompressedSetsView& sets);

// Common members that the prefixes hold for every link: a pair sharing
// a >= need members shares min(a, k) of them among the first size - need + k
// members of each set, so a candidate met fewer times than that is dropped
// without verification.  Longer prefixes cost a little more probing, and
// spare the verification of the many pairs that share a few rare members by
// chance; k grows with the set's size (large sets need many common members
// and are the dearest to verify), and a pair counts to the k of its smaller
// set, the lesser.
constexpr std::int64_t kCounted = 5;
constexpr std::int64_t kCountedShare = 16;
inline std::int64_t counted_part(std::int64_t size) {
  return std::max(kCounted, size / kCountedShare);
}

// The holders of each member by size class, cumulated, for estimating the
// pairs that each search meets within the size windows without meeting
// them: each size below 16 is a class of its own, then four classes per
// doubling.  A window's holders are counted by whole classes, for both
// searches alike.  Only the members of a row (row[member] >= 0: the popular
// ones, which make the work) are counted by class; the others count whole,
// so that the table stays within the size of the collection whatever the
// universe.
class SizeClassCounts {
public:
  static std::int32_t class_of(std::int64_t size);

  SizeClassCounts(std::vector<std::int32_t> row, std::int64_t n_rows, std::int64_t largest_size);
  void add(std::int32_t member, std::int32_t size_class) {
    ++total_[static_cast<std::size_t>(member)];
    const std::int32_t at = row_[static_cast<std::size_t>(member)];
    if (at >= 0) ++counts_[static_cast<std::size_t>(at) * stride_ + static_cast<std::size_t>(size_class) + 1];
  }
  // Call once all are added.
  void cumulate();
  // Holders of `member` whose size's class lies in [lo, hi].
  double between(std::int32_t member, std::int32_t lo, std::int32_t hi) const {
    const std::int32_t at = row_[static_cast<std::size_t>(member)];
    if (at < 0) return static_cast<double>(total_[static_cast<std::size_t>(member)]);
    const std::uint32_t* c = counts_.data() + static_cast<std::size_t>(at) * stride_;
    return static_cast<double>(c[hi + 1] - c[lo]);
  }

private:
  std::vector<std::int32_t> row_;
  std::vector<std::uint32_t> total_;
  std::size_t stride_;
  std::vector<std::uint32_t> counts_;
};

// The holders by size class of every membership and of every index entry
// (the first index_length[q] members of each rank q).
struct WindowCounts {
  SizeClassCounts all;
  SizeClassCounts indexed;
};
WindowCounts window_counts(const PrefixIndex& index, const std::vector<std::int32_t>& index_length);

template <typename Visit>
void PrefixIndex::for_each_place(std::int64_t q, const LeastOverlap& least, Visit visit) const {
  const std::int64_t r_x = size_at_rank[static_cast<std::size_t>(q)];
  const std::int32_t lo = window_start[static_cast<std::size_t>(q)];
  const std::int32_t probes = probe_length[static_cast<std::size_t>(q)];
  const std::int64_t* sizes = size_at_rank.data();
  std::int32_t hi = static_cast<std::int32_t>(q);
  for (std::int32_t p = 0; p < probes; ++p) {
    const double most = static_cast<double>(r_x - p + counted_part(r_x) - 1);
    if (hi > lo && least(sizes[hi - 1]) > most) {
      hi = static_cast<std::int32_t>(
          std::partition_point(sizes + lo, sizes + hi,
                               [&](std::int64_t r) { return least(r) <= most; }) -
          sizes);
    }
    if (hi <= lo) return;
    visit(p, hi);
  }
}

// The pairs each search would meet within the windows of `index`, by
// whole size classes (the same approximation for both).
template <typename Test>
SearchWork search_work(const PrefixIndex& index, const WindowCounts& counts, const Test& test) {
  SearchWork work;
  const std::int64_t n_ranks = static_cast<std::int64_t>(index.size_at_rank.size());
  for (std::int64_t q = 0; q < n_ranks; ++q) {
    const std::int64_t r = index.size_at_rank[static_cast<std::size_t>(q)];
    const std::int32_t lo = index.window_start[static_cast<std::size_t>(q)];
    if (r == 0 || lo >= q) continue;
    const std::int32_t lo_class = SizeClassCounts::class_of(index.size_at_rank[static_cast<std::size_t>(lo)]);
    const std::int32_t own_class = SizeClassCounts::class_of(r);
    const std::int32_t* x = index.members.data() + index.starts[static_cast<std::size_t>(q)];
    for (std::int64_t k = 0; k < r; ++k) work.scan += counts.all.between(x[k], lo_class, own_class);
    std::int32_t last_reach = -1;
    std::int32_t reach_class = own_class;
    index.for_each_place(q, test.least_overlap(r), [&](std::int32_t p, std::int32_t reach) {
      if (reach != last_reach) {
        reach_class = SizeClassCounts::class_of(index.size_at_rank[static_cast<std::size_t>(reach) - 1]);
        last_reach = reach;
      }
      work.prefix += counts.indexed.between(x[p], lo_class, reach_class);
    });
  }
  return work;
}

// The partners of a set are met in blocks of this many ranks, so that their
// counts stay in the cache: at 10^6 sets a count per rank is 4 MB per
// worker, and every index entry read would update a count far from the last.
constexpr std::int32_t kRankBlock = 16384;

// Where the probes of one place of a set's prefix have got to in that
// member's index list.
struct Cursor {
  const std::int32_t* next;
  const std::int32_t* stop;
};

// Scratch of one worker of the prefix search: each probing place's cursor
// and partners' reach, the common members counted per rank of a block, the
// ranks touched, the members of the probing set flagged, and
// its links; and per member the entry of its list where the current task's
// window starts, with the task that set it (the windows' lower ends never
// decrease along a task, so each list's start moves forward a few entries
// at a time instead of a binary search per probe, whose every step would
// miss the cache).
struct PrefixScratch {
  std::vector<Cursor> cursor;
  std::vector<std::int32_t> reach;
  std::vector<std::uint32_t> shared;
  std::vector<std::int32_t> touched;
  std::vector<std::uint8_t> marked;
  std::vector<std::int64_t> window_entry;
  std::vector<std::int64_t> window_task;
  std::vector<Found> found;

  // Made on the worker's first task, kept for its next ones.
  void prepare(std::int64_t universe) {
    if (!shared.empty()) return;
    shared.assign(static_cast<std::size_t>(kRankBlock), 0);
    touched.assign(static_cast<std::size_t>(kRankBlock) + 1, 0);
    marked.assign(static_cast<std::size_t>(universe), 0);
    window_entry.assign(static_cast<std::size_t>(universe), 0);
    window_task.assign(static_cast<std::size_t>(universe), -1);
  }
};

// The members of y[0, ny) flagged in `marked` when they reach `need`;
// otherwise some count below `need`, returned as soon as the members left
// cannot reach it (the positional filter of the verification).
inline std::int64_t overlap_reaching(const std::uint8_t* marked, const std::int32_t* y,
                                     std::int64_t ny, std::int64_t need) {
  std::int64_t shared = 0;
  for (std::int64_t j = 0; j < ny; ++j) {
    if (shared + (ny - j) < need) return shared;
    shared += marked[y[j]];
  }
  return shared;
}

// Each rank's prefixes, written into `index` (its window's lower end and its
// probe length) and returned (its index length): a rank is indexed by what
// its partners of its size or larger allow, the least of which is one of
// its own size, and probes with what its smallest partner allows.
template <typename Test>
std::vector<std::int32_t> plan_prefixes(PrefixIndex& index, const Test& test) {
  const std::int64_t n_ranks = static_cast<std::int64_t>(index.size_at_rank.size());
  std::vector<std::int32_t> index_length(static_cast<std::size_t>(n_ranks), 0);
  for (std::int64_t q = 0; q < n_ranks; ++q) {
    const std::int64_t r = index.size_at_rank[static_cast<std::size_t>(q)];
    std::int64_t window_lo = 0;
    std::int64_t window_hi = 0;
    test.size_window(r, &window_lo, &window_hi);
    const std::int32_t lo = index.first_rank(window_lo);
    index.window_start[static_cast<std::size_t>(q)] = lo;
    if (r == 0) continue;
    const LeastOverlap least = test.least_overlap(r);
    index_length[static_cast<std::size_t>(q)] = static_cast<std::int32_t>(
        std::max<std::int64_t>(0, std::min(r, r - least.whole(r) + counted_part(r))));
    if (lo < q) {
      const std::int64_t smallest = index.size_at_rank[static_cast<std::size_t>(lo)];
      index.probe_length[static_cast<std::size_t>(q)] = static_cast<std::int32_t>(
          std::max<std::int64_t>(0, std::min(r, r - least.whole(smallest) + counted_part(r))));
    }
  }
  return index_length;
}

// An empty set, rank q, links with the q ranks below it, the other empty
// sets, when two sets without members may link.  Returns the work done.
template <typename Test>
std::int64_t link_empty_set(const Test& test, std::int64_t q, std::vector<Found>& found) {
  if (!test.empty_pairs_link()) return 0;
  double value = 0;
  for (std::int32_t c = 0; c < q; ++c) {
    if (test.linked(0, 0, 0, &value)) found.push_back(Found{c, 0, value});
  }
  return q;
}

// Opens the index list of each place of rank q's probe prefix at the
// window's lower end `lo`, with the reach of the partners whose prefix can
// hold that place, into own.cursor and own.reach: the list's start is
// found by a search on the task's first visit of that member, then moved
// forward from where the last rank of the task left it.  Returns the
// number of places.
std::int32_t open_places(const PrefixIndex& index, std::int64_t q, const LeastOverlap& least,
                         std::int32_t lo, std::int64_t task, PrefixScratch& own);

// The ranks below which a partner of rank q needs at most k common members,
// for k from 1 to kCounted - 1 (few[0] is 0).
void fill_few(const std::int64_t* size_at_rank, std::int32_t lo, std::int64_t q,
              const LeastOverlap& least, std::int32_t (&few)[kCounted]);

// Counts into own.shared (from rank b0 on) the places of the probe prefix
// that each partner of ranks [b0, b1) holds in its index prefix, each
// place's list read on from its cursor, which is left where the block
// ends.  The ranks met go to own.touched.  Returns the work done.  Out of
// line (prefix_search.cpp): inlined into the body of the search, with its
// many live values, the counting loop lost its registers to the stack and
// took 15% more instructions.
std::int64_t count_block(PrefixScratch& own, std::int32_t places, std::int32_t b0,
                         std::int32_t b1, std::int64_t& n_touched);

// The candidates of a block (the n_touched ranks of own.touched, counted
// from rank b0 on) met fewer times than the prefixes promise are dropped;
// the others are verified against the flagged members of the probing set
// (of size r_x) and tested.  The counts are cleared.  Returns the work done.
// Out of line too (a call per block of a rank), for count_block()'s reason:
// inlined, the verification loop lost a register to the stack.
template <typename Test>
[[gnu::noinline]] std::int64_t verify_candidates(const PrefixIndex& index, const Test& test,
                               const LeastOverlap& least, const std::int32_t (&few)[kCounted],
                               std::int64_t r_x, std::int32_t b0, std::int64_t n_touched,
                               PrefixScratch& own) {
  const std::int64_t* size_at_rank = index.size_at_rank.data();
  std::uint32_t* shared = own.shared.data();
  const std::int32_t* touched = own.touched.data();
  const std::uint8_t* marked = own.marked.data();
  std::int64_t units = 0;
  double value = 0;
  for (std::int64_t e = 0; e < n_touched; ++e) {
    const std::int32_t c = touched[e];
    const std::int64_t counted = shared[c - b0];
    shared[c - b0] = 0;
    if (counted < kCounted && c >= few[counted]) continue;
    const std::int64_t r_y = size_at_rank[c];
    if (counted < counted_part(r_y) && counted < least.whole(r_y)) continue;
    const std::int64_t a = overlap_reaching(
        marked, index.members.data() + index.starts[static_cast<std::size_t>(c)], r_y,
        least.whole(r_y));
    units += r_y;
    if (test.linked(a, r_x, r_y, &value)) {
      own.found.push_back(Found{c, static_cast<std::int32_t>(a), value});
    }
  }
  return units;
}

// The partners of lower rank that rank q (of size r_x > 0, its window from
// rank lo on) links with, into own.found: its probe prefix's lists opened,
// its members flagged for the verification, then its partners met block by
// block (kRankBlock), each place's list read on from where the last block
// left it.  Returns the work done.
template <typename Test>
std::int64_t probe_rank(const PrefixIndex& index, const Test& test, std::int64_t q,
                        std::int64_t r_x, std::int32_t lo, std::int64_t task,
                        PrefixScratch& own) {
  const LeastOverlap least = test.least_overlap(r_x);
  const std::int32_t places = open_places(index, q, least, lo, task, own);
  const std::int32_t* x = index.members.data() + index.starts[static_cast<std::size_t>(q)];
  std::uint8_t* marked = own.marked.data();
  for (std::int32_t p = 0; p < r_x; ++p) marked[x[p]] = 1;
  std::int32_t few[kCounted];
  fill_few(index.size_at_rank.data(), lo, q, least, few);
  std::int64_t units = 0;
  const std::int32_t top = places > 0 ? own.reach[0] : lo;
  for (std::int32_t b0 = lo; b0 < top; b0 += kRankBlock) {
    const std::int32_t b1 = std::min<std::int32_t>(top, b0 + kRankBlock);
    std::int64_t n_touched = 0;
    units += count_block(own, places, b0, b1, n_touched);
    units += verify_candidates(index, test, least, few, r_x, b0, n_touched, own);
  }
  for (std::int32_t p = 0; p < r_x; ++p) marked[x[p]] = 0;
  return units;
}

// The pairs of the collection `sets` (numbered from `offset`) that link
// under `test`, by the prefix filter on `index`: find_links()
// (link_search.h) with the prefix search chosen.  Each rank meets its
// partners of lower rank: those of its size or smaller, down to its
// window's lower end (the empty sets, the lowest ranks, each other).
template <typename Test>
SetLinks prefix_links(const CompressedSetsView& sets, std::int64_t offset,
                      const PrefixIndex& index, bool keep_values, const Test& test,
                      const Execution& exec) {
  const std::int64_t n_sets = sets.n_sets;
  // Tasks of about equal work: the index entries a rank's probes may meet.
  std::vector<double> cumulative(static_cast<std::size_t>(n_sets) + 1, 0.0);
  for (std::int64_t q = 0; q < n_sets; ++q) {
    cumulative[static_cast<std::size_t>(q) + 1] =
        cumulative[static_cast<std::size_t>(q)] + 1.0 + index.probe_work(q);
  }
  const Execution run = exec.for_work(cumulative.back());
  const std::vector<std::int64_t> task_start = task_starts(cumulative, n_sets, run);
  const std::int64_t n_tasks = static_cast<std::int64_t>(task_start.size()) - 1;
  cumulative = std::vector<double>();
  std::vector<SetLinks> pieces(static_cast<std::size_t>(n_tasks));
  std::vector<PrefixScratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));

  run_tasks(run, "finding linked pairs", n_tasks, [&](std::int64_t t, TaskContext& context) {
    PrefixScratch& own = scratch[static_cast<std::size_t>(context.slot())];
    own.prepare(sets.universe);
    SetLinks& piece = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = task_start[static_cast<std::size_t>(t) + 1];
    for (std::int64_t q = task_start[static_cast<std::size_t>(t)]; q < last; ++q) {
      const std::int64_t r_x = index.size_at_rank[static_cast<std::size_t>(q)];
      const std::int32_t lo = index.window_start[static_cast<std::size_t>(q)];
      std::int64_t units = 1;
      own.found.clear();
      if (r_x == 0) {
        units += link_empty_set(test, q, own.found);
      } else if (lo < q) {
        units += probe_rank(index, test, q, r_x, lo, t, own);
      }
      append_links(piece, offset + index.by_rank[static_cast<std::size_t>(q)], own.found,
                   index.by_rank.data(), offset, keep_values);
      if (context.stopping(units)) return;
    }
  });
  return sorted_links(pieces, offset, n_sets, keep_values);
}

}  // namespace link_search

}  // namespace velloria

#endif
