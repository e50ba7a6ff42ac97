// The kappa clustering on the graph of linked pairs instead of the kappa
// matrix.  The seeds need only each item's partners (its neighbours) and
// the links among them, so adjacency lists hold everything: memory grows
// with the links, not with the square of the items.  Deduplication and
// merging are the matrix route's own stages (clustering.h), so the clusters
// are those of that route on the matrix whose cells reach the threshold
// exactly at the links.  Nothing here knows about R.
#ifndef VELLORIA_CORE_LINK_GRAPH_H
#define VELLORIA_CORE_LINK_GRAPH_H

#include <cstdint>
#include <string>
#include <vector>

#include "clustering.h"
#include "kappa_links.h"
#include "task_runner.h"

namespace velloria {

// An undirected graph without loops on n items, as the ascending list of
// the neighbours of each item.
class LinkGraph {
public:
  // From links in increasing order of (from, to), from < to, without
  // repeats (as find_kappa_links gives them).
  LinkGraph(std::int64_t n, const KappaLinks& links);

  // From any pairs of distinct items below n, in any order and either way
  // round; a pair given twice is one link.
  LinkGraph(std::int64_t n, const std::int32_t* from, const std::int32_t* to,
            std::int64_t count, const Execution& exec);

  std::int64_t size() const { return static_cast<std::int64_t>(starts_.size()) - 1; }
  std::int64_t degree(std::int64_t i) const { return starts_[i + 1] - starts_[i]; }
  const std::int32_t* begin(std::int64_t i) const { return neighbours_.data() + starts_[i]; }
  const std::int32_t* end(std::int64_t i) const { return neighbours_.data() + starts_[i + 1]; }

private:
  // Fills the lists from `count` pairs in increasing order, read by `pair`.
  template <typename Pair>
  void build(std::int64_t n, std::int64_t count, Pair pair);

  std::vector<std::int64_t> starts_;
  std::vector<std::int32_t> neighbours_;
};

// Empty when every pair names two distinct items from 0 below n; otherwise
// what is wrong, for an error message.
std::string link_pairs_problem(std::int64_t n, const std::int32_t* from,
                               const std::int32_t* to, std::int64_t count);

// One seed group per qualifying item, in item order, as kappa_row_seeds
// gives them under `rule` for a matrix whose cells reach the threshold
// exactly at the links: the (staying) neighbours in increasing order, then
// the item.
SeedList link_seeds(const LinkGraph& graph, std::uint32_t min_seed_size,
                    SeedRule rule, const Execution& exec);

}  // namespace velloria

#endif
