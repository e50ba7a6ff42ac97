/*
 * Builds and checks sets stored as offsets plus one run of member numbers. compress_pairs and
 * transpose share a pattern: count each group's entries one slot to the right, sum the counts into
 * offsets, then place entries through a moving copy of the offsets, which keeps them in reading
 * order. transpose uses offsets and members as indices without testing them, so it relies on the
 * conditions that compressed_sets_problem checks.
 */
#include "compressed_sets.h"

#include <cstddef>

namespace velloria {

namespace {

// Work between two reports to the poll inside the linear passes.
constexpr std::int64_t kChunk = std::int64_t{1} << 16;

// starts[g + 1] = number of entries of group g, turned into offsets.
void counts_to_offsets(std::vector<std::int64_t>& starts) {
  // Counts 2, 0, 3 arrive as 0, 2, 0, 3 and become 0, 2, 2, 5; the empty group starts and ends at
  // 2.
  for (std::size_t g = 1; g < starts.size(); ++g) starts[g] += starts[g - 1];
}

}  // namespace

std::string compressed_sets_problem(const CompressedSetsView& sets) {
  if (sets.n_sets < 0 || sets.universe < 0) return "negative extents";
  // Read even when n_sets is 0, so starts needs at least one entry.
  if (sets.starts[0] != 0) return "the first offset is not 0";
  for (std::int64_t s = 0; s < sets.n_sets; ++s) {
    if (sets.starts[s + 1] < sets.starts[s]) return "offsets decrease";
  }
  // Must follow the offset check: the pointer loop stops only on equality and would run past a set
  // whose end lies before its start.
  for (std::int64_t s = 0; s < sets.n_sets; ++s) {
    std::int64_t previous = -1;
    for (const std::int32_t* m = sets.begin(s); m != sets.end(s); ++m) {
      if (*m < 0 || *m >= sets.universe) return "a member outside the universe";
      if (*m <= previous) return "members not strictly increasing within a set";
      previous = *m;
    }
  }
  return std::string();
}

CompressedSets compress_pairs(const std::int32_t* set, const std::int32_t* member,
                              std::int64_t n_pairs, std::int64_t n_sets,
                              std::int64_t universe,
                              const Execution& exec) {
  Poll poll(exec.control(), "reading the sets", 0);
  // Bucket the pairs by member, keeping their sets; then walk the members in
  // increasing order and append each to its sets.  Every set then lists its
  // members in increasing order, a repeated pair as two neighbours.
  std::vector<std::int64_t> by_member(static_cast<std::size_t>(universe) + 1, 0);
  std::vector<std::int64_t> by_set(static_cast<std::size_t>(n_sets) + 1, 0);
  for (std::int64_t p = 0; p < n_pairs; ++p) {
    ++by_member[static_cast<std::size_t>(member[p]) + 1];
    ++by_set[static_cast<std::size_t>(set[p]) + 1];
    // kChunk is a power of two, so the mask is zero at p = 0, 65536 and so on.
    if ((p & (kChunk - 1)) == 0) poll.work(kChunk);
  }
  counts_to_offsets(by_member);
  counts_to_offsets(by_set);
  std::vector<std::int32_t> sets_of_member(static_cast<std::size_t>(n_pairs));
  {
    // A copy, because by_member must keep the bucket bounds for the walk below.
    std::vector<std::int64_t> fill(by_member.begin(), by_member.end() - 1);
    for (std::int64_t p = 0; p < n_pairs; ++p) {
      sets_of_member[static_cast<std::size_t>(fill[member[p]]++)] = set[p];
      if ((p & (kChunk - 1)) == 0) poll.work(kChunk);
    }
  }
  CompressedSets sets;
  sets.universe = universe;
  sets.members.resize(static_cast<std::size_t>(n_pairs));
  std::vector<std::int64_t> fill(by_set.begin(), by_set.end() - 1);
  // Pairs (1,4), (0,2), (1,2), (1,4) give set 0 the run 2 and set 1 the run 2, 4, 4; dropping
  // repeats leaves members 2, 2, 4 and starts 0, 1, 3.
  for (std::int64_t m = 0; m < universe; ++m) {
    for (std::int64_t q = by_member[m]; q < by_member[m + 1]; ++q) {
      const std::int32_t s = sets_of_member[static_cast<std::size_t>(q)];
      sets.members[static_cast<std::size_t>(fill[s]++)] = static_cast<std::int32_t>(m);
    }
    // The extra 1 makes members that no set holds count as work too.
    poll.work(by_member[m + 1] - by_member[m] + 1);
  }
  // Assigning an empty vector releases the buffer, which clear() need not do.
  sets_of_member = std::vector<std::int32_t>();
  // Drop repeats, closing the gaps set by set.
  sets.starts.assign(static_cast<std::size_t>(n_sets) + 1, 0);
  // kept never passes q, so compacting in place overwrites no unread entry.
  std::int64_t kept = 0;
  for (std::int64_t s = 0; s < n_sets; ++s) {
    // Reset for each set, so a member shared by neighbouring sets stays in both.
    std::int64_t previous = -1;
    for (std::int64_t q = by_set[s]; q < by_set[s + 1]; ++q) {
      const std::int32_t m = sets.members[static_cast<std::size_t>(q)];
      if (m == previous) continue;
      sets.members[static_cast<std::size_t>(kept++)] = m;
      previous = m;
    }
    sets.starts[static_cast<std::size_t>(s) + 1] = kept;
    poll.work(by_set[s + 1] - by_set[s] + 1);
  }
  sets.members.resize(static_cast<std::size_t>(kept));
  sets.members.shrink_to_fit();
  return sets;
}

CompressedSets transpose(const CompressedSetsView& sets, const Execution& exec) {
  Poll poll(exec.control(), "indexing the sets", 0);
  CompressedSets index;
  index.universe = sets.n_sets;
  index.starts.assign(static_cast<std::size_t>(sets.universe) + 1, 0);
  const std::int64_t total = sets.total();
  for (std::int64_t q = 0; q < total; ++q) {
    ++index.starts[static_cast<std::size_t>(sets.members[q]) + 1];
    if ((q & (kChunk - 1)) == 0) poll.work(kChunk);
  }
  counts_to_offsets(index.starts);
  index.members.resize(static_cast<std::size_t>(total));
  std::vector<std::int64_t> fill(index.starts.begin(), index.starts.end() - 1);
  // Sets are visited in increasing order, so each member's list comes out increasing without a
  // sort.
  for (std::int64_t s = 0; s < sets.n_sets; ++s) {
    for (const std::int32_t* m = sets.begin(s); m != sets.end(s); ++m) {
      index.members[static_cast<std::size_t>(fill[*m]++)] = static_cast<std::int32_t>(s);
    }
    poll.work(sets.size(s) + 1);
  }
  return index;
}

}  // namespace velloria
