// Linked pairs of sets and their search: the header to include.  The pairs
// of a collection whose value under some measure of overlap reaches a
// cut-off are found from the members the sets share, without the matrix of
// every pair.  Here: the result (SetLinks), what a measure brings (its test,
// below, and LeastOverlap), the choice between the two searches and
// find_links(), which makes that choice and runs one of them:
//   - the scan of whole sets (link_scan.h): each set meets its partners
//     through the index of the sets holding each of its members, within the
//     window of partner sizes that the measure allows;
//   - the prefix search (prefix_search.h): only the first members of each
//     set, in rarity order, are looked up, for measures under which a
//     linked pair shares at least a known number of members.
// Both find the same pairs with the same values.  kappa_links.cpp and
// set_similarity.cpp hold the measures' tests.  Nothing here knows about R.
//
// The two searches' headers build on the vocabulary below and are included
// from the middle of this file; each of them includes this file first, so
// that whichever is included first, the vocabulary comes before them.
#ifndef VELLORIA_CORE_LINK_SEARCH_H
#define VELLORIA_CORE_LINK_SEARCH_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "compressed_sets.h"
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

// How the linked pairs are searched for: by the estimate of the work of
// each search (see find_links()), or either search forced.
enum class LinkSearch { automatic, scan, prefix };

// The least overlap of a linked pair of sizes r_i (fixed) and r_j: a lower
// bound linear in r_j, never below `floor` (the overlap that every link
// needs: at least one shared member, and minOverlap).  Kept below the exact
// bound by a margin far above the rounding of its doubles.
struct LeastOverlap {
  double base;
  double slope;
  double floor;

  double operator()(std::int64_t r_j) const {
    return std::max(floor, (base + slope * static_cast<double>(r_j)) * (1 - 1e-9));
  }
  // The least whole overlap.
  std::int64_t whole(std::int64_t r_j) const {
    return static_cast<std::int64_t>(std::ceil((*this)(r_j)));
  }
};

// What a measure brings to the searches is a test object, which offers:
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
//                        not every_pair());
//   least_overlap(r_i)   optional: the LeastOverlap of a set of size r_i,
//                        which the prefix search needs; a test without it
//                        is always scanned.
template <typename Test, typename = void>
struct HasLeastOverlap : std::false_type {};
template <typename Test>
struct HasLeastOverlap<Test, std::void_t<decltype(std::declval<const Test&>().least_overlap(
                                 std::int64_t{}))>> : std::true_type {};

namespace link_search {

// The pairs each search is expected to meet, within the size windows: the
// scan's pairs of memberships of a common member, the prefix search's pairs
// of a probed and an indexed membership of a common member (prefix_search.h
// estimates both).
struct SearchWork {
  double scan = 0;
  double prefix = 0;
};

// Whether the prefix search may pay off at all, from the scan's pairs of
// memberships that share a member regardless of sizes (sum over members of
// holders^2 / 2): below a floor, or below the prefix search's fixed cost
// per membership for renumbering and indexing, the scan runs.
bool prefix_search_may_pay(double scan_pairs, std::int64_t memberships);

// Whether the prefix search should run, from SearchWork and that fixed cost
// (the candidates' verification is a fraction of the probing).
bool choose_prefix_search(const SearchWork& work, std::int64_t memberships);

}  // namespace link_search

}  // namespace velloria

#include "link_scan.h"
#include "prefix_search.h"

namespace velloria {

namespace link_search {

// Whether the scan runs whatever the estimates say: when told to; off the
// diagonal (blocks of a collection spread over workers); when no pair or
// every pair is to be tested.
template <typename Test>
bool scan_is_required(LinkSearch how, bool diagonal, const Test& test,
                      const CompressedSetsView& rows) {
  return how == LinkSearch::scan || !diagonal || test.never_links() || test.every_pair() ||
         rows.n_sets == 0;
}

// The scan's pairs of memberships that share a member, whatever the sizes:
// the sum over members of holders^2 / 2.
inline double membership_pairs(const std::vector<std::int64_t>& holders) {
  double pairs = 0;
  for (const std::int64_t d : holders) pairs += 0.5 * static_cast<double>(d) * static_cast<double>(d);
  return pairs;
}

}  // namespace link_search

// The pairs between the sets `rows`, numbered from `row_offset`, and the
// sets `cols`, numbered from `col_offset`, that link under `test`.  On the
// diagonal (`diagonal`: rows and cols the same sets at the same offset)
// each unordered pair is found once; off it, every pair of a row set and a
// column set.  The values and overlaps are kept when `keep_values`.  The
// search is the one `how` asks for; automatic: the scan but where the
// prefix search is estimated to meet enough fewer pairs within the size
// windows to pay for its index (prefix_search_may_pay(), then
// choose_prefix_search() on the estimates of both).
template <typename Test>
SetLinks find_links(const CompressedSetsView& rows, std::int64_t row_offset,
                    const CompressedSetsView& cols, std::int64_t col_offset,
                    bool diagonal, bool keep_values, const Test& test,
                    LinkSearch how, const Execution& exec) {
  using namespace link_search;
  if constexpr (HasLeastOverlap<Test>::value) {
    if (!scan_is_required(how, diagonal, test, rows)) {
      const std::vector<std::int64_t> holders = member_holders(rows);
      if (how == LinkSearch::prefix || prefix_search_may_pay(membership_pairs(holders), rows.total())) {
        PrefixIndex index(rows, holders, exec);
        const std::vector<std::int32_t> index_length = plan_prefixes(index, test);
        if (how == LinkSearch::prefix ||
            choose_prefix_search(search_work(index, window_counts(index, index_length), test),
                                 rows.total())) {
          Poll poll(exec.control(), "indexing the prefixes", 0);
          index.build_index(index_length, poll);
          return prefix_links(rows, row_offset, index, keep_values, test, exec);
        }
      }
    }
  }
  return scan_links(rows, row_offset, cols, col_offset, diagonal, keep_values, test, exec);
}

}  // namespace velloria

#endif
