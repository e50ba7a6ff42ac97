#include "r_call_entry.h"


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
  case CallFailure::condition: {
    SEXP call = PROTECT(Rf_lang2(stop_sym, failure.payload));
    Rf_eval(call, R_BaseEnv);
    UNPROTECT(1);
    break;
  }
  case CallFailure::none:
    break;
  }
  Rf_error("internal error: a failed call was not signalled");
}

}  // namespace velloria
