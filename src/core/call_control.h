// What a long computation asks of its caller while it runs: whether to stop
// (the user pressed Ctrl-C) and where to show how far it got.  The core asks
// only from the thread that called it, a few times a second, through Poll;
// worker threads look at a flag that this thread sets (task_runner.h).  The
// caller's side (for R: r_call_control.h) decides what stopping and showing
// mean.  Nothing here knows about R.
#ifndef VELLORIA_CORE_CALL_CONTROL_H
#define VELLORIA_CORE_CALL_CONTROL_H

#include <chrono>
#include <cstdint>
#include <exception>

namespace velloria {

// Thrown inside the core when its caller asked it to stop.  It unwinds every
// core frame, so everything they hold is released; the caller turns it into
// its own kind of interrupt once the core is gone.
class interrupted : public std::exception {
public:
  const char* what() const noexcept override { return "interrupted"; }
};

class CallControl {
public:
  virtual ~CallControl() = default;
  // Whether the computation should stop now.
  virtual bool stop_requested() = 0;
  // `done` of `total` units of the stage named `stage` (a short phrase that
  // outlives the call) are finished.
  virtual void show_progress(const char* /*stage*/, std::int64_t /*done*/,
                             std::int64_t /*total*/) {}
};

// For callers that neither stop a computation nor watch it.
class NoCallControl final : public CallControl {
public:
  bool stop_requested() override { return false; }
};

// Asks the caller at most every kInterval whether to stop, and tells it the
// progress of one stage.  Loops report their work in units of roughly a
// nanosecond (a memory access, an increment); only every kUnitsPerLook units
// does the poll read the clock, so reporting costs one subtraction.
class Poll {
public:
  static constexpr std::chrono::milliseconds kInterval{100};
  static constexpr std::int64_t kUnitsPerLook = std::int64_t{1} << 18;

  Poll(CallControl& control, const char* stage, std::int64_t total)
      : control_(control), stage_(stage), total_(total),
        next_(std::chrono::steady_clock::now() + kInterval) {}

  // `units` of work were done.  Throws `interrupted` when the caller, asked
  // now, wants to stop.
  void work(std::int64_t units) {
    budget_ -= units;
    if (budget_ <= 0) look();
  }

  void set_done(std::int64_t done) { done_ = done; }

  // Asks the caller when the interval has passed since the last time.
  void look() {
    budget_ = kUnitsPerLook;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    if (control_.stop_requested()) throw interrupted();
    control_.show_progress(stage_, done_, total_);
  }

private:
  CallControl& control_;
  const char* stage_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  std::int64_t budget_ = kUnitsPerLook;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace velloria

#endif
