/*
 * Turns sets into condensed distances 1 - s and a list of the pairs whose s reaches a threshold.
 * The two public functions only supply the formula for s; one shared template does the rest. It
 * transposes the sets so that each member lists the sets holding it, counts the members a row
 * shares with later sets by walking those lists, then passes each count and the two sizes to the
 * formula. Tasks take consecutive blocks of rows and write separate stretches of the distances,
 * while their links are gathered per task and joined in task order.
 */
#include "linkage_distances.h"

#include "similarity_cell.h"

#include <algorithm>
#include <cmath>

namespace velloria {

namespace {

// Tasks per thread, so that uneven rows do not hold up the end of the run.
constexpr std::int64_t kTasksPerThread = 16;

// Rows [first, last) of the condensed matrix: row i holds the pairs (i, j),
// j > i.  Cut so that every task has about the same number of pairs.
std::vector<std::int64_t> row_blocks(std::int64_t n, std::int64_t n_tasks) {
  std::vector<std::int64_t> bounds{0};
  const double pairs = static_cast<double>(n) * static_cast<double>(n - 1) / 2;
  const double per_task = pairs / static_cast<double>(n_tasks);
  double taken = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    taken += static_cast<double>(n - 1 - i);
    // The running total is held against the goal of all blocks so far, so one block's excess is
    // not passed on. For n = 5 and n_tasks = 2 the goal is 5 pairs a block: the bounds become 0,
    // 2, 4, 5, which is three blocks, of 7, 3 and 0 pairs.
    if (taken >= per_task * static_cast<double>(bounds.size()) && i + 1 < n) {
      bounds.push_back(i + 1);
    }
  }
  bounds.push_back(n);
  return bounds;
}

// The distances 1 - value(shared, r_i, r_j) of every pair of `sets`.
template <typename Value>
LinkageDistances linkage_distances(const CompressedSetsView& sets, double link_threshold,
                                   const Execution& exec, const Value& value) {
  const std::int64_t n = sets.n_sets;
  LinkageDistances result;
  if (n < 2) return result;
  result.distances.resize(static_cast<std::size_t>(n * (n - 1) / 2));
  const CompressedSets index = transpose(sets, exec);
  const CompressedSetsView genes = index.view();
  const double work = static_cast<double>(n) * static_cast<double>(n) / 2 +
                      static_cast<double>(sets.total()) * 64;
  const Execution run = exec.for_work(work);
  const std::vector<std::int64_t> bounds =
      row_blocks(n, std::max<std::int64_t>(1, run.threads() * kTasksPerThread));
  // Taken from the bounds, as the cutting may give another number of blocks than was asked for.
  const std::int64_t n_tasks = static_cast<std::int64_t>(bounds.size()) - 1;
  struct Scratch {
    std::vector<std::uint32_t> shared;
  };
  // One counter array per worker slot, reused across rows; it must be all zero whenever a row
  // starts.
  std::vector<Scratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));
  struct Links {
    std::vector<std::int32_t> from;
    std::vector<std::int32_t> to;
    std::vector<double> value;
  };
  std::vector<Links> links(static_cast<std::size_t>(n_tasks));
  double* distances = result.distances.data();

  run_tasks(run, "comparing the terms", n_tasks, [&](std::int64_t t, TaskContext& context) {
    std::vector<std::uint32_t>& shared = scratch[static_cast<std::size_t>(context.slot())].shared;
    if (shared.empty()) shared.assign(static_cast<std::size_t>(n), 0);
    Links& found = links[static_cast<std::size_t>(t)];
    for (std::int64_t i = bounds[t]; i < bounds[t + 1]; ++i) {
      std::int64_t steps = 0;
      for (const std::int32_t* g = sets.begin(i); g != sets.end(i); ++g) {
        // Holders up to i are skipped, so a pair is counted only from its lower set: for i = 4 and
        // holders 1, 4, 7 only shared[7] grows. This needs ascending lists.
        const std::int32_t* holders = std::upper_bound(genes.begin(*g), genes.end(*g),
                                                       static_cast<std::int32_t>(i));
        for (; holders != genes.end(*g); ++holders) ++shared[*holders];
        steps += genes.end(*g) - holders;
      }
      const std::int64_t r_i = sets.size(i);
      double* row = distances + condensed_index(n, i, i + 1);
      for (std::int64_t j = i + 1; j < n; ++j) {
        const double s = value(shared[j], r_i, sets.size(j));
        // Only counters above i were raised and this loop visits them all, so the array is zero
        // again for the next row.
        shared[j] = 0;
        row[j - i - 1] = 1.0 - s;
        if (s >= link_threshold) {
          found.from.push_back(static_cast<std::int32_t>(i));
          found.to.push_back(static_cast<std::int32_t>(j));
          found.value.push_back(s);
        }
      }
      if (context.stopping(steps + n - i)) return;
    }
  });

  std::size_t total = 0;
  for (const Links& found : links) total += found.from.size();
  result.link_from.reserve(total);
  result.link_to.reserve(total);
  result.link_value.reserve(total);
  // Blocks ascend with the task number, so joining them in this order keeps the links sorted by
  // (from, to) whichever worker ran them.
  for (Links& found : links) {
    result.link_from.insert(result.link_from.end(), found.from.begin(), found.from.end());
    result.link_to.insert(result.link_to.end(), found.to.begin(), found.to.end());
    result.link_value.insert(result.link_value.end(), found.value.begin(), found.value.end());
    found = Links();  // freed as it goes
  }
  return result;
}

}  // namespace

LinkageDistances agreement_distances(const CompressedSetsView& sets, double link_threshold,
                                     const Execution& exec) {
  const std::int64_t universe = sets.universe;
  return linkage_distances(sets, link_threshold, exec,
                           [universe](std::int64_t shared, std::int64_t r_i, std::int64_t r_j) {
                             // With 10 members in the universe, sizes 4 and 5 and 3 shared,
                             // agreement is 7 against 5 by chance, so s is about 0.4 and the
                             // distance 0.6.
                             return agreement_kappa(shared, r_i, r_j, universe);
                           });
}

LinkageDistances similarity_distances(const CompressedSetsView& sets,
                                      const SimilarityQuery& query, double link_threshold,
                                      const Execution& exec) {
  return with_measure(query, [&](auto measure) {
    const SimilarityCell<decltype(measure)> cell(measure, 0);
    return linkage_distances(sets, link_threshold, exec,
                             [&cell](std::int64_t shared, std::int64_t r_i, std::int64_t r_j) {
                               const double s = cell(static_cast<double>(shared),
                                                     static_cast<double>(r_i),
                                                     static_cast<double>(r_j));
                               // A NaN would otherwise enter the distances; as 0 it gives distance
                               // 1, and the pair is linked only if the threshold is 0 or less.
                               return std::isnan(s) ? 0.0 : s;  // undefined: no similarity
                             });
  });
}

}  // namespace velloria
