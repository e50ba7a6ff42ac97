// The declarations of the registered routines, made from their list
// (velloria_routines.h), and what every routine's definition opens with.
#ifndef VELLORIA_R_ROUTINES_H
#define VELLORIA_R_ROUTINES_H

#include <Rcpp.h>

#include <velloria_routines.h>

#include "core/task_runner.h"
#include "r_call_control.h"
#include "r_call_entry.h"
#include "r_conversions.h"

#define VELLORIA_DECLARE_ROUTINE(name, parameters) \
  extern "C" SEXP _velloria_##name parameters;
VELLORIA_ROUTINES(VELLORIA_DECLARE_ROUTINE)
#undef VELLORIA_DECLARE_ROUTINE

namespace velloria {

// The body of a public routine: `body` converts the arguments (the last
// first) and returns the result, inside Rcpp's random-number scope; failures
// reach R as the call entry translates them.  Each routine's own
// instantiation keeps its own symbol `stop`.
template <typename Body>
SEXP call_entry(Body&& body) {
  static const SEXP stop_sym = Rf_install("stop");
  return run_entry<RngScope::enter>(stop_sym, body);
}

// The same for an internal routine, which draws no random number and so
// leaves R's generator state alone.
template <typename Body>
SEXP internal_entry(Body&& body) {
  static const SEXP stop_sym = Rf_install("stop");
  return run_entry<RngScope::skip>(stop_sym, body);
}

// The body of an internal routine whose last two arguments are a thread
// count and a progress flag: those two are converted first (progress, then threads),
// then `body(exec)` converts the others and computes on the execution they
// give; a user interrupt stops it.
template <typename Body>
SEXP internal_entry(SEXP threads, SEXP progress, Body&& body) {
  return internal_entry([&]() -> SEXP {
    const bool show_progress = as_flag(progress);
    const int n_threads = as_thread_count(threads);
    RCallControl control(show_progress);
    const Execution exec(control, n_threads);
    return with_interrupts([&]() -> SEXP { return body(exec); });
  });
}

}  // namespace velloria

#endif
