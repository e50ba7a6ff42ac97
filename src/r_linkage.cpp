// R glue of the average-linkage clustering: from a condensed distance
// vector (the layout of R's "dist"), or from gene sets compared by their
// agreement kappa.  Both return the merges of the tree (items 1-based, in
// the order they were made), each item's flat cluster at the cut (1-based),
// and from gene sets also the pairs whose similarity reaches the threshold.
#include <cmath>
#include <string>

#include "core/linkage_distances.h"
#include "core/average_linkage.h"
#include "r_conversions.h"
#include "r_gene_sets.h"
#include "r_routines.h"
#include "r_similarity.h"

namespace velloria {

namespace {

void set_list_names(SEXP list, std::initializer_list<const char*> names) {
  SEXP r_names = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(names.size())));
  R_xlen_t k = 0;
  for (const char* name : names) SET_STRING_ELT(r_names, k++, Rf_mkChar(name));
  Rf_setAttrib(list, R_NamesSymbol, r_names);
  UNPROTECT(1);
}

// list(merges = list(a, b, height), cluster, links = list(from, to, value)
// or NULL), all numbers 1-based.
SEXP linkage_result(const std::vector<LinkageMerge>& merges,
                    const std::vector<std::int32_t>& cluster,
                    const LinkageDistances* links) {
  std::vector<std::int32_t> a(merges.size());
  std::vector<std::int32_t> b(merges.size());
  std::vector<double> height(merges.size());
  for (std::size_t m = 0; m < merges.size(); ++m) {
    a[m] = merges[m].a;
    b[m] = merges[m].b;
    height[m] = merges[m].height;
  }
  return Rcpp::unwindProtect([&] {
    SEXP result = PROTECT(Rf_allocVector(VECSXP, 3));
    SEXP tree = Rf_allocVector(VECSXP, 3);
    SET_VECTOR_ELT(result, 0, tree);
    SET_VECTOR_ELT(tree, 0, r_integer_vector(a, 1));
    SET_VECTOR_ELT(tree, 1, r_integer_vector(b, 1));
    SET_VECTOR_ELT(tree, 2, r_double_vector(height));
    set_list_names(tree, {"a", "b", "height"});
    SET_VECTOR_ELT(result, 1, r_integer_vector(cluster, 1));
    if (links != nullptr) {
      SEXP pairs = Rf_allocVector(VECSXP, 3);
      SET_VECTOR_ELT(result, 2, pairs);
      SET_VECTOR_ELT(pairs, 0, r_integer_vector(links->link_from, 1));
      SET_VECTOR_ELT(pairs, 1, r_integer_vector(links->link_to, 1));
      SET_VECTOR_ELT(pairs, 2, r_double_vector(links->link_value));
      set_list_names(pairs, {"from", "to", "value"});
    }
    set_list_names(result, {"merges", "cluster", "links"});
    UNPROTECT(1);
    return result;
  });
}

}  // namespace

}  // namespace velloria

// The tree of the n items whose distances are `distances` (d(i, j), i < j,
// row by row: the order of R's "dist"), cut at `height`.
extern "C" SEXP _velloria_averageLinkage(SEXP distances, SEXP nItems, SEXP height,
                                         SEXP progress) {
  return velloria::internal_entry([&]() -> SEXP {
    velloria::RCallControl control(velloria::as_flag(progress));
    const double cut = velloria::as_double_scalar(height);
    const int n = velloria::as_count(nItems, "n_items");
    if (TYPEOF(distances) != REALSXP) {
      throw Rcpp::not_compatible("distances must be a double vector.");
    }
    const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1) / 2;
    if (Rf_xlength(distances) != pairs) {
      throw Rcpp::not_compatible("distances must hold n (n - 1) / 2 values.");
    }
    const double* values = REAL(distances);
    velloria::CondensedDistances condensed(values, values + pairs);
    for (const double d : condensed) {
      if (std::isnan(d)) throw Rcpp::not_compatible("distances must not be NA or NaN.");
    }
    return velloria::with_interrupts([&]() -> SEXP {
      const std::vector<velloria::LinkageMerge> merges =
          velloria::average_linkage(condensed, n, control);
      return velloria::linkage_result(merges, velloria::flat_clusters(merges, n, cut), nullptr);
    });
  });
}

// The gene sets `sets` compared by their agreement kappa (measure "kappa")
// or one of EnrichmentMap's similarities over the genes of the collection,
// clustered with average linkage on 1 - similarity and cut at 1 -
// threshold; the pairs whose similarity reaches the threshold come back
// too.
extern "C" SEXP _velloria_agreementClusters(SEXP sets, SEXP measure, SEXP combinedK,
                                            SEXP threshold, SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const double cut = velloria::as_double_scalar(threshold);
    const bool kappa = TYPEOF(measure) == STRSXP && Rf_xlength(measure) == 1 &&
                       STRING_ELT(measure, 0) != NA_STRING &&
                       std::string(CHAR(STRING_ELT(measure, 0))) == "kappa";
    const Rcpp::IntegerVector no_min_overlap(1);  // every pair has a value
    const velloria::SimilarityQuery query =
        kappa ? velloria::SimilarityQuery{}
              : velloria::as_similarity_query(measure, combinedK, no_min_overlap);
    const velloria::RSets collection = velloria::as_sets(sets, "sets");
    const std::int64_t n = collection.view.n_sets;
    velloria::LinkageDistances found =
        kappa ? velloria::agreement_distances(collection.view, cut, exec)
              : velloria::similarity_distances(collection.view, query, cut, exec);
    const std::vector<velloria::LinkageMerge> merges =
        velloria::average_linkage(found.distances, n, exec.control());
    velloria::CondensedDistances().swap(found.distances);  // freed before R allocates
    return velloria::linkage_result(merges, velloria::flat_clusters(merges, n, 1.0 - cut),
                                    &found);
  });
}
