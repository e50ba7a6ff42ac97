#include "prefix_search.h"

#include <numeric>
#include <utility>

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

std::vector<std::int64_t> member_holders(const CompressedSetsView& sets) {
  std::vector<std::int64_t> holders(static_cast<std::size_t>(sets.universe), 0);
  const std::int64_t total = sets.total();
  for (std::int64_t k = 0; k < total; ++k) ++holders[static_cast<std::size_t>(sets.members[k])];
  return holders;
}

bool prefix_search_may_pay(double scan_pairs, std::int64_t memberships) {
  return scan_pairs >= kLeastScanPairs &&
         scan_pairs >= kPrefixCostPerMembership * static_cast<double>(memberships);
}

bool choose_prefix_search(const SearchWork& work, std::int64_t memberships) {
  const double fixed = kPrefixCostPerMembership * static_cast<double>(memberships);
  return kPrefixPairCost * work.prefix + fixed < work.scan;
}

std::int32_t SizeClassCounts::class_of(std::int64_t size) {
  if (size < 16) return static_cast<std::int32_t>(size);
  std::int32_t bits = 4;  // size < 2^(bits + 1)
  while ((size >> (bits + 1)) != 0) ++bits;
  return 16 + 4 * (bits - 4) + static_cast<std::int32_t>((size >> (bits - 2)) & 3);
}

SizeClassCounts::SizeClassCounts(std::vector<std::int32_t> row, std::int64_t n_rows,
                                 std::int64_t largest_size)
    : row_(std::move(row)),
      total_(row_.size(), 0),
      stride_(static_cast<std::size_t>(class_of(largest_size)) + 2),
      counts_(static_cast<std::size_t>(n_rows) * stride_, 0) {}

void SizeClassCounts::cumulate() {
  for (std::size_t at = 0; at < counts_.size(); at += stride_) {
    for (std::size_t c = 1; c < stride_; ++c) counts_[at + c] += counts_[at + c - 1];
  }
}

WindowCounts window_counts(const PrefixIndex& index, const std::vector<std::int32_t>& index_length) {
  const std::size_t n_members = index.entry_starts.size() - 1;
  const std::int64_t largest = index.size_at_rank.empty() ? 0 : index.size_at_rank.back();
  // Members with at most this many holders meet few pairs in either search,
  // and are counted without classes: the rows then number at most the
  // memberships over this.
  constexpr std::int64_t kClassedHolders = 64;
  std::vector<std::int64_t> holders(n_members, 0);
  for (std::size_t q = 0; q < index.size_at_rank.size(); ++q) {
    const std::int32_t* x = index.members.data() + index.starts[q];
    for (std::int64_t k = 0; k < index.size_at_rank[q]; ++k) ++holders[static_cast<std::size_t>(x[k])];
  }
  std::vector<std::int32_t> row(n_members, -1);
  std::int32_t n_rows = 0;
  for (std::size_t g = 0; g < n_members; ++g) {
    if (holders[g] > kClassedHolders) row[g] = n_rows++;
  }
  WindowCounts counts{SizeClassCounts(row, n_rows, largest), SizeClassCounts(row, n_rows, largest)};
  for (std::size_t q = 0; q < index.size_at_rank.size(); ++q) {
    const std::int64_t r = index.size_at_rank[q];
    const std::int32_t size_class = SizeClassCounts::class_of(r);
    const std::int32_t* x = index.members.data() + index.starts[q];
    for (std::int64_t k = 0; k < r; ++k) counts.all.add(x[k], size_class);
    for (std::int32_t p = 0; p < index_length[q]; ++p) counts.indexed.add(x[p], size_class);
  }
  counts.all.cumulate();
  counts.indexed.cumulate();
  return counts;
}

PrefixIndex::PrefixIndex(const CompressedSetsView& sets, const std::vector<std::int64_t>& holders,
                         const Execution& exec)
    : by_rank(ranks_by_size(sets)),
      size_at_rank(static_cast<std::size_t>(sets.n_sets)),
      starts(static_cast<std::size_t>(sets.n_sets) + 1, 0),
      probe_length(static_cast<std::size_t>(sets.n_sets), 0),
      window_start(static_cast<std::size_t>(sets.n_sets), 0) {
  // Members renumbered by rarity: fewest holders first, then by number.
  std::vector<std::int32_t> by_rarity(static_cast<std::size_t>(sets.universe));
  std::iota(by_rarity.begin(), by_rarity.end(), 0);
  std::stable_sort(by_rarity.begin(), by_rarity.end(), [&holders](std::int32_t x, std::int32_t y) {
    return holders[static_cast<std::size_t>(x)] < holders[static_cast<std::size_t>(y)];
  });
  std::vector<std::int32_t> rarity(static_cast<std::size_t>(sets.universe));
  for (std::size_t g = 0; g < by_rarity.size(); ++g) rarity[static_cast<std::size_t>(by_rarity[g])] = static_cast<std::int32_t>(g);
  for (std::int64_t q = 0; q < sets.n_sets; ++q) {
    size_at_rank[static_cast<std::size_t>(q)] = sets.size(by_rank[static_cast<std::size_t>(q)]);
    starts[static_cast<std::size_t>(q) + 1] = starts[static_cast<std::size_t>(q)] + size_at_rank[static_cast<std::size_t>(q)];
  }
  members.resize(static_cast<std::size_t>(sets.total()));
  const Execution run = exec.for_work(static_cast<double>(sets.total()) * 8);
  const std::int64_t n_tasks = std::min<std::int64_t>(sets.n_sets, 64 * run.threads());
  run_tasks(run, "ordering the members by rarity", n_tasks, [&](std::int64_t t, TaskContext& context) {
    const std::int64_t first = sets.n_sets * t / n_tasks;
    const std::int64_t last = sets.n_sets * (t + 1) / n_tasks;
    for (std::int64_t q = first; q < last; ++q) {
      const std::int32_t s = by_rank[static_cast<std::size_t>(q)];
      std::int32_t* out = members.data() + starts[static_cast<std::size_t>(q)];
      std::int32_t* end = out;
      for (const std::int32_t* g = sets.begin(s); g != sets.end(s); ++g) *end++ = rarity[static_cast<std::size_t>(*g)];
      std::sort(out, end);
      if (context.stopping(1 + 8 * (end - out))) return;
    }
  });
  entry_starts.assign(static_cast<std::size_t>(sets.universe) + 1, 0);
}

void PrefixIndex::build_index(const std::vector<std::int32_t>& index_length, Poll& poll) {
  const std::size_t n_sets = by_rank.size();
  std::fill(entry_starts.begin(), entry_starts.end(), 0);
  for (std::size_t q = 0; q < n_sets; ++q) {
    const std::int32_t* x = members.data() + starts[q];
    for (std::int32_t p = 0; p < index_length[q]; ++p) ++entry_starts[static_cast<std::size_t>(x[p]) + 1];
  }
  for (std::size_t g = 1; g < entry_starts.size(); ++g) entry_starts[g] += entry_starts[g - 1];
  entry_rank.resize(static_cast<std::size_t>(entry_starts.back()));
  std::vector<std::int64_t> fill(entry_starts.begin(), entry_starts.end() - 1);
  for (std::size_t q = 0; q < n_sets; ++q) {
    const std::int32_t* x = members.data() + starts[q];
    for (std::int32_t p = 0; p < index_length[q]; ++p) {
      const std::size_t at = static_cast<std::size_t>(fill[static_cast<std::size_t>(x[p])]++);
      entry_rank[at] = static_cast<std::int32_t>(q);
    }
    poll.work(1 + index_length[q]);
  }
}

double PrefixIndex::probe_work(std::int64_t q) const {
  const std::int32_t* x = members.data() + starts[static_cast<std::size_t>(q)];
  double work = 0;
  for (std::int32_t p = 0; p < probe_length[static_cast<std::size_t>(q)]; ++p) {
    work += static_cast<double>(entry_starts[static_cast<std::size_t>(x[p]) + 1] -
                                entry_starts[static_cast<std::size_t>(x[p])]);
  }
  return work;
}

}  // namespace link_search

}  // namespace velloria
