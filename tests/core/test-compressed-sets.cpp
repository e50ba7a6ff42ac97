// Sets in compressed form (compressed_sets.h): built from (set, member)
// pairs, checked, and transposed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "core/compressed_sets.h"
#include "fixtures.h"

namespace {

using namespace velloria;

// Equality is exact, offsets included, and can hold between two ways of building because both keep
// members sorted and distinct.
bool same_sets(const CompressedSets& x, const CompressedSets& y) {
  return x.universe == y.universe && x.starts == y.starts && x.members == y.members;
}

}  // namespace

// Each pair goes both to compress_pairs and to a plain list per set, and compressed() of those
// lists is the expected result.
CORE_TEST("sets from (set, member) pairs in any order, repeats counted once") {
  NoCallControl control;
  core_tests::Draws draws(3);
  const struct {
    std::int64_t n_sets, universe, n_pairs;
  } shapes[] = {{0, 0, 0}, {4, 0, 0}, {1, 1, 3}, {50, 20, 400}, {30, 200, 90}};
  // The shapes without pairs never reach below(), which needs a positive argument; {1, 1, 3} draws
  // the pair (0, 0) three times and must give one member.
  for (const auto& shape : shapes) {
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(shape.n_sets));
    std::vector<std::int32_t> set;
    std::vector<std::int32_t> member;
    for (std::int64_t p = 0; p < shape.n_pairs; ++p) {
      set.push_back(static_cast<std::int32_t>(draws.below(shape.n_sets)));
      member.push_back(static_cast<std::int32_t>(draws.below(shape.universe)));
      lists[static_cast<std::size_t>(set.back())].push_back(member.back());
    }
    const CompressedSets sets = compress_pairs(set.data(), member.data(), shape.n_pairs,
                                               shape.n_sets, shape.universe, Execution(control, 1));
    const std::string info = std::to_string(shape.n_sets) + " sets over " +
                             std::to_string(shape.universe) + ", " + std::to_string(shape.n_pairs) + " pairs";
    CHECK(same_sets(sets, core_tests::compressed(lists, shape.universe)), info);
    CHECK(compressed_sets_problem(sets.view()).empty(), info);
  }
}

CORE_TEST("malformed sets are named, well-formed ones pass") {
  const struct {
    std::vector<std::int64_t> starts;
    std::vector<std::int32_t> members;
    std::int64_t universe;
    bool sound;
  } cases[] = {
      {{0, 2, 3, 3}, {0, 1, 1}, 4, true},
      {{0}, {}, 0, true},
      {{1, 2}, {0, 1}, 4, false},          // first offset not 0
      {{0, 2, 1}, {0, 1}, 4, false},       // offsets decrease
      {{0, 2}, {1, 1}, 4, false},          // a repeated member
      {{0, 2}, {2, 1}, 4, false},          // members decreasing
      {{0, 1}, {4}, 4, false},             // past the universe
      {{0, 1}, {-1}, 4, false},            // negative
      {{0, 1}, {0}, -1, false},            // negative universe
  };
  int number = 0;
  for (const auto& c : cases) {
    // The view is made by hand, as compressed() would sort the members and drop repeats. It has
    // one set fewer than offsets, so {0} is a collection of no sets, and {0, 2, 3, 3} holds {0,
    // 1}, {1} and an empty set.
    const CompressedSetsView view{c.starts.data(), c.members.data(),
                                  static_cast<std::int64_t>(c.starts.size()) - 1, c.universe};
    const std::string problem = compressed_sets_problem(view);
    // CHECK evaluates its info on success too, so the number advances with every case.
    CHECK(problem.empty() == c.sound, "case " + std::to_string(++number) + ": " + problem);
  }
}

CORE_TEST("the transpose lists the holders of each member, and transposes back") {
  NoCallControl control;
  const Execution exec(control, 1);
  core_tests::Draws draws(9);
  for (const bool skewed : {false, true}) {
    // Members are drawn below 45 in a universe of 50, so 45 to 49 have no holder and must still
    // appear in the index as empty sets.
    const CompressedSets sets = core_tests::compressed(
        core_tests::random_sets(draws, 70, 45, 15, 0.1, skewed, true), 50);
    const CompressedSets index = transpose(sets.view(), exec);
    CHECK(index.universe == sets.n_sets() && index.n_sets() == sets.universe);
    CHECK(compressed_sets_problem(index.view()).empty());
    bool holders_right = true;
    // The expected holders come from asking each set in turn; s ascends, so they are sorted like
    // the members of a set in the index.
    for (std::int64_t g = 0; g < sets.universe; ++g) {
      std::vector<std::int32_t> holders;
      for (std::int64_t s = 0; s < sets.n_sets(); ++s) {
        const CompressedSetsView view = sets.view();
        if (std::binary_search(view.begin(s), view.end(s), static_cast<std::int32_t>(g))) {
          holders.push_back(static_cast<std::int32_t>(s));
        }
      }
      const CompressedSetsView by_member = index.view();
      holders_right = holders_right &&
                      std::vector<std::int32_t>(by_member.begin(g), by_member.end(g)) == holders;
    }
    CHECK(holders_right, skewed ? "skewed" : "flat");
    // An empty set occurs in no member's list, so the number of sets survives the way back only
    // through index.universe.
    CHECK(same_sets(transpose(index.view(), exec), sets), skewed ? "skewed" : "flat");
  }
}
