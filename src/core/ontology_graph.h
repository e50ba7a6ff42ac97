// An ontology as the semantic similarities read it: terms numbered 0 to
// n - 1, each with its parents (compressed rows: the parents of term t are
// parents[parent_start[t] .. parent_start[t + 1]), each edge with the
// number of its relation), and what is derived from it: an order in which
// every term comes before its parents, each term's ancestors (itself
// included) and the annotation counts propagated to the ancestors.
// Nothing here knows about R.
#ifndef VELLORIA_CORE_ONTOLOGY_GRAPH_H
#define VELLORIA_CORE_ONTOLOGY_GRAPH_H

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velloria {

struct OntologyView {
  std::int32_t n_terms = 0;
  const std::int32_t* parent_start = nullptr;  // n_terms + 1 offsets
  const std::int32_t* parents = nullptr;       // parent_start[n_terms] terms
  const std::int32_t* relations = nullptr;     // the relation of each edge, from 0
};

// Thrown when the parents form a cycle: `term` lies on one.
class ontology_cycle : public std::runtime_error {
public:
  explicit ontology_cycle(std::int32_t term)
      : std::runtime_error("the ontology's edges form a cycle"), term_(term) {}
  std::int32_t term() const { return term_; }

private:
  std::int32_t term_;
};

// A rank for every term, below its parents' ranks (children first).
// Checks that every parent is a term; throws ontology_cycle for a cycle.
std::vector<std::int32_t> ontology_ranks(const OntologyView& ontology);

// The ancestors of a list of terms, each term itself first, then the
// others by increasing rank: members[start[k] .. start[k + 1]) for the k-th
// term of the list (none for a term numbered -1).
struct AncestorClosure {
  std::vector<std::int64_t> start;
  std::vector<std::int32_t> members;

  std::int64_t size(std::int64_t k) const { return start[k + 1] - start[k]; }
  const std::int32_t* begin(std::int64_t k) const { return members.data() + start[k]; }
  const std::int32_t* end(std::int64_t k) const { return members.data() + start[k + 1]; }
};

// Each term's ancestors found by walking up from it alone: the work is
// their ancestors' edges, not the whole ontology.
AncestorClosure ancestor_closure(const OntologyView& ontology,
                                 const std::vector<std::int32_t>& ranks,
                                 const std::vector<std::int32_t>& terms);

// cnt(t) for every term: with `by_gene` false, the annotation rows of t and
// of all its descendants (a row is a term of `row_terms`, from 0; rows
// naming no term, -1, are skipped); with `by_gene` true, the distinct genes
// (`row_genes`, from 0 to n_genes - 1) annotated to t or a descendant.
std::vector<double> annotation_counts(const OntologyView& ontology,
                                      const std::vector<std::int32_t>& row_terms,
                                      const std::vector<std::int32_t>& row_genes,
                                      std::int32_t n_genes, bool by_gene);

}  // namespace velloria

#endif
