#include "average_linkage.h"

#include <algorithm>

namespace velloria {

namespace {

// s a + t b rounded as two products and a sum, never fused into one
// multiply-add where the target has one: the update must give the same
// doubles as the reference implementation on every machine.
inline double weighted_sum(double s, double a, double t, double b) {
#if defined(__FP_FAST_FMA)
  volatile double first = s * a;
  volatile double second = t * b;
  return first + second;
#else
  return s * a + t * b;
#endif
}

// The active items, in increasing order, as a doubly linked list over the
// indices; the end is marked by n.
class ActiveItems {
public:
  explicit ActiveItems(std::int64_t n) : succ_(n + 1), pred_(n + 1) {
    for (std::int64_t i = 0; i <= n; ++i) {
      succ_[i] = i + 1;
      pred_[i] = i - 1;
    }
  }
  std::int64_t start() const { return start_; }
  std::int64_t next(std::int64_t i) const { return succ_[i]; }
  void remove(std::int64_t i) {
    if (i == start_) {
      start_ = succ_[i];
    } else {
      succ_[pred_[i]] = succ_[i];
      pred_[succ_[i]] = pred_[i];
    }
  }

private:
  std::vector<std::int64_t> succ_;
  std::vector<std::int64_t> pred_;
  std::int64_t start_ = 0;
};

}  // namespace

std::vector<LinkageMerge> average_linkage(CondensedDistances& distances, std::int64_t n,
                                          CallControl& control) {
  std::vector<LinkageMerge> merges;
  if (n < 2) return merges;
  merges.reserve(static_cast<std::size_t>(n - 1));
  double* d = distances.data();
  // d(i, j) for i < j
  auto at = [d, n](std::int64_t i, std::int64_t j) -> double& {
    return d[condensed_index(n, i, j)];
  };
  ActiveItems active(n);
  std::vector<std::int64_t> sizes(static_cast<std::size_t>(n), 1);
  std::vector<std::int64_t> chain(static_cast<std::size_t>(n));
  std::int64_t tip = 0;  // the chain is chain[0, tip)
  Poll poll(control, "clustering the terms", n - 1);

  for (std::int64_t step = 0; step < n - 1; ++step) {
    std::int64_t first;
    std::int64_t second;
    double nearest;
    if (tip <= 3) {
      // a new chain from the first active item and its nearest neighbour
      first = active.start();
      chain[0] = first;
      tip = 1;
      second = active.next(first);
      nearest = at(first, second);
      for (std::int64_t i = active.next(second); i < n; i = active.next(i)) {
        if (at(first, i) < nearest) {
          nearest = at(first, i);
          second = i;
        }
      }
    } else {
      // on from the item below the pair just merged
      tip -= 3;
      first = chain[tip - 1];
      second = chain[tip];
      nearest = first < second ? at(first, second) : at(second, first);
    }
    // grow the chain until its last two items are each other's nearest
    do {
      chain[tip] = second;
      for (std::int64_t i = active.start(); i < second; i = active.next(i)) {
        if (at(i, second) < nearest) {
          nearest = at(i, second);
          first = i;
        }
      }
      for (std::int64_t i = active.next(second); i < n; i = active.next(i)) {
        if (at(second, i) < nearest) {
          nearest = at(second, i);
          first = i;
        }
      }
      second = first;
      first = chain[tip++];
    } while (second != chain[tip - 2]);

    const std::int64_t low = std::min(first, second);
    const std::int64_t high = std::max(first, second);
    merges.push_back(LinkageMerge{static_cast<std::int32_t>(low),
                                  static_cast<std::int32_t>(high), nearest});
    const double size_low = static_cast<double>(sizes[low]);
    const double size_high = static_cast<double>(sizes[high]);
    sizes[high] += sizes[low];
    active.remove(low);
    // the union lives on at `high`: its distance to every other cluster
    const double s = size_low / (size_low + size_high);
    const double t = size_high / (size_low + size_high);
    std::int64_t i = active.start();
    for (; i < low; i = active.next(i)) at(i, high) = weighted_sum(s, at(i, low), t, at(i, high));
    for (; i < high; i = active.next(i)) at(i, high) = weighted_sum(s, at(low, i), t, at(i, high));
    for (i = active.next(high); i < n; i = active.next(i)) {
      at(high, i) = weighted_sum(s, at(low, i), t, at(high, i));
    }
    poll.set_done(step + 1);
    poll.work(2 * n);
  }
  return merges;
}

std::vector<std::int32_t> flat_clusters(const std::vector<LinkageMerge>& merges,
                                        std::int64_t n, double height) {
  // Node k < n is item k; merge m makes node n + m.  Each node's highest
  // merge within its subtree, and its two children.
  const std::int64_t n_nodes = n + static_cast<std::int64_t>(merges.size());
  std::vector<double> highest(static_cast<std::size_t>(n_nodes), 0.0);
  std::vector<std::int64_t> left(static_cast<std::size_t>(n_nodes), -1);
  std::vector<std::int64_t> right(static_cast<std::size_t>(n_nodes), -1);
  std::vector<std::int64_t> node_of(static_cast<std::size_t>(n));  // the node an item stands for
  for (std::int64_t i = 0; i < n; ++i) node_of[i] = i;
  for (std::size_t m = 0; m < merges.size(); ++m) {
    const std::int64_t node = n + static_cast<std::int64_t>(m);
    const std::int64_t a = node_of[merges[m].a];
    const std::int64_t b = node_of[merges[m].b];
    left[node] = a;
    right[node] = b;
    highest[node] = std::max({merges[m].height, highest[a], highest[b]});
    node_of[std::max(merges[m].a, merges[m].b)] = node;
  }
  // From the roots down: a node whose merges all lie at the height or below
  // is one cluster; others pass on to their children.  NaN heights cut.
  std::vector<std::int32_t> group(static_cast<std::size_t>(n), -1);
  std::vector<std::int64_t> stack;
  std::vector<std::int64_t> members;
  std::vector<std::vector<std::int64_t>> found;
  std::vector<bool> is_child(static_cast<std::size_t>(n_nodes), false);
  for (std::int64_t node = n; node < n_nodes; ++node) {
    is_child[left[node]] = true;
    is_child[right[node]] = true;
  }
  for (std::int64_t root = 0; root < n_nodes; ++root) {
    if (is_child[root]) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      const std::int64_t node = stack.back();
      stack.pop_back();
      if (node >= n && !(highest[node] <= height)) {
        stack.push_back(right[node]);
        stack.push_back(left[node]);
        continue;
      }
      // the items of this subtree
      members.clear();
      std::vector<std::int64_t> inner{node};
      while (!inner.empty()) {
        const std::int64_t x = inner.back();
        inner.pop_back();
        if (x < n) {
          members.push_back(x);
        } else {
          inner.push_back(left[x]);
          inner.push_back(right[x]);
        }
      }
      found.push_back(members);
    }
  }
  // numbered in the order of their first items
  std::vector<std::int64_t> first(found.size());
  for (std::size_t c = 0; c < found.size(); ++c) {
    first[c] = *std::min_element(found[c].begin(), found[c].end());
  }
  std::vector<std::size_t> order(found.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::sort(order.begin(), order.end(),
            [&first](std::size_t x, std::size_t y) { return first[x] < first[y]; });
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    for (const std::int64_t item : found[order[rank]]) {
      group[item] = static_cast<std::int32_t>(rank);
    }
  }
  return group;
}

}  // namespace velloria
