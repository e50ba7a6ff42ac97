// Hierarchical clustering with average linkage (UPGMA) on a condensed
// distance matrix, and its flat clusters at a height.
//
// The tree is built by the nearest-neighbour chain, as the fastcluster
// library builds it (Müllner 2011), with the same choices wherever
// distances tie, since tools built on it (Metascape) give clusters that
// depend on them:
// - a chain starts at the first active item;
// - an item's nearest neighbour is the active item at the strictly smallest
//   distance, the lowest index among equals, and the chain keeps its
//   previous item when that one is as close;
// - after a merge the chain goes on from the item below the merged pair,
//   or starts anew when fewer than two items would remain on it;
// - the merged cluster takes the larger index of its pair, and its distance
//   to every other cluster k is s d(a, k) + t d(b, k), with s and t the two
//   clusters' shares of the merged size, computed once per merge.
// Nothing here knows about R.
#ifndef VELLORIA_CORE_AVERAGE_LINKAGE_H
#define VELLORIA_CORE_AVERAGE_LINKAGE_H

#include <cstdint>
#include <vector>

#include "call_control.h"
#include "page_advice.h"

namespace velloria {

// The upper triangle of a symmetric n x n matrix without its diagonal, row
// by row: d(i, j) for i < j at condensed_index(n, i, j).
inline std::int64_t condensed_index(std::int64_t n, std::int64_t i, std::int64_t j) {
  return i * (2 * n - i - 1) / 2 + (j - i - 1);
}

using CondensedDistances = std::vector<double, LargeAllocator<double>>;

// One merge of the tree: the clusters that the items `a` < `b` stand for
// (after the merge `b` stands for their union) at `height`.
struct LinkageMerge {
  std::int32_t a;
  std::int32_t b;
  double height;
};

// The n - 1 merges of the average-linkage tree of the n items, in the order
// the chain makes them.  `distances` (condensed, no NaN) is overwritten.
// `control` may stop the run (it then throws `interrupted`).
std::vector<LinkageMerge> average_linkage(CondensedDistances& distances, std::int64_t n,
                                          CallControl& control);

// The flat clusters of the tree cut at `height`: each cluster is a largest
// subtree all of whose merges lie at `height` or below (as SciPy's fcluster
// with criterion "distance" forms them), an item in no such subtree is a
// cluster of its own.  The cluster of every item, numbered from 0 in the
// order of the clusters' first items.
std::vector<std::int32_t> flat_clusters(const std::vector<LinkageMerge>& merges,
                                        std::int64_t n, double height);

}  // namespace velloria

#endif
