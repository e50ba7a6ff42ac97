// Cohen's kappa between gene sets as Metascape computes it for its term
// clustering, with the distances 1 - kappa that its average-linkage tree
// is built on.
//
// Each set is a binary vector over the n genes of the universe (for
// Metascape, the union of the list genes of the enriched terms).  For sets
// of sizes r_a and r_b, O is the number of genes on which they agree
// (n - r_a - r_b + 2 shared) and A = (r_a r_b + (n - r_a)(n - r_b)) / n the
// agreement expected by chance; kappa = (O - A + 1e-10) / (n - A + 1e-10),
// in that order of operations.  The small constant makes two sets that
// cover the universe, or none of it, agree with kappa 1 rather than 0 / 0.
// Over an empty universe every kappa is 1.  Nothing here knows about R.
#ifndef VELLORIA_CORE_AGREEMENT_KAPPA_H
#define VELLORIA_CORE_AGREEMENT_KAPPA_H

#include <cstdint>
#include <vector>

#include "average_linkage.h"
#include "compressed_sets.h"
#include "task_runner.h"

namespace velloria {

// The kappa of sets of sizes r_a and r_b sharing `shared` members of n.
inline double agreement_kappa(std::int64_t shared, std::int64_t r_a, std::int64_t r_b,
                              std::int64_t n) {
  if (n == 0) return 1.0;
  const double nn = static_cast<double>(n);
  const double ra = static_cast<double>(r_a);
  const double rb = static_cast<double>(r_b);
  const double agree = static_cast<double>(n - r_a - r_b + 2 * shared);
  const double chance = (ra * rb + (nn - ra) * (nn - rb)) / nn;
  return (agree - chance + 1e-10) / (nn - chance + 1e-10);
}

// The distances 1 - kappa between every pair of sets, condensed, and the
// pairs whose kappa is at least `link_threshold` (from < to, in increasing
// order of (from, to), 0-based) with their kappa.
struct AgreementDistances {
  CondensedDistances distances;
  std::vector<std::int32_t> link_from;
  std::vector<std::int32_t> link_to;
  std::vector<double> link_kappa;
};

AgreementDistances agreement_distances(const CompressedSetsView& sets, double link_threshold,
                                       const Execution& exec);

}  // namespace velloria

#endif
