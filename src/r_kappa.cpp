// R glue of the kappa matrices: read the incidence matrix's shape, allocate
// the result, let the core fill it and carry the compared vectors' names.
// colKappa and rowKappa differ only in the axis; colKappaSimp converts its
// own matrix argument.
#include "r_kappa.h"

#include "core/kappa_matrix.h"
#include "core/kappa_simple.h"
#include "r_call_control.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_result.h"

namespace velloria {

namespace {

// The simple column kappa of the matrix `incidence` (extents `extents`),
// whose cells are `cells`.
template <typename T>
SEXP simple_kappa_cells(SEXP incidence, MatrixExtents extents, const T* cells,
                        int min_overlap, const Execution& exec) {
  Rcpp::NumericMatrix result = new_square_matrix(extents.cols);
  simple_kappa_matrix(cells, extents.rows, extents.cols, min_overlap, exec,
                      REAL(result));
  set_compared_names(incidence, result, 1);
  return result;
}

}  // namespace

SEXP kappa_of(const Rcpp::NumericMatrix& x, int min_overlap, CompareAxis axis,
              const Execution& exec) {
  // Both extents from "dim": a matrix with no rows has no column count to
  // derive from its length.
  const MatrixExtents extents = matrix_extents(x);
  const int n_rows = extents.rows;
  const int n_cols = extents.cols;
  check_kappa_size(n_rows, n_cols, axis);  // before any allocation
  const bool by_columns = axis == CompareAxis::columns;
  Rcpp::NumericMatrix result = new_square_matrix(by_columns ? n_cols : n_rows);
  kappa_matrix(REAL(x), n_rows, n_cols, axis, min_overlap, exec, REAL(result));
  set_compared_names(x, result, by_columns ? 1 : 0);
  return result;
}

SEXP simple_kappa_of(SEXP x, int min_overlap, const Execution& exec) {
  const int type = TYPEOF(x);
  if (type == INTSXP || type == LGLSXP) {
    // Read in place: a cell of these is positive exactly when its double
    // coercion is (NA is the most negative int), and the coercion's copy
    // would be the largest allocation of the call.  The coercion keeps the
    // attributes, so the names come from `x` itself.
    const MatrixExtents extents = matrix_extents(x);
    materialise(x);
    return simple_kappa_cells(x, extents, INTEGER(x), min_overlap, exec);
  }
  // type first, then "Not a matrix."
  const Rcpp::NumericMatrix incidence = as_numeric_matrix(x);
  return simple_kappa_cells(incidence, matrix_extents(incidence),
                            REAL(incidence), min_overlap, exec);
}

}  // namespace velloria

// The exported computations run on R's thread alone and show no progress;
// a user interrupt stops them.

extern "C" SEXP colKappa(Rcpp::NumericMatrix x, int minOverlap) {
  velloria::RCallControl control;
  return velloria::with_interrupts([&] {
    return velloria::kappa_of(x, minOverlap, velloria::CompareAxis::columns,
                              velloria::Execution(control, 1));
  });
}

extern "C" SEXP rowKappa(Rcpp::NumericMatrix x, int minOverlap) {
  velloria::RCallControl control;
  return velloria::with_interrupts([&] {
    return velloria::kappa_of(x, minOverlap, velloria::CompareAxis::rows,
                              velloria::Execution(control, 1));
  });
}

extern "C" SEXP colKappaSimp(SEXP x, int minOverlap) {
  velloria::RCallControl control;
  return velloria::with_interrupts([&] {
    return velloria::simple_kappa_of(x, minOverlap, velloria::Execution(control, 1));
  });
}
