// EnrichmentMap's similarity measures, listed once.  Each row
// X(name, Measure) gives a measure's name (R's name for it, and its
// enumerator) and the type that computes it (similarity_cell.h).  From the
// list come the enum SimilarityMeasure, the names in order, the lookup by
// name, and the dispatch to the measure's type (with_measure(),
// similarity_cell.h).  The R side lists the same names, kappa first, in
// its table of measures (R/kernel_measures.R); a test compares the two lists
// through the routine that returns these names.  Adding a measure: a row
// here, its type in similarity_cell.h, its row in R's table.  Nothing here
// knows about R.
#ifndef VELLORIA_CORE_SIMILARITY_MEASURES_H
#define VELLORIA_CORE_SIMILARITY_MEASURES_H

#include <cstddef>
#include <iterator>
#include <string_view>

#define VELLORIA_SIMILARITY_MEASURES(X) \
  X(jaccard, JaccardMeasure)            \
  X(overlap, OverlapMeasure)            \
  X(combined, CombinedMeasure)          \
  X(dice, DiceMeasure)

namespace velloria {

enum class SimilarityMeasure {
#define VELLORIA_MEASURE_ENUMERATOR(name, type) name,
  VELLORIA_SIMILARITY_MEASURES(VELLORIA_MEASURE_ENUMERATOR)
#undef VELLORIA_MEASURE_ENUMERATOR
};

// The measures' names, in the order of the list (that of the enumerators).
inline constexpr const char* kSimilarityMeasureNames[] = {
#define VELLORIA_MEASURE_NAME(name, type) #name,
    VELLORIA_SIMILARITY_MEASURES(VELLORIA_MEASURE_NAME)
#undef VELLORIA_MEASURE_NAME
};
inline constexpr std::size_t kSimilarityMeasureCount = std::size(kSimilarityMeasureNames);

// The measure named `name` into *measure; false, *measure untouched, when
// no measure has that name.
inline bool similarity_measure_named(std::string_view name, SimilarityMeasure* measure) {
  for (std::size_t m = 0; m < kSimilarityMeasureCount; ++m) {
    if (name == kSimilarityMeasureNames[m]) {
      *measure = static_cast<SimilarityMeasure>(m);
      return true;
    }
  }
  return false;
}

}  // namespace velloria

#endif
