// R's missing values without R: the double NA is a NaN whose low word is
// 1954, and R keeps it apart from every other NaN by that payload.
#ifndef VELLORIA_CORE_NA_VALUES_H
#define VELLORIA_CORE_NA_VALUES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velloria {

inline double na_real() {
  const std::uint64_t bits = 0x7FF00000000007A2ULL;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline bool is_na_real(double value) {
  if (!std::isnan(value)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0xFFFFFFFFULL) == 1954;
}

// An element of an R integer or logical vector as R's coercion makes it a
// double: the smallest int is their NA and becomes the double NA.
inline double integer_as_double(int value) {
  return value == std::numeric_limits<int>::min() ? na_real()
                                                  : static_cast<double>(value);
}

// NaN that is not NA: the "undefined" values of a kappa computation.
inline bool is_nan_not_na(double value) {
  return std::isnan(value) && !is_na_real(value);
}

}  // namespace velloria

#endif
