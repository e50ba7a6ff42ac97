#include "kappa_links.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "kappa_finish.h"
#include "page_advice.h"

namespace velloria {

namespace {

// The rounding unit of doubles, 2^-53.
constexpr double kRoundingUnit = std::numeric_limits<double>::epsilon() / 2;

// Bound, in units of rounding times n, on how far the kappa that
// kappa_from_counts computes lies from the exact one: its operands carry at
// most a few roundings each, and 1 - p_e, the divisor, is at least 1 / (2 n)
// whenever it is not 0 (r_i z_j + r_j z_i >= n / 2 for sets of a universe
// of n), so the error is below 24 units times n.
constexpr double kKappaErrorUnits = 32;

// Margin of the screen and of the size windows below: far above that error
// for any universe of at most 2^31 members (under 6e-6).
constexpr double kMargin = 1e-4;

// Blocks per thread, so that uneven rows do not hold up the end of the run.
constexpr std::int64_t kBlocksPerThread = 32;

// Whether a pair reaches the threshold, and its kappa.  The exact kappa of
// sets of sizes r_i and r_j sharing a members is 2 num / den with
// num = a n - r_i r_j and den = r_i z_j + r_j z_i, integers computed exactly
// in 64 bits (each product is below 2^62).  Pairs whose exact kappa lies
// below the threshold by more than the margin are refused without
// division; the others get the dense route's cell value and its test.
class LinkTest {
public:
  LinkTest(std::int64_t n, const LinkQuery& query)
      : n_(n), cell_(n, query.min_overlap), threshold_(query.threshold),
        low_(query.threshold - kMargin), min_overlap_(query.min_overlap) {}

  bool linked(std::int64_t a, std::int64_t r_i, std::int64_t r_j,
              double* kappa) const {
    if (a < min_overlap_) return false;  // NA, which never links
    const std::int64_t num = a * n_ - r_i * r_j;
    const std::int64_t den = r_i * (n_ - r_j) + r_j * (n_ - r_i);
    if (den != 0 && 2.0 * static_cast<double>(num) < low_ * static_cast<double>(den)) {
      return false;
    }
    const double value =
        cell_(static_cast<double>(a), static_cast<double>(n_ - r_i - r_j + a),
              static_cast<double>(r_i), static_cast<double>(r_j),
              static_cast<double>(n_ - r_i), static_cast<double>(n_ - r_j));
    if (!(value >= threshold_)) return false;
    *kappa = value;
    return true;
  }

  // The sizes r_j that a set of size r_i can link with: kappa is at most
  // its value at a = min(r_i, r_j), which falls as r_j moves away from r_i
  // either way.  Solved for the threshold less the margin and widened by a
  // member, so no size that can link is left out; r_i itself always is in.
  void size_window(std::int64_t r_i, std::int64_t* smallest, std::int64_t* largest) const {
    const double r = static_cast<double>(r_i);
    const double n = static_cast<double>(n_);
    const double t = low_;
    *smallest = 0;
    *largest = n_;
    if (!(t > 0) || r_i == 0) return;
    // r_j >= r_i: 2 r_i (n - r_j) >= t (r_i z_j + r_j z_i) at a = r_i.
    const double above = 2 * r + t * (n - 2 * r);
    if (above > 0) {
      const double bound = r * n * (2 - t) / above;
      if (bound < n) *largest = std::max<std::int64_t>(r_i, static_cast<std::int64_t>(bound * (1 + 1e-9)) + 1);
    }
    // r_j <= r_i: the same with the roles swapped, at a = r_j.
    const double below = (2 - t) * (n - r) + t * r;
    if (below > 0) {
      const double bound = t * r * n / below;
      *smallest = std::min<std::int64_t>(
          r_i, std::max<std::int64_t>(0, static_cast<std::int64_t>(bound * (1 - 1e-9)) - 1));
    }
  }

private:
  std::int64_t n_;
  KappaCell cell_;
  double threshold_;
  double low_;
  int min_overlap_;
};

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

  RankedSets(const CompressedSetsView& sets_, Poll& poll)
      : sets(sets_),
        by_rank(static_cast<std::size_t>(sets.n_sets)),
        size_at_rank(static_cast<std::size_t>(sets.n_sets)),
        holder_starts(static_cast<std::size_t>(sets.universe) + 1, 0),
        later_holders(static_cast<std::size_t>(sets.n_sets)) {
    std::iota(by_rank.begin(), by_rank.end(), 0);
    std::stable_sort(by_rank.begin(), by_rank.end(), [this](std::int32_t x, std::int32_t y) {
      return sets.size(x) < sets.size(y);
    });
    const std::int64_t total = sets.total();
    for (std::int64_t k = 0; k < total; ++k) ++holder_starts[static_cast<std::size_t>(sets.members[k]) + 1];
    for (std::size_t g = 1; g < holder_starts.size(); ++g) holder_starts[g] += holder_starts[g - 1];
    poll.work(total);
    holders.resize(static_cast<std::size_t>(total));
    place.resize(static_cast<std::size_t>(total));
    std::vector<std::int64_t> fill(holder_starts.begin(), holder_starts.end() - 1);
    for (std::int64_t q = 0; q < sets.n_sets; ++q) {
      const std::int32_t s = by_rank[static_cast<std::size_t>(q)];
      size_at_rank[static_cast<std::size_t>(q)] = sets.size(s);
      std::int64_t later = 0;
      for (std::int64_t k = sets.starts[s]; k < sets.starts[s + 1]; ++k) {
        const std::int32_t m = sets.members[k];
        later += holder_starts[static_cast<std::size_t>(m) + 1] - fill[m];
        place[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(fill[m]);
        holders[static_cast<std::size_t>(fill[m]++)] = static_cast<std::int32_t>(q);
      }
      later_holders[static_cast<std::size_t>(q)] = static_cast<double>(later);
      poll.work(sets.size(s) + 1);
    }
  }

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
  double kappa;
};

// Scratch of one worker: shared-member counts per column rank, the ranks
// touched so far (room for all), and the links of the current row.
struct Scratch {
  std::vector<std::uint32_t> shared;
  std::vector<std::int32_t> touched;
  std::vector<Found> found;
};

// Counts one list of holders, [c, stop), up to rank `hi`, into `shared`; a
// rank met for the first time is appended to `touched` without a branch
// (written always, kept when new).  Returns the holders counted.
inline std::int64_t count_holders(const std::int32_t* c, const std::int32_t* stop,
                                  std::int32_t hi, std::uint32_t* shared,
                                  std::int32_t* touched, std::int64_t& n_touched) {
  const std::int32_t* first = c;
  for (; c < stop; ++c) {
    const std::int32_t rank = *c;
    if (rank >= hi) break;
    const std::uint32_t before = shared[rank]++;
    touched[n_touched] = rank;
    n_touched += before == 0 ? 1 : 0;
  }
  return c - first;
}

// Sorts the links by (from, to) in place: a counting sort by `from`, whose
// range is [first_from, first_from + span), then each run by `to`.
KappaLinks sorted_links(std::vector<KappaLinks>& pieces, std::int64_t first_from,
                        std::int64_t span, bool keep_values) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(span) + 1, 0);
  std::int64_t count = 0;
  for (const KappaLinks& piece : pieces) {
    for (const std::int32_t f : piece.from) ++starts[static_cast<std::size_t>(f - first_from) + 1];
    count += static_cast<std::int64_t>(piece.size());
  }
  for (std::size_t s = 1; s < starts.size(); ++s) starts[s] += starts[s - 1];
  KappaLinks links;
  links.from.resize(static_cast<std::size_t>(count));
  links.to.resize(static_cast<std::size_t>(count));
  if (keep_values) {
    links.kappa.resize(static_cast<std::size_t>(count));
    links.overlap.resize(static_cast<std::size_t>(count));
  }
  std::vector<std::int64_t> fill(starts.begin(), starts.end() - 1);
  for (KappaLinks& piece : pieces) {
    for (std::size_t e = 0; e < piece.size(); ++e) {
      const std::size_t at = static_cast<std::size_t>(fill[static_cast<std::size_t>(piece.from[e] - first_from)]++);
      links.from[at] = piece.from[e];
      links.to[at] = piece.to[e];
      if (keep_values) {
        links.kappa[at] = piece.kappa[e];
        links.overlap[at] = piece.overlap[e];
      }
    }
    piece = KappaLinks();
  }
  std::vector<std::size_t> order;
  for (std::int64_t f = 0; f < span; ++f) {
    const std::size_t first = static_cast<std::size_t>(starts[static_cast<std::size_t>(f)]);
    const std::size_t last = static_cast<std::size_t>(starts[static_cast<std::size_t>(f) + 1]);
    if (last - first < 2 || std::is_sorted(links.to.begin() + first, links.to.begin() + last)) continue;
    order.resize(last - first);
    std::iota(order.begin(), order.end(), first);
    std::sort(order.begin(), order.end(), [&links](std::size_t x, std::size_t y) {
      return links.to[x] < links.to[y];
    });
    const std::vector<std::int32_t> to(links.to.begin() + first, links.to.begin() + last);
    for (std::size_t q = 0; q < order.size(); ++q) links.to[first + q] = to[order[q] - first];
    if (keep_values) {
      const std::vector<double> kappa(links.kappa.begin() + first, links.kappa.begin() + last);
      const std::vector<std::int32_t> overlap(links.overlap.begin() + first, links.overlap.begin() + last);
      for (std::size_t q = 0; q < order.size(); ++q) {
        links.kappa[first + q] = kappa[order[q] - first];
        links.overlap[first + q] = overlap[order[q] - first];
      }
    }
  }
  return links;
}

// The search of both kinds of block.  On the diagonal (`diagonal`, rows and
// cols the same sets at the same offset) each unordered pair is found once,
// from the set of lower rank; off it, every pair of a row set and a column
// set is found.
KappaLinks search(const CompressedSetsView& rows, std::int64_t row_offset,
                  const CompressedSetsView& cols, std::int64_t col_offset,
                  bool diagonal, const LinkQuery& query, const Execution& exec) {
  const std::int64_t n = rows.universe;
  if (std::isnan(query.threshold) || query.threshold > 1 || rows.n_sets == 0 ||
      cols.n_sets == 0) {
    return KappaLinks();  // kappa never exceeds 1
  }
  const bool every_pair = !(query.threshold > kKappaErrorUnits * kRoundingUnit *
                                                   static_cast<double>(n));
  const LinkTest test(n, query);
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
  const std::int64_t wanted = std::min<std::int64_t>(
      rows.n_sets, std::max<std::int64_t>(64, kBlocksPerThread * run.threads()));
  std::vector<std::int64_t> task_start{0};  // first row of each task
  for (std::int64_t t = 1; t < wanted; ++t) {
    const double target = cumulative.back() * static_cast<double>(t) / static_cast<double>(wanted);
    const std::int64_t q = std::upper_bound(cumulative.begin(), cumulative.end(), target) -
                           cumulative.begin() - 1;
    if (q > task_start.back()) task_start.push_back(q);
  }
  task_start.push_back(rows.n_sets);
  const std::int64_t n_tasks = static_cast<std::int64_t>(task_start.size()) - 1;
  cumulative = std::vector<double>();
  std::vector<KappaLinks> pieces(static_cast<std::size_t>(n_tasks));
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
    KappaLinks& piece = pieces[static_cast<std::size_t>(t)];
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
      double kappa = 0;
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
            if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &kappa)) {
              own.found.push_back(Found{c, static_cast<std::int32_t>(a), kappa});
            }
          }
          units += hi - lo;
        } else {
          for (std::int64_t e = 0; e < n_touched; ++e) {
            const std::int32_t c = touched[e];
            const std::int64_t a = shared[c];
            if (test.linked(a, r_i, ranked.size_at_rank[static_cast<std::size_t>(c)], &kappa)) {
              own.found.push_back(Found{c, static_cast<std::int32_t>(a), kappa});
            }
          }
          // Two sets without members: kappa undefined, 1.
          if (r_i == 0) {
            for (std::int32_t c = lo; c < std::min(hi, empty_end); ++c) {
              if (test.linked(0, 0, 0, &kappa)) own.found.push_back(Found{c, 0, kappa});
            }
          }
          units += n_touched;
        }
        for (std::int64_t e = 0; e < n_touched; ++e) shared[touched[e]] = 0;
      }
      const std::int64_t i = row_offset + r;
      for (const Found& f : own.found) {
        const std::int64_t j = col_offset + ranked.by_rank[static_cast<std::size_t>(f.rank)];
        piece.from.push_back(static_cast<std::int32_t>(std::min(i, j)));
        piece.to.push_back(static_cast<std::int32_t>(std::max(i, j)));
        if (query.keep_values) {
          piece.kappa.push_back(f.kappa);
          piece.overlap.push_back(f.overlap);
        }
      }
      if (context.stopping(units)) return;
    }
  });
  // On the diagonal a pair may start at any set of the block; off it, at
  // the row sets.
  return sorted_links(pieces, row_offset, rows.n_sets, query.keep_values);
}

}  // namespace

KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset, const LinkQuery& query,
                            const Execution& exec) {
  return search(rows, row_offset, rows, row_offset, true, query, exec);
}

KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset,
                            const CompressedSetsView& cols,
                            std::int64_t col_offset, const LinkQuery& query,
                            const Execution& exec) {
  return search(rows, row_offset, cols, col_offset, false, query, exec);
}

}  // namespace velloria
