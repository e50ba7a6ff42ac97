#include "semantic_similarity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "na_values.h"

namespace velloria {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tasks are blocks of consecutive rows of about equal work (a row i pairs
// with the terms from i on); their number depends on the size alone.
std::vector<std::int64_t> row_blocks(std::int64_t n) {
  const std::int64_t wanted = std::min<std::int64_t>(n, 512);
  std::vector<std::int64_t> bounds{0};
  const double total = 0.5 * static_cast<double>(n) * static_cast<double>(n + 1);
  double done = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    done += static_cast<double>(n - i);
    if (done >= total * static_cast<double>(bounds.size()) / static_cast<double>(wanted) &&
        i + 1 < n) {
      bounds.push_back(i + 1);
    }
  }
  bounds.push_back(n);
  return bounds;
}

// One worker's table of the row term's ancestors: marked by the row's
// number plus 1, with their S (Wang).
struct RowMarks {
  std::vector<std::uint32_t> stamp;
  std::vector<double> value;
  RowMarks(std::int32_t n, bool values)
      : stamp(static_cast<std::size_t>(n), 0), value(values ? static_cast<std::size_t>(n) : 0, 0.0) {}
};

// The value of a pair from the row's marks, by measure: `operator()(i, j,
// marks)` for valid terms i and j, with i's ancestors marked.
struct WangPair {
  const SemanticProfiles& p;
  double operator()(std::int64_t i, std::int64_t j, const RowMarks& marks) const {
    const std::uint32_t mark = static_cast<std::uint32_t>(i + 1);
    double shared = 0;
    for (std::int64_t e = p.begin(j); e < p.end(j); ++e) {
      const std::int32_t t = p.ancestor(e);
      if (marks.stamp[t] == mark) shared += marks.value[t] + p.value(e);
    }
    return shared / (p.own(i) + p.own(j));
  }
};

// j's ancestors by decreasing ic: the first one marked is the MICA.
template <SemanticMeasure measure>
struct InformationPair {
  const SemanticProfiles& p;
  double operator()(std::int64_t i, std::int64_t j, const RowMarks& marks) const {
    const std::uint32_t mark = static_cast<std::uint32_t>(i + 1);
    double mica = 0;
    for (std::int64_t e = p.begin(j); e < p.end(j); ++e) {
      if (marks.stamp[p.ancestor(e)] == mark) {
        mica = p.value(e);
        break;
      }
    }
    const double ic_a = p.own(i);
    const double ic_b = p.own(j);
    switch (measure) {
      case SemanticMeasure::resnik:
        return mica;
      case SemanticMeasure::lin:
        return 2 * mica / (ic_a + ic_b);
      case SemanticMeasure::jiang:
        return 1 - std::min(1.0, ic_a + ic_b - 2 * mica);
      case SemanticMeasure::rel:
        return 2 * mica / (ic_a + ic_b) * (1 - std::exp(-mica * p.max_ic()));
      case SemanticMeasure::wang:
        break;
    }
    return na_real();
  }
};

void mark_row(const SemanticProfiles& p, std::int64_t i, RowMarks& marks) {
  const std::uint32_t mark = static_cast<std::uint32_t>(i + 1);
  const bool values = !marks.value.empty();
  for (std::int64_t e = p.begin(i); e < p.end(i); ++e) {
    marks.stamp[p.ancestor(e)] = mark;
    if (values) marks.value[p.ancestor(e)] = p.value(e);
  }
}

// Runs `with(pair)` with the pair function of the profiles' measure.
template <typename With>
void with_pair(const SemanticProfiles& p, With with) {
  switch (p.measure()) {
    case SemanticMeasure::resnik: return with(InformationPair<SemanticMeasure::resnik>{p});
    case SemanticMeasure::lin: return with(InformationPair<SemanticMeasure::lin>{p});
    case SemanticMeasure::jiang: return with(InformationPair<SemanticMeasure::jiang>{p});
    case SemanticMeasure::rel: return with(InformationPair<SemanticMeasure::rel>{p});
    case SemanticMeasure::wang: return with(WangPair{p});
  }
}

// The rows' blocks run as tasks, each worker with its marks; `row(i, pair,
// marks)` returns its work.
template <typename Row>
void run_rows(const SemanticProfiles& p, const Execution& exec, const char* stage, Row row) {
  const std::int64_t n = p.size();
  const std::vector<std::int64_t> blocks = row_blocks(n);
  const std::int64_t n_tasks = static_cast<std::int64_t>(blocks.size()) - 1;
  const Execution run = exec.for_work(0.5 * static_cast<double>(n) * static_cast<double>(n) * 10);
  const int slots = task_slots(run, n_tasks);
  std::vector<RowMarks> marks;
  marks.reserve(static_cast<std::size_t>(slots));
  for (int s = 0; s < slots; ++s) {
    marks.emplace_back(p.n_terms(), p.measure() == SemanticMeasure::wang);
  }
  with_pair(p, [&](auto pair) {
    run_tasks(run, stage, n_tasks, [&](std::int64_t task, TaskContext& context) {
      RowMarks& own = marks[static_cast<std::size_t>(context.slot())];
      for (std::int64_t i = blocks[task]; i < blocks[task + 1]; ++i) {
        if (context.stopping(row(i, pair, own))) return;
      }
    });
  });
}

// GOSemSim's walk up from a term: level by level, every edge from the
// terms reached at the last level (terms may be reached again at later
// levels); a term gets the value of the first edge in the edge order among
// those that reach it at the first level that reaches it.
struct BreadthFirstWalk {
  std::vector<std::int32_t> found;  // the term's ancestors, in the order found
  std::vector<std::int64_t> level_of;  // the level a term was last queued or offered at
  std::vector<std::int64_t> offered;
  std::vector<std::int64_t> settled;
  std::vector<std::int32_t> best_edge;
  std::vector<double> best_value;
  std::vector<std::int32_t> frontier, next, offers;
  std::int64_t level = 0;
  std::int64_t walk = 0;

  void run(const OntologyView& o, const SemanticQuery& q, std::int32_t t, std::vector<double>& s) {
    const std::size_t n = static_cast<std::size_t>(o.n_terms);
    if (level_of.size() != n) {
      level_of.assign(n, -1);
      offered.assign(n, -1);
      settled.assign(n, -1);
      best_edge.assign(n, 0);
      best_value.assign(n, 0.0);
    }
    ++walk;
    found.assign(1, t);
    settled[t] = walk;
    s[t] = 1;
    frontier.assign(1, t);
    while (!frontier.empty()) {
      ++level;
      next.clear();
      offers.clear();
      for (const std::int32_t c : frontier) {
        for (std::int64_t e = o.parent_start[c]; e < o.parent_start[c + 1]; ++e) {
          const std::int32_t p = o.parents[e];
          if (level_of[p] != level) {
            level_of[p] = level;
            next.push_back(p);
          }
          if (settled[p] == walk) continue;
          const double value = s[c] * q.weights[o.relations[e]];
          if (offered[p] != level) {
            offered[p] = level;
            offers.push_back(p);
          } else if (q.edge_order[e] > best_edge[p]) {
            continue;
          }
          best_edge[p] = q.edge_order[e];
          best_value[p] = value;
        }
      }
      for (const std::int32_t p : offers) {
        settled[p] = walk;
        s[p] = best_value[p];
        found.push_back(p);
      }
      frontier.swap(next);
    }
  }
};

}  // namespace

SemanticProfiles::SemanticProfiles(const OntologyView& ontology,
                                   const std::vector<std::int32_t>& ranks,
                                   const SemanticQuery& query,
                                   const std::vector<std::int32_t>& terms,
                                   const Execution& exec)
    : measure_(query.measure), max_ic_(query.max_ic), n_terms_(ontology.n_terms) {
  const std::int64_t n = static_cast<std::int64_t>(terms.size());
  const bool wang = measure_ == SemanticMeasure::wang;
  const AncestorClosure closure = ancestor_closure(ontology, ranks, terms);
  valid_.assign(static_cast<std::size_t>(n), 0);
  own_.assign(static_cast<std::size_t>(n), kNaN);
  start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t k = 0; k < n; ++k) {
    std::int64_t size = 0;
    if (wang) {
      size = closure.size(k);
    } else {
      for (const std::int32_t* a = closure.begin(k); a != closure.end(k); ++a) {
        if (std::isfinite(query.ic[*a])) ++size;
      }
    }
    start_[k + 1] = start_[k] + size;
  }
  ancestor_.resize(static_cast<std::size_t>(start_[n]));
  value_.resize(static_cast<std::size_t>(start_[n]));
  const std::vector<std::int64_t> blocks = row_blocks(n);
  const std::int64_t n_tasks = static_cast<std::int64_t>(blocks.size()) - 1;
  const Execution run = exec.for_work(static_cast<double>(start_[n]) * (wang ? 20 : 5));
  // Wang's S of each term's ancestors: children before parents (increasing
  // rank), each passing its best product on to its parents.
  std::vector<std::vector<double>> best(static_cast<std::size_t>(task_slots(run, n_tasks)));
  std::vector<BreadthFirstWalk> walks(query.edge_order != nullptr ? best.size() : 0);
  run_tasks(run, "ancestors", n_tasks, [&](std::int64_t task, TaskContext& context) {
    std::vector<double>& s = best[static_cast<std::size_t>(context.slot())];
    if (wang && s.empty()) s.assign(static_cast<std::size_t>(n_terms_), 0.0);
    for (std::int64_t k = blocks[task]; k < blocks[task + 1]; ++k) {
      const std::int32_t t = terms[k];
      if (t < 0) continue;
      std::int64_t out = start_[k];
      if (wang && query.edge_order != nullptr) {
        BreadthFirstWalk& walk = walks[static_cast<std::size_t>(context.slot())];
        walk.run(ontology, query, t, s);
        double sum = 0;
        for (const std::int32_t a : walk.found) {
          ancestor_[out] = a;
          value_[out++] = s[a];
          sum += s[a];
          s[a] = 0;
        }
        own_[k] = sum;
        valid_[k] = 1;
      } else if (wang) {
        s[t] = 1;
        double sum = 0;
        for (const std::int32_t* a = closure.begin(k); a != closure.end(k); ++a) {
          const double here = s[*a];
          for (std::int64_t e = ontology.parent_start[*a]; e < ontology.parent_start[*a + 1]; ++e) {
            const std::int32_t p = ontology.parents[e];
            const double via = here * query.weights[ontology.relations[e]];
            if (via > s[p]) s[p] = via;
          }
          ancestor_[out] = *a;
          value_[out++] = here;
          sum += here;
        }
        for (const std::int32_t* a = closure.begin(k); a != closure.end(k); ++a) s[*a] = 0;
        own_[k] = sum;
        valid_[k] = 1;
      } else {
        // by decreasing ic, ties by term: the first shared one is the MICA;
        // an Inf (a term never annotated) is no MICA
        std::vector<std::pair<double, std::int32_t>> order;
        order.reserve(static_cast<std::size_t>(start_[k + 1] - start_[k]));
        for (const std::int32_t* a = closure.begin(k); a != closure.end(k); ++a) {
          if (std::isfinite(query.ic[*a])) order.emplace_back(-query.ic[*a], *a);
        }
        std::sort(order.begin(), order.end());
        for (const auto& entry : order) {
          ancestor_[out] = entry.second;
          value_[out++] = -entry.first;
        }
        const double ic = query.ic[t];
        own_[k] = ic;
        valid_[k] = std::isfinite(ic) && ic > 0;
      }
      if (context.stopping(closure.size(k) * 8)) return;
    }
  });
}

void semantic_matrix(const SemanticProfiles& profiles, const Execution& exec, double* out) {
  const std::int64_t n = profiles.size();
  // Tile by tile, so that the mirrored writes, a whole column apart, stay
  // within a few cache lines; a task is a column of tiles, the longest
  // first, and row i's ancestors are marked once per tile.
  constexpr std::int64_t tile = 64;
  const std::int64_t n_tiles = (n + tile - 1) / tile;
  const Execution run = exec.for_work(0.5 * static_cast<double>(n) * static_cast<double>(n) * 10);
  const int slots = task_slots(run, n_tiles);
  std::vector<RowMarks> marks;
  marks.reserve(static_cast<std::size_t>(slots));
  for (int s = 0; s < slots; ++s) {
    marks.emplace_back(profiles.n_terms(), profiles.measure() == SemanticMeasure::wang);
  }
  with_pair(profiles, [&](auto pair) {
    run_tasks(run, "similarities", n_tiles, [&](std::int64_t t, TaskContext& context) {
      RowMarks& own = marks[static_cast<std::size_t>(context.slot())];
      const std::int64_t j0 = (n_tiles - 1 - t) * tile;
      const std::int64_t j1 = std::min(j0 + tile, n);
      for (std::int64_t i0 = 0; i0 <= j0; i0 += tile) {
        const std::int64_t i1 = std::min(i0 + tile, j1);
        for (std::int64_t i = i0; i < i1; ++i) {
          const bool valid = profiles.valid(i);
          if (valid) mark_row(profiles, i, own);
          for (std::int64_t j = std::max(i, j0); j < j1; ++j) {
            const double v = valid && profiles.valid(j) ? pair(i, j, own) : na_real();
            out[i + j * n] = v;
            out[j + i * n] = v;
          }
        }
        if (context.stopping(16 * tile * tile)) return;
      }
    });
  });
}

SemanticLinks semantic_links(const SemanticProfiles& profiles, double cutoff,
                             const Execution& exec) {
  const std::int64_t n = profiles.size();
  std::vector<SemanticLinks> rows(static_cast<std::size_t>(n));
  run_rows(profiles, exec, "similarity links",
           [&](std::int64_t i, const auto& pair, RowMarks& marks) -> std::int64_t {
    if (!profiles.valid(i)) return 1;
    mark_row(profiles, i, marks);
    SemanticLinks& row = rows[static_cast<std::size_t>(i)];
    for (std::int64_t j = i + 1; j < n; ++j) {
      if (!profiles.valid(j)) continue;
      const double v = pair(i, j, marks);
      if (v >= cutoff) {
        row.to.push_back(static_cast<std::int32_t>(j));
        row.value.push_back(v);
      }
    }
    return 16 * (n - i);
  });
  SemanticLinks links;
  std::size_t total = 0;
  for (const SemanticLinks& row : rows) total += row.to.size();
  links.from.reserve(total);
  links.to.reserve(total);
  links.value.reserve(total);
  for (std::int64_t i = 0; i < n; ++i) {
    SemanticLinks& row = rows[static_cast<std::size_t>(i)];
    links.from.insert(links.from.end(), row.to.size(), static_cast<std::int32_t>(i));
    links.to.insert(links.to.end(), row.to.begin(), row.to.end());
    links.value.insert(links.value.end(), row.value.begin(), row.value.end());
    SemanticLinks().to.swap(row.to);
    std::vector<double>().swap(row.value);
  }
  return links;
}

}  // namespace velloria
