// The core's call control for R: a user interrupt (Ctrl-C) stops the
// computation, and long calls show their progress on the console.
//
// Only R's own thread calls in here (the core's Poll guarantees it).  The
// interrupt is looked for through R_CheckUserInterrupt inside
// R_ToplevelExec, so R's jump to its top level ends there and crosses no C++
// frame; the core then unwinds by its exception, and with_interrupts hands
// Rcpp's interrupt exception to the call entry, which raises R's interrupt
// once every C++ frame is gone.
#ifndef VELLORIA_R_CALL_CONTROL_H
#define VELLORIA_R_CALL_CONTROL_H

#include <Rcpp.h>

#include <chrono>

#include "core/call_control.h"

namespace velloria {

class RCallControl final : public CallControl {
public:
  explicit RCallControl(bool show_progress = false);
  ~RCallControl() override;
  RCallControl(const RCallControl&) = delete;
  RCallControl& operator=(const RCallControl&) = delete;

  bool stop_requested() override;
  void show_progress(const char* stage, std::int64_t done,
                     std::int64_t total) override;

private:
  bool show_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
};

// Runs `body`, turning the core's `interrupted` into Rcpp's interrupt
// exception, which the call entry (and any Rcpp-based native caller of the
// exported computations) signals as R's interrupt after its clean-up.
template <typename Body>
auto with_interrupts(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const interrupted&) {
    throw Rcpp::internal::InterruptedException();
  }
}

// A thread count: a whole number from 1 to Execution::kMaxThreads.
int as_thread_count(SEXP x);

}  // namespace velloria

#endif
