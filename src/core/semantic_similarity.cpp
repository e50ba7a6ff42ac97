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

// One worker's table of the row term's ancestors: their value, marked by
// the row's stamp.
struct RowMarks {
  std::vector<std::int64_t> stamp;
  std::vector<double> value;
  explicit RowMarks(std::int32_t n) : stamp(static_cast<std::size_t>(n), -1), value(static_cast<std::size_t>(n), 0.0) {}
};

// Marks the ancestors of row i.
void mark_row(const SemanticProfiles& p, std::int64_t i, RowMarks& marks) {
  for (std::int64_t e = p.begin(i); e < p.end(i); ++e) {
    marks.stamp[p.ancestor(e)] = i;
    marks.value[p.ancestor(e)] = p.value(e);
  }
}

// The value of the pair (i, j), row i marked; the second number is the work.
double pair_value(const SemanticProfiles& p, std::int64_t i, std::int64_t j,
                  const RowMarks& marks, std::int64_t* work) {
  if (!p.valid(i) || !p.valid(j)) return na_real();
  if (p.measure() == SemanticMeasure::wang) {
    double shared = 0;
    for (std::int64_t e = p.begin(j); e < p.end(j); ++e) {
      const std::int32_t t = p.ancestor(e);
      if (marks.stamp[t] == i) shared += marks.value[t] + p.value(e);
    }
    *work += p.end(j) - p.begin(j);
    return shared / (p.own(i) + p.own(j));
  }
  // j's ancestors by decreasing ic: the first one marked is the MICA
  double mica = 0;
  std::int64_t e = p.begin(j);
  for (; e < p.end(j); ++e) {
    if (marks.stamp[p.ancestor(e)] == i) {
      mica = p.value(e);
      break;
    }
  }
  *work += e - p.begin(j) + 1;
  const double ic_a = p.own(i);
  const double ic_b = p.own(j);
  switch (p.measure()) {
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

}  // namespace

SemanticProfiles::SemanticProfiles(const OntologyView& ontology, const AncestorClosure& closure,
                                   const SemanticQuery& query,
                                   const std::vector<std::int32_t>& terms,
                                   const Execution& exec)
    : measure_(query.measure), max_ic_(query.max_ic), n_terms_(ontology.n_terms) {
  const std::int64_t n = static_cast<std::int64_t>(terms.size());
  const bool wang = measure_ == SemanticMeasure::wang;
  valid_.assign(static_cast<std::size_t>(n), 0);
  own_.assign(static_cast<std::size_t>(n), kNaN);
  start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int32_t t = terms[k];
    std::int64_t size = 0;
    if (t >= 0) {
      if (wang) {
        size = closure.size(t);
      } else {
        for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) {
          if (!std::isnan(query.ic[*a])) ++size;
        }
      }
    }
    start_[k + 1] = start_[k] + size;
  }
  ancestor_.resize(static_cast<std::size_t>(start_[n]));
  value_.resize(static_cast<std::size_t>(start_[n]));
  const std::vector<std::int64_t> blocks = row_blocks(n);
  const Execution run = exec.for_work(static_cast<double>(start_[n]) * (wang ? 20 : 5));
  // Wang's S of each term's ancestors: children before parents (increasing
  // rank), each passing its best product on to its parents.
  std::vector<std::vector<double>> best(static_cast<std::size_t>(
      task_slots(run, static_cast<std::int64_t>(blocks.size()) - 1)));
  run_tasks(run, "ancestors", static_cast<std::int64_t>(blocks.size()) - 1,
            [&](std::int64_t task, TaskContext& context) {
    std::vector<double>& s = best[static_cast<std::size_t>(context.slot())];
    if (wang && s.empty()) s.assign(static_cast<std::size_t>(n_terms_), 0.0);
    for (std::int64_t k = blocks[task]; k < blocks[task + 1]; ++k) {
      const std::int32_t t = terms[k];
      if (t < 0) continue;
      std::int64_t out = start_[k];
      if (wang) {
        s[t] = 1;
        double sum = 0;
        for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) {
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
        for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) s[*a] = 0;
        own_[k] = sum;
        valid_[k] = 1;
      } else {
        for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) {
          if (std::isnan(query.ic[*a])) continue;
          ancestor_[out] = *a;
          value_[out++] = query.ic[*a];
        }
        // by decreasing ic, ties by term: the first shared one is the MICA
        std::vector<std::pair<double, std::int32_t>> order;
        order.reserve(static_cast<std::size_t>(out - start_[k]));
        for (std::int64_t e = start_[k]; e < out; ++e) order.emplace_back(-value_[e], ancestor_[e]);
        std::sort(order.begin(), order.end());
        for (std::size_t e = 0; e < order.size(); ++e) {
          value_[start_[k] + e] = -order[e].first;
          ancestor_[start_[k] + e] = order[e].second;
        }
        const double ic = query.ic[t];
        own_[k] = ic;
        valid_[k] = std::isfinite(ic) && ic > 0;
      }
      if (context.stopping(closure.size(t) * 8)) return;
    }
  });
}

void semantic_matrix(const SemanticProfiles& profiles, const Execution& exec, double* out) {
  const std::int64_t n = profiles.size();
  const std::vector<std::int64_t> blocks = row_blocks(n);
  const std::int64_t n_tasks = static_cast<std::int64_t>(blocks.size()) - 1;
  const double work = 0.5 * static_cast<double>(n) * static_cast<double>(n) * 10;
  const Execution run = exec.for_work(work);
  std::vector<RowMarks> marks;
  const int slots = task_slots(run, n_tasks);
  marks.reserve(static_cast<std::size_t>(slots));
  for (int s = 0; s < slots; ++s) marks.emplace_back(profiles.n_terms());
  run_tasks(run, "similarities", n_tasks, [&](std::int64_t task, TaskContext& context) {
    RowMarks& row = marks[static_cast<std::size_t>(context.slot())];
    for (std::int64_t i = blocks[task]; i < blocks[task + 1]; ++i) {
      mark_row(profiles, i, row);
      std::int64_t work = 0;
      for (std::int64_t j = i; j < n; ++j) {
        const double v = pair_value(profiles, i, j, row, &work);
        out[i * n + j] = v;
        out[j * n + i] = v;
      }
      if (context.stopping(work + n)) return;
    }
  });
}

SemanticLinks semantic_links(const SemanticProfiles& profiles, double cutoff,
                             const Execution& exec) {
  const std::int64_t n = profiles.size();
  const std::vector<std::int64_t> blocks = row_blocks(n);
  const std::int64_t n_tasks = static_cast<std::int64_t>(blocks.size()) - 1;
  const double work = 0.5 * static_cast<double>(n) * static_cast<double>(n) * 10;
  const Execution run = exec.for_work(work);
  std::vector<RowMarks> marks;
  const int slots = task_slots(run, n_tasks);
  marks.reserve(static_cast<std::size_t>(slots));
  for (int s = 0; s < slots; ++s) marks.emplace_back(profiles.n_terms());
  std::vector<SemanticLinks> pieces(static_cast<std::size_t>(n_tasks));
  run_tasks(run, "similarity links", n_tasks, [&](std::int64_t task, TaskContext& context) {
    RowMarks& row = marks[static_cast<std::size_t>(context.slot())];
    SemanticLinks& piece = pieces[static_cast<std::size_t>(task)];
    for (std::int64_t i = blocks[task]; i < blocks[task + 1]; ++i) {
      if (!profiles.valid(i)) continue;
      mark_row(profiles, i, row);
      std::int64_t work = 0;
      for (std::int64_t j = i + 1; j < n; ++j) {
        const double v = pair_value(profiles, i, j, row, &work);
        if (v >= cutoff) {  // NaN never links
          piece.from.push_back(static_cast<std::int32_t>(i));
          piece.to.push_back(static_cast<std::int32_t>(j));
          piece.value.push_back(v);
        }
      }
      if (context.stopping(work + n)) return;
    }
  });
  SemanticLinks links;
  std::size_t total = 0;
  for (const SemanticLinks& piece : pieces) total += piece.from.size();
  links.from.reserve(total);
  links.to.reserve(total);
  links.value.reserve(total);
  for (SemanticLinks& piece : pieces) {
    links.from.insert(links.from.end(), piece.from.begin(), piece.from.end());
    links.to.insert(links.to.end(), piece.to.begin(), piece.to.end());
    links.value.insert(links.value.end(), piece.value.begin(), piece.value.end());
    std::vector<std::int32_t>().swap(piece.from);
    std::vector<std::int32_t>().swap(piece.to);
    std::vector<double>().swap(piece.value);
  }
  return links;
}

}  // namespace velloria
