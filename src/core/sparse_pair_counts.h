// Co-presence counts of a membership matrix from its members only (sparse
// co-occurrence).
#ifndef VELLORIA_CORE_SPARSE_PAIR_COUNTS_H
#define VELLORIA_CORE_SPARSE_PAIR_COUNTS_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "compare_axis.h"
#include "compressed_sets.h"
#include "task_runner.h"

namespace velloria {

// Bytes of the two indexes of the members (the compressed columns and their
// transpose) that index_members builds for `ones` members.
std::uint64_t sparse_index_bytes(std::int64_t n_rows, std::int64_t n_cols,
                                 std::uint64_t ones);

// For the k sets of `vectors` (their members are positions) and `positions`
// = transpose(vectors): writes the co-presence of every pair i <= j, as a
// double, into out[j + i * k] (column i of `out` from row i down).  The rest
// of `out` is not written.  The work is the number of pairs of members that
// share a position.
void co_presence_from_members(const CompressedSetsView& vectors,
                              const CompressedSetsView& positions,
                              const Execution& exec, double* out);

// The members of the compared vectors and, the other way round, the
// vectors holding each position.
struct MemberIndex {
  CompressedSets vectors;
  CompressedSets positions;
};

// The index of `x` (n_rows x n_cols, column-major) whose members under the
// rule `Cells` (membership_rules.h) number `col_ones` per column, for the
// compared vectors along `axis`.
template <typename Cells>
MemberIndex index_members(const typename Cells::value_type* x,
                          std::int64_t n_rows, std::int64_t n_cols,
                          CompareAxis axis,
                          const std::vector<std::uint32_t>& col_ones,
                          const Execution& exec);

// Vectors per task of the counting loops: enough tasks for the progress
// shown and for uneven vectors not to hold up the end of a threaded run.
inline std::int64_t vectors_per_task(std::int64_t k, const Execution& exec) {
  const std::int64_t n_tasks = std::min<std::int64_t>(
      k, std::max<std::int64_t>(64, 32 * static_cast<std::int64_t>(exec.threads())));
  return n_tasks == 0 ? 1 : (k + n_tasks - 1) / n_tasks;
}

// For every vector i of `vectors`, in independent tasks: the co-presence of
// i with every vector j >= i (`positions` = transpose(vectors)) counted
// into shared[j], then column(i, shared), which must leave every shared[j]
// at 0 again.  A whole column at a time lets the caller write the result's
// lower triangle column by column, in the order of memory.
template <typename Column>
void for_each_counted_column(const CompressedSetsView& vectors,
                             const CompressedSetsView& positions,
                             const Execution& exec, Column column) {
  const std::int64_t k = vectors.n_sets;
  double work = static_cast<double>(k) * static_cast<double>(k) / 2;
  for (std::int64_t p = 0; p < positions.n_sets; ++p) {
    const double c = static_cast<double>(positions.size(p));
    work += c * c / 2;
  }
  const Execution run = exec.for_work(work);
  const std::int64_t per_task = vectors_per_task(k, run);
  const std::int64_t n_tasks = (k + per_task - 1) / per_task;
  std::vector<std::vector<std::uint32_t>> scratch(
      static_cast<std::size_t>(task_slots(run, n_tasks)));
  run_tasks(run, "counting shared members", n_tasks,
            [&](std::int64_t t, TaskContext& context) {
    std::vector<std::uint32_t>& shared = scratch[static_cast<std::size_t>(context.slot())];
    if (shared.empty()) shared.assign(static_cast<std::size_t>(k), 0);
    std::uint32_t* counts = shared.data();
    const std::int64_t last = std::min(k, (t + 1) * per_task);
    for (std::int64_t i = t * per_task; i < last; ++i) {
      std::int64_t units = k - i;
      const std::int32_t vector = static_cast<std::int32_t>(i);
      for (const std::int32_t* p = vectors.begin(i); p != vectors.end(i); ++p) {
        // The holders of p are ascending: from vector i itself on, they are
        // its partners j >= i.
        const std::int32_t* j = std::lower_bound(positions.begin(*p), positions.end(*p), vector);
        units += positions.end(*p) - j;
        for (; j != positions.end(*p); ++j) ++counts[*j];
      }
      column(i, counts);
      if (context.stopping(units)) return;
    }
  });
}

// Copies the lower triangle of the k x k `out` into its upper triangle, tile
// by tile, in independent tasks.
void mirror_lower(std::int64_t k, const Execution& exec, double* out);

}  // namespace velloria

#endif
