// How a cell of an incidence matrix reads as a membership, for the counting
// routes of the kappa matrices.  Each rule names the element type it reads
// and whether the data must be checked before the counts may stand in for
// the computation.
#ifndef VELLORIA_CORE_MEMBERSHIP_RULES_H
#define VELLORIA_CORE_MEMBERSHIP_RULES_H

namespace velloria {

// colKappa and rowKappa compute with the values themselves: counts of ones
// equal their sums only when every cell is exactly 0 or 1 (-0 is 0), so a
// single other value sends the caller back to the products.
struct ExactBinaryCells {
  using value_type = double;
  static constexpr bool kChecked = true;
  static bool member(double v) { return v == 1.0; }
  static bool non_member(double v) { return v == 0.0; }
};

// colKappaSimp reads a cell as a member when it is positive.  Zero, negative
// values, NA and NaN are not members (R's integer and logical NA is the most
// negative int), so every input is a membership matrix.
template <typename T>
struct PositiveCells {
  using value_type = T;
  static constexpr bool kChecked = false;
  static bool member(T v) { return v > 0; }
  static bool non_member(T v) { return !(v > 0); }
};

// Applies X to every rule above: the counting routes are compiled for each
// by explicit instantiation in their own files.
#define VELLORIA_EACH_MEMBERSHIP_RULE(X) \
  X(ExactBinaryCells) X(PositiveCells<double>) X(PositiveCells<int>)

}  // namespace velloria

#endif
