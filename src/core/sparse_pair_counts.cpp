// Each compared vector meets its partners only where it has a member: for
// vector i, every position p holding a member of i adds 1 to the count of
// each vector j >= i that also has one at p.  The work is the number of
// pairs of members sharing a position, far below k^2 * len for sparse data.
// Vectors are counted in independent blocks, each writing only its own
// columns of the result.
#include "sparse_pair_counts.h"

#include <algorithm>

#include "membership_rules.h"

namespace velloria {

namespace {

// Columns of the input per task of the scan.
std::int64_t columns_per_task(std::int64_t n_rows) {
  return std::max<std::int64_t>(1, (std::int64_t{1} << 22) / std::max<std::int64_t>(1, n_rows));
}

}  // namespace

std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones) {
  // Two lists of the members, each with an offset per group.
  const std::uint64_t groups = static_cast<std::uint64_t>(n_rows + n_cols + 2);
  return 2 * sizeof(std::int32_t) * ones + sizeof(std::int64_t) * groups;
}

void co_presence_from_members(const CompressedSetsView& vectors,
                              const CompressedSetsView& positions,
                              const Execution& exec, double* out) {
  const std::int64_t k = vectors.n_sets;
  double pair_work = 0;
  for (std::int64_t p = 0; p < positions.n_sets; ++p) {
    const double c = static_cast<double>(positions.size(p));
    pair_work += c * (c + 1) / 2;
  }
  const Execution run = exec.for_work(pair_work + static_cast<double>(k) * k / 2);
  const std::int64_t per_task = vectors_per_task(k, run);
  const std::int64_t n_tasks = (k + per_task - 1) / per_task;
  run_tasks(run, "counting shared members", n_tasks,
            [&](std::int64_t t, TaskContext& context) {
    const std::int64_t first = t * per_task;
    const std::int64_t last = std::min(k, first + per_task);
    for (std::int64_t i = first; i < last; ++i) {
      double* counts = out + i * k;
      std::fill(counts + i, counts + k, 0.0);
      std::int64_t units = k - i;
      const std::int32_t vector = static_cast<std::int32_t>(i);
      for (const std::int32_t* p = vectors.begin(i); p != vectors.end(i); ++p) {
        // The holders of p are ascending: from vector i itself on, they are
        // its partners j >= i.
        const std::int32_t* j = std::lower_bound(positions.begin(*p), positions.end(*p), vector);
        const std::int32_t* stop = positions.end(*p);
        units += stop - j;
        for (; j < stop; ++j) counts[*j] += 1.0;
      }
      if (context.stopping(units)) return;
    }
  });
}

void mirror_lower(std::int64_t k, const Execution& exec, double* out) {
  constexpr std::int64_t tile = 64;
  const std::int64_t n_tiles = (k + tile - 1) / tile;
  run_tasks(exec.for_work(static_cast<double>(k) * k / 2), "finishing", n_tiles,
            [&](std::int64_t t, TaskContext& context) {
    // Tile column t of the upper triangle: rows i < j, j in the tile.
    const std::int64_t j0 = t * tile;
    const std::int64_t j1 = std::min(k, j0 + tile);
    for (std::int64_t i0 = 0; i0 < j1; i0 += tile) {
      for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t i1 = std::min(i0 + tile, j);
        for (std::int64_t i = i0; i < i1; ++i) out[i + j * k] = out[j + i * k];
      }
      if (context.stopping(tile * tile)) return;
    }
  });
}

template <typename Cells>
MemberIndex index_members(const typename Cells::value_type* x,
                          std::int64_t n_rows, std::int64_t n_cols,
                          CompareAxis axis,
                          const std::vector<std::uint32_t>& col_ones,
                          const Execution& exec) {
  // The rows holding a member of each column, ascending, one scan of the
  // input split by columns; then the columns of each row by transposing.
  CompressedSets columns;
  columns.universe = n_rows;
  columns.starts.assign(static_cast<std::size_t>(n_cols) + 1, 0);
  for (std::int64_t j = 0; j < n_cols; ++j) {
    columns.starts[j + 1] = columns.starts[j] + col_ones[j];
  }
  columns.members.resize(static_cast<std::size_t>(columns.starts[n_cols]));
  const std::int64_t per_task = columns_per_task(n_rows);
  const Execution scan = exec.for_work(static_cast<double>(n_rows) * n_cols);
  run_tasks(scan, "reading the matrix", (n_cols + per_task - 1) / per_task,
            [&](std::int64_t t, TaskContext& context) {
    const std::int64_t last = std::min(n_cols, (t + 1) * per_task);
    for (std::int64_t j = t * per_task; j < last; ++j) {
      const typename Cells::value_type* col = x + j * n_rows;
      std::int32_t* rows = columns.members.data() + columns.starts[j];
      for (std::int64_t i = 0; i < n_rows; ++i) {
        if (Cells::member(col[i])) *rows++ = static_cast<std::int32_t>(i);
      }
      if (context.stopping(n_rows)) return;
    }
  });
  CompressedSets rows = transpose(columns.view(), exec);
  MemberIndex index;
  if (axis == CompareAxis::columns) {
    index.vectors = std::move(columns);
    index.positions = std::move(rows);
  } else {
    index.vectors = std::move(rows);
    index.positions = std::move(columns);
  }
  return index;
}

#define VELLORIA_INSTANTIATE(Cells)                                        \
  template MemberIndex index_members<Cells>(                               \
      const Cells::value_type*, std::int64_t, std::int64_t, CompareAxis,     \
      const std::vector<std::uint32_t>&, const Execution&);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
