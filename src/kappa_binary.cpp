#include "kappa_binary.h"

#include "kappa_bit_counts.h"
#include "kappa_finish.h"
#include "kappa_sparse_counts.h"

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
// route takes 1/64 of them.
constexpr std::uint64_t kSparseShare = 8;

template <bool kCountRows>
bool tally_columns(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                   std::uint32_t* per_row, std::uint32_t* per_col) {
  for (std::int64_t j = 0; j < n_cols; ++j) {
    const double* col = x + j * n_rows;
    // Counting the zeros as well keeps the loop free of branches: the
    // column is 0/1 exactly when they add up (NaN equals neither).
    std::uint32_t ones = 0;
    std::uint32_t zeros = 0;
    for (std::int64_t i = 0; i < n_rows; ++i) {
      const double v = col[i];
      const std::uint32_t one = v == 1.0;
      ones += one;
      zeros += v == 0.0;
      if (kCountRows) per_row[i] += one;
    }
    if (static_cast<std::int64_t>(ones) + zeros != n_rows) return false;
    if (per_col != nullptr) per_col[j] = ones;
  }
  return true;
}

std::uint64_t input_bytes(std::int64_t n_rows, std::int64_t n_cols) {
  return static_cast<std::uint64_t>(n_rows) *
         static_cast<std::uint64_t>(n_cols) * sizeof(double);
}

}  // namespace

bool tally_ones(const double* x, std::int64_t n_rows, std::int64_t n_cols,
                bool count_rows, bool count_cols, OnesTally& tally) {
  tally.per_row.assign(count_rows ? static_cast<std::size_t>(n_rows) : 0, 0);
  tally.per_col.assign(count_cols ? static_cast<std::size_t>(n_cols) : 0, 0);
  std::uint32_t* per_col = count_cols ? tally.per_col.data() : nullptr;
  return count_rows
             ? tally_columns<true>(x, n_rows, n_cols, tally.per_row.data(),
                                   per_col)
             : tally_columns<false>(x, n_rows, n_cols, nullptr, per_col);
}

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

bool binary_kappa_matrix(const double* x, std::int64_t n_rows,
                         std::int64_t n_cols, KappaAxis axis, int min_overlap,
                         double* out) {
  const bool by_columns = axis == KappaAxis::columns;
  const std::int64_t k = by_columns ? n_cols : n_rows;
  const std::int64_t len = by_columns ? n_rows : n_cols;
  const std::uint64_t budget = input_bytes(n_rows, n_cols) / kSparseShare;
  // Tallying the positions costs 4 bytes each: skip it where even an empty
  // sparse index would exceed the budget (very long, very few vectors).
  const std::uint64_t tally_bytes =
      sizeof(std::uint32_t) * static_cast<std::uint64_t>(n_rows + n_cols);
  const bool sparse_possible =
      tally_bytes + sparse_index_bytes(n_rows, n_cols, 0) <= budget;

  OnesTally tally;
  if (!tally_ones(x, n_rows, n_cols, !by_columns || sparse_possible,
                  by_columns || sparse_possible, tally)) {
    return false;
  }
  const std::vector<std::uint32_t>& vector_ones =
      by_columns ? tally.per_col : tally.per_row;
  std::uint64_t ones = 0;
  for (std::uint32_t c : vector_ones) ones += c;
  const bool sparse_fits =
      sparse_possible &&
      tally_bytes + sparse_index_bytes(n_rows, n_cols, ones) <= budget;
  const CountRoute route = choose_count_route(
      by_columns ? tally.per_row : tally.per_col, k, len, sparse_fits);

  // Co-presence of pair i <= j lands in out[j + i * k]; the finish reads it
  // there and overwrites it with the pair's kappa.
  if (route == CountRoute::sparse) {
    sparse_co_presence(x, n_rows, n_cols, axis, tally.per_row, tally.per_col,
                       out);
  } else {
    bit_co_presence(x, n_rows, n_cols, axis, out);
  }
  std::vector<double> r(static_cast<std::size_t>(k));
  std::vector<double> z(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i) {
    r[i] = static_cast<double>(vector_ones[i]);
    z[i] = static_cast<double>(len - static_cast<std::int64_t>(vector_ones[i]));
  }
  const std::uint32_t* ones_of = vector_ones.data();
  fill_kappa(
      k, len, r.data(), z.data(),
      [out, k](std::int64_t i, std::int64_t j) { return out[j + i * k]; },
      [out, k, len, ones_of](std::int64_t i, std::int64_t j) {
        // Both absent: len minus the positions where either is present.
        const std::int64_t a = static_cast<std::int64_t>(out[j + i * k]);
        return static_cast<double>(len - static_cast<std::int64_t>(ones_of[i]) -
                                   static_cast<std::int64_t>(ones_of[j]) + a);
      },
      min_overlap, out);
  return true;
}

}  // namespace velloria
