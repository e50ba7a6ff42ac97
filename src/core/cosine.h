// Cosine similarity of two vectors on plain memory, with optional skipping
// of the positions that hold R's NA.  Nothing here knows about R.
#ifndef VELLORIA_COSINE_CORE_H
#define VELLORIA_COSINE_CORE_H

#include <cstdint>

namespace velloria {

// The elements of one vector: doubles, or the ints of an R integer or
// logical vector, each read as the double that R's coercion makes of it.
// Exactly one of the two pointers is set.
struct NumericElements {
  const double* doubles = nullptr;
  const int* integers = nullptr;
};

struct CosineOutcome {
  double similarity;
  // Positions whose flag was consulted: all n, or fewer when an NA in the
  // dot product ended the walk early.
  std::int64_t examined;
};

// dot(x, y) / sqrt(sum x^2) / sqrt(sum y^2) over n positions, each sum
// taken in index order.  With `skip_na`, a position where x or y is R's NA
// is left out.  An NA reaching the dot product ends the walk at once (the
// result is then NA); other NaN values are never skipped and make the
// result NaN.  No zero-norm check: n = 0 or a zero vector gives NaN.
CosineOutcome cosine_similarity(NumericElements x, NumericElements y,
                                std::int64_t n, bool skip_na);

}  // namespace velloria

#endif
