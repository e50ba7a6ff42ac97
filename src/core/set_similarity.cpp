#include "set_similarity.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include "kappa_finish.h"
#include "pair_counts.h"
#include "similarity_cell.h"
#include "sparse_pair_counts.h"

namespace velloria {

namespace {

// Margin of the size windows: far above the few roundings of any measure's
// expression (relative errors near 1e-16), so that no pair whose computed
// value reaches the cut-off falls outside its window.
constexpr double kMargin = 1e-9;

// The similarities' tests bring no least overlap, which the prefix search
// needs: their links are scanned.
constexpr LinkSearch kSimilaritySearch = LinkSearch::scan;

// Whether a pair links under one measure (see link_search.h).  Every
// measure is 0 for two sets that share no member, or undefined, so a
// positive cut-off is met only by pairs sharing a member; a cut-off of 0 or
// less is met by every pair whose value is defined.
template <typename Measure>
class SimilarityTest {
public:
  SimilarityTest(Measure measure, int min_overlap, double cutoff, std::int64_t n)
      : cell_(measure, min_overlap), cutoff_(cutoff), screen_(cutoff - kMargin), n_(n) {
    const double ratio = measure.size_ratio(cutoff - kMargin);
    ratio_ = ratio > 0 ? ratio * (1 - kMargin) : 0;
  }

  // No measure exceeds 1: each is a share of a set's members, or a weighted
  // mean of two shares, whose rounding never passes 1.
  bool never_links() const { return std::isnan(cutoff_) || cutoff_ > 1; }
  bool every_pair() const { return !(cutoff_ > 0); }
  // Two sets without members have no value.
  bool empty_pairs_link() const { return false; }

  bool linked(std::int64_t a, std::int64_t r_i, std::int64_t r_j, double* value) const {
    // No measure exceeds a / min(r_i, r_j): most pairs are refused without
    // a division.
    if (static_cast<double>(a) < screen_ * static_cast<double>(std::min(r_i, r_j))) return false;
    const double v = cell_(static_cast<double>(a), static_cast<double>(r_i),
                           static_cast<double>(r_j));
    if (!(v >= cutoff_)) return false;  // NA never links
    *value = v;
    return true;
  }

  // The partner sizes r with min(r, r_i) / max(r, r_i) >= ratio_, widened
  // by a member either way.
  void size_window(std::int64_t r_i, std::int64_t* smallest, std::int64_t* largest) const {
    *smallest = 0;
    *largest = n_;
    if (!(ratio_ > 0) || r_i == 0) return;
    const double r = static_cast<double>(r_i);
    const double above = r / ratio_;
    if (above < static_cast<double>(n_)) {
      *largest = std::max<std::int64_t>(r_i, static_cast<std::int64_t>(above) + 1);
    }
    *smallest = std::min<std::int64_t>(
        r_i, std::max<std::int64_t>(0, static_cast<std::int64_t>(r * ratio_) - 1));
  }

private:
  SimilarityCell<Measure> cell_;
  double cutoff_;
  double screen_;
  std::int64_t n_;
  double ratio_;
};

template <typename Measure>
void fill_similarity(const CompressedSetsView& sets, const PairCounts& counts,
                     const SimilarityCell<Measure>& cell, const Execution& exec,
                     double* out) {
  const std::int64_t k = counts.k;
  const double* r = counts.r.data();
  if (!counts.counted) {
    // Each column's lower part counted from the members and written at
    // once, then mirrored.
    for_each_counted_column(sets, counts.index.positions.view(), exec,
                            [&](std::int64_t i, std::uint32_t* shared) {
      double* column = out + i * k;
      for (std::int64_t y = i; y < k; ++y) {
        column[y] = cell(static_cast<double>(shared[y]), r[i], r[y]);
        shared[y] = 0;
      }
    });
    mirror_lower(k, exec, out);
    return;
  }
  fill_symmetric(k, exec, [&](std::int64_t i, std::int64_t j) {
    return cell(counts.co_presence(i, j), r[i], r[j]);
  }, out);
}

}  // namespace

void set_similarity_matrix(const CompressedSetsView& sets, const SimilarityQuery& query,
                           const Execution& exec, double* out) {
  if (sets.n_sets == 0) return;
  const PairCounts counts = count_set_co_presence(sets, exec, out);
  with_measure(query, [&](auto measure) {
    fill_similarity(sets, counts, SimilarityCell<decltype(measure)>(measure, query.min_overlap),
                    exec, out);
  });
}

SetLinks find_similarity_links(const CompressedSetsView& rows, std::int64_t row_offset,
                               const SimilarityQuery& query, double cutoff,
                               const Execution& exec) {
  return with_measure(query, [&](auto measure) {
    return find_links(rows, row_offset, rows, row_offset, true, true,
                      SimilarityTest<decltype(measure)>(measure, query.min_overlap, cutoff,
                                                        rows.universe),
                      kSimilaritySearch, exec);
  });
}

SetLinks find_similarity_links(const CompressedSetsView& rows, std::int64_t row_offset,
                               const CompressedSetsView& cols, std::int64_t col_offset,
                               const SimilarityQuery& query, double cutoff,
                               const Execution& exec) {
  return with_measure(query, [&](auto measure) {
    return find_links(rows, row_offset, cols, col_offset, false, true,
                      SimilarityTest<decltype(measure)>(measure, query.min_overlap, cutoff,
                                                        rows.universe),
                      kSimilaritySearch, exec);
  });
}

}  // namespace velloria
