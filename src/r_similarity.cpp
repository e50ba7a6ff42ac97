// R glue of EnrichmentMap's set similarities: the dense matrix of a
// collection of compressed sets, and the pairs at or above a cut-off.
#include <string>

#include "core/set_similarity.h"
#include "r_conversions.h"
#include "r_gene_sets.h"
#include "r_result.h"
#include "r_routines.h"
#include "r_similarity.h"

namespace velloria {

// With several bad arguments, the error raised is for the one converted first: a bad minOverlap is
// reported before a bad combinedK, and that before a bad measure.
SimilarityQuery as_similarity_query(SEXP measure, SEXP combinedK, SEXP minOverlap) {
  SimilarityQuery query{};
  query.min_overlap = as_int_scalar(minOverlap);
  query.combined_k = as_double_scalar(combinedK);
  // The test is negated so that NaN and NA, which fail both comparisons, are rejected too; 0 and 1
  // themselves pass. It applies to every measure, so a combinedK of 1.5 throws even with
  // "jaccard".
  if (!(query.combined_k >= 0 && query.combined_k <= 1)) {
    throw Rcpp::not_compatible("combinedK must be a number from 0 to 1.");
  }
  // Type and length are tested before STRING_ELT reads element 0, and NA is ruled out because CHAR
  // would turn it into the ordinary text "NA".
  const std::string name = TYPEOF(measure) == STRSXP && Rf_xlength(measure) == 1 &&
                                   STRING_ELT(measure, 0) != NA_STRING
                               ? CHAR(STRING_ELT(measure, 0))
                               : "";
  // Names must match exactly, case included: "dice" is accepted, while "Dice" or "dic" reaches the
  // final throw.
  if (name == "jaccard") query.measure = SimilarityMeasure::jaccard;
  else if (name == "overlap") query.measure = SimilarityMeasure::overlap;
  else if (name == "combined") query.measure = SimilarityMeasure::combined;
  else if (name == "dice") query.measure = SimilarityMeasure::dice;
  else throw Rcpp::not_compatible("measure must be \"jaccard\", \"overlap\", \"combined\" or \"dice\".");
  return query;
}

}  // namespace velloria

// The similarity matrix of a collection of compressed sets.
extern "C" SEXP _velloria_setSimilarity(SEXP sets, SEXP measure, SEXP combinedK,
                                        SEXP minOverlap, SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    // The query comes before the sets, so a bad measure or weight stops the call before the
    // collection is converted.
    const velloria::SimilarityQuery query =
        velloria::as_similarity_query(measure, combinedK, minOverlap);
    const velloria::RSets collection = velloria::as_sets(sets, "sets");
    // The collection stays in scope while the callback reads its view and writes the similarities
    // straight into the buffer it is handed.
    return velloria::sets_matrix(collection, [&](double* out) {
      velloria::set_similarity_matrix(collection.view, query, exec, out);
    });
  });
}

// The pairs whose similarity reaches `cutoff`, among the sets `rows` or
// between them and the sets `cols`, as _velloria_kappaLinks takes them.
extern "C" SEXP _velloria_similarityLinks(SEXP rows, SEXP cols, SEXP rowOffset,
                                          SEXP colOffset, SEXP measure, SEXP cutoff,
                                          SEXP combinedK, SEXP minOverlap, SEXP threads,
                                          SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::SimilarityQuery query =
        velloria::as_similarity_query(measure, combinedK, minOverlap);
    const double threshold = velloria::as_double_scalar(cutoff);
    const velloria::RLinkBlock block = velloria::as_link_block(rows, cols, rowOffset, colOffset);
    // Only one search runs. A diagonal block compares the row sets among themselves and leaves the
    // column view and offset unread; any other block pairs rows with columns.
    return velloria::links_as_list(
        block.diagonal
            ? velloria::find_similarity_links(block.rows.view, block.row_offset, query,
                                              threshold, exec)
            : velloria::find_similarity_links(block.rows.view, block.row_offset,
                                              block.cols.view, block.col_offset, query,
                                              threshold, exec),
        "similarity");
  });
}
