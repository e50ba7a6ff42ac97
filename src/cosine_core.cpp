#include "cosine_core.h"

#include <cmath>

#include "r_numbers.h"

namespace velloria {

CosineOutcome cosine_similarity(const double* x, const double* y,
                                std::int64_t n, bool skip_na) {
  double dot = 0.0;
  double squares_x = 0.0;
  double squares_y = 0.0;
  std::int64_t examined = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    ++examined;
    if (skip_na && (is_na_real(x[i]) || is_na_real(y[i]))) continue;
    dot += x[i] * y[i];
    if (is_na_real(dot)) break;  // NA survives everything after: stop here
    squares_x += x[i] * x[i];
    squares_y += y[i] * y[i];
  }
  // Two divisions, not one by the product of the norms: the last bits of
  // the result depend on it (4 / sqrt(5) / sqrt(5) is 0.7999999999999999).
  const double similarity = dot / std::sqrt(squares_x) / std::sqrt(squares_y);
  return CosineOutcome{similarity, examined};
}

}  // namespace velloria
