// The scan for linked pairs of sets (see link_search.h, the header to
// include): each set meets its candidate partners through the index of the
// sets holding each of its members, within the window of partner sizes
// that the measure allows, so that the work is the number of pairs of
// memberships that share a member (within those windows).  Rows go in
// blocks of about equal work over the workers.  Also the steps that the
// prefix search shares with the scan: counting the holders met, appending
// a row's links and sorting the pieces.  Nothing here knows about R.
#include "link_search.h"

#ifndef VELLORIA_CORE_LINK_SCAN_H
#define VELLORIA_CORE_LINK_SCAN_H

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "compressed_sets.h"
#include "page_advice.h"
#include "task_runner.h"

namespace velloria {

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

// A partner found for the current row: its rank, shared members and value.
struct Found {
  std::int32_t rank;
  std::int32_t overlap;
  double value;
};

// Scratch of one worker of the scan: shared-member counts per column rank,
// the ranks touched so far (room for all), and the links of the current
// row.  Made on the worker's first task, kept for its next ones.
struct ScanScratch {
  std::vector<std::uint32_t> shared;
  std::vector<std::int32_t> touched;
  std::vector<Found> found;

  void prepare(std::int32_t n_ranks) {
    if (!shared.empty()) return;
    shared.assign(static_cast<std::size_t>(n_ranks), 0);
    touched.assign(static_cast<std::size_t>(n_ranks) + 1, 0);
  }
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

// The ranks [lo, hi) that a row may link with.
struct RankWindow {
  std::int32_t lo;
  std::int32_t hi;
};

// The window of a row of size r_i: the ranks of the partner sizes the test
// allows (all of them when every pair is tested), and on the diagonal,
// where the row is rank q, only the ranks above its own.
template <typename Test>
RankWindow partner_window(const RankedSets& ranked, const Test& test, bool every_pair,
                          std::int64_t r_i, bool diagonal, std::int64_t q) {
  std::int64_t smallest = 0;
  std::int64_t largest = ranked.sets.universe;
  if (!every_pair) test.size_window(r_i, &smallest, &largest);
  RankWindow window{ranked.first_rank(smallest), ranked.end_rank(largest)};
  if (diagonal) window.lo = std::max(window.lo, static_cast<std::int32_t>(q) + 1);
  return window;
}

// The estimated work of each row, cumulated from 0, for tasks of about
// equal work: the holders its members may scan, ignoring the window's upper
// end (on the diagonal those after its own place), and the partners it
// tests one by one when every pair is tested.  The largest sets, last on
// the diagonal, meet each other through most of their members, and equal
// numbers of rows would leave them to one worker.
inline std::vector<double> row_work(const CompressedSetsView& rows, const RankedSets& ranked,
                                    const std::vector<std::int32_t>& row_order, bool diagonal,
                                    bool every_pair) {
  const CompressedSetsView by_member = ranked.by_member();
  const std::int64_t n_cols = ranked.sets.n_sets;
  std::vector<double> cumulative(static_cast<std::size_t>(rows.n_sets) + 1, 0.0);
  for (std::int64_t q = 0; q < rows.n_sets; ++q) {
    double estimate = 1.0 + (every_pair ? static_cast<double>(n_cols - (diagonal ? q : 0)) : 0.0);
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
  return cumulative;
}

// Counts the members that row set r of the diagonal (the column set of
// the same number) shares with each partner of rank below `hi`: the sets of
// higher rank holding a member follow this one in that member's list (the
// window's lower end is never above them).  Returns the work done.
inline std::int64_t count_shared_on_diagonal(const RankedSets& ranked, std::int64_t r,
                                             std::int32_t hi, std::uint32_t* shared,
                                             std::int32_t* touched, std::int64_t& n_touched) {
  const CompressedSetsView by_member = ranked.by_member();
  const CompressedSetsView& cols = ranked.sets;
  std::int64_t units = 0;
  for (std::int64_t k = cols.starts[r]; k < cols.starts[r + 1]; ++k) {
    const std::int32_t g = cols.members[k];
    units += 1 + count_holders(by_member.members + ranked.place[static_cast<std::size_t>(k)] + 1,
                               by_member.end(g), hi, shared, touched, n_touched);
  }
  return units;
}

// The same for the members [first, last) of a row set off the diagonal,
// each list entered at the window's lower end by a search.
inline std::int64_t count_shared_in_window(const RankedSets& ranked, const std::int32_t* first,
                                           const std::int32_t* last, RankWindow window,
                                           std::uint32_t* shared, std::int32_t* touched,
                                           std::int64_t& n_touched) {
  const CompressedSetsView by_member = ranked.by_member();
  std::int64_t units = 0;
  for (const std::int32_t* g = first; g != last; ++g) {
    units += 1 + count_holders(first_at_least(by_member.begin(*g), by_member.end(*g), window.lo),
                               by_member.end(*g), window.hi, shared, touched, n_touched);
  }
  return units;
}

// Tests the row (of size r_i) with every partner of its window, those
// sharing no member included.  Returns the work done.
template <typename Test>
std::int64_t test_every_partner(const Test& test, const RankedSets& ranked, RankWindow window,
                                std::int64_t r_i, const std::uint32_t* shared,
                                std::vector<Found>& found) {
  double value = 0;
  for (std::int32_t c = window.lo; c < window.hi; ++c) {
    const std::int64_t a = shared[c];
    if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &value)) {
      found.push_back(Found{c, static_cast<std::int32_t>(a), value});
    }
  }
  return window.hi - window.lo;
}

// Tests the row with the partners it met, the n_touched ranks of `touched`,
// and an empty row with the empty sets of its window when such pairs may
// link.  Returns the work done.
template <typename Test>
std::int64_t test_partners_met(const Test& test, const RankedSets& ranked, RankWindow window,
                               std::int64_t r_i, const std::uint32_t* shared,
                               const std::int32_t* touched, std::int64_t n_touched,
                               std::vector<Found>& found) {
  double value = 0;
  for (std::int64_t e = 0; e < n_touched; ++e) {
    const std::int32_t c = touched[e];
    const std::int64_t a = shared[c];
    if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &value)) {
      found.push_back(Found{c, static_cast<std::int32_t>(a), value});
    }
  }
  if (r_i == 0 && test.empty_pairs_link()) {
    const std::int32_t empty_end = ranked.end_rank(0);  // the empty sets rank first
    for (std::int32_t c = window.lo; c < std::min(window.hi, empty_end); ++c) {
      if (test.linked(0, 0, 0, &value)) found.push_back(Found{c, 0, value});
    }
  }
  return n_touched;
}

// The partners that row set r (of `rows`, rank q on the diagonal) links
// with, into `own.found`: the members it shares with each partner of its
// window counted, the partners tested, the counts cleared for the next row.
// Returns the work done.
template <typename Test>
std::int64_t scan_row(const CompressedSetsView& rows, std::int64_t r, std::int64_t q,
                      const RankedSets& ranked, bool diagonal, bool every_pair,
                      const Test& test, ScanScratch& own) {
  own.found.clear();
  const std::int64_t r_i = rows.size(r);
  const RankWindow window = partner_window(ranked, test, every_pair, r_i, diagonal, q);
  if (window.lo >= window.hi) return 0;
  std::uint32_t* shared = own.shared.data();
  std::int32_t* touched = own.touched.data();
  std::int64_t n_touched = 0;
  std::int64_t units =
      diagonal ? count_shared_on_diagonal(ranked, r, window.hi, shared, touched, n_touched)
               : count_shared_in_window(ranked, rows.begin(r), rows.end(r), window, shared,
                                        touched, n_touched);
  units += every_pair
               ? test_every_partner(test, ranked, window, r_i, shared, own.found)
               : test_partners_met(test, ranked, window, r_i, shared, touched, n_touched, own.found);
  for (std::int64_t e = 0; e < n_touched; ++e) shared[touched[e]] = 0;
  return units;
}

// The linked pairs between the sets `rows`, numbered from `row_offset`, and
// the sets `cols`, numbered from `col_offset`, under `test`, by the scan:
// find_links() (link_search.h) with the scan chosen.  On the diagonal each
// unordered pair is found once, from the set of lower rank.
template <typename Test>
SetLinks scan_links(const CompressedSetsView& rows, std::int64_t row_offset,
                    const CompressedSetsView& cols, std::int64_t col_offset,
                    bool diagonal, bool keep_values, const Test& test,
                    const Execution& exec) {
  if (test.never_links() || rows.n_sets == 0 || cols.n_sets == 0) return SetLinks();
  const bool every_pair = test.every_pair();
  Poll poll(exec.control(), "indexing the sets", 0);
  const RankedSets ranked(cols, poll);
  // On the diagonal row q is the set of rank q.  Off it rows go by size
  // too: neighbouring rows then search nearby windows of the same lists,
  // which stay in cache.
  const std::vector<std::int32_t> rows_by_size =
      diagonal ? std::vector<std::int32_t>() : ranks_by_size(rows);
  const std::vector<std::int32_t>& row_order = diagonal ? ranked.by_rank : rows_by_size;
  std::vector<double> cumulative = row_work(rows, ranked, row_order, diagonal, every_pair);
  const Execution run = exec.for_work(cumulative.back());
  const std::vector<std::int64_t> task_start = task_starts(cumulative, rows.n_sets, run);
  const std::int64_t n_tasks = static_cast<std::int64_t>(task_start.size()) - 1;
  cumulative = std::vector<double>();
  std::vector<SetLinks> pieces(static_cast<std::size_t>(n_tasks));
  std::vector<ScanScratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));

  run_tasks(run, "finding linked pairs", n_tasks, [&](std::int64_t t, TaskContext& context) {
    ScanScratch& own = scratch[static_cast<std::size_t>(context.slot())];
    own.prepare(static_cast<std::int32_t>(cols.n_sets));
    SetLinks& piece = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = task_start[static_cast<std::size_t>(t) + 1];
    for (std::int64_t q = task_start[static_cast<std::size_t>(t)]; q < last; ++q) {
      const std::int64_t r = row_order[static_cast<std::size_t>(q)];
      const std::int64_t units = 1 + scan_row(rows, r, q, ranked, diagonal, every_pair, test, own);
      append_links(piece, row_offset + r, own.found, ranked.by_rank.data(), col_offset, keep_values);
      if (context.stopping(units)) return;
    }
  });
  // On the diagonal a pair may start at any set of the block; off it, at
  // the row sets.
  return sorted_links(pieces, row_offset, rows.n_sets, keep_values);
}

}  // namespace link_search

}  // namespace velloria

#endif
