// R glue of the empirical p-values: convert the statistics, then the null
// sample, and let the core fill a new vector.  The core sorts its own copy,
// so the caller's null sample is never reordered; a user interrupt stops it.
#include "core/empval.h"
#include "r_call_control.h"
#include "r_computations.h"
#include "r_conversions.h"
#include "r_result.h"
#include "r_routines.h"

extern "C" SEXP empval(SEXP stats, SEXP nullSample) {
  const Rcpp::NumericVector observed = velloria::as_numeric_vector(stats);
  const Rcpp::NumericVector null_values =
      velloria::as_numeric_vector(nullSample);
  Rcpp::NumericVector result = velloria::new_double_vector(observed.size());
  velloria::RCallControl control;
  velloria::with_interrupts([&] {
    velloria::empirical_pvalues(REAL(observed), observed.size(),
                                REAL(null_values), null_values.size(), control,
                                REAL(result));
  });
  return result;
}

// Converts its arguments itself, first to last.
extern "C" SEXP _velloria_empval(SEXP stats, SEXP nullSample) {
  return velloria::call_entry([&]() -> SEXP { return empval(stats, nullSample); });
}
