// R glue of the semantic similarities: an ontology's parents as compressed
// rows (0-based offsets and terms, as the R side keeps them), the check for
// cycles, the annotation counts behind the information content, and the
// similarity matrix and links of a list of terms.
#include <cmath>
#include <string>
#include <vector>

#include "core/ontology_graph.h"
#include "core/semantic_similarity.h"
#include "r_conversions.h"
#include "r_result.h"
#include "r_routines.h"

namespace velloria {

namespace {

// The R side's parent rows: `parentStart` (n + 1 offsets from 0) and
// `parents` (0-based terms), with the relations of the edges when given.
struct ROntology {
  Rcpp::IntegerVector start;
  Rcpp::IntegerVector parents;
  Rcpp::IntegerVector relations;
  OntologyView view;
};

ROntology as_ontology(SEXP parentStart, SEXP parents, SEXP relations) {
  ROntology o{as_integer_vector(parentStart), as_integer_vector(parents),
              Rf_isNull(relations) ? Rcpp::IntegerVector() : as_integer_vector(relations), {}};
  const R_xlen_t n = o.start.size() - 1;
  if (n < 0 || o.start[0] != 0 || o.start[n] != o.parents.size()) {
    throw Rcpp::not_compatible("parentStart must be offsets into parents.");
  }
  for (R_xlen_t t = 0; t < n; ++t) {
    if (o.start[t + 1] < o.start[t]) throw Rcpp::not_compatible("parentStart must not decrease.");
  }
  for (const int p : o.parents) {
    if (p < 0 || p >= n) throw Rcpp::not_compatible("parents must be terms from 0 to n - 1.");
  }
  if (!Rf_isNull(relations) && o.relations.size() != o.parents.size()) {
    throw Rcpp::not_compatible("relations must have one relation per edge.");
  }
  o.view.n_terms = static_cast<std::int32_t>(n);
  o.view.parent_start = o.start.begin();
  o.view.parents = o.parents.begin();
  o.view.relations = Rf_isNull(relations) ? nullptr : o.relations.begin();
  return o;
}

std::vector<std::int32_t> ranks_of(const ROntology& o) {
  try {
    return ontology_ranks(o.view);
  } catch (const ontology_cycle& cycle) {
    throw Rcpp::not_compatible("the ontology's edges form a cycle through term %d.",
                               cycle.term() + 1);
  }
}

// R's term numbers (1-based, NA for none) as the core's (-1 for none).
std::vector<std::int32_t> terms_of(SEXP terms, std::int32_t n) {
  const Rcpp::IntegerVector numbers = as_integer_vector(terms);
  return zero_based(numbers.begin(), numbers.size(), n);
}

struct RSemanticQuery {
  SemanticQuery query;
  Rcpp::NumericVector ic;
  Rcpp::NumericVector weights;
  Rcpp::IntegerVector edge_order;
};

// `edgeOrder` NULL for Wang et al.'s largest products, or one number per
// edge for GOSemSim's breadth-first walk.
RSemanticQuery as_semantic_query(SEXP measure, SEXP ic, SEXP maxIc, SEXP weights,
                                 SEXP edgeOrder, const ROntology& o) {
  static const char* const names[] = {"resnik", "lin", "jiang", "rel", "wang"};
  RSemanticQuery q{};
  bool named = false;
  if (TYPEOF(measure) == STRSXP && Rf_xlength(measure) == 1 && STRING_ELT(measure, 0) != NA_STRING) {
    const std::string name = CHAR(STRING_ELT(measure, 0));
    for (int m = 0; m < 5; ++m) {
      if (name == names[m]) {
        q.query.measure = static_cast<SemanticMeasure>(m);
        named = true;
      }
    }
  }
  if (!named) throw Rcpp::not_compatible("measure must be \"resnik\", \"lin\", \"jiang\", \"rel\" or \"wang\".");
  if (q.query.measure == SemanticMeasure::wang) {
    q.weights = as_numeric_vector(weights);
    if (o.view.relations == nullptr) throw Rcpp::not_compatible("Wang's measure needs the relations.");
    for (const int r : o.relations) {
      if (r < 0 || r >= q.weights.size()) throw Rcpp::not_compatible("every relation needs a weight.");
    }
    q.query.weights = q.weights.begin();
    if (!Rf_isNull(edgeOrder)) {
      q.edge_order = as_integer_vector(edgeOrder);
      if (q.edge_order.size() != o.parents.size()) {
        throw Rcpp::not_compatible("edgeOrder must have one number per edge.");
      }
      q.query.edge_order = q.edge_order.begin();
    }
  } else {
    q.ic = as_numeric_vector(ic);
    if (q.ic.size() != o.view.n_terms) throw Rcpp::not_compatible("ic must have one value per term.");
    q.query.ic = q.ic.begin();
    q.query.max_ic = as_double_scalar(maxIc);
  }
  return q;
}

}  // namespace

}  // namespace velloria

// The term (1-based) on a cycle of the ontology's edges, or 0 when there is
// none.
extern "C" SEXP _velloria_ontologyCycle(SEXP parentStart, SEXP parents) {
  return velloria::internal_entry([&]() -> SEXP {
    const velloria::ROntology o = velloria::as_ontology(parentStart, parents, R_NilValue);
    int term = 0;
    try {
      velloria::ontology_ranks(o.view);
    } catch (const velloria::ontology_cycle& cycle) {
      term = cycle.term() + 1;
    }
    return Rcpp::wrap(term);
  });
}

// cnt(t) of every term: the annotation rows (`byGene` FALSE) or the
// distinct genes (`byGene` TRUE) of t and its descendants; `rowTerms` and
// `rowGenes` are 1-based, rows with an NA term skipped.
extern "C" SEXP _velloria_ontologyCounts(SEXP parentStart, SEXP parents, SEXP rowTerms,
                                         SEXP rowGenes, SEXP nGenes, SEXP byGene) {
  return velloria::internal_entry([&]() -> SEXP {
    const bool by_gene = velloria::as_flag(byGene);
    const int n_genes = velloria::as_count(nGenes, "nGenes");
    const velloria::ROntology o = velloria::as_ontology(parentStart, parents, R_NilValue);
    const std::vector<std::int32_t> terms = velloria::terms_of(rowTerms, o.view.n_terms);
    const Rcpp::IntegerVector gene_numbers = velloria::as_integer_vector(rowGenes);
    std::vector<std::int32_t> genes;
    if (by_gene) {
      if (gene_numbers.size() != static_cast<R_xlen_t>(terms.size())) {
        throw Rcpp::not_compatible("rowGenes must have one gene per row.");
      }
      genes = velloria::zero_based(gene_numbers.begin(), gene_numbers.size(), n_genes);
      for (std::size_t r = 0; r < genes.size(); ++r) {
        if (genes[r] < 0 && terms[r] >= 0) throw Rcpp::not_compatible("rowGenes must be genes from 1 to nGenes.");
      }
    }
    velloria::ranks_of(o);  // refuses a cycle
    // counted before the unwind protection: a C++ exception (bad_alloc)
    // must not cross R's C frames inside it
    const std::vector<double> counts =
        velloria::annotation_counts(o.view, terms, genes, n_genes, by_gene);
    return Rcpp::unwindProtect([&counts] { return velloria::r_double_vector(counts); });
  });
}

// The similarity matrix of the terms `terms` (1-based, NA for no term),
// its rows and columns named `names` (set here: a later dimnames<- in R
// would copy the matrix).
extern "C" SEXP _velloria_semanticMatrix(SEXP parentStart, SEXP parents, SEXP relations,
                                         SEXP terms, SEXP measure, SEXP ic, SEXP maxIc,
                                         SEXP weights, SEXP edgeOrder, SEXP names,
                                         SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::ROntology o = velloria::as_ontology(parentStart, parents, relations);
    const velloria::RSemanticQuery q = velloria::as_semantic_query(measure, ic, maxIc, weights, edgeOrder, o);
    const std::vector<std::int32_t> compared = velloria::terms_of(terms, o.view.n_terms);
    if (compared.size() > static_cast<std::size_t>(INT32_MAX)) throw Rcpp::not_compatible("too many terms.");
    const velloria::SemanticProfiles profiles(o.view, velloria::ranks_of(o), q.query, compared,
                                              exec);
    Rcpp::NumericMatrix result = velloria::new_square_matrix(static_cast<int>(compared.size()));
    velloria::semantic_matrix(profiles, exec, REAL(result));
    if (TYPEOF(names) == STRSXP && static_cast<std::size_t>(Rf_xlength(names)) == compared.size()) {
      velloria::set_names_both_ways(result, names);
    }
    return result;
  });
}

// The pairs of `terms` whose similarity is at least `cutoff`.
extern "C" SEXP _velloria_semanticLinks(SEXP parentStart, SEXP parents, SEXP relations,
                                        SEXP terms, SEXP measure, SEXP ic, SEXP maxIc,
                                        SEXP weights, SEXP edgeOrder, SEXP cutoff,
                                        SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const double threshold = velloria::as_double_scalar(cutoff);
    const velloria::ROntology o = velloria::as_ontology(parentStart, parents, relations);
    const velloria::RSemanticQuery q = velloria::as_semantic_query(measure, ic, maxIc, weights, edgeOrder, o);
    const std::vector<std::int32_t> compared = velloria::terms_of(terms, o.view.n_terms);
    const velloria::SemanticProfiles profiles(o.view, velloria::ranks_of(o), q.query, compared,
                                              exec);
    const velloria::SemanticLinks links = velloria::semantic_links(profiles, threshold, exec);
    return Rcpp::unwindProtect([&links] {
      SEXP list = PROTECT(Rf_allocVector(VECSXP, 3));
      SET_VECTOR_ELT(list, 0, velloria::r_integer_vector(links.from, 1));
      SET_VECTOR_ELT(list, 1, velloria::r_integer_vector(links.to, 1));
      SET_VECTOR_ELT(list, 2, velloria::r_double_vector(links.value));
      SEXP names = PROTECT(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(names, 0, Rf_mkChar("from"));
      SET_STRING_ELT(names, 1, Rf_mkChar("to"));
      SET_STRING_ELT(names, 2, Rf_mkChar("similarity"));
      Rf_setAttrib(list, R_NamesSymbol, names);
      UNPROTECT(2);
      return list;
    });
  });
}
