#include "cosine.h"

#include <cmath>

#include "na_values.h"

namespace velloria {

namespace {

inline double element(const double* values, std::int64_t i) {
  return values[i];
}
inline double element(const int* values, std::int64_t i) {
  return integer_as_double(values[i]);
}

template <typename X, typename Y>
CosineOutcome walk(const X* x, const Y* y, std::int64_t n, bool skip_na) {
  double dot = 0.0;
  double squares_x = 0.0;
  double squares_y = 0.0;
  std::int64_t i = 0;
  for (; i < n; ++i) {
    const double xi = element(x, i);
    const double yi = element(y, i);
    const double product = xi * yi;
    // A NaN factor makes the product NaN, so the NA tests are needed only
    // where the product is NaN.  Nor can the dot product turn into NA by
    // adding a product that is no NaN: IEEE arithmetic keeps a NaN operand's
    // payload, and a NaN it makes from numbers has a zero low word.
    if (std::isnan(product)) {
      if (skip_na && (is_na_real(xi) || is_na_real(yi))) continue;
      dot += product;
      if (is_na_real(dot)) {  // NA survives everything after: stop here
        ++i;                  // this position was examined
        break;
      }
    } else {
      dot += product;
    }
    squares_x += xi * xi;
    squares_y += yi * yi;
  }
  // Two divisions, not one by the product of the norms: the last bits of
  // the result depend on it (4 / sqrt(5) / sqrt(5) is 0.7999999999999999).
  const double similarity = dot / std::sqrt(squares_x) / std::sqrt(squares_y);
  return CosineOutcome{similarity, i};
}

template <typename X>
CosineOutcome walk_with(const X* x, NumericElements y, std::int64_t n,
                        bool skip_na) {
  return y.integers != nullptr ? walk(x, y.integers, n, skip_na)
                               : walk(x, y.doubles, n, skip_na);
}

}  // namespace

CosineOutcome cosine_similarity(NumericElements x, NumericElements y,
                                std::int64_t n, bool skip_na) {
  return x.integers != nullptr ? walk_with(x.integers, y, n, skip_na)
                               : walk_with(x.doubles, y, n, skip_na);
}

}  // namespace velloria
