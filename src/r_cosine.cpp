// R glue of the cosine similarity: read the three arguments in order, check
// the lengths, let the core compute, and issue the bounds warnings of an
// empty skipNA.
#include "r_call_entry.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "core/cosine.h"
#include "r_result.h"
#include "r_routines.h"

namespace {

// A numeric argument as the core reads it.  An integer or logical vector is
// read in place, the core taking each element as the double that R's
// coercion would make of it: this spares a converted copy, whose fresh
// memory costs more than the whole walk.  Any other type goes through the
// numeric conversion (a double vector passes as it is).
struct NumericArgument {
  Rcpp::RObject held;  // the vector read, a converted copy if one was made
  velloria::NumericElements elements;
  R_xlen_t size = 0;
};

NumericArgument read_numeric(SEXP x) {
  NumericArgument argument;
  if (TYPEOF(x) == INTSXP || TYPEOF(x) == LGLSXP) {
    argument.held = x;
    velloria::materialise(x);
    argument.elements.integers = TYPEOF(x) == LGLSXP ? LOGICAL(x) : INTEGER(x);
    argument.size = Rf_xlength(x);
    return argument;
  }
  const Rcpp::NumericVector converted = velloria::as_numeric_vector(x);
  argument.held = converted;
  argument.elements.doubles = REAL(converted);
  argument.size = converted.size();
  return argument;
}

// One R warning per call, each under unwind protection: with
// options(warn = 2) a warning is an error, and its jump must not cross the
// C++ frames of the call.
void warn_times(const char* message, std::int64_t times) {
  for (std::int64_t i = 0; i < times; ++i) {
    Rcpp::unwindProtect([message] {
      Rf_warning("%s", message);
      return R_NilValue;
    });
  }
}

}  // namespace

extern "C" SEXP cossimVec(SEXP x, SEXP y, SEXP skipNA) {
  const NumericArgument xs = read_numeric(x);
  const NumericArgument ys = read_numeric(y);
  const Rcpp::LogicalVector skip = velloria::as_logical_vector(skipNA);
  if (xs.size != ys.size) {
    throw velloria::deferred_r_error("incompatible dimensions");
  }
  // An empty skipNA has no first element: it is taken as R's skipNA[1]
  // gives it, NA, which counts as true, and every position that consults it
  // earns the subscript warning.
  const bool flag_missing = skip.size() == 0;
  const bool skip_na = flag_missing || skip[0] != 0;  // NA counts as true
  Rcpp::NumericVector result = velloria::new_double_vector(1);
  const velloria::CosineOutcome outcome =
      velloria::cosine_similarity(xs.elements, ys.elements, xs.size, skip_na);
  result[0] = outcome.similarity;
  if (flag_missing) {
    warn_times("subscript out of bounds (index 0 >= vector size 0)",
               outcome.examined);
  }
  return result;
}

// Converts its arguments itself, first to last.
extern "C" SEXP _velloria_cossimVec(SEXP x, SEXP y, SEXP skipNA) {
  return velloria::call_entry([&]() -> SEXP { return cossimVec(x, y, skipNA); });
}
