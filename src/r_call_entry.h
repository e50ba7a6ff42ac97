// The shared body of every registered .Call routine.
//
// A routine's entry (opened by call_entry() of r_routines.h) enters Rcpp's
// random-number scope (public routines only: see r_routines.h), converts its
// arguments (each routine does that
// itself, last argument first), calls one computation and hands its result
// back.  Everything that can fail is kept
// inside C++ frames until those frames are gone.  The catch handlers only
// write down what failed, as plain data (no R call in a handler: an R error
// there would leave the handler by a C++ exception or a longjmp, and either
// aborts or corrupts the session).  Once the guarded part has returned,
// nothing with a destructor is left on the stack, so the R condition is
// built and signalled from here, where an R error raised while building it
// (a user's sys.calls() that fails, memory running out) simply goes on as
// R's own error.
#ifndef VELLORIA_R_CALL_ENTRY_H
#define VELLORIA_R_CALL_ENTRY_H

#include <Rcpp.h>

#include <exception>
#include <type_traits>
#include <typeinfo>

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

// How the guarded part of a call ended.  Plain data only, so that an R error
// or jump raised while it is in scope skips no destructor.  Texts longer
// than their buffer are cut at a character boundary; R's own error messages
// are limited to the same 8192 bytes.
struct CallFailure {
  enum Kind { none, interrupt, condition, jump, plain_error, unknown };
  Kind kind = none;
  SEXP token = R_NilValue;         // jump: Rcpp's preserved jump token
  const char* literal = nullptr;   // plain_error: a string literal
  bool include_call = false;       // condition: attach the R call
  char message[8192];              // condition: the exception's text
  char class_name[512];            // condition: its demangled type name
};
static_assert(std::is_trivially_destructible<CallFailure>::value,
              "an R error may jump over a CallFailure");

// The handlers' recording of a translated exception: copies the text and
// the demangled name of the exception's dynamic type.  Allocates nothing
// that outlives it and throws nothing.
void record_condition(CallFailure& failure, const char* message,
                      const std::type_info& type, bool include_call) noexcept;

// Whether a routine's entry enters Rcpp's random-number scope.  Entering
// and leaving it reads and writes R's generator state, and creates
// .Random.seed in a session that had none; routines that draw no random
// number skip it, so that the R functions built on them leave the state as
// they found it.
enum class RngScope { enter, skip };

// Enters the random-number scope (when asked), runs `body` (which converts
// the arguments, calls the computation and returns its result) and records
// any failure.  Every C++ object of the call lives and dies in here.
template <RngScope Scope, typename Body>
SEXP invoke_guarded(Body& body, CallFailure& failure) {
  // Outside the try: the result stays preserved until the random-number
  // scope, which lives inside the try, has been left.
  Rcpp::RObject result;
  try {
    if constexpr (Scope == RngScope::enter) {
      Rcpp::RNGScope rng_scope;
      result = body();
    } else {
      result = body();
    }
  } catch (Rcpp::internal::InterruptedException&) {
    failure.kind = CallFailure::interrupt;
  } catch (Rcpp::LongjumpException& jump) {
    failure.kind = CallFailure::jump;
    failure.token = jump.token;
  } catch (deferred_r_error& err) {
    failure.kind = CallFailure::plain_error;
    failure.literal = err.what();
  } catch (Rcpp::exception& err) {
    record_condition(failure, err.what(), typeid(err), err.include_call());
  } catch (std::exception& err) {
    record_condition(failure, err.what(), typeid(err), true);
  } catch (...) {
    failure.kind = CallFailure::unknown;
  }
  return result;  // the preservation ends as this frame goes
}

// Signals a recorded failure as R sees it, building the R condition first
// where there is one; does not return.
[[noreturn]] void signal_failure(const CallFailure& failure, SEXP stop_sym);

// The whole entry of a routine whose cached symbol `stop` is `stop_sym`.
template <RngScope Scope, typename Body>
SEXP run_entry(SEXP stop_sym, Body&& body) {
  CallFailure failure;
  SEXP result = invoke_guarded<Scope>(body, failure);
  if (failure.kind != CallFailure::none) signal_failure(failure, stop_sym);
  return result;
}

}  // namespace velloria

#endif
