#include "kappa_links.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kappa_finish.h"

namespace velloria {

namespace {

// The rounding unit of doubles, 2^-53.
constexpr double kRoundingUnit = std::numeric_limits<double>::epsilon() / 2;

// Bound, in units of rounding times n, on how far the kappa that
// kappa_from_counts computes lies from the exact one: its operands carry at
// most a few roundings each, and 1 - p_e, the divisor, is at least 1 / (2 n)
// whenever it is not 0 (r_i z_j + r_j z_i >= n / 2 for sets of a universe
// of n), so the error is below 24 units times n.
constexpr double kKappaErrorUnits = 32;

// Margin of the screen and of the size windows below: far above that error
// for any universe of at most 2^31 members (under 6e-6).
constexpr double kMargin = 1e-4;

// Whether a pair reaches the threshold, and its kappa.  The exact kappa of
// sets of sizes r_i and r_j sharing a members is 2 num / den with
// num = a n - r_i r_j and den = r_i z_j + r_j z_i, integers computed exactly
// in 64 bits (each product is below 2^62).  Pairs whose exact kappa lies
// below the threshold by more than the margin are refused without
// division; the others get the dense route's cell value and its test.
class LinkTest {
public:
  LinkTest(std::int64_t n, const LinkQuery& query)
      : n_(n), cell_(n, query.min_overlap), threshold_(query.threshold),
        low_(query.threshold - kMargin), min_overlap_(query.min_overlap) {}

  // Kappa never exceeds 1.
  bool never_links() const { return std::isnan(threshold_) || threshold_ > 1; }
  // Thresholds so small that rounding could lift a disjoint pair's kappa to
  // them.
  bool every_pair() const {
    return !(threshold_ > kKappaErrorUnits * kRoundingUnit * static_cast<double>(n_));
  }
  // Two sets without members: kappa undefined, 1.
  bool empty_pairs_link() const { return true; }

  bool linked(std::int64_t a, std::int64_t r_i, std::int64_t r_j,
              double* kappa) const {
    if (a < min_overlap_) return false;  // NA, which never links
    const std::int64_t num = a * n_ - r_i * r_j;
    const std::int64_t den = r_i * (n_ - r_j) + r_j * (n_ - r_i);
    if (den != 0 && 2.0 * static_cast<double>(num) < low_ * static_cast<double>(den)) {
      return false;
    }
    const double value =
        cell_(static_cast<double>(a), static_cast<double>(n_ - r_i - r_j + a),
              static_cast<double>(r_i), static_cast<double>(r_j),
              static_cast<double>(n_ - r_i), static_cast<double>(n_ - r_j));
    if (!(value >= threshold_)) return false;
    *kappa = value;
    return true;
  }

  // The least overlap of a linked pair with a set of size r_i: with t the
  // threshold less the margin, kappa >= t is, for den > 0,
  //   2 (a n - r_i r_j) >= t (n (r_i + r_j) - 2 r_i r_j),
  //   a >= t (r_i + r_j) / 2 + (1 - t) r_i r_j / n,
  // which also holds for den = 0 (two sets equal to the universe, a = n).
  // Every link shares a member (disjoint pairs are below any threshold
  // that does not test every pair), and minOverlap of them.
  LeastOverlap least_overlap(std::int64_t r_i) const {
    const double r = static_cast<double>(r_i);
    return LeastOverlap{low_ * r / 2, low_ / 2 + (1 - low_) * r / static_cast<double>(n_),
                        std::max(1.0, static_cast<double>(min_overlap_))};
  }

  // The sizes r_j that a set of size r_i can link with: kappa is at most
  // its value at a = min(r_i, r_j), which falls as r_j moves away from r_i
  // either way.  Solved for the threshold less the margin and widened by a
  // member, so no size that can link is left out; r_i itself always is in.
  void size_window(std::int64_t r_i, std::int64_t* smallest, std::int64_t* largest) const {
    const double r = static_cast<double>(r_i);
    const double n = static_cast<double>(n_);
    const double t = low_;
    *smallest = 0;
    *largest = n_;
    if (!(t > 0) || r_i == 0) return;
    // r_j >= r_i: 2 r_i (n - r_j) >= t (r_i z_j + r_j z_i) at a = r_i.
    const double above = 2 * r + t * (n - 2 * r);
    if (above > 0) {
      const double bound = r * n * (2 - t) / above;
      if (bound < n) *largest = std::max<std::int64_t>(r_i, static_cast<std::int64_t>(bound * (1 + 1e-9)) + 1);
    }
    // r_j <= r_i: the same with the roles swapped, at a = r_j.
    const double below = (2 - t) * (n - r) + t * r;
    if (below > 0) {
      const double bound = t * r * n / below;
      *smallest = std::min<std::int64_t>(
          r_i, std::max<std::int64_t>(0, static_cast<std::int64_t>(bound * (1 - 1e-9)) - 1));
    }
  }

private:
  std::int64_t n_;
  KappaCell cell_;
  double threshold_;
  double low_;
  int min_overlap_;
};

}  // namespace

KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset, const LinkQuery& query,
                            const Execution& exec) {
  return find_links(rows, row_offset, rows, row_offset, true, query.keep_values,
                    LinkTest(rows.universe, query), query.search, exec);
}

KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset,
                            const CompressedSetsView& cols,
                            std::int64_t col_offset, const LinkQuery& query,
                            const Execution& exec) {
  return find_links(rows, row_offset, cols, col_offset, false, query.keep_values,
                    LinkTest(rows.universe, query), query.search, exec);
}

}  // namespace velloria
