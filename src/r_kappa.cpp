// R glue of the kappa family: the kappa matrices of R matrices and of
// compressed gene sets, and the linked pairs of sets (kappa at or above a
// threshold).  Read the inputs' shape, allocate the result, let the core
// fill it and carry the compared vectors' names.  colKappa and rowKappa
// differ only in the axis; colKappaSimp converts its own matrix argument.
#include <algorithm>
#include <cstdint>

#include "core/compare_axis.h"
#include "core/kappa_links.h"
#include "core/kappa_matrix.h"
#include "core/kappa_simple.h"
#include "r_call_control.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_gene_sets.h"
#include "r_result.h"
#include "r_routines.h"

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

// colKappa (columns) or rowKappa (rows) of the numeric matrix `x`.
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

// colKappaSimp of the R object `x`, converted here.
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

}  // namespace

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

// The routines.

extern "C" SEXP _velloria_colKappa(SEXP x, SEXP minOverlap) {
  return velloria::call_entry([&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(x);
    return colKappa(incidence, min_overlap);
  });
}

extern "C" SEXP _velloria_rowKappa(SEXP x, SEXP minOverlap) {
  return velloria::call_entry([&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(x);
    return rowKappa(incidence, min_overlap);
  });
}

// The matrix is converted inside the computation, after minOverlap.
extern "C" SEXP _velloria_colKappaSimp(SEXP x, SEXP minOverlap) {
  return velloria::call_entry([&]() -> SEXP {
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    return colKappaSimp(x, min_overlap);
  });
}

// colKappa, or rowKappa when byRows is TRUE.
extern "C" SEXP _velloria_kappaMatrix(SEXP x, SEXP minOverlap, SEXP byRows,
                                      SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::CompareAxis axis = velloria::as_flag(byRows)
                                           ? velloria::CompareAxis::rows
                                           : velloria::CompareAxis::columns;
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const Rcpp::NumericMatrix incidence = velloria::as_numeric_matrix(x);
    return velloria::kappa_of(incidence, min_overlap, axis, exec);
  });
}

extern "C" SEXP _velloria_simpleKappaMatrix(SEXP x, SEXP minOverlap,
                                            SEXP threads, SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    return velloria::simple_kappa_of(x, min_overlap, exec);
  });
}

// The kappa matrix of a collection of compressed sets.
extern "C" SEXP _velloria_setKappa(SEXP sets, SEXP minOverlap, SEXP threads,
                                   SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const velloria::RSets collection = velloria::as_sets(sets, "sets");
    return velloria::sets_matrix(collection, [&](double* out) {
      velloria::set_kappa_matrix(collection.view, min_overlap, exec, out);
    });
  });
}

// The linked pairs among the sets `rows` (numbered from rowOffset; cols
// NULL), or between them and the sets `cols` (numbered from colOffset, at
// or after the end of the rows), 1-based, by the search `search`.
extern "C" SEXP _velloria_kappaLinks(SEXP rows, SEXP cols, SEXP rowOffset,
                                     SEXP colOffset, SEXP kappaThreshold,
                                     SEXP minOverlap, SEXP search, SEXP threads,
                                     SEXP progress) {
  return velloria::internal_entry(threads, progress, [&](const velloria::Execution& exec) -> SEXP {
    const velloria::LinkSearch how = velloria::as_link_search(search);
    const int min_overlap = velloria::as_int_scalar(minOverlap);
    const double threshold = velloria::as_double_scalar(kappaThreshold);
    const velloria::RLinkBlock block = velloria::as_link_block(rows, cols, rowOffset, colOffset);
    const velloria::LinkQuery query{threshold, min_overlap, true, how};
    return velloria::links_as_list(
        block.diagonal
            ? velloria::find_kappa_links(block.rows.view, block.row_offset, query, exec)
            : velloria::find_kappa_links(block.rows.view, block.row_offset, block.cols.view,
                                         block.col_offset, query, exec),
        "kappa");
  });
}
