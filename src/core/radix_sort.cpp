#include "radix_sort.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace velloria {

namespace {

// 11-bit digits: six passes over 64 bits, and tables of 2048 counts small
// enough to stay in cache while the keys are scattered.
constexpr int kDigitBits = 11;
constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
constexpr std::uint64_t kDigitMask = kBuckets - 1;
// Below this many keys the count tables cost more than a comparison sort.
constexpr std::size_t kComparisonSortBelow = 256;
// Keys between two reports to the poll.
constexpr std::size_t kChunk = std::size_t{1} << 16;

inline std::size_t digit(std::uint64_t key, int pass) {
  return static_cast<std::size_t>((key >> (pass * kDigitBits)) & kDigitMask);
}

}  // namespace

void sort_keys(std::vector<std::uint64_t>& keys, Poll& poll) {
  const std::size_t n = keys.size();
  if (n < kComparisonSortBelow) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  // The counts of every digit, all taken in one read of the keys.
  std::vector<std::size_t> counts(kPasses * kBuckets, 0);
  for (std::size_t first = 0; first < n; first += kChunk) {
    const std::size_t last = std::min(n, first + kChunk);
    for (std::size_t i = first; i < last; ++i) {
      for (int pass = 0; pass < kPasses; ++pass) {
        ++counts[pass * kBuckets + digit(keys[i], pass)];
      }
    }
    poll.work(static_cast<std::int64_t>(kPasses * (last - first)));
  }
  std::vector<std::uint64_t> scratch(n);
  std::uint64_t* from = keys.data();
  std::uint64_t* to = scratch.data();
  for (int pass = 0; pass < kPasses; ++pass) {
    std::size_t* offsets = counts.data() + pass * kBuckets;
    // A digit that every key shares leaves the order as it is.
    if (offsets[digit(from[0], pass)] == n) continue;
    std::size_t start = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t count = offsets[b];
      offsets[b] = start;
      start += count;
    }
    for (std::size_t first = 0; first < n; first += kChunk) {
      const std::size_t last = std::min(n, first + kChunk);
      for (std::size_t i = first; i < last; ++i) {
        to[offsets[digit(from[i], pass)]++] = from[i];
      }
      poll.work(static_cast<std::int64_t>(2 * (last - first)));
    }
    std::swap(from, to);
  }
  if (from != keys.data()) keys.swap(scratch);
}

}  // namespace velloria
