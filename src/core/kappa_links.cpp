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

// Margin of the screen below: far above that error for any universe of at
// most 2^31 members (under 6e-6).
constexpr double kScreenMargin = 1e-4;

// Blocks per thread, so that the early sets, which have the most partners
// after them, do not hold up the end of the run.
constexpr std::int64_t kBlocksPerThread = 32;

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
        low_(query.threshold - kScreenMargin), min_overlap_(query.min_overlap) {}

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

private:
  std::int64_t n_;
  KappaCell cell_;
  double threshold_;
  double low_;
  int min_overlap_;
};

struct Found {
  std::int32_t col;
  std::int32_t overlap;
  double kappa;
};

// Scratch of one worker: shared-member counts per column set, the column
// sets touched so far, and the links of the current row.
struct Scratch {
  std::vector<std::uint32_t> shared;
  std::vector<std::int32_t> touched;
  std::vector<Found> found;
};

}  // namespace

std::vector<KappaLinks> find_kappa_links(const CompressedSetsView& rows,
                                         std::int64_t row_offset,
                                         const CompressedSetsView& cols,
                                         std::int64_t col_offset,
                                         const LinkQuery& query,
                                         const Execution& exec) {
  const std::int64_t n = rows.universe;
  if (std::isnan(query.threshold) || rows.n_sets == 0 || cols.n_sets == 0) {
    return std::vector<KappaLinks>();
  }
  const bool every_pair = !(query.threshold > kKappaErrorUnits * kRoundingUnit *
                                                   static_cast<double>(n));
  const LinkTest test(n, query);
  const CompressedSets index = transpose(cols, exec);
  std::vector<std::int32_t> empty_cols;
  for (std::int64_t c = 0; c < cols.n_sets; ++c) {
    if (cols.size(c) == 0) empty_cols.push_back(static_cast<std::int32_t>(c));
  }

  double work = static_cast<double>(rows.n_sets) + (every_pair ? 1.0 * rows.n_sets * cols.n_sets : 0.0);
  for (std::int64_t g = 0; g < index.n_sets(); ++g) {
    const double c = static_cast<double>(index.view().size(g));
    work += c * c / 2;
  }
  const Execution run = exec.for_work(work);
  const std::int64_t n_tasks =
      std::min<std::int64_t>(rows.n_sets, kBlocksPerThread * run.threads());
  const std::int64_t per_task = (rows.n_sets + n_tasks - 1) / n_tasks;
  std::vector<KappaLinks> pieces(static_cast<std::size_t>(n_tasks));
  std::vector<Scratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));
  const CompressedSetsView by_member = index.view();

  run_tasks(run, "finding linked pairs", n_tasks,
            [&](std::int64_t t, TaskContext& context) {
    Scratch& own = scratch[static_cast<std::size_t>(context.slot())];
    if (own.shared.empty()) own.shared.assign(static_cast<std::size_t>(cols.n_sets), 0);
    KappaLinks& piece = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = std::min(rows.n_sets, (t + 1) * per_task);
    for (std::int64_t r = t * per_task; r < last; ++r) {
      const std::int64_t i = row_offset + r;
      // Column sets after set i: local numbers from first_col on.
      const std::int64_t first_col = std::max<std::int64_t>(0, i + 1 - col_offset);
      if (first_col >= cols.n_sets) continue;
      const std::int32_t first = static_cast<std::int32_t>(first_col);
      std::int64_t units = 1;
      for (const std::int32_t* g = rows.begin(r); g != rows.end(r); ++g) {
        const std::int32_t* c = std::lower_bound(by_member.begin(*g), by_member.end(*g), first);
        const std::int32_t* stop = by_member.end(*g);
        units += stop - c;
        for (; c < stop; ++c) {
          if (own.shared[*c]++ == 0) own.touched.push_back(*c);
        }
      }
      const std::int64_t r_i = rows.size(r);
      own.found.clear();
      double kappa = 0;
      if (every_pair) {
        for (std::int64_t c = first_col; c < cols.n_sets; ++c) {
          const std::int64_t a = own.shared[c];
          if (test.linked(a, r_i, cols.size(c), &kappa)) {
            own.found.push_back(Found{static_cast<std::int32_t>(c), static_cast<std::int32_t>(a), kappa});
          }
        }
        units += cols.n_sets - first_col;
      } else {
        for (const std::int32_t c : own.touched) {
          const std::int64_t a = own.shared[c];
          if (test.linked(a, r_i, cols.size(c), &kappa)) {
            own.found.push_back(Found{c, static_cast<std::int32_t>(a), kappa});
          }
        }
        // Two sets without members: kappa undefined, 1.
        if (r_i == 0) {
          for (auto c = std::lower_bound(empty_cols.begin(), empty_cols.end(), first);
               c != empty_cols.end(); ++c) {
            if (test.linked(0, 0, 0, &kappa)) own.found.push_back(Found{*c, 0, kappa});
          }
        }
        std::sort(own.found.begin(), own.found.end(),
                  [](const Found& x, const Found& y) { return x.col < y.col; });
        units += static_cast<std::int64_t>(own.touched.size());
      }
      for (const std::int32_t c : own.touched) own.shared[c] = 0;
      own.touched.clear();
      for (const Found& f : own.found) {
        piece.from.push_back(static_cast<std::int32_t>(i));
        piece.to.push_back(static_cast<std::int32_t>(col_offset + f.col));
        if (query.keep_values) {
          piece.kappa.push_back(f.kappa);
          piece.overlap.push_back(f.overlap);
        }
      }
      if (context.stopping(units)) return;
    }
  });
  return pieces;
}

}  // namespace velloria
