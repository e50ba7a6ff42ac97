#include "r_result.h"

#include <cstddef>

#include "core/page_advice.h"

namespace velloria {

// Both are written by the computation right after they are made: huge
// pages spare most of the page faults of a large fresh result.
Rcpp::NumericMatrix new_square_matrix(int k) {
  Rcpp::NumericMatrix result(
      Rcpp::unwindProtect([k] { return Rf_allocMatrix(REALSXP, k, k); }));
  // The size is multiplied as size_t because k * k would overflow int from k = 46341; k = 50000
  // needs 20,000,000,000 bytes.
  advise_huge_pages(REAL(result), sizeof(double) * static_cast<std::size_t>(k) *
                                      static_cast<std::size_t>(k));
  return result;
}

Rcpp::NumericVector new_double_vector(R_xlen_t n) {
  Rcpp::NumericVector result(
      Rcpp::unwindProtect([n] { return Rf_allocVector(REALSXP, n); }));
  advise_huge_pages(REAL(result), sizeof(double) * static_cast<std::size_t>(n));
  return result;
}

void set_compared_names(SEXP input, SEXP result, int which) {
  // The RObject protects whichever list it holds, including a new one from as.list, while its
  // element is read.
  Rcpp::RObject names_list(Rf_getAttrib(input, R_DimNamesSymbol));
  if (Rf_isNull(names_list)) return;  // as.list(NULL) is the empty list
  if (TYPEOF(names_list) != VECSXP) {
    names_list = Rcpp::Function("as.list")(names_list);
  }
  if (Rf_xlength(names_list) <= 1) return;
  set_names_both_ways(result, VECTOR_ELT(names_list, which));
}

void set_names_both_ways(SEXP result, SEXP names) {
  Rcpp::unwindProtect([&] {
    SEXP both = PROTECT(Rf_allocVector(VECSXP, 2));
    SET_VECTOR_ELT(both, 0, names);
    SET_VECTOR_ELT(both, 1, names);
    // R raises an error unless the length of non-NULL names equals both extents of the matrix.
    Rf_setAttrib(result, R_DimNamesSymbol, both);
    UNPROTECT(1);
    return R_NilValue;
  });
}

}  // namespace velloria
