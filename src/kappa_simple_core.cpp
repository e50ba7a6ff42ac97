#include "kappa_simple_core.h"

#include "kappa_finish.h"
#include "r_numbers.h"

namespace velloria {

namespace {

// The 2 x 2 agreement table of two columns of length n.
struct PairCounts {
  int a = 0;  // both present
  int b = 0;  // first only
  int c = 0;  // second only
  int d = 0;  // neither
};

PairCounts count_pair(const double* first, const double* second, int n) {
  PairCounts t;
  for (int k = 0; k < n; ++k) {
    const bool p = first[k] > 0.0;  // false for NA and NaN
    const bool q = second[k] > 0.0;
    t.a += p && q;
    t.b += p && !q;
    t.c += !p && q;
  }
  t.d = n - t.a - t.b - t.c;
  return t;
}

}  // namespace

void simple_kappa_matrix(const double* x, int n_rows, int n_cols,
                         int min_overlap, double* out) {
  const std::int64_t n = n_rows;
  const std::int64_t m = n_cols;
  const double len = static_cast<double>(n_rows);
  const double len2 = len * len;
  const double na = na_real();
  for (std::int64_t i = 0; i < m; ++i) {
    out[i + i * m] = 1.0;
    for (std::int64_t j = i + 1; j < m; ++j) {
      const PairCounts t = count_pair(x + i * n, x + j * n, n_rows);
      double value = na;
      if (t.a >= min_overlap) {
        // Row and column totals from the table; products taken in double.
        value = kappa_from_counts(t.a, t.d, t.a + t.b, t.a + t.c, t.c + t.d,
                                  t.b + t.d, len, len2);
      }
      out[i + j * m] = value;
      out[j + i * m] = value;
    }
  }
}

}  // namespace velloria
