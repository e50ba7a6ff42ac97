/*
 * Raises a recorded failure as the matching R signal, and converts an R number to an unsigned int,
 * throwing when it is out of range.
 */
#include "call_entry.h"

#include <cmath>
#include <cstdio>

namespace velloria {

void signal_failure(const CallFailure& failure, SEXP stop_sym) {
  switch (failure.kind) {
  case CallFailure::interrupt:
    Rf_onintr();
    break;
  case CallFailure::jump:
    Rcpp::internal::resumeJump(failure.payload);
    break;
  case CallFailure::plain_error:
    Rf_error("%s", failure.message);
    break;
  // The payload is handed to the function `stop_sym` names, looked up from base, so a user's own
  // definition cannot mask it.
  case CallFailure::condition: {
    SEXP call = PROTECT(Rf_lang2(stop_sym, failure.payload));
    Rf_eval(call, R_BaseEnv);
    UNPROTECT(1);
    break;
  }
  case CallFailure::none:
    break;
  }
  // Reached for `none` or if a branch above returns, so control never goes back to the caller.
  Rf_error("internal error: a failed call was not signalled");
}

unsigned int as_unsigned_scalar(SEXP x, const char* argument) {
  const double value = Rcpp::as<double>(x);  // length and type checks
  // Anything truncating to 0 .. 4294967295 is accepted (3.7 gives 3);
  // negative values, NA, NaN and values past the range are refused.
  if (!(value >= 0.0) || !(value < 4294967296.0)) {
    char shown[32];
    // NA is itself a NaN, so it must be tested before `isnan`.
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
        "%s must be a whole number from 0 to 4294967295, not %s.", argument,
        shown);
  }
  // The range check keeps this cast defined; 4294967295.9 passes and gives 4294967295.
  return static_cast<unsigned int>(value);
}

}  // namespace velloria
