/*
 * Builds the index that the scan reads, cuts the rows into tasks and gathers the links found into
 * one ordered result. RankedSets ranks the column sets by size and inverts their memberships into
 * a list of ranks per member. The scan sums its row estimates, partly from that index, and
 * task_starts turns the running sum into ranges of rows. Each task fills a piece of its own, and
 * sorted_links joins the pieces once all tasks are done.
 */
#include "link_scan.h"

namespace velloria {

namespace link_search {

namespace {

// Blocks per thread, so that uneven rows do not hold up the end of the run.
constexpr std::int64_t kBlocksPerThread = 32;

}  // namespace

std::vector<std::int32_t> ranks_by_size(const CompressedSetsView& sets) {
  std::vector<std::int32_t> by_rank(static_cast<std::size_t>(sets.n_sets));
  std::iota(by_rank.begin(), by_rank.end(), 0);
  // Stable, so sets of equal size stay in the ascending order of their numbers that iota gave
  // them.
  std::stable_sort(by_rank.begin(), by_rank.end(), [&sets](std::int32_t x, std::int32_t y) {
    return sets.size(x) < sets.size(y);
  });
  return by_rank;
}

RankedSets::RankedSets(const CompressedSetsView& sets_, Poll& poll)
    : sets(sets_),
      by_rank(ranks_by_size(sets)),
      size_at_rank(static_cast<std::size_t>(sets.n_sets)),
      holder_starts(static_cast<std::size_t>(sets.universe) + 1, 0),
      later_holders(static_cast<std::size_t>(sets.n_sets)) {
  const std::int64_t total = sets.total();
  // Each count goes one slot up, so the running sum leaves every member's start in its own slot:
  // members held by 2, 0 and 3 sets give 0, 2, 2, 5.
  for (std::int64_t k = 0; k < total; ++k) ++holder_starts[static_cast<std::size_t>(sets.members[k]) + 1];
  for (std::size_t g = 1; g < holder_starts.size(); ++g) holder_starts[g] += holder_starts[g - 1];
  poll.work(total);
  holders.resize(static_cast<std::size_t>(total));
  place.resize(static_cast<std::size_t>(total));
  // The next free slot of each member's list, advanced as sets are entered.
  std::vector<std::int64_t> fill(holder_starts.begin(), holder_starts.end() - 1);
  // Entering the sets by rank is what makes each list of holders ascend, which the searches and
  // the early stop at a window's end rely on.
  for (std::int64_t q = 0; q < sets.n_sets; ++q) {
    const std::int32_t s = by_rank[static_cast<std::size_t>(q)];
    size_at_rank[static_cast<std::size_t>(q)] = sets.size(s);
    std::int64_t later = 0;
    for (std::int64_t k = sets.starts[s]; k < sets.starts[s + 1]; ++k) {
      const std::int32_t m = sets.members[k];
      // Read before the slot advances, so the set itself is counted too: a member with three
      // holders adds 3, 2 and 1 to them in turn.
      later += holder_starts[static_cast<std::size_t>(m) + 1] - fill[m];
      // An index into the whole of `holders`, not an offset within the member's list.
      place[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(fill[m]);
      holders[static_cast<std::size_t>(fill[m]++)] = static_cast<std::int32_t>(q);
    }
    later_holders[static_cast<std::size_t>(q)] = static_cast<double>(later);
    poll.work(sets.size(s) + 1);
  }
}

std::vector<std::int64_t> task_starts(const std::vector<double>& cumulative,
                                      std::int64_t n_rows, const Execution& run) {
  const std::int64_t wanted = std::min<std::int64_t>(
      n_rows, std::max<std::int64_t>(64, kBlocksPerThread * run.threads()));
  std::vector<std::int64_t> starts{0};
  for (std::int64_t t = 1; t < wanted; ++t) {
    const double target = cumulative.back() * static_cast<double>(t) / static_cast<double>(wanted);
    // The last row whose work starts at or before the target. With sums 0, 1, 2, 10 and three
    // tasks wanted, the targets 3.3 and 6.7 both give row 2.
    const std::int64_t q = std::upper_bound(cumulative.begin(), cumulative.end(), target) -
                           cumulative.begin() - 1;
    // A row heavier than a share catches several targets; keeping it once avoids empty tasks, so
    // fewer may result than wanted: here 0, 2, 3.
    if (q > starts.back()) starts.push_back(q);
  }
  starts.push_back(n_rows);
  return starts;
}

// A counting sort by `from`, then each run by `to`.
SetLinks sorted_links(std::vector<SetLinks>& pieces, std::int64_t first_from,
                      std::int64_t span, bool keep_values) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(span) + 1, 0);
  std::int64_t count = 0;
  for (const SetLinks& piece : pieces) {
    for (const std::int32_t f : piece.from) ++starts[static_cast<std::size_t>(f - first_from) + 1];
    count += static_cast<std::int64_t>(piece.size());
  }
  for (std::size_t s = 1; s < starts.size(); ++s) starts[s] += starts[s - 1];
  SetLinks links;
  links.from.resize(static_cast<std::size_t>(count));
  links.to.resize(static_cast<std::size_t>(count));
  if (keep_values) {
    links.value.resize(static_cast<std::size_t>(count));
    links.overlap.resize(static_cast<std::size_t>(count));
  }
  std::vector<std::int64_t> fill(starts.begin(), starts.end() - 1);
  for (SetLinks& piece : pieces) {
    for (std::size_t e = 0; e < piece.size(); ++e) {
      const std::size_t at = static_cast<std::size_t>(fill[static_cast<std::size_t>(piece.from[e] - first_from)]++);
      links.from[at] = piece.from[e];
      links.to[at] = piece.to[e];
      if (keep_values) {
        links.value[at] = piece.value[e];
        links.overlap[at] = piece.overlap[e];
      }
    }
    // Releases the piece's storage as soon as it is copied, before the runs are sorted.
    piece = SetLinks();
  }
  std::vector<std::size_t> order;
  for (std::int64_t f = 0; f < span; ++f) {
    const std::size_t first = static_cast<std::size_t>(starts[static_cast<std::size_t>(f)]);
    const std::size_t last = static_cast<std::size_t>(starts[static_cast<std::size_t>(f) + 1]);
    if (last - first < 2 || std::is_sorted(links.to.begin() + first, links.to.begin() + last)) continue;
    // `order` holds positions in the whole result, and the sort compares through `links.to`, which
    // therefore must stay unchanged until it ends.
    order.resize(last - first);
    std::iota(order.begin(), order.end(), first);
    std::sort(order.begin(), order.end(), [&links](std::size_t x, std::size_t y) {
      return links.to[x] < links.to[y];
    });
    // The run is copied because writing it in place would overwrite entries still to be read. With
    // first = 4 and partners 9, 3, 7, the order 5, 6, 4 reads copies 1, 2, 0 and writes 3, 7, 9.
    const std::vector<std::int32_t> to(links.to.begin() + first, links.to.begin() + last);
    for (std::size_t q = 0; q < order.size(); ++q) links.to[first + q] = to[order[q] - first];
    if (keep_values) {
      const std::vector<double> value(links.value.begin() + first, links.value.begin() + last);
      const std::vector<std::int32_t> overlap(links.overlap.begin() + first, links.overlap.begin() + last);
      for (std::size_t q = 0; q < order.size(); ++q) {
        links.value[first + q] = value[order[q] - first];
        links.overlap[first + q] = overlap[order[q] - first];
      }
    }
  }
  return links;
}

}  // namespace link_search

}  // namespace velloria
