// Runs the core's test cases (all, or those whose description holds the
// program's first argument) and ends with "N passed, N failed"; exits
// non-zero on any failure.  A case that throws counts as one failed check.
#include "check.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace core_tests {

namespace {

struct TestCase {
  const char* description;
  TestBody body;
};

// Made on first use: the registrations of the files run in no fixed order.
std::vector<TestCase>& cases() {
  static std::vector<TestCase> registered;
  return registered;
}

const char* current_case = "";
long passed = 0;
long failed = 0;

void report_failure(const char* what, const char* file, int line, const std::string& info) {
  std::printf("Failure %s:%d (%s): %s%s%s\n", file, line, current_case, what,
              info.empty() ? "" : "\n  ", info.c_str());
}

}  // namespace

Registration::Registration(const char* description, TestBody body) {
  cases().push_back(TestCase{description, body});
}

void note_check(bool ok, const char* expression, const char* file, int line,
                const std::string& info) {
  if (ok) {
    ++passed;
    return;
  }
  ++failed;
  report_failure(expression, file, line, info);
}

}  // namespace core_tests

int main(int argc, char** argv) {
  using namespace core_tests;
  const char* filter = argc > 1 ? argv[1] : "";
  for (const TestCase& test : cases()) {
    if (std::strstr(test.description, filter) == nullptr) continue;
    current_case = test.description;
    try {
      test.body();
    } catch (const std::exception& e) {
      ++failed;
      report_failure((std::string("exception: ") + e.what()).c_str(), "", 0, std::string());
    } catch (...) {
      ++failed;
      report_failure("exception of unknown type", "", 0, std::string());
    }
  }
  std::printf("%ld passed, %ld failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
