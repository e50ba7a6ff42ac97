#include "r_call_control.h"

#include <R_ext/Print.h>

#include <cstdio>

#include "core/task_runner.h"
#include "r_conversions.h"

namespace velloria {

namespace {

// Calls that end within this time show nothing.
constexpr std::chrono::seconds kQuietStart{1};

// Width of the progress line, cleared at the end.
constexpr int kLineWidth = 60;

void check_interrupt(void*) { R_CheckUserInterrupt(); }

}  // namespace

RCallControl::RCallControl(bool show_progress)
    : show_(show_progress), start_(std::chrono::steady_clock::now()) {}

// A call that never drew its line prints nothing here either.
RCallControl::~RCallControl() {
  if (shown_) REprintf("\r%*s\r", kLineWidth, "");
}

bool RCallControl::stop_requested() {
  // FALSE when R jumped out of check_interrupt: an interrupt is pending.
  return R_ToplevelExec(check_interrupt, nullptr) == FALSE;
}

void RCallControl::show_progress(const char* stage, std::int64_t done,
                                 std::int64_t total) {
  // The quiet time runs from construction of this object, not from the start of a stage.
  if (!show_ || std::chrono::steady_clock::now() - start_ < kQuietStart) return;
  char line[kLineWidth + 1];
  if (total > 0) {
    // snprintf cuts a long stage name to kLineWidth characters, so the final wipe covers the whole
    // line.
    std::snprintf(line, sizeof line, "velloria: %s, %lld of %lld blocks", stage,
                  static_cast<long long>(done), static_cast<long long>(total));
  } else {
    std::snprintf(line, sizeof line, "velloria: %s", stage);
  }
  // Padding to the full width overwrites what a longer earlier line left behind.
  REprintf("\r%-*s", kLineWidth, line);
  shown_ = true;
}

int as_thread_count(SEXP x) {
  const int threads = as_int_scalar(x);
  if (threads < 1 || threads > Execution::kMaxThreads) {
    throw Rcpp::not_compatible("threads must be a whole number from 1 to %i.",
                               Execution::kMaxThreads);
  }
  return threads;
}

}  // namespace velloria
