#include "task_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velloria {

namespace {

// How often the watching thread wakes to poll its caller; the poll itself
// asks the caller at most every Poll::kInterval.
constexpr std::chrono::milliseconds kWatchInterval{20};

struct RunState {
  std::int64_t n_tasks = 0;
  std::atomic<std::int64_t> next{0};
  std::atomic<std::int64_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::exception_ptr error;  // the first failure of a task, under `mutex`
};

void work_through(RunState& state, const Task& task, int slot) {
  TaskContext context(nullptr, &state.stop, slot);
  for (;;) {
    if (state.stop.load(std::memory_order_relaxed)) return;
    const std::int64_t t = state.next.fetch_add(1);
    if (t >= state.n_tasks) return;
    try {
      task(t, context);
    } catch (...) {
      std::lock_guard<std::mutex> lock(state.mutex);
      if (!state.error) state.error = std::current_exception();
      state.stop.store(true);
      state.changed.notify_one();
      return;
    }
    if (state.done.fetch_add(1) + 1 == state.n_tasks) {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.changed.notify_one();
    }
  }
}

// The worker threads of one run.  However the watching thread leaves (all
// done, a failure, an interrupt, an exception of its own), the workers are
// told to stop and joined before the run's state goes.
class Workers {
public:
  explicit Workers(RunState& state) : state_(state) {}
  ~Workers() {
    state_.stop.store(true);
    for (std::thread& thread : threads_) thread.join();
  }
  void start(const Task& task, int slot) {
    RunState& state = state_;
    threads_.emplace_back([&state, &task, slot] { work_through(state, task, slot); });
  }

private:
  RunState& state_;
  std::vector<std::thread> threads_;
};

}  // namespace

int task_slots(const Execution& exec, std::int64_t n_tasks) {
  return static_cast<int>(
      std::max<std::int64_t>(1, std::min<std::int64_t>(exec.threads(), n_tasks)));
}

void run_tasks(const Execution& exec, const char* stage, std::int64_t n_tasks,
               const Task& task) {
  if (n_tasks <= 0) return;
  Poll poll(exec.control(), stage, n_tasks);
  const int slots = task_slots(exec, n_tasks);
  if (slots == 1) {
    TaskContext context(&poll, nullptr, 0);
    for (std::int64_t t = 0; t < n_tasks; ++t) {
      poll.set_done(t);
      task(t, context);
    }
    return;
  }
  RunState state;
  state.n_tasks = n_tasks;
  {
    Workers workers(state);
    for (int slot = 0; slot < slots; ++slot) workers.start(task, slot);
    std::unique_lock<std::mutex> lock(state.mutex);
    while (state.done.load() < n_tasks && !state.stop.load()) {
      state.changed.wait_for(lock, kWatchInterval);
      lock.unlock();
      poll.set_done(state.done.load());
      poll.look();  // may throw: the workers are stopped and joined
      lock.lock();
    }
  }
  if (state.error) std::rethrow_exception(state.error);
}

}  // namespace velloria
