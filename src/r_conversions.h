// The conversions between R objects and C++ values that every family of
// routines shares.  R to C++: scalars, flags, counts, vectors and matrices,
// with Rcpp's checks and messages ("Expecting a single value: [extent=%i].",
// "Not compatible with requested type: [type=%s; target=%s].", "Not a
// matrix."), and seed lists.  R's coercion runs under unwind protection, so
// an R error raised inside it (a warning turned into an error, an allocation
// failure) reaches R only after the call has released what it held.  C++ to
// R: vectors and lists of vectors.  Conversions of one family's own records
// (a collection of sets, a similarity measure) stay in that family's file.
#ifndef VELLORIA_R_CONVERSIONS_H
#define VELLORIA_R_CONVERSIONS_H

#include <Rcpp.h>

#include <cstdint>
#include <vector>

namespace velloria {

// A vector of R type `target` (REALSXP, INTSXP or LGLSXP here): the object itself
// when it already is one, else R's coercion of a logical, integer, double,
// complex or raw vector into a new one.  Either way it is materialised.
SEXP as_vector_of(SEXP x, int target);

// Gives a deferred vector (ALTREP, such as the compact sequence 1:n) its
// memory now, under unwind protection: that allocation can fail, and its R
// error must not jump over the C++ objects the call holds.  Afterwards
// REAL(), INTEGER() and LOGICAL() of `x`, and Rcpp's vectors over it, read
// memory that exists and allocate nothing.
void materialise(SEXP x);

inline Rcpp::NumericVector as_numeric_vector(SEXP x) {
  return Rcpp::NumericVector(as_vector_of(x, REALSXP));
}

inline Rcpp::LogicalVector as_logical_vector(SEXP x) {
  return Rcpp::LogicalVector(as_vector_of(x, LGLSXP));
}

// The numeric-vector conversion, then a dim attribute of length 2.
Rcpp::NumericMatrix as_numeric_matrix(SEXP x);

// The extents of the matrix `x`, read from its dim attribute.
struct MatrixExtents {
  int rows;
  int cols;
};

// The extents of a matrix whose cells are about to be read.  R builds no
// matrix whose dim disagrees with its length, but readRDS() of a damaged or
// crafted file can deliver one; it is refused here, before any cell is read
// (Rcpp::not_a_matrix without a dim of length 2, Rcpp::not_compatible when
// an extent is negative or NA or their product is not the length).
MatrixExtents matrix_extents(SEXP x);

// What a stage of the clustering requires of the groups of a seed list.
enum class SeedForm {
  zero_based,  // item numbers from 0 to 2147483646, as seeds are built
  canonical    // non-empty and strictly increasing, as deduplication leaves them
};

// An R list of integer vectors (other numeric vectors go through R's
// coercion) as a seed list.  Groups that do not have the form `form`, or
// hold NA, are refused (Rcpp::not_compatible), since the stages take their
// form for granted.
std::vector<std::vector<int>> as_seed_list(SEXP x, SeedForm form);

// A single value read as an int (truncated toward zero; NA stays NA) or a
// double.
int as_int_scalar(SEXP x);
double as_double_scalar(SEXP x);

// A single value read as a double and truncated toward zero.  Values that
// have no unsigned 32-bit counterpart (negative, NA, NaN, 2^32 or more) are
// refused by name rather than cast, since such a cast is undefined.
unsigned int as_unsigned_scalar(SEXP x, const char* argument);

// A flag: TRUE is true; FALSE and NA are false.
bool as_flag(SEXP x);

// A whole number >= 0, refused by name otherwise.
int as_count(SEXP x, const char* argument);

// An integer vector, coerced when it is another numeric type.
Rcpp::IntegerVector as_integer_vector(SEXP x);

// The elements of an integer vector, materialised under unwind protection
// (a deferred vector allocates when first read).
const int* integers_of(SEXP x);

// R's 1-based item numbers as the core's 0-based ones; a number outside
// 1..n (NA among them) becomes -1, for the caller to refuse.
std::vector<std::int32_t> zero_based(const int* numbers, R_xlen_t count,
                                     std::int64_t n);

// A new unnamed R list holding one integer vector per group, in order, each
// member plus `add` (1 turns the core's 0-based item numbers into R's).
Rcpp::List new_integer_vector_list(const std::vector<std::vector<int>>& groups,
                                   int add = 0);

// New R vectors holding `values` (integers each plus `add`).  They allocate
// with R's allocator, whose failure jumps: call them under unwind protection
// and protect each result (in a protected list, say) before the next
// allocation.
SEXP r_integer_vector(const std::vector<std::int32_t>& values, int add = 0);
SEXP r_double_vector(const std::vector<double>& values);

}  // namespace velloria

#endif
