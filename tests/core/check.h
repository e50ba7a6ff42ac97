// A small test framework for the core, which needs nothing but the C++
// standard library: cases registered where they are defined, checks that
// note each failure with its case, file, line and circumstances, and a
// main() (check.cpp) that runs every case and ends with the line
// "N passed, N failed" (checks passed, checks failed).
//
//   CORE_TEST("what the case shows") {
//     CHECK(links.size() == 3, "threshold " + std::to_string(t));
//   }
#ifndef VELLORIA_CORE_TESTS_CHECK_H
#define VELLORIA_CORE_TESTS_CHECK_H

#include <string>

namespace core_tests {

using TestBody = void (*)();

// Adds a case to the cases main() runs, in the order of definition within
// a file.
struct Registration {
  Registration(const char* description, TestBody body);
};

// Notes the outcome of one check; a failure is reported with `expression`,
// where it stands and `info`, the circumstances (empty when none).
void note_check(bool passed, const char* expression, const char* file, int line,
                const std::string& info);

}  // namespace core_tests

#define CORE_TEST_CONCAT_(a, b) a##b
#define CORE_TEST_CONCAT(a, b) CORE_TEST_CONCAT_(a, b)
#define CORE_TEST_AT_(description, body)                                          \
  static void body();                                                             \
  static const ::core_tests::Registration CORE_TEST_CONCAT(body, _registration)( \
      description, body);                                                         \
  static void body()
#define CORE_TEST(description) CORE_TEST_AT_(description, CORE_TEST_CONCAT(core_test_, __LINE__))

// CHECK(condition) or CHECK(condition, info): the info, a string, says for
// which case of a table the condition failed.
#define CHECK_WITH_INFO_(condition, info) \
  ::core_tests::note_check(static_cast<bool>(condition), #condition, __FILE__, __LINE__, info)
#define CHECK_PLAIN_(condition) CHECK_WITH_INFO_(condition, std::string())
#define CHECK_PICK_(_1, _2, chosen, ...) chosen
#define CHECK(...) CHECK_PICK_(__VA_ARGS__, CHECK_WITH_INFO_, CHECK_PLAIN_, unused)(__VA_ARGS__)

#endif
