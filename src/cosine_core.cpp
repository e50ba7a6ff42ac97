#include "cosine_core.h"

#include <cmath>

#include "r_numbers.h"

namespace velloria {

CosineOutcome cosine_similarity(const double* x, const double* y,
                                std::int64_t n, bool skip_na) {
  double dot = 0.0;
  double squares_x = 0.0;
  double squares_y = 0.0;
  std::int64_t i = 0;
  for (; i < n; ++i) {
    const double product = x[i] * y[i];
    // A NaN factor makes the product NaN, so the NA tests are needed only
    // where the product is NaN.  Nor can the dot product turn into NA by
    // adding a product that is no NaN: IEEE arithmetic keeps a NaN operand's
    // payload, and a NaN it makes from numbers has a zero low word.
    if (std::isnan(product)) {
      if (skip_na && (is_na_real(x[i]) || is_na_real(y[i]))) continue;
      dot += product;
      if (is_na_real(dot)) {  // NA survives everything after: stop here
        ++i;                  // this position was examined
        break;
      }
    } else {
      dot += product;
    }
    squares_x += x[i] * x[i];
    squares_y += y[i] * y[i];
  }
  // Two divisions, not one by the product of the norms: the last bits of
  // the result depend on it (4 / sqrt(5) / sqrt(5) is 0.7999999999999999).
  const double similarity = dot / std::sqrt(squares_x) / std::sqrt(squares_y);
  return CosineOutcome{similarity, i};
}

}  // namespace velloria
