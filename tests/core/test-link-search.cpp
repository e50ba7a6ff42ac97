// The link searches through their front door, find_kappa_links() and
// find_similarity_links(), against every pair tested one by one: the scan
// and the prefix search, forced or chosen, on the diagonal and off it, at
// thresholds across each measure's range and at the very values of pairs.
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "check.h"
#include "core/kappa_finish.h"
#include "core/kappa_links.h"
#include "core/set_similarity.h"
#include "core/similarity_cell.h"
#include "fixtures.h"

namespace {

using namespace velloria;
using core_tests::Draws;

struct Collection {
  std::string name;
  CompressedSets sets;
};

// Small collections of the shapes that matter to the searches' pruning.
std::vector<Collection> collections() {
  Draws draws(20240611);
  std::vector<Collection> all;
  all.push_back({"skewed and nested", core_tests::compressed(
      core_tests::random_sets(draws, 300, 200, 40, 0.03, true, true), 200)});
  all.push_back({"flat", core_tests::compressed(
      core_tests::random_sets(draws, 300, 60, 25, 0.0, false, false), 60)});
  all.push_back({"sets near the universe", core_tests::compressed(
      core_tests::random_sets(draws, 120, 40, 40, 0.05, false, true), 40)});
  // empty sets, the whole universe twice, single members, equal sets
  all.push_back({"edge cases", core_tests::compressed(
      {{}, {0, 1, 2, 3, 4, 5}, {0}, {0}, {}, {1, 2, 3}, {3, 2, 1}, {5, 4, 3, 2, 1, 0},
       {0, 1, 2, 3, 4}, {5}, {}}, 6)});
  all.push_back({"a wider universe", core_tests::compressed(
      core_tests::random_sets(draws, 80, 30, 12, 0.1, true, true), 500)});
  return all;
}

// A collection, its first `split` sets as a block of rows and the others as
// a block of columns, with the members of every pair counted.
struct SplitCollection {
  SplitCollection(const CompressedSetsView& sets_, std::int64_t split_)
      : sets(sets_),
        split(split_),
        rows(core_tests::sets_between(sets, 0, split, row_starts)),
        cols(core_tests::sets_between(sets, split, sets.n_sets - split, col_starts)),
        among(sets, nullptr),
        between(rows, &cols) {}
  SplitCollection(const SplitCollection&) = delete;
  SplitCollection& operator=(const SplitCollection&) = delete;

  CompressedSetsView sets;
  std::int64_t split;
  std::vector<std::int64_t> row_starts;
  std::vector<std::int64_t> col_starts;
  CompressedSetsView rows;
  CompressedSetsView cols;
  core_tests::AllPairs among;    // the pairs of the whole collection
  core_tests::AllPairs between;  // the pairs of a row and a column
};

const char* search_name(LinkSearch how) {
  return how == LinkSearch::scan ? "scan" : how == LinkSearch::prefix ? "prefix" : "automatic";
}

// The pairs' kappa, as the dense route computes each cell: links at or
// above `threshold` (NA and NaN never link).
struct KappaValue {
  std::int64_t n;
  double threshold;
  int min_overlap;
  bool operator()(std::int64_t a, std::int64_t r_i, std::int64_t r_j, double* value) const {
    const KappaCell cell(n, min_overlap);
    const double kappa =
        cell(static_cast<double>(a), static_cast<double>(n - r_i - r_j + a), static_cast<double>(r_i),
             static_cast<double>(r_j), static_cast<double>(n - r_i), static_cast<double>(n - r_j));
    *value = kappa;
    return kappa >= threshold;
  }
};

// Thresholds across kappa's range and beyond it, and the values of a few
// pairs: a pair whose kappa is the threshold itself must link.
std::vector<double> kappa_thresholds(const core_tests::AllPairs& pairs, std::int64_t n,
                                     Draws& draws) {
  std::vector<double> thresholds{-0.5, 0.0, 1e-12, 1e-6, 1e-3, 0.2, 0.35, 0.5, 0.9, 1.0,
                                 1.5, std::numeric_limits<double>::quiet_NaN()};
  const SetLinks some = core_tests::brute_force_links(pairs, 0, 0, KappaValue{n, 0.05, 0});
  for (int k = 0; k < 6 && some.size() > 0; ++k) {
    thresholds.push_back(some.value[static_cast<std::size_t>(draws.below(static_cast<std::int64_t>(some.size())))]);
  }
  return thresholds;
}

std::string describe(const std::string& collection, const char* what, double threshold,
                     int min_overlap, const char* search, int threads, bool diagonal) {
  std::ostringstream out;
  out.precision(17);
  out << collection << ", " << what << " " << threshold << ", minOverlap " << min_overlap << ", "
      << search << ", " << threads << " thread(s), " << (diagonal ? "diagonal" : "off the diagonal");
  return out.str();
}

}  // namespace

CORE_TEST("kappa links by either search are the pairs tested one by one") {
  NoCallControl control;
  Draws draws(7);
  const std::int64_t offset = 7;  // links are numbered from the block's offset
  for (const Collection& collection : collections()) {
    const CompressedSetsView sets = collection.sets.view();
    const SplitCollection blocks(sets, sets.n_sets / 3);
    const std::int64_t split = blocks.split;
    for (const double threshold : kappa_thresholds(blocks.among, sets.universe, draws)) {
      for (const int min_overlap : {0, 3}) {
        const KappaValue value{sets.universe, threshold, min_overlap};
        const SetLinks diagonal = core_tests::brute_force_links(blocks.among, offset, 0, value);
        const SetLinks block = core_tests::brute_force_links(blocks.between, offset, offset + split, value);
        for (const LinkSearch how : {LinkSearch::scan, LinkSearch::prefix, LinkSearch::automatic}) {
          const int threads = 1 + static_cast<int>(draws.below(3));
          const Execution exec(control, threads);
          const bool keep_values = how != LinkSearch::automatic || min_overlap == 0;
          const LinkQuery query{threshold, min_overlap, keep_values, how};
          const std::string on = core_tests::links_difference(
              find_kappa_links(sets, offset, query, exec), diagonal, keep_values);
          CHECK(on == "", describe(collection.name, "threshold", threshold, min_overlap,
                                   search_name(how), threads, true) + ": " + on);
          const std::string off = core_tests::links_difference(
              find_kappa_links(blocks.rows, offset, blocks.cols, offset + split, query, exec), block, keep_values);
          CHECK(off == "", describe(collection.name, "threshold", threshold, min_overlap,
                                    search_name(how), threads, false) + ": " + off);
        }
      }
    }
  }
}

namespace {

// One measure of the list: its links by find_similarity_links() against the
// pairs tested one by one with the measure's own type, so that the list's
// dispatch is held to its rows too.
template <typename Measure>
void check_similarity_links(SimilarityMeasure measure, const char* name, Draws& draws) {
  NoCallControl control;
  const std::int64_t offset = 3;
  const double cutoffs[] = {-1.0, 0.0, 1e-9, 0.1, 0.25, 0.4, 0.5, 0.75, 1.0, 1.2,
                            std::numeric_limits<double>::quiet_NaN()};
  for (const Collection& collection : collections()) {
    const CompressedSetsView sets = collection.sets.view();
    const SplitCollection blocks(sets, sets.n_sets / 2);
    const std::int64_t split = blocks.split;
    for (const double cutoff : cutoffs) {
      for (const int min_overlap : {0, 2}) {
        for (const double k : {0.5, 0.0, 1.0, 0.3}) {
          const SimilarityQuery query{measure, k, min_overlap};
          const SimilarityCell<Measure> cell(measure_for<Measure>(query), min_overlap);
          const auto value = [&](std::int64_t a, std::int64_t r_i, std::int64_t r_j, double* v) {
            *v = cell(static_cast<double>(a), static_cast<double>(r_i), static_cast<double>(r_j));
            return *v >= cutoff;
          };
          const int threads = 1 + static_cast<int>(draws.below(3));
          const Execution exec(control, threads);
          const std::string what = std::string(name) + " (k " + std::to_string(k) + ") cut-off";
          const SetLinks diagonal = find_similarity_links(sets, offset, query, cutoff, exec);
          const std::string on = core_tests::links_difference(
              diagonal, core_tests::brute_force_links(blocks.among, offset, 0, value));
          CHECK(on == "", describe(collection.name, what.c_str(), cutoff, min_overlap, "scan",
                                   threads, true) + ": " + on);
          const SetLinks block =
              find_similarity_links(blocks.rows, offset, blocks.cols, offset + split, query, cutoff, exec);
          const std::string off = core_tests::links_difference(
              block, core_tests::brute_force_links(blocks.between, offset, offset + split, value));
          CHECK(off == "", describe(collection.name, what.c_str(), cutoff, min_overlap, "scan",
                                    threads, false) + ": " + off);
          if (!std::is_same<Measure, CombinedMeasure>::value) break;  // k weighs only the combined
        }
      }
    }
  }
}

}  // namespace

CORE_TEST("similarity links of every listed measure are the pairs tested one by one") {
  Draws draws(11);
#define CHECK_MEASURE_LINKS(name, type) \
  check_similarity_links<type>(SimilarityMeasure::name, #name, draws);
  VELLORIA_SIMILARITY_MEASURES(CHECK_MEASURE_LINKS)
#undef CHECK_MEASURE_LINKS
}
