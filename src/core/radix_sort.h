// Sorting doubles in linear time: every value that is not NaN maps to an
// unsigned 64-bit key whose unsigned order is the order of the values under
// <, and an LSD radix sort orders the keys.  Nothing here knows about R.
#ifndef VELLORIA_CORE_RADIX_SORT_H
#define VELLORIA_CORE_RADIX_SORT_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "call_control.h"

namespace velloria {

// The key of a value that is not NaN.  Negative values have their bits
// flipped (a larger magnitude is then a smaller key), the others get the
// sign bit set, so every negative key lies below every non-negative one.
// -0.0 is keyed as 0.0: the two compare equal under <, and a count of the
// values at most 0 or at most -0 must take in both.  NaN has no place in
// the order and must be kept away by the caller.
inline std::uint64_t ordered_key(double value) {
  if (value == 0.0) value = 0.0;  // -0.0 becomes 0.0
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t sign = std::uint64_t{1} << 63;
  return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Sorts the keys ascending, in linear time: an LSD radix sort that needs
// working storage of the same size while it runs.  Short inputs are sorted
// by comparison instead.  Reports its work to `poll`, which may stop it by
// throwing.
void sort_keys(std::vector<std::uint64_t>& keys, Poll& poll);

}  // namespace velloria

#endif
