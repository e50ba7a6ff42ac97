#include "link_graph.h"

#include <algorithm>

#include "radix_sort.h"

namespace velloria {

namespace {

// Blocks per thread of the seed stage, whose items differ widely in cost.
constexpr std::int64_t kBlocksPerThread = 32;

// Whether at least half of the pairs of the p ascending `partners` of an
// item are linked, counting each pair (a, b), a < b, once.  `marked` flags
// the partners.  Stops as soon as the answer is known either way.
bool dense_enough(const LinkGraph& graph, const std::int32_t* partners,
                  std::int64_t p, const std::vector<std::uint8_t>& marked,
                  std::int64_t& units) {
  if (p <= 1) return true;
  const double bound = 0.5 * static_cast<double>(p * (p - 1) / 2);
  std::int64_t linked = 0;
  for (std::int64_t x = 0; x < p; ++x) {
    const std::int32_t a = partners[x];
    const std::int32_t* above = std::upper_bound(graph.begin(a), graph.end(a), a);
    const std::int64_t later = p - 1 - x;  // partners after a
    if (later < graph.end(a) - above) {
      // Fewer partners after a than neighbours above it: look each up.
      for (std::int64_t y = x + 1; y < p; ++y) {
        linked += std::binary_search(above, graph.end(a), partners[y]) ? 1 : 0;
      }
      units += later * 8;
    } else {
      for (const std::int32_t* b = above; b != graph.end(a); ++b) linked += marked[*b];
      units += graph.end(a) - above;
    }
    if (static_cast<double>(linked) >= bound) return true;
    // Pairs left: those among the partners after a.
    if (static_cast<double>(linked) + static_cast<double>(later * (later - 1) / 2) < bound) {
      return false;
    }
  }
  return false;
}

// The partners that each link to at least half of the other partners, in
// increasing order.  `marked` flags the partners; an item is not its own
// neighbour, so a partner's count holds the other partners only.
void well_linked_members(const LinkGraph& graph, const std::int32_t* partners,
                         std::int64_t p, const std::vector<std::uint8_t>& marked,
                         std::vector<int>& kept, std::int64_t& units) {
  kept.clear();
  const double bound = 0.5 * static_cast<double>(p - 1);
  for (std::int64_t x = 0; x < p; ++x) {
    const std::int32_t a = partners[x];
    std::int64_t linked = 0;
    if (p < graph.degree(a)) {
      // Fewer partners than neighbours: look each partner up.
      for (std::int64_t y = 0; y < p; ++y) {
        linked += std::binary_search(graph.begin(a), graph.end(a), partners[y]) ? 1 : 0;
      }
      units += p * 8;
    } else {
      for (const std::int32_t* b = graph.begin(a); b != graph.end(a); ++b) linked += marked[*b];
      units += graph.degree(a);
    }
    if (static_cast<double>(linked) >= bound) kept.push_back(a);
  }
}

}  // namespace

template <typename Pair>
void LinkGraph::build(std::int64_t n, std::int64_t count, Pair pair) {
  starts_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t e = 0; e < count; ++e) {
    const auto link = pair(e);
    ++starts_[static_cast<std::size_t>(link.first) + 1];
    ++starts_[static_cast<std::size_t>(link.second) + 1];
  }
  for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
  neighbours_.resize(static_cast<std::size_t>(starts_.back()));
  // With the pairs in increasing order, item i first meets the smaller
  // items linked to it (as the second of a pair, in increasing order of the
  // first), then the larger ones (as the first, in increasing order of the
  // second): each list fills in increasing order.
  std::vector<std::int64_t> fill(starts_.begin(), starts_.end() - 1);
  for (std::int64_t e = 0; e < count; ++e) {
    const auto link = pair(e);
    neighbours_[static_cast<std::size_t>(fill[link.first]++)] = link.second;
    neighbours_[static_cast<std::size_t>(fill[link.second]++)] = link.first;
  }
}

LinkGraph::LinkGraph(std::int64_t n, const KappaLinks& links) {
  build(n, static_cast<std::int64_t>(links.size()), [&links](std::int64_t e) {
    return std::make_pair(links.from[static_cast<std::size_t>(e)],
                          links.to[static_cast<std::size_t>(e)]);
  });
}

LinkGraph::LinkGraph(std::int64_t n, const std::int32_t* from,
                     const std::int32_t* to, std::int64_t count,
                     const Execution& exec) {
  // Each pair as one key, smaller item in the high half, sorted and made
  // unique.
  std::vector<std::uint64_t> keys(static_cast<std::size_t>(count));
  for (std::int64_t e = 0; e < count; ++e) {
    const std::uint64_t a = static_cast<std::uint32_t>(std::min(from[e], to[e]));
    const std::uint64_t b = static_cast<std::uint32_t>(std::max(from[e], to[e]));
    keys[static_cast<std::size_t>(e)] = a << 32 | b;
  }
  Poll poll(exec.control(), "reading the links", 0);
  sort_keys(keys, poll);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  build(n, static_cast<std::int64_t>(keys.size()), [&keys](std::int64_t e) {
    const std::uint64_t key = keys[static_cast<std::size_t>(e)];
    return std::make_pair(static_cast<std::int32_t>(key >> 32),
                          static_cast<std::int32_t>(key & 0xFFFFFFFFULL));
  });
}

std::string link_pairs_problem(std::int64_t n, const std::int32_t* from,
                               const std::int32_t* to, std::int64_t count) {
  for (std::int64_t e = 0; e < count; ++e) {
    const std::int64_t a = from[e];
    const std::int64_t b = to[e];
    if (a < 0 || a >= n || b < 0 || b >= n) {
      return "a link names an item that does not exist";
    }
    if (from[e] == to[e]) return "a link joins an item to itself";
  }
  return std::string();
}

SeedList link_seeds(const LinkGraph& graph, std::uint32_t min_seed_size,
                    SeedRule rule, const Execution& exec) {
  const std::int64_t n = graph.size();
  if (n == 0) return SeedList();
  double work = static_cast<double>(n);
  for (std::int64_t i = 0; i < n; ++i) {
    work += static_cast<double>(graph.degree(i)) * static_cast<double>(graph.degree(i));
  }
  const Execution run = exec.for_work(work);
  const std::int64_t n_tasks = std::min<std::int64_t>(n, kBlocksPerThread * run.threads());
  const std::int64_t per_task = (n + n_tasks - 1) / n_tasks;
  std::vector<SeedList> pieces(static_cast<std::size_t>(n_tasks));
  struct Scratch {
    std::vector<std::uint8_t> marked;
    std::vector<int> kept;
  };
  std::vector<Scratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));
  run_tasks(run, "finding seed groups", n_tasks, [&](std::int64_t t, TaskContext& context) {
    std::vector<std::uint8_t>& marked = scratch[static_cast<std::size_t>(context.slot())].marked;
    std::vector<int>& kept = scratch[static_cast<std::size_t>(context.slot())].kept;
    if (marked.empty()) marked.assign(static_cast<std::size_t>(n), 0);
    SeedList& seeds = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = std::min(n, (t + 1) * per_task);
    for (std::int64_t i = t * per_task; i < last; ++i) {
      const std::int64_t p = graph.degree(i);
      std::int64_t units = 1;
      if (static_cast<std::uint64_t>(p) + 1 >= min_seed_size) {
        for (const std::int32_t* a = graph.begin(i); a != graph.end(i); ++a) marked[*a] = 1;
        bool seeded = false;
        if (rule == SeedRule::pairs) {
          seeded = dense_enough(graph, graph.begin(i), p, marked, units);
          if (seeded) kept.assign(graph.begin(i), graph.end(i));
        } else {
          well_linked_members(graph, graph.begin(i), p, marked, kept, units);
          seeded = kept.size() + 1 >= min_seed_size;
        }
        for (const std::int32_t* a = graph.begin(i); a != graph.end(i); ++a) marked[*a] = 0;
        if (seeded) {
          SeedGroup group(kept);
          group.push_back(static_cast<int>(i));
          seeds.push_back(std::move(group));
        }
        units += 2 * p;
      }
      if (context.stopping(units)) return;
    }
  });
  SeedList seeds;
  std::size_t total = 0;
  for (const SeedList& piece : pieces) total += piece.size();
  seeds.reserve(total);
  for (SeedList& piece : pieces) {
    for (SeedGroup& group : piece) seeds.push_back(std::move(group));
  }
  return seeds;
}

}  // namespace velloria
