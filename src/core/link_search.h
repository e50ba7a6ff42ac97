// The search for linked pairs of sets, shared by every measure of how much
// two sets overlap: each set meets its candidate partners through the index
// of the sets holding each of its members, within the window of partner
// sizes that the measure allows, so that the work is the number of pairs of
// memberships that share a member (within those windows).  What a measure
// brings is a test object (see `search`); kappa_links.cpp and
// set_similarity.cpp hold the two kinds.  Nothing here knows about R.
#ifndef VELLORIA_CORE_LINK_SEARCH_H
#define VELLORIA_CORE_LINK_SEARCH_H

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "compressed_sets.h"
#include "page_advice.h"
#include "task_runner.h"

namespace velloria {

// Linked pairs (from, to), from < to, in increasing order of (from, to),
// with the measure's value and the number of members they share (when
// kept).
struct SetLinks {
  std::vector<std::int32_t> from;
  std::vector<std::int32_t> to;
  std::vector<double> value;
  std::vector<std::int32_t> overlap;

  std::size_t size() const { return from.size(); }
};

namespace link_search {

// The sets' numbers by size, then number: rank -> set.
std::vector<std::int32_t> ranks_by_size(const CompressedSetsView& sets);

// The column sets ordered by size (then number), and the index of the sets
// holding each member as those ranks, ascending, so that a window of sizes
// is a run of each list.  For each membership of a set the place of that
// set in its member's list is kept: on the diagonal a row's partners of
// higher rank start right after it, found without a search.  The two
// arrays of a membership each are written once, in one pass, right after
// they are made, so they take huge pages (most of a plain allocation's
// time would go to page faults).
struct RankedSets {
  template <typename T>
  using Large = std::vector<T, LargeAllocator<T>>;

  const CompressedSetsView sets;
  std::vector<std::int32_t> by_rank;       // rank -> set
  std::vector<std::int64_t> size_at_rank;  // nondecreasing
  std::vector<std::int64_t> holder_starts; // member -> its run of holders
  Large<std::int32_t> holders;             // ranks holding each member
  Large<std::int32_t> place;               // per membership of `sets`
  std::vector<double> later_holders;       // per rank: holders from its place on, summed

  RankedSets(const CompressedSetsView& sets_, Poll& poll);

  // The index as sets: member -> the ranks holding it.
  CompressedSetsView by_member() const {
    return CompressedSetsView{holder_starts.data(), holders.data(), sets.universe, sets.n_sets};
  }

  // First rank whose size is at least `size`.
  std::int32_t first_rank(std::int64_t size) const {
    return static_cast<std::int32_t>(
        std::lower_bound(size_at_rank.begin(), size_at_rank.end(), size) - size_at_rank.begin());
  }
  // First rank whose size is above `size`.
  std::int32_t end_rank(std::int64_t size) const {
    return static_cast<std::int32_t>(
        std::upper_bound(size_at_rank.begin(), size_at_rank.end(), size) - size_at_rank.begin());
  }
};

// First element of the ascending [first, last) that is >= value, by a
// search without branches on the data: the lookups of a row's members go
// to unrelated lists, and a mispredicted branch per step would dominate.
inline const std::int32_t* first_at_least(const std::int32_t* first,
                                          const std::int32_t* last,
                                          std::int32_t value) {
  std::size_t length = static_cast<std::size_t>(last - first);
  if (length == 0) return first;
  while (length > 1) {
    const std::size_t half = length / 2;
    first += (first[half - 1] < value) * half;
    length -= half;
  }
  return first + (*first < value ? 1 : 0);
}

struct Found {
  std::int32_t rank;
  std::int32_t overlap;
  double value;
};

// Scratch of one worker: shared-member counts per column rank, the ranks
// touched so far (room for all), and the links of the current row.
struct Scratch {
  std::vector<std::uint32_t> shared;
  std::vector<std::int32_t> touched;
  std::vector<Found> found;
};

// Counts one list of holders, [c, stop), up to rank `hi`, into the counts
// `shared` of the ranks from `base` on; a rank met for the first time is
// appended to `touched` without a branch (written always, kept when new).
// Returns where it stopped.
inline const std::int32_t* count_holders_from(const std::int32_t* c, const std::int32_t* stop,
                                              std::int32_t hi, std::int32_t base,
                                              std::uint32_t* shared, std::int32_t* touched,
                                              std::int64_t& n_touched) {
  for (; c < stop; ++c) {
    const std::int32_t rank = *c;
    if (rank >= hi) break;
    const std::uint32_t before = shared[rank - base]++;
    touched[n_touched] = rank;
    n_touched += before == 0 ? 1 : 0;
  }
  return c;
}

// The same with a count for every rank; returns the holders counted.
inline std::int64_t count_holders(const std::int32_t* c, const std::int32_t* stop,
                                  std::int32_t hi, std::uint32_t* shared,
                                  std::int32_t* touched, std::int64_t& n_touched) {
  return count_holders_from(c, stop, hi, 0, shared, touched, n_touched) - c;
}

// Appends to `piece` the links of set `i` with the sets of the ranks
// `found` (rank -> set: `by_rank`, numbered from `offset`).
inline void append_links(SetLinks& piece, std::int64_t i, const std::vector<Found>& found,
                         const std::int32_t* by_rank, std::int64_t offset, bool keep_values) {
  for (const Found& f : found) {
    const std::int64_t j = offset + by_rank[f.rank];
    piece.from.push_back(static_cast<std::int32_t>(std::min(i, j)));
    piece.to.push_back(static_cast<std::int32_t>(std::max(i, j)));
    if (keep_values) {
      piece.value.push_back(f.value);
      piece.overlap.push_back(f.overlap);
    }
  }
}

// Sorts the links of the pieces by (from, to), `from` within
// [first_from, first_from + span), emptying the pieces.
SetLinks sorted_links(std::vector<SetLinks>& pieces, std::int64_t first_from,
                      std::int64_t span, bool keep_values);

// The first row of each task, for tasks of about equal estimated work
// (`cumulative` holds the running sum of the rows' estimates, from 0).
std::vector<std::int64_t> task_starts(const std::vector<double>& cumulative,
                                      std::int64_t n_rows, const Execution& run);

}  // namespace link_search

// The linked pairs between the sets `rows`, numbered from `row_offset`, and
// the sets `cols`, numbered from `col_offset`, under `test`.  On the
// diagonal (`diagonal`: rows and cols the same sets at the same offset)
// each unordered pair is found once, from the set of lower rank; off it,
// every pair of a row set and a column set is found.  The test offers:
//   never_links()        no pair can link (a threshold above the measure's
//                        range, or NaN);
//   every_pair()         every pair is to be tested, those sharing no member
//                        included (thresholds at which a disjoint pair may
//                        link);
//   size_window(r, &lo, &hi)  the partner sizes a set of size r may link
//                        with (r itself among them), kept wide by a margin;
//   linked(a, r_i, r_j, &value)  whether sets of sizes r_i and r_j sharing
//                        a members link, and the pair's value;
//   empty_pairs_link()   whether two sets without members may link (the
//                        only pairs sharing no member that are tested when
//                        not every_pair()).
template <typename Test>
SetLinks search_links(const CompressedSetsView& rows, std::int64_t row_offset,
                      const CompressedSetsView& cols, std::int64_t col_offset,
                      bool diagonal, bool keep_values, const Test& test,
                      const Execution& exec) {
  using namespace link_search;
  const std::int64_t n = rows.universe;
  if (test.never_links() || rows.n_sets == 0 || cols.n_sets == 0) return SetLinks();
  const bool every_pair = test.every_pair();
  Poll poll(exec.control(), "indexing the sets", 0);
  const RankedSets ranked(cols, poll);
  const CompressedSetsView by_member = ranked.by_member();
  const std::int32_t n_ranks = static_cast<std::int32_t>(cols.n_sets);
  const std::int32_t empty_end = ranked.end_rank(0);  // ranks of the empty sets

  // Off the diagonal rows go by size too: neighbouring rows then search
  // nearby windows of the same lists, which stay in cache.
  std::vector<std::int32_t> row_order;
  if (!diagonal) {
    row_order.resize(static_cast<std::size_t>(rows.n_sets));
    std::iota(row_order.begin(), row_order.end(), 0);
    std::stable_sort(row_order.begin(), row_order.end(), [&rows](std::int32_t x, std::int32_t y) {
      return rows.size(x) < rows.size(y);
    });
  }
  // Tasks of about equal work, from an estimate per row that ignores the
  // window's upper end: the holders a row's members may scan.  The largest
  // sets, last on the diagonal, meet each other through most of their
  // members, and equal numbers of rows would leave them to one worker.
  std::vector<double> cumulative(static_cast<std::size_t>(rows.n_sets) + 1, 0.0);
  for (std::int64_t q = 0; q < rows.n_sets; ++q) {
    double estimate = 1.0 + (every_pair ? static_cast<double>(cols.n_sets - (diagonal ? q : 0)) : 0.0);
    if (diagonal) {
      estimate += ranked.later_holders[static_cast<std::size_t>(q)];
    } else {
      const std::int32_t r = row_order[static_cast<std::size_t>(q)];
      for (const std::int32_t* g = rows.begin(r); g != rows.end(r); ++g) {
        estimate += static_cast<double>(by_member.size(*g));
      }
    }
    cumulative[static_cast<std::size_t>(q) + 1] = cumulative[static_cast<std::size_t>(q)] + estimate;
  }
  const Execution run = exec.for_work(cumulative.back());
  const std::vector<std::int64_t> task_start = task_starts(cumulative, rows.n_sets, run);
  const std::int64_t n_tasks = static_cast<std::int64_t>(task_start.size()) - 1;
  cumulative = std::vector<double>();
  std::vector<SetLinks> pieces(static_cast<std::size_t>(n_tasks));
  std::vector<Scratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));

  run_tasks(run, "finding linked pairs", n_tasks,
            [&](std::int64_t t, TaskContext& context) {
    Scratch& own = scratch[static_cast<std::size_t>(context.slot())];
    if (own.shared.empty()) {
      own.shared.assign(static_cast<std::size_t>(n_ranks), 0);
      own.touched.assign(static_cast<std::size_t>(n_ranks) + 1, 0);
    }
    std::uint32_t* shared = own.shared.data();
    std::int32_t* touched = own.touched.data();
    SetLinks& piece = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = task_start[static_cast<std::size_t>(t) + 1];
    for (std::int64_t q = task_start[static_cast<std::size_t>(t)]; q < last; ++q) {
      // On the diagonal row q is the set of rank q.
      const std::int64_t r = diagonal ? ranked.by_rank[static_cast<std::size_t>(q)]
                                      : row_order[static_cast<std::size_t>(q)];
      const std::int64_t r_i = rows.size(r);
      // The ranks this row may link with: its window of sizes, and on the
      // diagonal only the ranks above its own.
      std::int64_t smallest = 0;
      std::int64_t largest = n;
      if (!every_pair) test.size_window(r_i, &smallest, &largest);
      std::int32_t lo = ranked.first_rank(smallest);
      const std::int32_t hi = ranked.end_rank(largest);
      if (diagonal) lo = std::max(lo, static_cast<std::int32_t>(q) + 1);
      std::int64_t units = 1;
      own.found.clear();
      double value = 0;
      if (lo < hi) {
        std::int64_t n_touched = 0;
        if (diagonal) {
          // The sets of higher rank holding member g follow this one in
          // g's list (the window's lower end is never above them).
          for (std::int64_t k = cols.starts[r]; k < cols.starts[r + 1]; ++k) {
            const std::int32_t g = cols.members[k];
            units += 1 + count_holders(by_member.members + ranked.place[static_cast<std::size_t>(k)] + 1,
                                       by_member.end(g), hi, shared, touched, n_touched);
          }
        } else {
          for (const std::int32_t* g = rows.begin(r); g != rows.end(r); ++g) {
            units += 1 + count_holders(first_at_least(by_member.begin(*g), by_member.end(*g), lo),
                                       by_member.end(*g), hi, shared, touched, n_touched);
          }
        }
        if (every_pair) {
          for (std::int32_t c = lo; c < hi; ++c) {
            const std::int64_t a = shared[c];
            if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &value)) {
              own.found.push_back(Found{c, static_cast<std::int32_t>(a), value});
            }
          }
          units += hi - lo;
        } else {
          for (std::int64_t e = 0; e < n_touched; ++e) {
            const std::int32_t c = touched[e];
            const std::int64_t a = shared[c];
            if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &value)) {
              own.found.push_back(Found{c, static_cast<std::int32_t>(a), value});
            }
          }
          if (r_i == 0 && test.empty_pairs_link()) {
            for (std::int32_t c = lo; c < std::min(hi, empty_end); ++c) {
              if (test.linked(0, 0, 0, &value)) own.found.push_back(Found{c, 0, value});
            }
          }
          units += n_touched;
        }
        for (std::int64_t e = 0; e < n_touched; ++e) shared[touched[e]] = 0;
      }
      append_links(piece, row_offset + r, own.found, ranked.by_rank.data(), col_offset, keep_values);
      if (context.stopping(units)) return;
    }
  });
  // On the diagonal a pair may start at any set of the block; off it, at
  // the row sets.
  return sorted_links(pieces, row_offset, rows.n_sets, keep_values);
}

}  // namespace velloria

#endif
