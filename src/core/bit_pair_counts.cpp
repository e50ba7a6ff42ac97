// Each compared vector is packed into 64-bit words, one bit per member;
// the co-presence of two vectors is the number of bits set in the AND of
// their words.  Packing takes 1/64 of a double input's size (or one word per
// vector, for vectors shorter than 64), and the work is k^2 / 2 word pairs
// of ceil(len / 64) words, which suits dense data.  Packing and counting go
// in independent tasks, each writing its own words or result cells.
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
// Vectors of one counting task (a multiple of kBlock).
constexpr std::int64_t kChunkVectors = 64;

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
void pack_column(const typename Cells::value_type* x, std::int64_t n_rows,
                 std::int64_t j, std::int64_t words, std::uint64_t* bits) {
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

// Rows are strided in the input: take the 64 columns of word w and walk
// down them together, so that each row's word is built once from 64
// sequential streams instead of gathered bit by bit.
template <typename Cells>
void pack_row_word(const typename Cells::value_type* x, std::int64_t n_rows,
                   std::int64_t n_cols, std::int64_t w, std::int64_t words,
                   std::uint64_t* bits) {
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

// Vectors [i_begin, i_end) against partners [j0, j1) of one tile, for the
// pairs i <= j, into out[j + i * k].
struct CountTask {
  std::int64_t j0, j1, i_begin, i_end;
};

// Counts one task.  `bits` holds k vectors padded with zero vectors to a
// multiple of kBlock.  Returns early when the run is being stopped.
template <typename Popcount>
VELLORIA_ALWAYS_INLINE void count_task(const std::uint64_t* bits,
                                       std::int64_t k, std::int64_t words,
                                       const CountTask& task, Popcount popcount,
                                       double* out, TaskContext& context) {
  for (std::int64_t i0 = task.i_begin; i0 < task.i_end; i0 += kBlock) {
    const std::uint64_t* v0 = bits + i0 * words;
    const std::uint64_t* v1 = v0 + words;
    const std::uint64_t* v2 = v1 + words;
    const std::uint64_t* v3 = v2 + words;
    const std::int64_t j_first = std::max(task.j0, i0);
    for (std::int64_t j = j_first; j < task.j1; ++j) {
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
    if (context.stopping(kBlock * words * (task.j1 - j_first) + 1)) return;
  }
}

using CountFunction = void (*)(const std::uint64_t*, std::int64_t,
                               std::int64_t, const CountTask&, double*,
                               TaskContext&);

void count_task_portable(const std::uint64_t* bits, std::int64_t k,
                         std::int64_t words, const CountTask& task, double* out,
                         TaskContext& context) {
  count_task(bits, k, words, task, WordPopcount(), out, context);
}

#ifdef VELLORIA_POPCNT_DISPATCH
// The same loop compiled for processors with the POPCNT instruction, chosen
// at run time; the portable build would call a library routine per word.
__attribute__((target("popcnt"))) void count_task_popcnt(
    const std::uint64_t* bits, std::int64_t k, std::int64_t words,
    const CountTask& task, double* out, TaskContext& context) {
  count_task(bits, k, words, task, WordPopcount(), out, context);
}
#endif

// Counts every pair i <= j of the k packed vectors into out[j + i * k].
// Partner vectors go in tiles that stay in cache while the vectors before
// them pass; a task is a tile and a chunk of those vectors.
void count_packed(const std::vector<std::uint64_t>& bits, std::int64_t k,
                  std::int64_t words, const Execution& exec, double* out) {
  constexpr std::int64_t tile_bytes = 256 * 1024;
  const std::int64_t tile = std::max<std::int64_t>(
      kBlock, tile_bytes / (words * static_cast<std::int64_t>(sizeof(std::uint64_t))));
  std::vector<CountTask> tasks;
  for (std::int64_t j0 = 0; j0 < k; j0 += tile) {
    const std::int64_t j1 = std::min(j0 + tile, k);
    for (std::int64_t i = 0; i < j1; i += kChunkVectors) {
      tasks.push_back(CountTask{j0, j1, i, std::min(i + kChunkVectors, j1)});
    }
  }
  CountFunction count = count_task_portable;
#ifdef VELLORIA_POPCNT_DISPATCH
  if (has_hardware_popcount()) count = count_task_popcnt;
#endif
  const double work = static_cast<double>(k) * (k + 1) / 2 * words;
  run_tasks(exec.for_work(work), "counting shared members",
            static_cast<std::int64_t>(tasks.size()),
            [&](std::int64_t t, TaskContext& context) {
              count(bits.data(), k, words, tasks[static_cast<std::size_t>(t)], out, context);
            });
}

// Vectors of length 0 share nothing.
void zero_counts(std::int64_t k, double* out) {
  for (std::int64_t i = 0; i < k; ++i) {
    std::fill(out + i * k + i, out + (i + 1) * k, 0.0);
  }
}

std::size_t padded_words(std::int64_t k, std::int64_t words) {
  const std::int64_t padded = (k + kBlock - 1) / kBlock * kBlock;
  return static_cast<std::size_t>(padded * words);
}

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
                     std::int64_t n_cols, CompareAxis axis,
                     const Execution& exec, double* out) {
  const bool by_columns = axis == CompareAxis::columns;
  const std::int64_t k = by_columns ? n_cols : n_rows;
  const std::int64_t words = words_for(by_columns ? n_rows : n_cols);
  if (words == 0) {
    zero_counts(k, out);
    return;
  }
  std::vector<std::uint64_t> bits(padded_words(k, words));
  const Execution pack = exec.for_work(static_cast<double>(n_rows) * n_cols);
  if (by_columns) {
    run_tasks(pack, "reading the matrix", n_cols,
              [&](std::int64_t j, TaskContext& context) {
                pack_column<Cells>(x, n_rows, j, words, bits.data());
                context.stopping(n_rows);
              });
  } else {
    run_tasks(pack, "reading the matrix", words,
              [&](std::int64_t w, TaskContext& context) {
                pack_row_word<Cells>(x, n_rows, n_cols, w, words, bits.data());
                context.stopping(n_rows * kWordBits);
              });
  }
  count_packed(bits, k, words, exec, out);
}

void bit_co_presence_of_sets(const CompressedSetsView& sets,
                             const Execution& exec, double* out) {
  const std::int64_t k = sets.n_sets;
  const std::int64_t words = words_for(sets.universe);
  if (words == 0) {
    zero_counts(k, out);
    return;
  }
  std::vector<std::uint64_t> bits(padded_words(k, words));
  for (std::int64_t s = 0; s < k; ++s) {
    std::uint64_t* own = bits.data() + s * words;
    for (const std::int32_t* m = sets.begin(s); m != sets.end(s); ++m) {
      own[*m / kWordBits] |= std::uint64_t{1} << (*m % kWordBits);
    }
  }
  count_packed(bits, k, words, exec, out);
}

#define VELLORIA_INSTANTIATE(Cells)                                     \
  template void bit_co_presence<Cells>(const Cells::value_type*,        \
                                       std::int64_t, std::int64_t,      \
                                       CompareAxis, const Execution&,   \
                                       double*);
VELLORIA_EACH_MEMBERSHIP_RULE(VELLORIA_INSTANTIATE)
#undef VELLORIA_INSTANTIATE

}  // namespace velloria
