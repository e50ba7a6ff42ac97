// Seed groups of the kappa clustering.  Every link the stage asks about is
// "value at row a, column b reaches the threshold", so the matrix is first
// read once, in storage order, into one bit per cell.  Then a row's partners
// are its set bits, and the density test of a row with p partners costs at
// most p words per partner (AND with the partner set, count the bits)
// instead of p * p / 2 reads scattered over the matrix.
#include "bit_words.h"
#include "clustering.h"
#include "task_runner.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace velloria {

namespace {

// Bit b of row a is set when kappa[a, b] >= threshold.  `>=` is false when
// either side is NaN, so NA and NaN never link and a NaN threshold links
// nothing.  The bits take 1/64 of the matrix's memory.
class LinkBits {
public:
  LinkBits(const double* kappa, std::int64_t n, double threshold, const Execution& exec)
      : words_((n + kBitsPerWord - 1) / kBitsPerWord),
        bits_(static_cast<std::size_t>(n * words_), 0) {
    // One word column per task: the 64 matrix columns it covers are read
    // down their contiguous storage into a word per row, then stored.
    const Execution run = exec.for_work(static_cast<double>(n) * static_cast<double>(n));
    std::vector<std::vector<BitWord>> blocks(static_cast<std::size_t>(task_slots(run, words_)));
    run_tasks(run, "reading the kappa matrix", words_, [&](std::int64_t w, TaskContext& context) {
      std::vector<BitWord>& block = blocks[static_cast<std::size_t>(context.slot())];
      block.assign(static_cast<std::size_t>(n), BitWord{0});
      const std::int64_t first = w * kBitsPerWord;
      const std::int64_t last = std::min(n, first + kBitsPerWord);
      for (std::int64_t col = first; col < last; ++col) {
        const double* values = kappa + col * n;
        const int shift = static_cast<int>(col - first);
        for (std::int64_t row = 0; row < n; ++row) {
          block[row] |= static_cast<BitWord>(values[row] >= threshold) << shift;
        }
        if (context.stopping(n)) return;
      }
      for (std::int64_t row = 0; row < n; ++row) {
        bits_[row * words_ + w] = block[row];
      }
    });
  }

  std::int64_t words() const { return words_; }
  const BitWord* row(std::int64_t a) const { return &bits_[a * words_]; }

private:
  std::int64_t words_;
  std::vector<BitWord> bits_;
};

// The partners of one row: as a bit set, as the item numbers in increasing
// order, and as the list of the set's non-zero words, which bounds the work
// of the density test by the number of partners rather than the matrix size.
struct Partners {
  std::vector<BitWord> set;
  std::vector<int> items;
  std::vector<std::int64_t> busy_words;

  void read(const LinkBits& links, std::int64_t row) {
    const BitWord* bits = links.row(row);
    set.assign(bits, bits + links.words());
    set[row / kBitsPerWord] &= ~(BitWord{1} << (row % kBitsPerWord));
    items.clear();
    busy_words.clear();
    for (std::int64_t w = 0; w < links.words(); ++w) {
      BitWord left = set[w];
      if (left == 0) continue;
      busy_words.push_back(w);
      for (; left != 0; left &= left - 1) {
        items.push_back(static_cast<int>(w * kBitsPerWord + lowest_bit(left)));
      }
    }
  }
};

// Whether at least half of the partner pairs (a, b), a < b, are linked at
// row a, column b.  Stops as soon as the count reaches the bound.
bool dense_enough(const LinkBits& links, const Partners& partners) {
  const std::int64_t p = static_cast<std::int64_t>(partners.items.size());
  if (p <= 1) return true;
  const double bound = 0.5 * static_cast<double>(p * (p - 1) / 2);
  std::int64_t linked = 0;
  std::size_t from = 0;  // first busy word at or after the current partner
  for (const int a : partners.items) {
    const BitWord* bits = links.row(a);
    const std::int64_t own = a / kBitsPerWord;
    while (partners.busy_words[from] < own) ++from;
    // Partners b > a only: in a's own word, the bits above a.
    linked += count_bits(bits[own] & partners.set[own] &
                         bits_above(static_cast<int>(a % kBitsPerWord)));
    for (std::size_t i = from + 1; i < partners.busy_words.size(); ++i) {
      const std::int64_t w = partners.busy_words[i];
      linked += count_bits(bits[w] & partners.set[w]);
    }
    if (static_cast<double>(linked) >= bound) return true;
  }
  return false;
}

// The partners that each link, in their own row, to at least half of the
// other partners, in increasing order.
void well_linked_members(const LinkBits& links, const Partners& partners,
                         std::vector<int>& kept) {
  kept.clear();
  const std::int64_t p = static_cast<std::int64_t>(partners.items.size());
  const double bound = 0.5 * static_cast<double>(p - 1);
  for (const int a : partners.items) {
    const BitWord* bits = links.row(a);
    std::int64_t linked = 0;
    for (const std::int64_t w : partners.busy_words) {
      linked += count_bits(bits[w] & partners.set[w]);
    }
    // a is one of the partners: its own cell does not count
    linked -= static_cast<std::int64_t>((bits[a / kBitsPerWord] >> (a % kBitsPerWord)) & 1U);
    if (static_cast<double>(linked) >= bound) kept.push_back(a);
  }
}

}  // namespace

SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size) {
  NoCallControl control;
  return kappa_row_seeds(kappa, n, threshold, min_seed_size, control);
}

SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size, CallControl& control) {
  return kappa_row_seeds(kappa, n, threshold, min_seed_size, SeedRule::pairs,
                         Execution(control, 1));
}

SeedList kappa_row_seeds(const double* kappa, std::int64_t n, double threshold,
                         std::uint32_t min_seed_size, SeedRule rule,
                         const Execution& exec) {
  if (n == 0) return SeedList();
  const LinkBits links(kappa, n, threshold, exec);
  // Rows in independent blocks, each with its own seeds, joined in order.
  const Execution run = exec.for_work(static_cast<double>(n) * static_cast<double>(links.words()));
  const std::int64_t n_tasks = std::min<std::int64_t>(
      n, std::max<std::int64_t>(64, 32 * static_cast<std::int64_t>(run.threads())));
  const std::int64_t per_task = (n + n_tasks - 1) / n_tasks;
  std::vector<SeedList> pieces(static_cast<std::size_t>(n_tasks));
  struct Scratch {
    Partners partners;
    std::vector<int> kept;
  };
  std::vector<Scratch> scratch(static_cast<std::size_t>(task_slots(run, n_tasks)));
  run_tasks(run, "finding seed groups", n_tasks, [&](std::int64_t t, TaskContext& context) {
    Partners& partners = scratch[static_cast<std::size_t>(context.slot())].partners;
    std::vector<int>& kept = scratch[static_cast<std::size_t>(context.slot())].kept;
    SeedList& seeds = pieces[static_cast<std::size_t>(t)];
    const std::int64_t last = std::min(n, (t + 1) * per_task);
    for (std::int64_t i = t * per_task; i < last; ++i) {
      partners.read(links, i);
      if (context.stopping(links.words() * (1 + static_cast<std::int64_t>(partners.items.size())))) return;
      const std::uint64_t size = partners.items.size() + 1;  // partners and i
      if (size < min_seed_size) continue;
      SeedGroup group;
      if (rule == SeedRule::pairs) {
        if (!dense_enough(links, partners)) continue;
        group = partners.items;
      } else {
        well_linked_members(links, partners, kept);
        if (context.stopping(static_cast<std::int64_t>(partners.items.size() * partners.busy_words.size()))) return;
        if (kept.size() + 1 < min_seed_size) continue;
        group = kept;
      }
      group.push_back(static_cast<int>(i));
      seeds.push_back(std::move(group));
    }
  });
  SeedList seeds;
  for (SeedList& piece : pieces) {
    for (SeedGroup& group : piece) seeds.push_back(std::move(group));
  }
  return seeds;
}

}  // namespace velloria
