// The kappa matrices of R matrices on a given execution, shared by the
// exported computations (one thread, no progress) and the package's
// internal routines with a thread count.
#ifndef VELLORIA_R_KAPPA_H
#define VELLORIA_R_KAPPA_H

#include <Rcpp.h>

#include "core/compare_axis.h"
#include "core/task_runner.h"

namespace velloria {

// colKappa (columns) or rowKappa (rows) of the numeric matrix `x`.
SEXP kappa_of(const Rcpp::NumericMatrix& x, int min_overlap, CompareAxis axis,
              const Execution& exec);

// colKappaSimp of the R object `x`, converted here.
SEXP simple_kappa_of(SEXP x, int min_overlap, const Execution& exec);

}  // namespace velloria

#endif
