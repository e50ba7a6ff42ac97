// The list of similarity measures (similarity_measures.h) and what the
// link search takes for granted of each measure on it: names that find
// their measure, values within [0, a / min(r_i, r_j)], and partner sizes
// within the measure's size ratio.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "check.h"
#include "core/similarity_cell.h"
#include "core/similarity_measures.h"

namespace {

using namespace velloria;

// Every pair of sizes up to 40 and every overlap they allow, at cut-offs
// across (0, 1]: the value never passes 1 nor, but for the rounding of its
// expression, a / min(r_i, r_j) (the search's screen, which keeps a margin
// of 1e-9), and a value at or above t means sizes whose ratio reaches
// size_ratio(t) (the search's size window, which keeps a relative margin
// of 1e-9).
template <typename Measure>
void check_bounds(const char* name) {
  for (const double k : {0.0, 0.3, 0.5, 1.0}) {
    const SimilarityQuery query{SimilarityMeasure{}, k, 0};
    const Measure measure = measure_for<Measure>(query);
    const SimilarityCell<Measure> cell(measure, 0);
    long broken_screen = 0;
    long broken_window = 0;
    for (std::int64_t r_i = 1; r_i <= 40; ++r_i) {
      for (std::int64_t r_j = 1; r_j <= 40; ++r_j) {
        const double ratio = static_cast<double>(std::min(r_i, r_j)) / static_cast<double>(std::max(r_i, r_j));
        for (std::int64_t a = 0; a <= std::min(r_i, r_j); ++a) {
          const double v = cell(static_cast<double>(a), static_cast<double>(r_i), static_cast<double>(r_j));
          const double share = static_cast<double>(a) / static_cast<double>(std::min(r_i, r_j));
          if (!(v >= 0 && v <= 1 && v <= share + 1e-12)) {
            ++broken_screen;
          }
          for (double t = 0.05; t <= 1.0; t += 0.05) {
            if (v >= t && ratio < measure.size_ratio(t) * (1 - 1e-9)) ++broken_window;
          }
        }
      }
    }
    const std::string info = std::string(name) + ", k " + std::to_string(k);
    CHECK(broken_screen == 0, info + ": values outside [0, a / min(r_i, r_j)]");
    CHECK(broken_window == 0, info + ": values reached outside the size ratio");
  }
}

}  // namespace

CORE_TEST("each listed measure has a name that finds it, and no other name does") {
  std::set<std::string> names;
  for (std::size_t m = 0; m < kSimilarityMeasureCount; ++m) {
    const std::string name = kSimilarityMeasureNames[m];
    names.insert(name);
    SimilarityMeasure found = SimilarityMeasure{};
    CHECK(similarity_measure_named(name, &found) && static_cast<std::size_t>(found) == m, name);
  }
  CHECK(names.size() == kSimilarityMeasureCount);
  for (const char* other : {"", "kappa", "Jaccard", "jaccard ", "dic"}) {
    SimilarityMeasure found = SimilarityMeasure::dice;
    CHECK(!similarity_measure_named(other, &found) && found == SimilarityMeasure::dice, other);
  }
}

CORE_TEST("each listed measure stays within the bounds the link search prunes by") {
#define CHECK_MEASURE_BOUNDS(name, type) check_bounds<type>(#name);
  VELLORIA_SIMILARITY_MEASURES(CHECK_MEASURE_BOUNDS)
#undef CHECK_MEASURE_BOUNDS
}
