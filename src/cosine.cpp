// R glue of the cosine similarity: convert the three arguments in order,
// check the lengths, let the core compute, and issue the bounds warnings of
// an empty skipNA.
#include "call_entry.h"
#include "computations.h"
#include "cosine_core.h"
#include "r_result.h"

namespace {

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
  const Rcpp::NumericVector xs(x);
  const Rcpp::NumericVector ys(y);
  const Rcpp::LogicalVector skip(skipNA);
  if (xs.size() != ys.size()) {
    throw velloria::deferred_r_error("incompatible dimensions");
  }
  // An empty skipNA has no first element: it is taken as R's skipNA[1]
  // gives it, NA, which counts as true, and every position that consults it
  // earns the subscript warning.
  const bool flag_missing = skip.size() == 0;
  const bool skip_na = flag_missing || skip[0] != 0;  // NA counts as true
  Rcpp::NumericVector result = velloria::new_double_vector(1);
  const velloria::CosineOutcome outcome =
      velloria::cosine_similarity(REAL(xs), REAL(ys), xs.size(), skip_na);
  result[0] = outcome.similarity;
  if (flag_missing) {
    warn_times("subscript out of bounds (index 0 >= vector size 0)",
               outcome.examined);
  }
  return result;
}
