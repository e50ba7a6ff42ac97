// Each compared vector is packed into 64-bit words, one bit per member;
// the co-presence of two vectors is the number of bits set in the AND of
// their words.  Packing takes 1/64 of a double input's size (or one word per
// vector, for vectors shorter than 64), and the work is k^2 / 2 word pairs
// of ceil(len / 64) words, which suits dense data.
#include "bit_pair_counts.h"

#include <algorithm>
#include <vector>

#include "bit_words.h"
#include "membership_rules.h"

namespace velloria {

namespace {

constexpr std::int64_t kWordBits = kBitsPerWord;

// Counting is blocked by this many vectors, so that each word of a partner
// vector is loaded once for all of them.
constexpr std::int64_t kBlock = 4;

#if defined(__GNUC__)
#define VELLORIA_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VELLORIA_ALWAYS_INLINE inline
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELLORIA_POPCNT_DISPATCH 1
#endif

// Bits set in a word, as a functor so that the counting loops can be
// compiled once more for processors with a popcount instruction.
struct WordPopcount {
  VELLORIA_ALWAYS_INLINE std::uint64_t operator()(std::uint64_t w) const {
    return static_cast<std::uint64_t>(count_bits(w));
  }
};

std::int64_t words_for(std::int64_t len) {
  return (len + kWordBits - 1) / kWordBits;
}

// Vector i's words are bits[i * words, (i + 1) * words); bit b of word w is
// position 64 w + b.  Columns are contiguous in the input: pack each in turn.
template <typename Cells>
void pack_columns(const typename Cells::value_type* x, std::int64_t n_rows,
                  std::int64_t n_cols, std::int64_t words,
                  std::uint64_t* bits) {
  for (std::int64_t j = 0; j < n_cols; ++j) {
    const typename Cells::value_type* col = x + j * n_rows;
    for (std::int64_t w = 0; w < words; ++w) {
      const std::int64_t first = w * kWordBits;
      const std::int64_t count = std::min(kWordBits, n_rows - first);
      std::uint64_t word = 0;
      for (std::int64_t b = 0; b < count; ++b) {
        word |= static_cast<std::uint64_t>(Cells::member(col[first + b])) << b;
      }
      bits[j * words + w] = word;
    }
  }
}

// Rows are strided in the input: take 64 columns at a time and walk down
// them together, so that each row's word is built once from 64 sequential
// streams instead of gathered bit by bit.
template <typename Cells>
void pack_rows(const typename Cells::value_type* x, std::int64_t n_rows,
               std::int64_t n_cols, std::int64_t words, std::uint64_t* bits) {
  for (std::int64_t w = 0; w < words; ++w) {
    const std::int64_t first = w * kWordBits;
    const std::int64_t count = std::min(kWordBits, n_cols - first);
    const typename Cells::value_type* block = x + first * n_rows;
    for (std::int64_t i = 0; i < n_rows; ++i) {
      std::uint64_t word = 0;
      for (std::int64_t b = 0; b < count; ++b) {
        word |= static_cast<std::uint64_t>(Cells::member(block[i + b * n_rows]))
                << b;
      }
      bits[i * words + w] = word;
    }
  }
}

// Counts for every pair i <= j into out[j + i * k].  `bits` holds k vectors
// padded with zero vectors to a multiple of kBlock.  Partner vectors go in
// tiles that stay in cache while every block of vectors before them passes.
template <typename Popcount>
VELLORIA_ALWAYS_INLINE void count_pairs(const std::uint64_t* bits,
                                        std::int64_t k, std::int64_t words,
                                        Popcount popcount, double* out) {
  constexpr std::int64_t tile_bytes = 256 * 1024;
  const std::int64_t tile = std::max<std::int64_t>(
      kBlock, tile_bytes / (words * static_cast<std::int64_t>(sizeof *bits)));
  for (std::int64_t j0 = 0; j0 < k; j0 += tile) {
    const std::int64_t j1 = std::min(j0 + tile, k);
    for (std::int64_t i0 = 0; i0 < j1; i0 += kBlock) {
      const std::uint64_t* v0 = bits + i0 * words;
      const std::uint64_t* v1 = v0 + words;
      const std::uint64_t* v2 = v1 + words;
      const std::uint64_t* v3 = v2 + words;
      for (std::int64_t j = std::max(j0, i0); j < j1; ++j) {
        const std::uint64_t* partner = bits + j * words;
        std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (std::int64_t w = 0; w < words; ++w) {
          const std::uint64_t p = partner[w];
          s0 += popcount(v0[w] & p);
          s1 += popcount(v1[w] & p);
          s2 += popcount(v2[w] & p);
          s3 += popcount(v3[w] & p);
        }
        const std::uint64_t sums[kBlock] = {s0, s1, s2, s3};
        const std::int64_t last = std::min(i0 + kBlock - 1, j);
        for (std::int64_t i = i0; i <= last; ++i) {
          out[j + i * k] = static_cast<double>(sums[i - i0]);
        }
      }
    }
  }
}

void count_pairs_portable(const std::uint64_t* bits, std::int64_t k,
                          std::int64_t words, double* out) {
  count_pairs(bits, k, words, WordPopcount(), out);
}

#ifdef VELLORIA_POPCNT_DISPATCH
// The same loop compiled for processors with the POPCNT instruction, chosen
// at run time; the portable build would call a library routine per word.
__attribute__((target("popcnt"))) void count_pairs_popcnt(
    const std::uint64_t* bits, std::int64_t k, std::int64_t words,
    double* out) {
  count_pairs(bits, k, words, WordPopcount(), out);
}
#endif

}  // namespace

bool has_hardware_popcount() {
#if defined(VELLORIA_POPCNT_DISPATCH)
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
#elif defined(__GNUC__) && defined(__aarch64__)
  return true;  // the builtin becomes the vector unit's bit count
#else
  return false;
#endif
}

template <typename Cells>
void bit_co_presence(const typename Cells::value_type* x, std::int64_t n_rows,
                     std::int64_t n_cols, CompareAxis axis, double* out) {
  const bool by_columns = axis == CompareAxis::columns;
  const std::int64_t k = by_columns ? n_cols : n_rows;
  const std::int64_t words = words_for(by_columns ? n_rows : n_cols);
  if (words == 0) {  // vectors of length 0 share nothing
    for (std::int64_t i = 0; i < k; ++i) {
      std::fill(out + i * k + i, out + (i + 1) * k, 0.0);
    }
    return;
  }
  const std::int64_t padded = (k + kBlock - 1) / kBlock * kBlock;
  std::vector<std::uint64_t> bits(static_cast<std::size_t>(padded * words));
  if (by_columns) {
    pack_columns<Cells>(x, n_rows, n_cols, words, bits.data());
  } else {
    pack_rows<Cells>(x, n_rows, n_cols, words, bits.data());
  }
#ifdef VELLORIA_POPCNT_DISPATCH
  if (has_hardware_popcount()) {
    count_pairs_popcnt(bits.data(), k, words, out);
    return;
  }
#endif
  count_pairs_portable(bits.data(), k, words, out);
}

#define VELLORIA_INSTANTIATE(Cells)                                     \
  template void bit_co_presence<Cells>(const Cells::value_type*,        \
                                       std::int64_t, std::int64_t,      \
                                       CompareAxis, double*);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
