// R's missing value for doubles, without R: NA is a NaN whose low word is
// 1954, and R keeps it apart from every other NaN by that payload.
#ifndef VELLORIA_R_NUMBERS_H
#define VELLORIA_R_NUMBERS_H

#include <cmath>
#include <cstdint>
#include <cstring>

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

// NaN that is not NA: the "undefined" values of a kappa computation.
inline bool is_nan_not_na(double value) {
  return std::isnan(value) && !is_na_real(value);
}

}  // namespace velloria

#endif
