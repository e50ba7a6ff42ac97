// Independent tasks on worker threads, with the caller kept in charge.
//
// A long computation is cut into numbered tasks whose results do not depend
// on which thread runs them or in what order (each writes its own part of
// the output), so results never depend on the thread count.  With one
// thread the tasks run in order on the calling thread, which polls its
// caller between and inside them.  With more, the calling thread only
// watches: it polls the caller a few times a second and shows the progress
// (tasks done), and when the caller wants to stop it raises a flag that the
// workers read between small steps; it throws `interrupted` once every
// worker has returned.  Workers never call the caller.  Nothing here knows
// about R.
#ifndef VELLORIA_CORE_TASK_RUNNER_H
#define VELLORIA_CORE_TASK_RUNNER_H

#include <atomic>
#include <cstdint>
#include <functional>

#include "call_control.h"

namespace velloria {

// How a computation may run: on how many threads, answering to which caller.
class Execution {
public:
  // Upper bound on threads, far above any machine's cores: a guard against
  // absurd requests rather than a tuning value.
  static constexpr int kMaxThreads = 1024;

  Execution(CallControl& control, int threads)
      : control_(&control),
        threads_(threads < 1 ? 1 : (threads > kMaxThreads ? kMaxThreads : threads)) {}

  CallControl& control() const { return *control_; }
  int threads() const { return threads_; }

  // The same caller, on one thread when `work` (in units of about a
  // nanosecond) is too small to pay for starting threads.
  Execution for_work(double work) const {
    return Execution(*control_, work < kMinParallelWork ? 1 : threads_);
  }

private:
  static constexpr double kMinParallelWork = 2e5;
  CallControl* control_;
  int threads_;
};

// What a task sees of the run.
class TaskContext {
public:
  TaskContext(Poll* poll, const std::atomic<bool>* stop, int slot)
      : poll_(poll), stop_(stop), slot_(slot) {}

  // Called by a task between steps, with the `units` of work done since the
  // last call: true when the task should return at once because the run is
  // being stopped.  On the calling thread this is where the caller is
  // polled; it then throws `interrupted` instead of returning true.
  bool stopping(std::int64_t units) {
    if (poll_ != nullptr) {
      poll_->work(units);
      return false;
    }
    return stop_->load(std::memory_order_relaxed);
  }

  // The worker running the task, from 0 to task_slots() - 1: an index for
  // scratch space that one worker reuses across its tasks.
  int slot() const { return slot_; }

private:
  Poll* poll_;
  const std::atomic<bool>* stop_;
  int slot_;
};

using Task = std::function<void(std::int64_t task, TaskContext& context)>;

// Number of workers that run_tasks uses for `n_tasks` tasks.
int task_slots(const Execution& exec, std::int64_t n_tasks);

// Runs task(t, context) for every t in [0, n_tasks), each exactly once, and
// returns when all are done.  `stage` names the work for the progress shown.
// An exception thrown by a task stops the run and is rethrown here after
// every worker has returned; so is `interrupted` when the caller wants to
// stop.
void run_tasks(const Execution& exec, const char* stage, std::int64_t n_tasks,
               const Task& task);

}  // namespace velloria

#endif
