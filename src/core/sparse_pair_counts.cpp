// Each compared vector meets its partners only where it has a member: for
// vector i, every position p holding a member of i adds 1 to the count of
// each vector j >= i that also has one at p.  The work is the number of
// pairs of members sharing a position, far below k^2 * len for sparse data.
#include "sparse_pair_counts.h"

#include <algorithm>

#include "membership_rules.h"

namespace velloria {

namespace {

// Lists of indices, one per group: group g holds items[begin[g], end[g]),
// ascending.  Offsets fit 32 bits: callers keep the members within
// kMaxSparseMembers, and indices are below 2^31 as R's extents are.
struct OnesLists {
  std::vector<std::uint32_t> items;
  std::vector<std::uint32_t> begin;
  std::vector<std::uint32_t> end;
};

// Empty lists sized by `counts`, with `end` at each list's start so that
// appending through it fills the list.
OnesLists lists_sized_by(const std::vector<std::uint32_t>& counts,
                         std::uint64_t total) {
  OnesLists lists;
  lists.items.resize(total);
  lists.begin.resize(counts.size());
  lists.end.resize(counts.size());
  std::uint32_t at = 0;
  for (std::size_t g = 0; g < counts.size(); ++g) {
    lists.begin[g] = at;
    lists.end[g] = at;
    at += counts[g];
  }
  return lists;
}

// One scan of the column-major input fills the rows holding a member of
// each column and the columns holding a member of each row, both ascending.
template <typename Cells>
void index_ones(const typename Cells::value_type* x, std::int64_t n_rows,
                std::int64_t n_cols, OnesLists& rows_of_col,
                OnesLists& cols_of_row) {
  for (std::int64_t j = 0; j < n_cols; ++j) {
    const typename Cells::value_type* col = x + j * n_rows;
    for (std::int64_t i = 0; i < n_rows; ++i) {
      if (Cells::member(col[i])) {
        rows_of_col.items[rows_of_col.end[j]++] = static_cast<std::uint32_t>(i);
        cols_of_row.items[cols_of_row.end[i]++] = static_cast<std::uint32_t>(j);
      }
    }
  }
}

// `vectors` lists the positions of each compared vector's ones, `positions`
// the vectors having a one at each position.  Column i of `out` accumulates
// the counts of vector i with every j >= i.
void count_pairs(const OnesLists& vectors, OnesLists& positions,
                 std::int64_t k, double* out) {
  const std::uint32_t* partners = positions.items.data();
  for (std::int64_t i = 0; i < k; ++i) {
    double* counts = out + i * k;
    std::fill(counts + i, counts + k, 0.0);
    for (std::uint32_t q = vectors.begin[i]; q < vectors.end[i]; ++q) {
      const std::uint32_t p = vectors.items[q];
      // Vectors visit position p in ascending order, which is the order of
      // its list: the first entry not yet visited is i itself, and the
      // entries from there on are its partners j >= i.
      const std::uint32_t* j = partners + positions.begin[p]++;
      const std::uint32_t* stop = partners + positions.end[p];
      for (; j < stop; ++j) counts[*j] += 1.0;
    }
  }
}

}  // namespace

std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones) {
  // Two lists of the ones, each with a begin and an end per group.
  const std::uint64_t groups = static_cast<std::uint64_t>(n_rows + n_cols);
  return 2 * sizeof(std::uint32_t) * (ones + groups);
}

template <typename Cells>
void sparse_co_presence(const typename Cells::value_type* x,
                        std::int64_t n_rows, std::int64_t n_cols,
                        CompareAxis axis,
                        const std::vector<std::uint32_t>& row_ones,
                        const std::vector<std::uint32_t>& col_ones,
                        double* out) {
  std::uint64_t total = 0;
  for (std::uint32_t c : col_ones) total += c;
  OnesLists rows_of_col = lists_sized_by(col_ones, total);
  OnesLists cols_of_row = lists_sized_by(row_ones, total);
  index_ones<Cells>(x, n_rows, n_cols, rows_of_col, cols_of_row);
  if (axis == CompareAxis::columns) {
    count_pairs(rows_of_col, cols_of_row, n_cols, out);
  } else {
    count_pairs(cols_of_row, rows_of_col, n_rows, out);
  }
}

#define VELLORIA_INSTANTIATE(Cells)                                        \
  template void sparse_co_presence<Cells>(                                 \
      const Cells::value_type*, std::int64_t, std::int64_t, CompareAxis,     \
      const std::vector<std::uint32_t>&, const std::vector<std::uint32_t>&, \
      double*);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
