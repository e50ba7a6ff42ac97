/*
 * Builds collections of sets and the slow, plain answers to compare faster code with. random_sets
 * makes sorted, duplicate-free lists, compressed() flattens lists into offsets and members, and
 * sets_between cuts out a block without copying members. AllPairs counts shared members for
 * brute_force_links, and links_difference compares two lists of links position by position, so
 * both must come in the same order. Draws carries its state along: one draw more or less changes
 * whatever is drawn after it.
 */
#include "fixtures.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace core_tests {

std::uint64_t Draws::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

velloria::CompressedSets compressed(const std::vector<std::vector<std::int32_t>>& sets,
                                    std::int64_t universe) {
  velloria::CompressedSets result;
  result.universe = universe;
  for (std::vector<std::int32_t> set : sets) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    result.members.insert(result.members.end(), set.begin(), set.end());
    // Only the end of each set is appended, so result.starts must already hold the leading 0. The
    // lists {3, 1, 3} and {} append the members 1, 3 and the ends 2 and 2.
    result.starts.push_back(static_cast<std::int64_t>(result.members.size()));
  }
  return result;
}

std::vector<std::vector<std::int32_t>> random_sets(Draws& draws, std::int64_t n_sets,
                                                   std::int64_t universe, std::int64_t max_size,
                                                   double empty, bool skewed, bool nested) {
  std::vector<std::vector<std::int32_t>> sets;
  // below() divides by its argument, so universe must be positive as soon as one set draws a
  // member.
  const auto member = [&]() {
    // skewed: the minimum of two draws, twice, favours the low numbers
    std::int64_t m = draws.below(universe);
    // The inner two draws may be evaluated in either order; their minimum is the same, so the sets
    // stay reproducible.
    if (skewed) m = std::min(m, std::min(draws.below(universe), draws.below(universe)));
    return static_cast<std::int32_t>(m);
  };
  for (std::int64_t s = 0; s < n_sets; ++s) {
    std::vector<std::int32_t> set;
    if (draws.chance(empty)) {
      // no members
    } else if (nested && !sets.empty() && draws.chance(0.35)) {
      set = sets[static_cast<std::size_t>(draws.below(static_cast<std::int64_t>(sets.size())))];
      // The member left out may be drawn again below, so a copy can end up equal to its source.
      if (!set.empty() && draws.chance(0.5)) set.erase(set.begin() + draws.below(static_cast<std::int64_t>(set.size())));
      for (std::int64_t k = draws.below(3); k > 0; --k) set.push_back(member());
    } else {
      for (std::int64_t k = 1 + draws.below(max_size); k > 0; --k) set.push_back(member());
    }
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    sets.push_back(set);
  }
  return sets;
}

velloria::CompressedSetsView sets_between(const velloria::CompressedSetsView& sets,
                                          std::int64_t first, std::int64_t count,
                                          std::vector<std::int64_t>& starts) {
  starts.assign(sets.starts + first, sets.starts + first + count + 1);
  // A copy, since the loop sets starts.front() to 0. With offsets {0, 2, 3, 6}, first 1 and count
  // 2, {2, 3, 6} becomes {0, 1, 4} and the members begin 2 further on. The view points into
  // `starts`, which must outlive it unchanged.
  const std::int64_t base = starts.front();
  for (std::int64_t& start : starts) start -= base;
  return velloria::CompressedSetsView{starts.data(), sets.members + base, count, sets.universe};
}

std::int64_t shared_members(const velloria::CompressedSetsView& rows, std::int64_t i,
                            const velloria::CompressedSetsView& cols, std::int64_t j) {
  std::int64_t a = 0;
  for (const std::int32_t* x = rows.begin(i); x != rows.end(i); ++x) {
    // The search needs set j ascending, and a repeat in set i would count twice.
    a += std::binary_search(cols.begin(j), cols.end(j), *x) ? 1 : 0;
  }
  return a;
}

AllPairs::AllPairs(const velloria::CompressedSetsView& rows_,
                   const velloria::CompressedSetsView* cols_)
    : rows(rows_), cols(cols_ != nullptr ? *cols_ : rows_), diagonal(cols_ == nullptr) {
  for (std::int64_t i = 0; i < rows.n_sets; ++i) {
    // brute_force_links reads `shared` with a running index, so it must visit the pairs in this
    // same order: (0, 1), (0, 2), (1, 2) for three sets on the diagonal.
    for (std::int64_t j = diagonal ? i + 1 : 0; j < cols.n_sets; ++j) {
      shared.push_back(static_cast<std::int32_t>(shared_members(rows, i, cols, j)));
    }
  }
}

namespace {

// Compares bits, not numbers: a NaN equals the same NaN, while 0.0 and -0.0 differ.
bool same_double(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

std::string links_difference(const velloria::SetLinks& found, const velloria::SetLinks& expected,
                             bool with_values) {
  std::ostringstream out;
  out.precision(17);
  // Comes first because the loop below indexes value and overlap by link.
  if (with_values && (found.value.size() != found.size() || found.overlap.size() != found.size())) {
    out << found.size() << " links found with " << found.value.size() << " values and "
        << found.overlap.size() << " overlaps";
    return out.str();
  }
  const std::size_t n = std::min(found.size(), expected.size());
  for (std::size_t e = 0; e < n; ++e) {
    if (found.from[e] != expected.from[e] || found.to[e] != expected.to[e]) {
      out << "link " << e << ": found (" << found.from[e] << ", " << found.to[e]
          << "), expected (" << expected.from[e] << ", " << expected.to[e] << ")";
      return out.str();
    }
    if (with_values && (!same_double(found.value[e], expected.value[e]) ||
                        found.overlap[e] != expected.overlap[e])) {
      out << "link (" << found.from[e] << ", " << found.to[e] << "): found value "
          << found.value[e] << " overlap " << found.overlap[e] << ", expected "
          << expected.value[e] << " overlap " << expected.overlap[e];
      return out.str();
    }
  }
  if (found.size() != expected.size()) {
    out << found.size() << " links found, " << expected.size() << " expected";
    // The common positions agree by now, so entry n of the longer list is the first without a
    // partner: link 3 when 5 are found and 3 expected.
    const velloria::SetLinks& longer = found.size() > expected.size() ? found : expected;
    out << "; the first " << (found.size() > expected.size() ? "extra" : "missing") << " one: ("
        << longer.from[n] << ", " << longer.to[n] << ")";
    return out.str();
  }
  if (!with_values && (!found.value.empty() || !found.overlap.empty())) {
    return "values or overlaps kept although not asked for";
  }
  return std::string();
}

}  // namespace core_tests
