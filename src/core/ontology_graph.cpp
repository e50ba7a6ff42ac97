/*
 * Orders the terms of a parent graph, gathers each term's ancestors and counts annotations up
 * through them. The ranks come first: computing them checks the parent indices and the absence of
 * cycles, and the closure then sorts by them. The counts use both, adding each annotation to its
 * term and to every ancestor in that term's closure slice.
 */
#include "ontology_graph.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace velloria {

// Places a term once all its parents are placed, then numbers the placement backwards, so every
// term ranks below its parents. For a chain where 2 has parent 1 and 1 has parent 0, the order is
// 0, 1, 2 and the ranks are 2, 1, 0. Throws on a parent index out of range or on a cycle.
std::vector<std::int32_t> ontology_ranks(const OntologyView& ontology) {
  const std::int32_t n = ontology.n_terms;
  const std::int64_t n_edges = ontology.parent_start[n];
  // Must come before the transpose, which uses each parent as an index without a check.
  for (std::int64_t e = 0; e < n_edges; ++e) {
    const std::int32_t p = ontology.parents[e];
    if (p < 0 || p >= n) throw std::invalid_argument("an edge names a parent that is no term");
  }
  // Children of each term (the transpose), to release a term once all its
  // parents are placed: parents first, then reversed into children first.
  std::vector<std::int64_t> child_start(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t e = 0; e < n_edges; ++e) ++child_start[ontology.parents[e] + 1];
  for (std::int32_t t = 0; t < n; ++t) child_start[t + 1] += child_start[t];
  std::vector<std::int32_t> children(static_cast<std::size_t>(n_edges));
  {
    // A moving copy of the starts: child_start itself must stay intact for the release loop.
    std::vector<std::int64_t> fill(child_start.begin(), child_start.end() - 1);
    for (std::int32_t t = 0; t < n; ++t) {
      for (std::int64_t e = ontology.parent_start[t]; e < ontology.parent_start[t + 1]; ++e) {
        children[fill[ontology.parents[e]]++] = t;
      }
    }
  }
  std::vector<std::int32_t> waiting(static_cast<std::size_t>(n));
  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  for (std::int32_t t = 0; t < n; ++t) {
    // a parent listed twice counts twice, and is released twice
    waiting[t] = static_cast<std::int32_t>(ontology.parent_start[t + 1] - ontology.parent_start[t]);
    if (waiting[t] == 0) order.push_back(t);
  }
  // `order` is also the queue and grows during the loop, hence the index and the size read afresh
  // each time.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::int32_t t = order[k];
    for (std::int64_t c = child_start[t]; c < child_start[t + 1]; ++c) {
      if (--waiting[children[c]] == 0) order.push_back(children[c]);
    }
  }
  if (static_cast<std::int32_t>(order.size()) < n) {
    // A term left waiting either lies on a cycle or below one: walk up its
    // waiting parents until a term repeats.
    std::int32_t t = 0;
    while (waiting[t] == 0) ++t;
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    // A waiting term has at least one waiting parent, so each step moves up; with finitely many
    // terms one must repeat, and the first to do so lies on the cycle, not merely below it.
    while (!seen[t]) {
      seen[t] = 1;
      for (std::int64_t e = ontology.parent_start[t]; e < ontology.parent_start[t + 1]; ++e) {
        if (waiting[ontology.parents[e]] > 0) {
          t = ontology.parents[e];
          break;
        }
      }
    }
    throw ontology_cycle(t);
  }
  std::vector<std::int32_t> rank(static_cast<std::size_t>(n), 0);
  for (std::int32_t k = 0; k < n; ++k) rank[order[n - 1 - k]] = k;
  return rank;
}

// Slice k holds terms[k] first, then its distinct ancestors by increasing rank, descendants before
// their own ancestors. A negative entry gets an empty slice.
AncestorClosure ancestor_closure(const OntologyView& ontology,
                                 const std::vector<std::int32_t>& ranks,
                                 const std::vector<std::int32_t>& terms) {
  const std::int64_t n_list = static_cast<std::int64_t>(terms.size());
  AncestorClosure closure;
  closure.start.assign(static_cast<std::size_t>(n_list) + 1, 0);
  // Stamped with the list position, not the term, so nothing is cleared between entries and a term
  // listed twice still gets its full slice both times.
  std::vector<std::int64_t> stamp(static_cast<std::size_t>(ontology.n_terms), -1);
  std::vector<std::int32_t> found;
  for (std::int64_t k = 0; k < n_list; ++k) {
    const std::int32_t t = terms[k];
    if (t >= 0) {
      found.clear();
      found.push_back(t);
      stamp[t] = k;
      for (std::size_t next = 0; next < found.size(); ++next) {
        const std::int32_t a = found[next];
        for (std::int64_t e = ontology.parent_start[a]; e < ontology.parent_start[a + 1]; ++e) {
          const std::int32_t p = ontology.parents[e];
          if (stamp[p] != k) {
            stamp[p] = k;
            found.push_back(p);
          }
        }
      }
      std::sort(found.begin() + 1, found.end(),
                [&](std::int32_t x, std::int32_t y) { return ranks[x] < ranks[y]; });
      closure.members.insert(closure.members.end(), found.begin(), found.end());
    }
    closure.start[k + 1] = static_cast<std::int64_t>(closure.members.size());
  }
  return closure;
}

// By row, repeated rows add up; by gene, a gene counts once per term. One gene annotated to two
// children of the same parent gives that parent 2 by row, 1 by gene.
std::vector<double> annotation_counts(const OntologyView& ontology,
                                      const std::vector<std::int32_t>& row_terms,
                                      const std::vector<std::int32_t>& row_genes,
                                      std::int32_t n_genes, bool by_gene) {
  const std::int32_t n = ontology.n_terms;
  const std::vector<std::int32_t> ranks = ontology_ranks(ontology);
  std::vector<std::int32_t> every(static_cast<std::size_t>(n));
  std::iota(every.begin(), every.end(), 0);
  // `every` lists term t at position t, so slices can be looked up by term below.
  const AncestorClosure closure = ancestor_closure(ontology, ranks, every);
  std::vector<double> counts(static_cast<std::size_t>(n), 0.0);
  if (!by_gene) {
    std::vector<double> direct(static_cast<std::size_t>(n), 0.0);
    for (const std::int32_t t : row_terms) {
      if (t >= 0) direct[t] += 1;
    }
    for (std::int32_t t = 0; t < n; ++t) {
      if (direct[t] == 0) continue;
      for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) counts[*a] += direct[t];
    }
    return counts;
  }
  // rows by gene, then each gene counted once in every term it reaches
  std::vector<std::int64_t> gene_start(static_cast<std::size_t>(n_genes) + 1, 0);
  // Rows with a negative term are skipped here and in the fill alike; the two tests must agree or
  // the slices would not match their starts.
  for (std::size_t r = 0; r < row_terms.size(); ++r) {
    if (row_terms[r] >= 0) ++gene_start[row_genes[r] + 1];
  }
  for (std::int32_t g = 0; g < n_genes; ++g) gene_start[g + 1] += gene_start[g];
  std::vector<std::int32_t> gene_terms(static_cast<std::size_t>(gene_start[n_genes]));
  {
    std::vector<std::int64_t> fill(gene_start.begin(), gene_start.end() - 1);
    for (std::size_t r = 0; r < row_terms.size(); ++r) {
      if (row_terms[r] >= 0) gene_terms[fill[row_genes[r]]++] = row_terms[r];
    }
  }
  std::vector<std::int32_t> stamp(static_cast<std::size_t>(n), -1);
  for (std::int32_t g = 0; g < n_genes; ++g) {
    for (std::int64_t k = gene_start[g]; k < gene_start[g + 1]; ++k) {
      const std::int32_t t = gene_terms[k];
      for (const std::int32_t* a = closure.begin(t); a != closure.end(t); ++a) {
        // The stamp holds the last gene counted in a term, which suffices because genes are
        // handled one after another.
        if (stamp[*a] != g) {
          stamp[*a] = g;
          counts[*a] += 1;
        }
      }
    }
  }
  return counts;
}

}  // namespace velloria
