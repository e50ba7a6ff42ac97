// Semantic similarities of ontology terms: Resnik, Lin, Jiang and Rel on
// the terms' information content, and Wang's on the ontology's edges, as
// GOSemSim defines them.
//
// Information-content measures: ic is each term's information content
// divided by the largest finite one (NaN for a term given none, which is
// then never a common ancestor's value).  MICA(a, b) is the largest ic
// among the common ancestors of a and b (each its own ancestor), 0 when
// none has an ic.  With ic_a, ic_b finite and above 0 (otherwise the pair
// has no value, R's NA): Resnik = MICA, Lin = 2 MICA / (ic_a + ic_b), Jiang =
// max(0, 1 - (ic_a + ic_b - 2 MICA)), Rel = Lin (1 - exp(-MICA max_ic)).
//
// Wang: S_A(A) = 1 and, for an ancestor t of A, the largest product of the
// edge weights over the paths from A up to t; sim(A, B) = the sum over the
// common ancestors t of S_A(t) + S_B(t), over the sum of all S_A and S_B.
// With an edge order, S_A(t) is instead GOSemSim's: its breadth-first walk
// from A keeps the first value it finds, at the level of t's shortest path,
// from the first edge in that order among those that reach t at that
// level (the largest product again when the weights are equal).
//
// A term numbered -1 is no term of the ontology: its pairs have no value.
// The work of a pair is the ancestors of one of its terms scanned against
// the other's marked in a table, never the whole ontology.  Nothing here
// knows about R.
#ifndef VELLORIA_CORE_SEMANTIC_SIMILARITY_H
#define VELLORIA_CORE_SEMANTIC_SIMILARITY_H

#include <cstdint>
#include <vector>

#include "ontology_graph.h"
#include "task_runner.h"

namespace velloria {

enum class SemanticMeasure { resnik, lin, jiang, rel, wang };

struct SemanticQuery {
  SemanticMeasure measure = SemanticMeasure::rel;
  const double* ic = nullptr;       // normalised, one per term, NaN or Inf for none (not for Wang)
  double max_ic = 0;                // the largest finite information content
  const double* weights = nullptr;  // one per relation (Wang)
  const std::int32_t* edge_order = nullptr;  // one per edge: GOSemSim's walk (Wang)
};

// What each compared term brings to its pairs: its ancestors (with a finite
// ic, by decreasing ic, for the information-content measures; all, with S, for
// Wang).
class SemanticProfiles {
public:
  SemanticProfiles(const OntologyView& ontology, const std::vector<std::int32_t>& ranks,
                   const SemanticQuery& query, const std::vector<std::int32_t>& terms,
                   const Execution& exec);

  std::int64_t size() const { return static_cast<std::int64_t>(start_.size()) - 1; }
  std::int32_t n_terms() const { return n_terms_; }
  // Whether the k-th compared term has values with any other.
  bool valid(std::int64_t k) const { return valid_[k] != 0; }
  double own(std::int64_t k) const { return own_[k]; }  // ic, or the sum of S for Wang
  std::int64_t begin(std::int64_t k) const { return start_[k]; }
  std::int64_t end(std::int64_t k) const { return start_[k + 1]; }
  std::int32_t ancestor(std::int64_t e) const { return ancestor_[e]; }
  double value(std::int64_t e) const { return value_[e]; }  // its ic, or S

  SemanticMeasure measure() const { return measure_; }
  double max_ic() const { return max_ic_; }

private:
  SemanticMeasure measure_;
  double max_ic_;
  std::int32_t n_terms_;
  std::vector<char> valid_;
  std::vector<double> own_;
  std::vector<std::int64_t> start_;
  std::vector<std::int32_t> ancestor_;
  std::vector<double> value_;
};

// The n x n matrix (column-major) of the profiles' terms, R's NA where a
// pair has no value.
void semantic_matrix(const SemanticProfiles& profiles, const Execution& exec, double* out);

// The pairs (from < to, 0-based, in increasing order of (from, to)) whose
// similarity is at least `cutoff`, with it.
struct SemanticLinks {
  std::vector<std::int32_t> from;
  std::vector<std::int32_t> to;
  std::vector<double> value;
};
SemanticLinks semantic_links(const SemanticProfiles& profiles, double cutoff,
                             const Execution& exec);

}  // namespace velloria

#endif
