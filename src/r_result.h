// Small helpers that build R results without letting an R error jump over
// C++ frames: every R allocation runs under Rcpp's unwind protection, so a
// failure comes back as an exception that the call entry resumes after the
// clean-up.
#ifndef VELLORIA_R_RESULT_H
#define VELLORIA_R_RESULT_H

#include <Rcpp.h>

namespace velloria {

// A new k x k double matrix, contents uninitialised.
Rcpp::NumericMatrix new_square_matrix(int k);

// A new double vector of length n, contents uninitialised.
Rcpp::NumericVector new_double_vector(R_xlen_t n);

// Gives `result` the names of the compared vectors of `input` on both
// dimensions: element `which` (0 for row names, 1 for column names) of the
// input's dimnames, when that list has more than one element.
void set_compared_names(SEXP input, SEXP result, int which);

// Sets the "dimnames" of the square `result` to list(names, names).
void set_names_both_ways(SEXP result, SEXP names);

}  // namespace velloria

#endif
