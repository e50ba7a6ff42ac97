// 64-bit words used as bit sets: counting and finding set bits.
#ifndef VELLORIA_CORE_BIT_WORDS_H
#define VELLORIA_CORE_BIT_WORDS_H

#include <cstdint>

namespace velloria {

// Always inlined, so that a caller compiled for a processor with a popcount
// instruction gets that instruction.
#if defined(__GNUC__) || defined(__clang__)
#define VELLORIA_BIT_INLINE inline __attribute__((always_inline))
#else
#define VELLORIA_BIT_INLINE inline
#endif

using BitWord = std::uint64_t;
constexpr int kBitsPerWord = 64;

// Number of set bits.
VELLORIA_BIT_INLINE int count_bits(BitWord w) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_popcountll(w);
#else
  w = w - ((w >> 1) & 0x5555555555555555ULL);
  w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((w * 0x0101010101010101ULL) >> 56);
#endif
}

// Position of the lowest set bit; `w` must not be 0.
inline int lowest_bit(BitWord w) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(w);
#else
  int position = 0;
  while ((w & 1) == 0) {
    w >>= 1;
    ++position;
  }
  return position;
#endif
}

// The bits strictly above `position` (0 to 63).  Shifting 2 rather than 1
// keeps the shift below 64 for position 63, where the result is 0.
inline BitWord bits_above(int position) {
  return ~((BitWord{2} << position) - 1);
}

}  // namespace velloria

#endif
