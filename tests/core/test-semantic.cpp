// The ontology's ranks and ancestors, the annotation counts, and the
// semantic similarities, held to plain computations on random ontologies
// (a set intersection for the MICA, Wang's S pulled down from each
// ancestor's children), on every thread count.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "core/na_values.h"
#include "core/ontology_graph.h"
#include "core/semantic_similarity.h"
#include "fixtures.h"

namespace {

using namespace velloria;

// Parents as compressed rows; a term's parents are among the next terms, so
// the last terms are roots.
struct RandomOntology {
  // Term t's parents lie in parents[start[t]] up to, not including, parents[start[t + 1]], with
  // relations in step. The leading 0 makes start one entry longer than the number of terms, which
  // is why view() subtracts 1.
  std::vector<std::int32_t> start{0};
  std::vector<std::int32_t> parents;
  std::vector<std::int32_t> relations;
  // The view only points into the vectors, so the ontology must outlive it and must not grow while
  // it is in use.
  OntologyView view() const {
    return OntologyView{static_cast<std::int32_t>(start.size()) - 1, start.data(), parents.data(),
                        relations.data()};
  }
};

RandomOntology random_ontology(core_tests::Draws& draws, std::int32_t n) {
  RandomOntology o;
  for (std::int32_t t = 0; t < n; ++t) {
    std::set<std::int32_t> chosen;
    if (t + 1 < n) {
      const std::int64_t k = 1 + draws.below(3);
      for (std::int64_t i = 0; i < k; ++i) {
        // The bound shrinks near the end so that no parent passes n - 1: with n = 300, term 298
        // can only draw 299. The set drops repeated draws, so a term other than the last has one
        // to three distinct parents.
        chosen.insert(static_cast<std::int32_t>(t + 1 + draws.below(std::min<std::int32_t>(8, n - 1 - t))));
      }
    }
    for (const std::int32_t p : chosen) {
      o.parents.push_back(p);
      o.relations.push_back(static_cast<std::int32_t>(draws.below(3)));
    }
    o.start.push_back(static_cast<std::int32_t>(o.parents.size()));
  }
  return o;
}

// A term's parents have higher numbers: each term's ancestors from the
// last term down.
std::vector<std::set<std::int32_t>> all_ancestors(const OntologyView& o) {
  std::vector<std::set<std::int32_t>> up(static_cast<std::size_t>(o.n_terms));
  // Going down, a parent's set is complete before any child copies it. The order rests on parents
  // having higher numbers, as random_ontology() makes them; another numbering would lose
  // ancestors.
  for (std::int32_t t = o.n_terms - 1; t >= 0; --t) {
    up[t].insert(t);
    for (std::int32_t e = o.parent_start[t]; e < o.parent_start[t + 1]; ++e) {
      up[t].insert(up[o.parents[e]].begin(), up[o.parents[e]].end());
    }
  }
  return up;
}

// S_a over a's ancestors, each pulled from its children among them (lower
// numbers, so already known).
std::vector<double> wang_s(const OntologyView& o, const double* w, std::int32_t a,
                           const std::set<std::int32_t>& up) {
  std::vector<double> s(static_cast<std::size_t>(o.n_terms), 0.0);
  s[a] = 1;
  // The set runs upwards and a is its lowest number, so each child's S is final before a parent
  // reads it. With 0 -> 1 weighing 0.8, 1 -> 2 weighing 0.6 and 0 -> 2 weighing 0.7, S_0(2) is
  // max(0.8 * 0.6, 0.7) = 0.7.
  for (const std::int32_t t : up) {
    if (t == a) continue;
    for (const std::int32_t c : up) {
      for (std::int32_t e = o.parent_start[c]; e < o.parent_start[c + 1]; ++e) {
        if (o.parents[e] == t) s[t] = std::max(s[t], s[c] * w[o.relations[e]]);
      }
    }
  }
  return s;
}

// The expected value for one pair of terms. Wang's measure reads only the graph and the weights w;
// the other four read ic, and of those only the last case reads max_ic.
double direct_value(const OntologyView& o, const std::vector<std::set<std::int32_t>>& up,
                    SemanticMeasure m, const std::vector<double>& ic,
                    double max_ic, const double* w, std::int32_t a, std::int32_t b) {
  if (a < 0 || b < 0) return na_real();
  const std::set<std::int32_t>& up_a = up[a];
  const std::set<std::int32_t>& up_b = up[b];
  if (m == SemanticMeasure::wang) {
    const std::vector<double> s_a = wang_s(o, w, a, up_a);
    const std::vector<double> s_b = wang_s(o, w, b, up_b);
    double shared = 0, all = 0;
    // A shared ancestor adds both its S values to the numerator, and the denominator sums S over
    // both ancestor sets, so a term against itself gives 1. The denominator is at least 2, because
    // each term has S = 1 for itself.
    for (const std::int32_t t : up_a) {
      all += s_a[t];
      if (up_b.count(t)) shared += s_a[t] + s_b[t];
    }
    for (const std::int32_t t : up_b) all += s_b[t];
    return shared / all;
  }
  // A term whose own information content is NaN, infinite or zero makes the pair NA, even against
  // itself. This also keeps the divisor of lin above zero.
  if (!(std::isfinite(ic[a]) && ic[a] > 0 && std::isfinite(ic[b]) && ic[b] > 0)) return na_real();
  // Stays 0 when no shared ancestor has a finite positive content, and resnik and lin are then 0
  // rather than NA.
  double mica = 0;
  for (const std::int32_t t : up_a) {
    if (up_b.count(t) && std::isfinite(ic[t])) mica = std::max(mica, ic[t]);
  }
  // The test's contents are drawn at random and need not fall towards the roots, so this can pass
  // 1: contents of 0.2 and 0.2 with a shared ancestor at 0.9 give 1.8 / 0.4 = 4.5.
  const double lin = 2 * mica / (ic[a] + ic[b]);
  switch (m) {
    case SemanticMeasure::resnik: return mica;
    case SemanticMeasure::lin: return lin;
    // Only the lower end is clamped: contents 0.9 and 0.8 with a mica of 0.1 give 1 - 1.5 = -0.5,
    // returned as 0.
    case SemanticMeasure::jiang: return std::max(0.0, 1 - (ic[a] + ic[b] - 2 * mica));
    // Only rel arrives here, since wang has returned above. With mica 0.5 and max_ic 6.5 the
    // factor is 1 - exp(-3.25), about 0.96.
    default: return lin * (1 - std::exp(-mica * max_ic));
  }
}

bool same_value(double x, double y) {
  // NA has to be settled before the subtraction, since a comparison with NaN is false and two NA
  // cells would count as different.
  if (is_na_real(x) || is_na_real(y)) return is_na_real(x) && is_na_real(y);
  return std::fabs(x - y) <= 1e-12;
}

}  // namespace

CORE_TEST("ranks put every term below its parents; a cycle names a term on it") {
  core_tests::Draws draws(3);
  const RandomOntology o = random_ontology(draws, 300);
  const std::vector<std::int32_t> ranks = ontology_ranks(o.view());
  bool ordered = true;
  for (std::int32_t t = 0; t < 300; ++t) {
    for (std::int32_t e = o.start[t]; e < o.start[t + 1]; ++e) ordered = ordered && ranks[t] < ranks[o.parents[e]];
  }
  CHECK(ordered);
  // 0 -> 1 -> 2 -> 1, and 3 below the cycle
  const std::vector<std::int32_t> start{0, 1, 2, 3, 4};
  const std::vector<std::int32_t> parents{1, 2, 1, 0};
  // Remains -1 if nothing is thrown, which fails the check below.
  std::int32_t on_cycle = -1;
  try {
    // The relations are null, so the ranks have to come from the parent rows alone.
    ontology_ranks(OntologyView{4, start.data(), parents.data(), nullptr});
  } catch (const ontology_cycle& cycle) {
    on_cycle = cycle.term();
  }
  // Either term of the loop will do, but 0 and 3 only lead into it and would be wrong answers.
  CHECK(on_cycle == 1 || on_cycle == 2, std::to_string(on_cycle));
}

CORE_TEST("each term's ancestors, itself first, then by rank; counts by rows and by genes") {
  core_tests::Draws draws(5);
  const RandomOntology o = random_ontology(draws, 200);
  const OntologyView view = o.view();
  const std::vector<std::int32_t> ranks = ontology_ranks(view);
  // A repeated term, a missing one (-1), the first term, and 199, a root whose only ancestor is
  // itself. The closure is asked by position k in this list, not by term number.
  std::vector<std::int32_t> terms{5, -1, 0, 199, 5};
  const AncestorClosure closure = ancestor_closure(view, ranks, terms);
  const std::vector<std::set<std::int32_t>> up = all_ancestors(view);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    const std::string info = "term " + std::to_string(terms[k]);
    if (terms[k] < 0) {
      CHECK(closure.size(static_cast<std::int64_t>(k)) == 0, info);
      continue;
    }
    const std::set<std::int32_t> want = up[terms[k]];
    const std::set<std::int32_t> got(closure.begin(static_cast<std::int64_t>(k)), closure.end(static_cast<std::int64_t>(k)));
    // Comparing sets alone would hide an ancestor listed twice; the size comparison catches it.
    CHECK(got == want && closure.size(static_cast<std::int64_t>(k)) == static_cast<std::int64_t>(want.size()), info);
    CHECK(*closure.begin(static_cast<std::int64_t>(k)) == terms[k], info);
    CHECK(std::is_sorted(closure.begin(static_cast<std::int64_t>(k)) + 1, closure.end(static_cast<std::int64_t>(k)),
                         [&](std::int32_t x, std::int32_t y) { return ranks[x] < ranks[y]; }), info);
  }
  // rows of (term, gene), a gene twice on one term
  std::vector<std::int32_t> row_terms, row_genes;
  for (int r = 0; r < 500; ++r) {
    row_terms.push_back(static_cast<std::int32_t>(draws.below(200)));
    row_genes.push_back(static_cast<std::int32_t>(draws.below(40)));
  }
  // Repeating the first row raises the count by rows but not the count by genes.
  row_terms.push_back(row_terms[0]);
  row_genes.push_back(row_genes[0]);
  // A row without a term must add to no count at all.
  row_terms.push_back(-1);
  row_genes.push_back(0);
  const std::vector<double> by_rows = annotation_counts(view, row_terms, row_genes, 40, false);
  const std::vector<double> by_genes = annotation_counts(view, row_terms, row_genes, 40, true);
  bool rows_right = true, genes_right = true;
  for (std::int32_t t = 0; t < 200; ++t) {
    double rows = 0;
    std::set<std::int32_t> genes;
    for (std::size_t r = 0; r < row_terms.size(); ++r) {
      // A row counts for its own term and for every ancestor of it, since the ancestor sets
      // include the term itself.
      if (row_terms[r] >= 0 && up[row_terms[r]].count(t)) {
        ++rows;
        genes.insert(row_genes[r]);
      }
    }
    rows_right = rows_right && by_rows[t] == rows;
    genes_right = genes_right && by_genes[t] == static_cast<double>(genes.size());
  }
  CHECK(rows_right);
  CHECK(genes_right);
}

CORE_TEST("the five measures equal a direct computation, matrix and links, on every thread count") {
  core_tests::Draws draws(11);
  const RandomOntology o = random_ontology(draws, 120);
  const OntologyView view = o.view();
  const std::vector<std::int32_t> ranks = ontology_ranks(view);
  const std::vector<std::set<std::int32_t>> up = all_ancestors(view);
  std::vector<double> ic(120);
  for (std::int32_t t = 0; t < 120; ++t) {
    // The chances are tried in turn, so about 10% are NaN, 4.5% zero and 4.3% infinite; the rest
    // are thousandths below 1. The unusable values exercise both the NA pairs and the ancestors
    // skipped in the search for the mica.
    ic[t] = draws.chance(0.1)    ? std::nan("")
            : draws.chance(0.05) ? 0.0
            : draws.chance(0.05) ? HUGE_VAL
                                 : static_cast<double>(draws.below(1000)) / 1000;
  }
  const double weights[] = {0.8, 0.6, 0.7};
  std::vector<std::int32_t> terms;
  for (int k = 0; k < 90; ++k) terms.push_back(draws.chance(0.05) ? -1 : static_cast<std::int32_t>(draws.below(120)));
  NoCallControl control;
  for (const SemanticMeasure m : {SemanticMeasure::resnik, SemanticMeasure::lin, SemanticMeasure::jiang,
                                  SemanticMeasure::rel, SemanticMeasure::wang}) {
    const std::string name = std::to_string(static_cast<int>(m));
    const SemanticQuery query{m, ic.data(), 6.5, weights};
    const std::size_t n = terms.size();
    std::vector<double> first;
    // One thread must come first: that pass is held to the direct computation and fills `first`,
    // which the later passes are compared with.
    for (const int threads : {1, 2, 3, 8}) {
      const Execution exec(control, threads);
      const SemanticProfiles profiles(view, ranks, query, terms, exec);
      std::vector<double> out(n * n);
      semantic_matrix(profiles, exec, out.data());
      if (threads == 1) {
        bool right = true;
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) {
            right = right && same_value(out[i + j * n], direct_value(view, up, m, ic, 6.5, weights, terms[i], terms[j]));
          }
        }
        CHECK(right, "measure " + name);
        first = out;
      }
      // Bytes are compared, so the thread count may not change even the last bit, and NA cells
      // compare as equal where == would fail.
      CHECK(std::memcmp(out.data(), first.data(), n * n * sizeof(double)) == 0,
            "measure " + name + ", " + std::to_string(threads) + " thread(s)");
      const SemanticLinks links = semantic_links(profiles, 0.3, exec);
      // The cursor steps through the links as the loops meet the pairs, which fixes their order
      // too: by i, then by j > i.
      std::size_t at = 0;
      bool links_right = true;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
          const double v = out[i + j * n];
          // Negated so that NA and NaN cells are passed over along with the low ones.
          if (!(v >= 0.3)) continue;
          links_right = links_right && at < links.from.size() && links.from[at] == static_cast<std::int32_t>(i) &&
                        links.to[at] == static_cast<std::int32_t>(j) && links.value[at] == v;
          ++at;
        }
      }
      // Equality here rules out surplus links after the last expected one.
      CHECK(links_right && at == links.from.size(), "measure " + name + ", " + std::to_string(threads) + " thread(s)");
    }
  }
}

CORE_TEST("GOSemSim's breadth-first walk equals the largest products at equal weights, on every thread count") {
  core_tests::Draws draws(17);
  const RandomOntology o = random_ontology(draws, 150);
  const OntologyView view = o.view();
  const std::vector<std::int32_t> ranks = ontology_ranks(view);
  std::vector<std::int32_t> order(o.parents.size());
  // One number for each parent entry, in step with o.parents; ties are possible.
  for (std::size_t e = 0; e < order.size(); ++e) order[e] = static_cast<std::int32_t>(draws.below(1000000));
  std::vector<std::int32_t> terms;
  for (int k = 0; k < 100; ++k) terms.push_back(static_cast<std::int32_t>(draws.below(150)));
  const std::size_t n = terms.size();
  NoCallControl control;
  // At equal weights a product depends only on the path's length, so the shortest path, met first
  // by a breadth-first walk, is also the largest: 0.7 * 0.7 = 0.49 against 0.343 for three steps.
  // At unequal weights a direct step of 0.6 is met before two steps of 0.8, though these give
  // 0.64.
  const double equal[] = {0.7, 0.7, 0.7};
  const double unequal[] = {0.8, 0.6, 0.7};
  for (const double* weights : {equal, unequal}) {
    // The two queries differ only in the last field: null asks for the largest products, the edge
    // order for the walk. Wang's measure needs no information content, hence the null and the 0.
    const SemanticQuery largest{SemanticMeasure::wang, nullptr, 0, weights, nullptr};
    const SemanticQuery walk{SemanticMeasure::wang, nullptr, 0, weights, order.data()};
    std::vector<double> want(n * n), first(n * n);
    semantic_matrix(SemanticProfiles(view, ranks, largest, terms, Execution(control, 1)),
                    Execution(control, 1), want.data());
    semantic_matrix(SemanticProfiles(view, ranks, walk, terms, Execution(control, 1)),
                    Execution(control, 1), first.data());
    double largest_gap = 0;
    for (std::size_t c = 0; c < n * n; ++c) largest_gap = std::max(largest_gap, std::fabs(want[c] - first[c]));
    // Compares addresses, which works because the loop runs over pointers to these two arrays.
    if (weights == equal) {
      CHECK(largest_gap < 1e-12, std::to_string(largest_gap));
    } else {
      // A gap is demanded here: without it, a walk that ignored its order and returned the largest
      // products would pass.
      CHECK(largest_gap > 1e-6, "unequal weights: the walk's first values differ somewhere");
    }
    for (const int threads : {2, 5}) {
      std::vector<double> out(n * n);
      semantic_matrix(SemanticProfiles(view, ranks, walk, terms, Execution(control, threads)),
                      Execution(control, threads), out.data());
      CHECK(std::memcmp(out.data(), first.data(), n * n * sizeof(double)) == 0, std::to_string(threads) + " threads");
    }
  }
}
