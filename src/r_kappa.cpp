// R glue of the kappa matrices: read the incidence matrix's shape, allocate
// the result, let the core fill it and carry the compared vectors' names.
// colKappa and rowKappa differ only in the axis; colKappaSimp converts its
// own matrix argument.
#include "r_computations.h"
#include "r_conversions.h"
#include "core/kappa_matrix.h"
#include "core/kappa_simple.h"
#include "r_result.h"

namespace {

SEXP kappa_of(const Rcpp::NumericMatrix& x, int min_overlap,
              velloria::CompareAxis axis) {
  // Both extents from "dim": a matrix with no rows has no column count to
  // derive from its length.
  const velloria::MatrixExtents extents = velloria::matrix_extents(x);
  const int n_rows = extents.rows;
  const int n_cols = extents.cols;
  velloria::check_kappa_size(n_rows, n_cols, axis);  // before any allocation
  const bool by_columns = axis == velloria::CompareAxis::columns;
  Rcpp::NumericMatrix result =
      velloria::new_square_matrix(by_columns ? n_cols : n_rows);
  velloria::kappa_matrix(REAL(x), n_rows, n_cols, axis, min_overlap,
                         REAL(result));
  velloria::set_compared_names(x, result, by_columns ? 1 : 0);
  return result;
}

// The simple column kappa of the matrix `incidence` (extents `extents`),
// whose cells are `cells`.
template <typename T>
SEXP simple_kappa_of(SEXP incidence, velloria::MatrixExtents extents,
                     const T* cells, int min_overlap) {
  Rcpp::NumericMatrix result = velloria::new_square_matrix(extents.cols);
  velloria::simple_kappa_matrix(cells, extents.rows, extents.cols, min_overlap,
                                REAL(result));
  velloria::set_compared_names(incidence, result, 1);
  return result;
}

}  // namespace

extern "C" SEXP colKappa(Rcpp::NumericMatrix x, int minOverlap) {
  return kappa_of(x, minOverlap, velloria::CompareAxis::columns);
}

extern "C" SEXP rowKappa(Rcpp::NumericMatrix x, int minOverlap) {
  return kappa_of(x, minOverlap, velloria::CompareAxis::rows);
}

extern "C" SEXP colKappaSimp(SEXP x, int minOverlap) {
  const int type = TYPEOF(x);
  if (type == INTSXP || type == LGLSXP) {
    // Read in place: a cell of these is positive exactly when its double
    // coercion is (NA is the most negative int), and the coercion's copy
    // would be the largest allocation of the call.  The coercion keeps the
    // attributes, so the names come from `x` itself.
    const velloria::MatrixExtents extents = velloria::matrix_extents(x);
    velloria::materialise(x);
    return simple_kappa_of(x, extents, INTEGER(x), minOverlap);
  }
  // type first, then "Not a matrix."
  const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(x);
  return simple_kappa_of(incidence, velloria::matrix_extents(incidence),
                         REAL(incidence), minOverlap);
}
