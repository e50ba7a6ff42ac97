// The registered .Call routines and their table.  Each entry converts its
// arguments from the last to the first, one full statement each, so the
// order never depends on how a compiler evaluates function arguments.
#include <R_ext/Rdynload.h>

#include "call_entry.h"
#include "computations.h"

extern "C" SEXP _velloria_colKappa(SEXP a1, SEXP a2) {
  static SEXP stop_sym = Rf_install("stop");
  return velloria::run_entry(stop_sym, [&]() -> SEXP {
    const int min_overlap = Rcpp::as<int>(a2);
    const Rcpp::NumericMatrix incidence(a1);
    return colKappa(incidence, min_overlap);
  });
}

static const R_CallMethodDef call_routines[] = {
    {"_velloria_colKappa", (DL_FUNC)&_velloria_colKappa, 2},
    {NULL, NULL, 0}};

extern "C" void R_init_velloria(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_routines, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
