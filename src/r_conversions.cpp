/*
 * Checks R arguments on their way into C++ values and allocates the R vectors that carry results
 * back. Vector and scalar reads funnel through as_vector_of, which settles the type and then has
 * materialise force the memory to exist, so element loops run over plain storage. Refusals are C++
 * exceptions, which unwind the objects a call holds, while R calls that may raise an R error
 * mostly run inside Rcpp::unwindProtect. No state is kept between calls; what callers must mind is
 * ownership, since a returned bare SEXP carries no protection of its own.
 */
#include "r_conversions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace velloria {

namespace {

// Strings, lists and NULL are refused although R could coerce some of them, so "3" never passes
// for a number. A factor is an INTSXP and passes as its codes.
bool coercible(int type) {
  switch (type) {
  case LGLSXP:
  case INTSXP:
  case REALSXP:
  case CPLXSXP:
  case RAWSXP:
    return true;
  default:
    return false;
  }
}

// A single value of R type `target` (INTSXP or REALSXP), length first, then
// type, as Rcpp's scalar conversion checks them.
SEXP single_value(SEXP x, int target) {
  const int length = Rf_length(x);
  if (length != 1) {
    throw Rcpp::not_compatible("Expecting a single value: [extent=%i].",
                               length);
  }
  return as_vector_of(x, target);
}

}  // namespace

void materialise(SEXP x) {
  // An ordinary vector already has its memory, so the unwind machinery is skipped.
  if (!ALTREP(x)) return;
  Rcpp::unwindProtect([x] {
    // The pointers are discarded: asking for one is what makes a deferred vector allocate.
    switch (TYPEOF(x)) {
    case REALSXP: REAL(x); break;
    case INTSXP: INTEGER(x); break;
    case LGLSXP: LOGICAL(x); break;
    default: break;
    }
    return R_NilValue;
  });
}

SEXP as_vector_of(SEXP x, int target) {
  if (TYPEOF(x) == target) {
    materialise(x);
    return x;
  }
  if (!coercible(TYPEOF(x))) {
    throw Rcpp::not_compatible(
        "Not compatible with requested type: [type=%s; target=%s].",
        Rf_type2char(TYPEOF(x)), Rf_type2char(target));
  }
  // R's coercion of a compact sequence can be a compact sequence again.
  const Rcpp::RObject coerced(
      Rcpp::unwindProtect([x, target] { return Rf_coerceVector(x, target); }));
  // The copy is reachable only through coerced while this allocates; without that hold a garbage
  // collection here could free it.
  materialise(coerced);
  // The hold ends as coerced goes out of scope, so a caller must wrap or protect the result before
  // R allocates again.
  return coerced;
}

Rcpp::NumericMatrix as_numeric_matrix(SEXP x) {
  const Rcpp::NumericVector values = as_numeric_vector(x);
  // Tested after the conversion, so a character matrix fails with the type message rather than
  // this one.
  if (!Rf_isMatrix(values)) throw Rcpp::not_a_matrix();
  return Rcpp::NumericMatrix(values);
}

MatrixExtents matrix_extents(SEXP x) {
  const SEXP dim = Rf_getAttrib(x, R_DimSymbol);
  if (TYPEOF(dim) != INTSXP || Rf_xlength(dim) != 2) {
    throw Rcpp::not_a_matrix();
  }
  const int rows = INTEGER(dim)[0];
  const int cols = INTEGER(dim)[1];
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty
  // vector. The sign tests matter too, as -2 x -3 would match a length of 6.
  const bool sound =
      rows != NA_INTEGER && cols != NA_INTEGER && rows >= 0 && cols >= 0 &&
      static_cast<std::int64_t>(rows) * cols ==
          static_cast<std::int64_t>(Rf_xlength(x));
  if (!sound) {
    char shown[2][16];
    for (int i = 0; i < 2; ++i) {
      const int extent = INTEGER(dim)[i];
      if (extent == NA_INTEGER) {
        std::snprintf(shown[i], sizeof shown[i], "NA");
      } else {
        std::snprintf(shown[i], sizeof shown[i], "%d", extent);
      }
    }
    throw Rcpp::not_compatible(
        "Damaged matrix: its dim attribute claims %s x %s cells, but it holds "
        "%lld values.",
        shown[0], shown[1], static_cast<long long>(Rf_xlength(x)));
  }
  return MatrixExtents{rows, cols};
}

std::vector<std::vector<int>> as_seed_list(SEXP x, SeedForm form) {
  if (TYPEOF(x) != VECSXP) {
    throw Rcpp::not_compatible(
        "Not compatible with requested type: [type=%s; target=list].",
        Rf_type2char(TYPEOF(x)));
  }
  const R_xlen_t count = Rf_xlength(x);
  std::vector<std::vector<int>> seeds(static_cast<std::size_t>(count));
  for (R_xlen_t g = 0; g < count; ++g) {
    // Holds a coerced copy alive while its members are copied out. A NULL element is refused here
    // by type, whereas integer(0) gives an empty group.
    const Rcpp::IntegerVector members(as_vector_of(VECTOR_ELT(x, g), INTSXP));
    std::vector<int>& group = seeds[static_cast<std::size_t>(g)];
    group.assign(members.begin(), members.end());
    bool sound;
    if (form == SeedForm::zero_based) {
      // deduplication numbers the members from 1: each needs a successor
      // (NA is negative)
      sound = std::all_of(group.begin(), group.end(), [](int member) {
        return member >= 0 && member < INT_MAX;
      });
    } else {
      // The emptiness test must precede front(). Checking the first member for NA is enough: NA is
      // the smallest int, so in {3, NA} the pair 3 >= NA already breaks the strict increase.
      sound = !group.empty() && group.front() != NA_INTEGER &&
              std::adjacent_find(group.begin(), group.end(),
                                 [](int a, int b) { return a >= b; }) ==
                  group.end();
    }
    if (!sound) {
      throw Rcpp::not_compatible(
          form == SeedForm::zero_based
              ? "Seed group %lld must hold item numbers from 0 to 2147483646."
              : "Seed group %lld must be non-empty, strictly increasing and "
                "free of NA.",
          static_cast<long long>(g + 1));
    }
  }
  return seeds;
}

int as_int_scalar(SEXP x) {
  const Rcpp::IntegerVector value(single_value(x, INTSXP));
  return value[0];
}

double as_double_scalar(SEXP x) {
  const Rcpp::NumericVector value(single_value(x, REALSXP));
  return value[0];
}

unsigned int as_unsigned_scalar(SEXP x, const char* argument) {
  // Read as a double because values such as 3000000000 do not fit an int. The negated comparisons
  // below also catch NaN, for which every comparison is false. 4294967295.5 passes and becomes
  // 4294967295, but -0.5 is refused before truncation could make it 0.
  const double value = as_double_scalar(x);
  // Fractions are truncated toward zero (3.7 gives 3); anything negative,
  // NA, NaN or past 2^32 - 1 is refused.
  if (!(value >= 0.0) || !(value < 4294967296.0)) {
    char shown[32];
    // NA_real_ is itself a NaN, so it has to be recognised before the isnan test.
    if (ISNA(value)) {
      std::snprintf(shown, sizeof shown, "NA");
    } else if (std::isnan(value)) {
      std::snprintf(shown, sizeof shown, "NaN");
    } else if (std::isinf(value)) {
      std::snprintf(shown, sizeof shown, value > 0 ? "Inf" : "-Inf");
    } else {
      std::snprintf(shown, sizeof shown, "%.15g", value);
    }
    throw Rcpp::not_compatible(
        "%s must be a number from 0 to 4294967295, not %s.", argument, shown);
  }
  return static_cast<unsigned int>(value);
}

bool as_flag(SEXP x) {
  const Rcpp::LogicalVector flag = as_logical_vector(x);
  // The size test comes first because an empty vector has no element to read; it counts as false.
  return flag.size() > 0 && flag[0] == TRUE;
}

int as_count(SEXP x, const char* argument) {
  const int value = as_int_scalar(x);
  // Catches NA as well, which is the most negative int.
  if (value < 0) {
    throw Rcpp::not_compatible("%s must be a whole number >= 0.", argument);
  }
  return value;
}

Rcpp::IntegerVector as_integer_vector(SEXP x) {
  return Rcpp::IntegerVector(as_vector_of(x, INTSXP));
}

// The pointer is borrowed from x and is valid only while the caller keeps x alive.
const int* integers_of(SEXP x) {
  const int* values = nullptr;
  Rcpp::unwindProtect([&] {
    values = INTEGER(x);
    return R_NilValue;
  });
  return values;
}

std::vector<std::int32_t> zero_based(const int* numbers, R_xlen_t count,
                                     std::int64_t n) {
  // Positions are kept, so paired vectors stay aligned: with n = 5, the numbers 1, 5, 6, 0 become
  // 0, 4, -1, -1.
  std::vector<std::int32_t> result(static_cast<std::size_t>(count));
  for (R_xlen_t e = 0; e < count; ++e) {
    // NA is the most negative int: outside, and never decremented
    const bool inside = numbers[e] >= 1 && numbers[e] <= n;
    result[static_cast<std::size_t>(e)] = inside ? numbers[e] - 1 : -1;
  }
  return result;
}

Rcpp::List new_integer_vector_list(const std::vector<std::vector<int>>& groups,
                                   int add) {
  return Rcpp::List(Rcpp::unwindProtect([&groups, add] {
    const R_xlen_t count = static_cast<R_xlen_t>(groups.size());
    // The list stays protected while each member vector is allocated; a new member needs no
    // protection of its own, as nothing allocates before it is stored. If an allocation fails, R
    // restores the protection stack itself while unwinding.
    SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
    for (R_xlen_t g = 0; g < count; ++g) {
      const std::vector<int>& group = groups[static_cast<std::size_t>(g)];
      SEXP members =
          Rf_allocVector(INTSXP, static_cast<R_xlen_t>(group.size()));
      SET_VECTOR_ELT(list, g, members);  // protected from here on
      std::transform(group.begin(), group.end(), INTEGER(members),
                     [add](int member) { return member + add; });
    }
    UNPROTECT(1);
    return list;
  }));
}

// The result needs no PROTECT here because nothing allocates after it.
SEXP r_integer_vector(const std::vector<std::int32_t>& values, int add) {
  SEXP result = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(values.size()));
  int* out = INTEGER(result);
  for (std::size_t k = 0; k < values.size(); ++k) out[k] = values[k] + add;
  return result;
}

SEXP r_double_vector(const std::vector<double>& values) {
  SEXP result = Rf_allocVector(REALSXP, static_cast<R_xlen_t>(values.size()));
  std::copy(values.begin(), values.end(), REAL(result));
  return result;
}

}  // namespace velloria
