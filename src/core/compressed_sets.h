// Sets of members in compressed form, the layout of a sparse matrix's
// pattern in compressed columns: set s holds members[starts[s]] to
// members[starts[s + 1] - 1], strictly increasing, each a number from 0 to
// universe - 1.  Gene sets over the genes are such sets; so is the index the
// other way round (for each gene, the sets that hold it).  Nothing here knows
// about R.
#ifndef VELLORIA_CORE_COMPRESSED_SETS_H
#define VELLORIA_CORE_COMPRESSED_SETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "task_runner.h"

namespace velloria {

// Read-only sets over memory owned elsewhere.
struct CompressedSetsView {
  const std::int64_t* starts = nullptr;   // n_sets + 1 offsets from 0
  const std::int32_t* members = nullptr;  // starts[n_sets] members
  std::int64_t n_sets = 0;
  std::int64_t universe = 0;

  std::int64_t size(std::int64_t s) const { return starts[s + 1] - starts[s]; }
  const std::int32_t* begin(std::int64_t s) const { return members + starts[s]; }
  const std::int32_t* end(std::int64_t s) const { return members + starts[s + 1]; }
  std::int64_t total() const { return starts[n_sets]; }
};

// Sets that own their memory.
struct CompressedSets {
  std::vector<std::int64_t> starts{0};
  std::vector<std::int32_t> members;
  std::int64_t universe = 0;

  std::int64_t n_sets() const { return static_cast<std::int64_t>(starts.size()) - 1; }
  CompressedSetsView view() const {
    return CompressedSetsView{starts.data(), members.data(), n_sets(), universe};
  }
};

// Empty when `sets` is well formed (offsets from 0 that never decrease and
// end at the number of members; members strictly increasing within each set
// and inside the universe); otherwise what is wrong, for an error message.
std::string compressed_sets_problem(const CompressedSetsView& sets);

// The sets of (set, member) pairs, both 0-based and in range (set below
// n_sets, member below universe), in any order; a pair given twice counts once.  Linear in the pairs, the sets and
// the universe.
CompressedSets compress_pairs(const std::int32_t* set, const std::int32_t* member,
                              std::int64_t n_pairs, std::int64_t n_sets,
                              std::int64_t universe,
                              const Execution& exec);

// For each member of the universe, the sets that hold it, in increasing
// order: sets over a universe of sets.sets.n_sets.
CompressedSets transpose(const CompressedSetsView& sets, const Execution& exec);

}  // namespace velloria

#endif
