// EnrichmentMap's similarity measures as R names them.
#ifndef VELLORIA_R_SIMILARITY_H
#define VELLORIA_R_SIMILARITY_H

#include <Rcpp.h>

#include "core/set_similarity.h"

namespace velloria {

// The measure (a name of the list of measures, core/similarity_measures.h),
// its weight combinedK and minOverlap, converted from the last to the first.
SimilarityQuery as_similarity_query(SEXP measure, SEXP combinedK, SEXP minOverlap);

}  // namespace velloria

#endif
