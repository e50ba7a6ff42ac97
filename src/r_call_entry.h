// The shared body of every registered .Call routine.
//
// A routine's entry enters Rcpp's random-number scope, converts its
// arguments (each entry does that itself, last argument first), calls one
// computation and hands its result back.  Everything that can fail is kept
// inside C++ frames until those frames are gone: R errors and jumps are only
// raised from here, after every object the call held has been released, so
// no longjmp ever crosses a C++ destructor.
#ifndef VELLORIA_R_CALL_ENTRY_H
#define VELLORIA_R_CALL_ENTRY_H

#include <Rcpp.h>

#include <exception>

namespace velloria {

// Thrown by a computation that wants a plain R error (not a translated C++
// condition) signalled once the entry has cleaned up.  The message must be a
// string literal: it is read after every C++ frame of the call is gone.
class deferred_r_error : public std::exception {
public:
  explicit deferred_r_error(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

private:
  const char* message_;
};

// How the guarded part of a call ended.  Plain data only, so that signalling
// from it skips no destructor.
struct CallFailure {
  enum Kind { none, interrupt, condition, jump, plain_error };
  Kind kind = none;
  SEXP payload = R_NilValue;  // the condition (protected) or the jump token
  const char* message = nullptr;
};

// Enters the random-number scope, runs `body` (which converts the arguments,
// calls the computation and returns its result) and records any failure.
// Every C++ object of the call lives and dies in here.
template <typename Body>
SEXP invoke_guarded(Body& body, CallFailure& failure) {
  // Outside the try: the result stays preserved until the random-number
  // scope, which lives inside the try, has been left.
  Rcpp::RObject result;
  try {
    Rcpp::RNGScope rng_scope;
    result = body();
  } catch (Rcpp::internal::InterruptedException&) {
    failure.kind = CallFailure::interrupt;
  } catch (Rcpp::LongjumpException& jump) {
    failure.kind = CallFailure::jump;
    failure.payload = jump.token;
  } catch (deferred_r_error& err) {
    failure.kind = CallFailure::plain_error;
    failure.message = err.what();
  } catch (Rcpp::exception& err) {
    failure.kind = CallFailure::condition;
    failure.payload = PROTECT(rcpp_exception_to_r_condition(err));
  } catch (std::exception& err) {
    failure.kind = CallFailure::condition;
    failure.payload = PROTECT(exception_to_r_condition(err));
  } catch (...) {
    failure.kind = CallFailure::condition;
    failure.payload = PROTECT(string_to_try_error("c++ exception (unknown reason)"));
  }
  return result;  // the preservation ends as this frame goes
}

// Signals a recorded failure as R sees it; does not return.
[[noreturn]] void signal_failure(const CallFailure& failure, SEXP stop_sym);

// The whole entry of a routine whose cached symbol `stop` is `stop_sym`.
template <typename Body>
SEXP run_entry(SEXP stop_sym, Body&& body) {
  CallFailure failure;
  SEXP result = invoke_guarded(body, failure);
  if (failure.kind != CallFailure::none) signal_failure(failure, stop_sym);
  return result;
}


}  // namespace velloria

#endif
