// Collections of sets for the core's tests, and the plain computations that
// the kernels are held to.
#ifndef VELLORIA_CORE_TESTS_FIXTURES_H
#define VELLORIA_CORE_TESTS_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/compressed_sets.h"
#include "core/link_search.h"

namespace core_tests {

// A generator of reproducible draws (SplitMix64): the same numbers on every
// platform, so that a failure seen once is seen again.
class Draws {
public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A whole number from 0 to n - 1 (n > 0).
  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
  // True with probability p.
  bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

private:
  std::uint64_t state_;
};

// Sets given as lists of members (any order, repeats allowed) in compressed
// form.
velloria::CompressedSets compressed(const std::vector<std::vector<std::int32_t>>& sets,
                                    std::int64_t universe);

// n_sets random sets over `universe` members of sizes up to max_size, a
// share `empty` of them empty.  Members are drawn skewed (a few popular,
// most rare) or flat; with `nested`, about a third of the sets are copies
// of an earlier set with a member or two added or left out (the families of
// nested sets of an ontology), so that many pairs lie near each threshold.
std::vector<std::vector<std::int32_t>> random_sets(Draws& draws, std::int64_t n_sets,
                                                   std::int64_t universe, std::int64_t max_size,
                                                   double empty, bool skewed, bool nested);

// The sets [first, first + count) of `sets` as a view of their own (their
// offsets copied into `starts`, the members shared).
velloria::CompressedSetsView sets_between(const velloria::CompressedSetsView& sets,
                                          std::int64_t first, std::int64_t count,
                                          std::vector<std::int64_t>& starts);

// Members that sets i and j of `rows` and `cols` share.
std::int64_t shared_members(const velloria::CompressedSetsView& rows, std::int64_t i,
                            const velloria::CompressedSetsView& cols, std::int64_t j);

// Every pair of the sets `rows` (when `cols` is null: i < j among them),
// or of a set of `rows` and one of `*cols`, with the members they share,
// counted once for all the thresholds tried.
struct AllPairs {
  AllPairs(const velloria::CompressedSetsView& rows, const velloria::CompressedSetsView* cols);

  velloria::CompressedSetsView rows;
  velloria::CompressedSetsView cols;  // `rows` on the diagonal
  bool diagonal;
  std::vector<std::int32_t> shared;  // pair by pair, row by row
};

// The links of every pair tested one by one, the rows numbered from
// `row_offset` and the columns from `col_offset` (on the diagonal, from
// `row_offset` too): value(a, r_i, r_j, &value) says whether a pair of
// sizes r_i, r_j sharing a members links and with which value.
template <typename Value>
velloria::SetLinks brute_force_links(const AllPairs& pairs, std::int64_t row_offset,
                                     std::int64_t col_offset, Value value) {
  velloria::SetLinks links;
  const std::int64_t offset = pairs.diagonal ? row_offset : col_offset;
  std::size_t p = 0;
  for (std::int64_t i = 0; i < pairs.rows.n_sets; ++i) {
    for (std::int64_t j = pairs.diagonal ? i + 1 : 0; j < pairs.cols.n_sets; ++j, ++p) {
      const std::int64_t a = pairs.shared[p];
      double v = 0;
      if (!value(a, pairs.rows.size(i), pairs.cols.size(j), &v)) continue;
      links.from.push_back(static_cast<std::int32_t>(row_offset + i));
      links.to.push_back(static_cast<std::int32_t>(offset + j));
      links.value.push_back(v);
      links.overlap.push_back(static_cast<std::int32_t>(a));
    }
  }
  return links;
}

// Empty when `found` holds the very links of `expected` (pairs, values to
// the bit, overlaps; without values and overlaps when not `with_values`),
// else the first difference.
std::string links_difference(const velloria::SetLinks& found, const velloria::SetLinks& expected,
                             bool with_values = true);

}  // namespace core_tests

#endif
