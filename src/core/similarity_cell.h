// The value of one pair of sets under each of EnrichmentMap's similarity
// measures, from the pair's sizes and shared members: the one place where
// the measures are written down, used by the dense matrix and by the link
// search alike.  Each type here is a row of the list of measures
// (similarity_measures.h), which dispatches to it.
#ifndef VELLORIA_CORE_SIMILARITY_CELL_H
#define VELLORIA_CORE_SIMILARITY_CELL_H

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "na_values.h"
#include "set_similarity.h"

namespace velloria {

// Each measure of sets of sizes r_i, r_j > 0 sharing a members (whole
// numbers held exactly as doubles), and the lower bound it implies on
// min(r_i, r_j) / max(r_i, r_j) for a value of at least t (0: none).  A
// measure with a parameter is made from the query that holds it.
struct JaccardMeasure {
  double operator()(double a, double r_i, double r_j) const { return a / (r_i + r_j - a); }
  // Jaccard <= min / max
  double size_ratio(double t) const { return t; }
  static constexpr bool kEmptyIsZero = true;
};

struct OverlapMeasure {
  double operator()(double a, double r_i, double r_j) const { return a / std::min(r_i, r_j); }
  // a small set inside a large one has overlap 1
  double size_ratio(double) const { return 0; }
  static constexpr bool kEmptyIsZero = false;
};

struct DiceMeasure {
  double operator()(double a, double r_i, double r_j) const { return 2 * a / (r_i + r_j); }
  // Dice <= 2 min / (min + max)
  double size_ratio(double t) const { return t / (2 - t); }
  static constexpr bool kEmptyIsZero = false;
};

struct CombinedMeasure {
  double k;
  double w;  // 1 - k, rounded once
  explicit CombinedMeasure(double k_) : k(k_), w(1 - k_) {}
  explicit CombinedMeasure(const SimilarityQuery& query) : CombinedMeasure(query.combined_k) {}
  double operator()(double a, double r_i, double r_j) const {
    return k * OverlapMeasure()(a, r_i, r_j) + w * JaccardMeasure()(a, r_i, r_j);
  }
  // overlap <= 1, so k + (1 - k) Jaccard >= t needs Jaccard >= (t - k) / (1 - k)
  double size_ratio(double t) const { return t > k && w > 0 ? (t - k) / w : 0; }
  static constexpr bool kEmptyIsZero = false;
};

// A cell of the similarity matrix: the measure's value; NA below a positive
// `min_overlap` and where it is undefined (a set without members, but for
// the Jaccard of such a set and a set with members, 0).
template <typename Measure>
class SimilarityCell {
public:
  SimilarityCell(Measure measure, int min_overlap)
      : measure_(measure), min_overlap_(static_cast<double>(min_overlap)), na_(na_real()) {}

  double operator()(double a, double r_i, double r_j) const {
    if (a < min_overlap_) return na_;
    if (r_i == 0 || r_j == 0) {
      return Measure::kEmptyIsZero && r_i + r_j > 0 ? 0.0 : na_;
    }
    return measure_(a, r_i, r_j);
  }

  const Measure& measure() const { return measure_; }

private:
  Measure measure_;
  double min_overlap_;
  double na_;
};

// The object of measure type Measure for `query`: made from the query when
// the measure has a parameter, plain otherwise.
template <typename Measure>
Measure measure_for(const SimilarityQuery& query) {
  if constexpr (std::is_constructible_v<Measure, const SimilarityQuery&>) {
    return Measure(query);
  } else {
    return Measure();
  }
}

// Calls f(measure) with the measure object of `query`, f being instantiated
// for every measure of the list.
template <typename F>
auto with_measure(const SimilarityQuery& query, F&& f) {
  switch (query.measure) {
#define VELLORIA_MEASURE_CASE(name, type) \
  case SimilarityMeasure::name:           \
    return f(measure_for<type>(query));
    VELLORIA_SIMILARITY_MEASURES(VELLORIA_MEASURE_CASE)
#undef VELLORIA_MEASURE_CASE
  }
  // Only a value cast from outside the list gets here.
  throw std::invalid_argument("unknown similarity measure");
}

}  // namespace velloria

#endif
