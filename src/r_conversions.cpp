#include "r_conversions.h"

#include <cmath>
#include <cstdio>

namespace velloria {

namespace {

bool coercible(int type) {
  switch (type) {
  case LGLSXP:
  case INTSXP:
  case REALSXP:
  case CPLXSXP:
  case RAWSXP:
    return true;
  default:
    return false;
  }
}

// A single value of R type `target` (INTSXP or REALSXP), length first, then
// type, as Rcpp's scalar conversion checks them.
SEXP single_value(SEXP x, int target) {
  const int length = Rf_length(x);
  if (length != 1) {
    throw Rcpp::not_compatible("Expecting a single value: [extent=%i].",
                               length);
  }
  return as_vector_of(x, target);
}

}  // namespace

SEXP as_vector_of(SEXP x, int target) {
  if (TYPEOF(x) == target) return x;
  if (!coercible(TYPEOF(x))) {
    throw Rcpp::not_compatible(
        "Not compatible with requested type: [type=%s; target=%s].",
        Rf_type2char(TYPEOF(x)), Rf_type2char(target));
  }
  return Rcpp::unwindProtect([x, target] { return Rf_coerceVector(x, target); });
}

Rcpp::NumericMatrix as_numeric_matrix(SEXP x) {
  const Rcpp::NumericVector values = as_numeric_vector(x);
  if (!Rf_isMatrix(values)) throw Rcpp::not_a_matrix();
  return Rcpp::NumericMatrix(values);
}

int as_int_scalar(SEXP x) {
  const Rcpp::IntegerVector value(single_value(x, INTSXP));
  return value[0];
}

double as_double_scalar(SEXP x) {
  const Rcpp::NumericVector value(single_value(x, REALSXP));
  return value[0];
}

unsigned int as_unsigned_scalar(SEXP x, const char* argument) {
  const double value = as_double_scalar(x);
  // Fractions are truncated toward zero (3.7 gives 3); anything negative,
  // NA, NaN or past 2^32 - 1 is refused.
  if (!(value >= 0.0) || !(value < 4294967296.0)) {
    char shown[32];
    if (ISNA(value)) {
      std::snprintf(shown, sizeof shown, "NA");
    } else if (std::isnan(value)) {
      std::snprintf(shown, sizeof shown, "NaN");
    } else if (std::isinf(value)) {
      std::snprintf(shown, sizeof shown, value > 0 ? "Inf" : "-Inf");
    } else {
      std::snprintf(shown, sizeof shown, "%.15g", value);
    }
    throw Rcpp::not_compatible(
        "%s must be a number from 0 to 4294967295, not %s.", argument, shown);
  }
  return static_cast<unsigned int>(value);
}

}  // namespace velloria
