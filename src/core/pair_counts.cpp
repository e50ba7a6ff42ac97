#include "pair_counts.h"

#include <algorithm>
#include <atomic>

#include "bit_pair_counts.h"
#include "membership_rules.h"
#include "sparse_pair_counts.h"

namespace velloria {

namespace {

// Relative cost of one step of each route (a scattered increment of the
// sparse route, one word pair of the bit route), as measured on dense and
// sparse random data with the data in cache: about 1 ns against 0.45 ns.
// Without a popcount instruction a word costs several times more.
constexpr double kSparseStepCost = 1.0;
constexpr double kWordCostHardware = 0.45;
constexpr double kWordCostPortable = 4.0;

// The sparse route may use at most this share of the input's bytes; the bit
// route takes 1/64 of a double input's (one word per vector when vectors are
// shorter than 64, which the k x k result dwarfs).
constexpr std::uint64_t kSparseShare = 8;

// Members of each row and of each column; a vector left empty was not asked
// for.
struct OnesTally {
  std::vector<std::uint32_t> per_row;
  std::vector<std::uint32_t> per_col;
};

// Columns [first, last) of `x`: their members into per_col (when asked for)
// and added to per_row (when given).  For a checked rule, returns false as
// soon as a column holds a cell that is neither a member nor a non-member.
template <typename Cells, bool kCountRows>
bool tally_columns(const typename Cells::value_type* x, std::int64_t n_rows,
                   std::int64_t first, std::int64_t last,
                   std::uint32_t* per_row, std::uint32_t* per_col) {
  for (std::int64_t j = first; j < last; ++j) {
    const typename Cells::value_type* col = x + j * n_rows;
    // Counting the non-members as well keeps the loop free of branches: a
    // checked column is admitted exactly when they add up.
    std::uint32_t ones = 0;
    std::uint32_t zeros = 0;
    for (std::int64_t i = 0; i < n_rows; ++i) {
      const auto v = col[i];
      const std::uint32_t one = Cells::member(v);
      ones += one;
      if (Cells::kChecked) zeros += Cells::non_member(v);
      if (kCountRows) per_row[i] += one;
    }
    if (Cells::kChecked && static_cast<std::int64_t>(ones) + zeros != n_rows) {
      return false;
    }
    if (per_col != nullptr) per_col[j] = ones;
  }
  return true;
}

// One pass over `x` (n_rows x n_cols, column-major), split by columns; each
// worker adds its rows into its own tally, summed at the end.  For a checked
// rule, returns false when a cell is neither a member nor a non-member;
// otherwise fills the tallies asked for and returns true.
template <typename Cells>
bool tally_ones(const typename Cells::value_type* x, std::int64_t n_rows,
                std::int64_t n_cols, bool count_rows, bool count_cols,
                const Execution& exec, OnesTally& tally) {
  tally.per_col.assign(count_cols ? static_cast<std::size_t>(n_cols) : 0, 0);
  std::uint32_t* per_col = count_cols ? tally.per_col.data() : nullptr;
  const std::int64_t per_task = std::max<std::int64_t>(
      1, (std::int64_t{1} << 22) / std::max<std::int64_t>(1, n_rows));
  const std::int64_t n_tasks = (n_cols + per_task - 1) / per_task;
  const Execution scan = exec.for_work(static_cast<double>(n_rows) * n_cols);
  std::vector<std::vector<std::uint32_t>> rows_of(
      static_cast<std::size_t>(task_slots(scan, n_tasks)));
  std::atomic<bool> admitted{true};
  run_tasks(scan, "reading the matrix", n_tasks,
            [&](std::int64_t t, TaskContext& context) {
    if (!admitted.load(std::memory_order_relaxed)) return;  // the answer is known
    const std::int64_t first = t * per_task;
    const std::int64_t last = std::min(n_cols, first + per_task);
    bool ok;
    if (count_rows) {
      std::vector<std::uint32_t>& rows = rows_of[static_cast<std::size_t>(context.slot())];
      if (rows.empty()) rows.assign(static_cast<std::size_t>(n_rows), 0);
      ok = tally_columns<Cells, true>(x, n_rows, first, last, rows.data(), per_col);
    } else {
      ok = tally_columns<Cells, false>(x, n_rows, first, last, nullptr, per_col);
    }
    if (!ok) admitted.store(false);
    context.stopping((last - first) * n_rows);
  });
  if (!admitted.load()) return false;
  tally.per_row.assign(count_rows ? static_cast<std::size_t>(n_rows) : 0, 0);
  for (const std::vector<std::uint32_t>& rows : rows_of) {
    for (std::size_t i = 0; i < rows.size(); ++i) tally.per_row[i] += rows[i];
  }
  return true;
}

void describe_counts(std::vector<std::uint32_t> ones, std::int64_t len,
                     const double* out, PairCounts& counts) {
  counts.k = static_cast<std::int64_t>(ones.size());
  counts.len = len;
  counts.ones = std::move(ones);
  counts.r.resize(counts.ones.size());
  counts.z.resize(counts.ones.size());
  for (std::size_t i = 0; i < counts.ones.size(); ++i) {
    const std::int64_t members = counts.ones[i];
    counts.r[i] = static_cast<double>(members);
    counts.z[i] = static_cast<double>(len - members);
  }
  counts.co_presence_of = out;
}

}  // namespace

CountRoute choose_count_route(const std::vector<std::uint32_t>& position_ones,
                              std::int64_t k, std::int64_t len,
                              bool sparse_fits) {
  if (!sparse_fits) return CountRoute::bits;
  double sparse_steps = 0;
  for (std::uint32_t c : position_ones) {
    const double ones = static_cast<double>(c);
    sparse_steps += ones * (ones + 1) / 2;
  }
  const double kk = static_cast<double>(k);
  const double words = static_cast<double>((len + 63) / 64);
  const double word_pairs = kk * (kk + 1) / 2 * words;
  const double word_cost =
      has_hardware_popcount() ? kWordCostHardware : kWordCostPortable;
  return sparse_steps * kSparseStepCost <= word_pairs * word_cost
             ? CountRoute::sparse
             : CountRoute::bits;
}

template <typename Cells>
bool count_co_presence(const typename Cells::value_type* x,
                       std::int64_t n_rows, std::int64_t n_cols,
                       CompareAxis axis, const Execution& exec, double* out,
                       PairCounts& counts, bool index_only) {
  const bool by_columns = axis == CompareAxis::columns;
  const std::int64_t k = by_columns ? n_cols : n_rows;
  const std::int64_t len = by_columns ? n_rows : n_cols;
  // Divided before it is scaled to bytes, so that no extent R allows can
  // overflow it.
  const std::uint64_t budget = static_cast<std::uint64_t>(n_rows) *
                               static_cast<std::uint64_t>(n_cols) /
                               kSparseShare *
                               sizeof(typename Cells::value_type);
  // Tallying the positions costs 4 bytes each: skip it where even an empty
  // sparse index would exceed the budget (very long, very few vectors).
  const std::uint64_t tally_bytes =
      sizeof(std::uint32_t) * static_cast<std::uint64_t>(n_rows + n_cols);
  const bool sparse_possible =
      tally_bytes + sparse_index_bytes(n_rows, n_cols, 0) <= budget;

  OnesTally tally;
  if (!tally_ones<Cells>(x, n_rows, n_cols, !by_columns || sparse_possible,
                         by_columns || sparse_possible, exec, tally)) {
    return false;
  }
  std::uint64_t ones = 0;
  for (std::uint32_t c : by_columns ? tally.per_col : tally.per_row) ones += c;
  // The compressed members are numbered in 32 bits.
  const bool sparse_fits =
      sparse_possible && ones <= 2147483647ULL &&
      tally_bytes + sparse_index_bytes(n_rows, n_cols, ones) <= budget;
  const CountRoute route = choose_count_route(
      by_columns ? tally.per_row : tally.per_col, k, len, sparse_fits);
  if (route == CountRoute::sparse) {
    counts.index = index_members<Cells>(x, n_rows, n_cols, axis, tally.per_col, exec);
    if (index_only) {
      counts.counted = false;
    } else {
      co_presence_from_members(counts.index.vectors.view(),
                               counts.index.positions.view(), exec, out);
      counts.index = MemberIndex();
    }
  } else {
    bit_co_presence<Cells>(x, n_rows, n_cols, axis, exec, out);
  }
  describe_counts(std::move(by_columns ? tally.per_col : tally.per_row), len,
                  out, counts);
  return true;
}

PairCounts count_set_co_presence(const CompressedSetsView& sets,
                                 const Execution& exec, double* out) {
  PairCounts counts;
  counts.index.positions = transpose(sets, exec);
  const CompressedSetsView positions = counts.index.positions.view();
  std::vector<std::uint32_t> position_ones(static_cast<std::size_t>(positions.n_sets));
  for (std::int64_t p = 0; p < positions.n_sets; ++p) {
    position_ones[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(positions.size(p));
  }
  if (choose_count_route(position_ones, sets.n_sets, sets.universe, true) ==
      CountRoute::sparse) {
    counts.counted = false;
  } else {
    counts.index = MemberIndex();
    bit_co_presence_of_sets(sets, exec, out);
  }
  std::vector<std::uint32_t> ones(static_cast<std::size_t>(sets.n_sets));
  for (std::int64_t s = 0; s < sets.n_sets; ++s) {
    ones[static_cast<std::size_t>(s)] = static_cast<std::uint32_t>(sets.size(s));
  }
  describe_counts(std::move(ones), sets.universe, out, counts);
  return counts;
}

#define VELLORIA_INSTANTIATE(Cells)                                  \
  template bool count_co_presence<Cells>(                            \
      const Cells::value_type*, std::int64_t, std::int64_t, CompareAxis, \
      const Execution&, double*, PairCounts&, bool);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
