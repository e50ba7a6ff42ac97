// The task runner (task_runner.h): every task once, on any number of
// threads; a task's failure and the caller's stop reach the caller; and the
// computations on it give the same results on every thread count.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "core/kappa_finish.h"
#include "core/kappa_links.h"
#include "core/set_similarity.h"
#include "fixtures.h"

namespace {

using namespace velloria;

// A caller that asks the computation to stop as soon as it is asked.
class StoppingControl final : public CallControl {
public:
  bool stop_requested() override { return true; }
};

std::string runs_text(int threads, std::int64_t n_tasks) {
  return std::to_string(threads) + " thread(s), " + std::to_string(n_tasks) + " tasks";
}

// Works in small steps until the run is stopped, at most ten seconds.
void work_until_stopped(TaskContext& context) {
  // The deadline keeps a stop that never arrives from hanging the test. The tasks then end
  // normally, nothing is thrown, and the caller's check fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    // Returns rather than throws, so it is left to run_tasks() to turn the stop into the exception
    // the caller sees.
    if (context.stopping(Poll::kUnitsPerLook)) return;
  }
}

}  // namespace

CORE_TEST("every task runs once, on a worker slot below task_slots()") {
  NoCallControl control;
  for (const int threads : {1, 2, 3, 8}) {
    for (const std::int64_t n_tasks : {0, 1, 5, 1000}) {
      const Execution exec(control, threads);
      // Asked before the run, as a caller would to set up storage for each slot; the tasks below
      // are held to this number.
      const int slots = task_slots(exec, n_tasks);
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n_tasks));  // zeros
      std::atomic<int> bad_slots{0};
      run_tasks(exec, "testing", n_tasks, [&](std::int64_t t, TaskContext& context) {
        // The counters are atomic because a task run twice could be counted from two threads at
        // once.
        ++runs[static_cast<std::size_t>(t)];
        // Tasks only count bad slots; the CHECK is made after the run, on the calling thread.
        if (context.slot() < 0 || context.slot() >= slots) ++bad_slots;
      });
      bool once = true;
      for (const std::atomic<int>& count : runs) once = once && count == 1;
      const std::string info = runs_text(threads, n_tasks);
      CHECK(once, info);
      CHECK(bad_slots == 0, info);
      // At least one slot is expected even for zero tasks, and never more than the threads
      // allowed.
      CHECK(slots >= 1 && slots <= threads, info);
    }
  }
}

CORE_TEST("a task's failure and the caller's stop reach the caller") {
  // One thread and several are both tried, since an exception thrown on another thread has to be
  // carried over to the caller.
  for (const int threads : {1, 4}) {
    NoCallControl quiet;
    std::string message;
    try {
      run_tasks(Execution(quiet, threads), "testing", 200, [](std::int64_t t, TaskContext&) {
        // The check on the text below asks for this very exception, not a general failure report;
        // if none arrives, message stays empty and the check fails.
        if (t == 17) throw std::runtime_error("task 17 failed");
      });
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    CHECK(message == "task 17 failed", std::to_string(threads) + " thread(s)");

    StoppingControl stopping;
    bool interrupted_seen = false;
    try {
      run_tasks(Execution(stopping, threads), "testing", 8,
                [](std::int64_t, TaskContext& context) { work_until_stopped(context); });
    } catch (const interrupted&) {
      interrupted_seen = true;
    }
    CHECK(interrupted_seen, std::to_string(threads) + " thread(s)");
  }
}

CORE_TEST("links and similarity matrices are the same on every thread count") {
  NoCallControl control;
  core_tests::Draws draws(13);
  // enough sets that the searches cut their rows into many tasks
  const CompressedSets collection = core_tests::compressed(
      core_tests::random_sets(draws, 2500, 700, 40, 0.02, true, true), 700);
  const CompressedSetsView sets = collection.view();
  // The returned test holds n by value, so it stays valid after this call. Its second argument to
  // the cell counts the members in neither set: with n = 700, sizes 30 and 20 and an overlap of
  // 10, that is 660.
  const auto kappa_at = [&](std::int64_t n) {
    return [n](std::int64_t a, std::int64_t r_i, std::int64_t r_j, double* value) {
      const KappaCell cell(n, 0);
      *value = cell(static_cast<double>(a), static_cast<double>(n - r_i - r_j + a), static_cast<double>(r_i),
                    static_cast<double>(r_j), static_cast<double>(n - r_i), static_cast<double>(n - r_j));
      // The value is written for every pair, linked or not, and a NaN kappa fails the comparison
      // and does not link.
      return *value >= 0.35;
    };
  };
  const SetLinks expected =
      core_tests::brute_force_links(core_tests::AllPairs(sets, nullptr), 0, 0, kappa_at(sets.universe));
  // Guards against an empty comparison: with few or no links expected, the searches could agree
  // without showing much.
  CHECK(expected.size() > 1000);
  for (const LinkSearch how : {LinkSearch::scan, LinkSearch::prefix}) {
    for (const int threads : {1, 2, 3, 8}) {
      const SetLinks found = find_kappa_links(sets, 0, LinkQuery{0.35, 0, true, how}, Execution(control, threads));
      const std::string difference = core_tests::links_difference(found, expected);
      CHECK(difference == "", std::string(how == LinkSearch::scan ? "scan" : "prefix") + ", " +
                                  std::to_string(threads) + " thread(s): " + difference);
    }
  }
  const SimilarityQuery query{SimilarityMeasure::combined, 0.4, 0};
  // Here the run on one thread is itself the reference, so this part shows only that threads do
  // not change the result, not that the links are right.
  const SetLinks links_on_one = find_similarity_links(sets, 0, query, 0.3, Execution(control, 1));
  // the matrix of the first 800 sets, 5 MB
  std::vector<std::int64_t> some_starts;
  // some_starts is filled by the call and kept in scope for as long as the view is used.
  const CompressedSetsView some = core_tests::sets_between(sets, 0, 800, some_starts);
  const std::size_t k = static_cast<std::size_t>(some.n_sets);
  std::vector<double> matrix_on_one(k * k);
  set_similarity_matrix(some, query, Execution(control, 1), matrix_on_one.data());
  for (const int threads : {2, 3, 8}) {
    const Execution exec(control, threads);
    const std::string difference =
        core_tests::links_difference(find_similarity_links(sets, 0, query, 0.3, exec), links_on_one);
    CHECK(difference == "", std::to_string(threads) + " threads: " + difference);
    std::vector<double> matrix(k * k);
    set_similarity_matrix(some, query, exec, matrix.data());
    // Equal to the last bit, not merely close, so a sum whose order of addition depended on the
    // threads could fail here.
    CHECK(std::memcmp(matrix.data(), matrix_on_one.data(), k * k * sizeof(double)) == 0,
          std::to_string(threads) + " threads: the similarity matrix");
  }
}
