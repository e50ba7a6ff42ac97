// The distances 1 - s between gene sets that an average-linkage tree of
// them is built on, for s Cohen's kappa as Metascape computes it for its
// term clustering, or one of EnrichmentMap's similarities.
//
// Each set is a binary vector over the n genes of the universe (for
// Metascape, the union of the list genes of the enriched terms).  For sets
// of sizes r_a and r_b, O is the number of genes on which they agree
// (n - r_a - r_b + 2 shared) and A = (r_a r_b + (n - r_a)(n - r_b)) / n the
// agreement expected by chance; kappa = (O - A + 1e-10) / (n - A + 1e-10),
// in that order of operations.  The small constant makes two sets that
// cover the universe, or none of it, agree with kappa 1 rather than 0 / 0.
// Over an empty universe every kappa is 1.  Nothing here knows about R.
#ifndef VELLORIA_CORE_LINKAGE_DISTANCES_H
#define VELLORIA_CORE_LINKAGE_DISTANCES_H

#include <cstdint>
#include <vector>

#include "average_linkage.h"
#include "compressed_sets.h"
#include "set_similarity.h"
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

// The distances 1 - s between every pair of sets, condensed, and the pairs
// whose s is at least `link_threshold` (from < to, in increasing order of
// (from, to), 0-based) with their s.
struct LinkageDistances {
  CondensedDistances distances;
  std::vector<std::int32_t> link_from;
  std::vector<std::int32_t> link_to;
  std::vector<double> link_value;
};

// s = the agreement kappa above, over the universe of `sets`.
LinkageDistances agreement_distances(const CompressedSetsView& sets, double link_threshold,
                                     const Execution& exec);

// s = the similarity of `query` (its min_overlap is not read: every pair
// has a value); pairs with a set without members have s = 0.
LinkageDistances similarity_distances(const CompressedSetsView& sets,
                                      const SimilarityQuery& query, double link_threshold,
                                      const Execution& exec);

}  // namespace velloria

#endif
