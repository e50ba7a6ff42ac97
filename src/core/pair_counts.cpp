#include "pair_counts.h"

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

template <typename Cells, bool kCountRows>
bool tally_columns(const typename Cells::value_type* x, std::int64_t n_rows,
                   std::int64_t n_cols, std::uint32_t* per_row,
                   std::uint32_t* per_col) {
  for (std::int64_t j = 0; j < n_cols; ++j) {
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

// One pass over `x` (n_rows x n_cols, column-major).  For a checked rule,
// returns false as soon as a column holds a cell that is neither a member
// nor a non-member; otherwise fills the tallies asked for and returns true.
template <typename Cells>
bool tally_ones(const typename Cells::value_type* x, std::int64_t n_rows,
                std::int64_t n_cols, bool count_rows, bool count_cols,
                OnesTally& tally) {
  tally.per_row.assign(count_rows ? static_cast<std::size_t>(n_rows) : 0, 0);
  tally.per_col.assign(count_cols ? static_cast<std::size_t>(n_cols) : 0, 0);
  std::uint32_t* per_col = count_cols ? tally.per_col.data() : nullptr;
  return count_rows ? tally_columns<Cells, true>(x, n_rows, n_cols,
                                                 tally.per_row.data(), per_col)
                    : tally_columns<Cells, false>(x, n_rows, n_cols, nullptr,
                                                  per_col);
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
                       CompareAxis axis, double* out, PairCounts& counts) {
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
                         by_columns || sparse_possible, tally)) {
    return false;
  }
  std::uint64_t ones = 0;
  for (std::uint32_t c : by_columns ? tally.per_col : tally.per_row) ones += c;
  const bool sparse_fits =
      sparse_possible && ones <= kMaxSparseMembers &&
      tally_bytes + sparse_index_bytes(n_rows, n_cols, ones) <= budget;
  const CountRoute route = choose_count_route(
      by_columns ? tally.per_row : tally.per_col, k, len, sparse_fits);
  if (route == CountRoute::sparse) {
    sparse_co_presence<Cells>(x, n_rows, n_cols, axis, tally.per_row,
                              tally.per_col, out);
  } else {
    bit_co_presence<Cells>(x, n_rows, n_cols, axis, out);
  }

  counts.k = k;
  counts.len = len;
  counts.ones = std::move(by_columns ? tally.per_col : tally.per_row);
  counts.r.resize(static_cast<std::size_t>(k));
  counts.z.resize(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i) {
    const std::int64_t members = counts.ones[i];
    counts.r[i] = static_cast<double>(members);
    counts.z[i] = static_cast<double>(len - members);
  }
  counts.co_presence_of = out;
  return true;
}

#define VELLORIA_INSTANTIATE(Cells)                                  \
  template bool count_co_presence<Cells>(                            \
      const Cells::value_type*, std::int64_t, std::int64_t, CompareAxis, \
      double*, PairCounts&);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
