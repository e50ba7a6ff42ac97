#include "r_call_entry.h"

#include <cstdlib>
#include <cstring>

#if RCPP_DEMANGLER_ENABLED
#include <cxxabi.h>
#endif

namespace velloria {

namespace {

// Copies `text` into `buffer` of `size` bytes; a text too long is cut before
// the UTF-8 character that would not fit whole.
void copy_text(char* buffer, std::size_t size, const char* text) noexcept {
  std::size_t length = std::strlen(text);
  if (length >= size) {
    length = size - 1;
    // text[length] is the first byte left out; a continuation byte there
    // means that its character started earlier: leave all of it out.
    while (length > 0 &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
      --length;
    }
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// The readable name of `type`, as Rcpp's demangle gives it (the compiler's
// name where the platform has no demangler or demangling fails), without
// calling into R.
void copy_type_name(char* buffer, std::size_t size,
                    const std::type_info& type) noexcept {
  const char* name = type.name();
#if RCPP_DEMANGLER_ENABLED
  int status = -1;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && readable != nullptr) {
    copy_text(buffer, size, readable);
    std::free(readable);
    return;
  }
  std::free(readable);
#endif
  copy_text(buffer, size, name);
}

// From here on R is called: only from signal_failure, once the guarded part
// of the call has returned.  Nothing below holds an object with a
// destructor, so an R error raised on the way goes on as R's own error.

// Whether `expr` is Rcpp's evaluation wrapper
//   tryCatch(evalq(sys.calls(), .GlobalEnv), error = identity,
//            interrupt = identity)
// where Rcpp's translation stops walking the calls; every part is
// type-checked before it is read.
bool is_rcpp_eval_call(SEXP expr) {
  if (TYPEOF(expr) != LANGSXP || Rf_length(expr) != 4 ||
      CAR(expr) != Rf_install("tryCatch")) {
    return false;
  }
  const SEXP evalq = CADR(expr);
  if (TYPEOF(evalq) != LANGSXP || Rf_length(evalq) < 3 ||
      CAR(evalq) != Rf_install("evalq") || CADDR(evalq) != R_GlobalEnv) {
    return false;
  }
  const SEXP inner = CADR(evalq);
  if (TYPEOF(inner) != LANGSXP || CAR(inner) != Rf_install("sys.calls")) {
    return false;
  }
  const SEXP identity = Rf_findFun(Rf_install("identity"), R_BaseEnv);
  return CADDR(expr) == identity && CADDDR(expr) == identity;
}

// The call that Rcpp's translation attaches to a condition.  `calls` is what
// sys.calls() returned when evaluated in the global environment: they are
// walked from the first; the walk stops at the last call, or earlier at
// Rcpp's evaluation wrapper, and the call just before the stopping point is
// taken.  A user's own sys.calls() may return anything: what is neither a
// pairlist nor a list, or a chosen element that is not a call, gives NULL.
SEXP attached_call(SEXP calls) {
  SEXP chosen = R_NilValue;
  if (TYPEOF(calls) == LISTSXP) {
    SEXP before = calls;
    for (SEXP at = calls; TYPEOF(CDR(at)) == LISTSXP; at = CDR(at)) {
      if (is_rcpp_eval_call(CAR(at))) break;
      before = at;
    }
    chosen = CAR(before);
  } else if (TYPEOF(calls) == VECSXP && XLENGTH(calls) > 0) {
    R_xlen_t before = 0;
    for (R_xlen_t at = 0; at + 1 < XLENGTH(calls); ++at) {
      if (is_rcpp_eval_call(VECTOR_ELT(calls, at))) break;
      before = at;
    }
    chosen = VECTOR_ELT(calls, before);
  }
  return TYPEOF(chosen) == LANGSXP ? chosen : R_NilValue;
}

SEXP last_call() {
  const SEXP expr = PROTECT(Rf_lang1(Rf_install("sys.calls")));
  const SEXP calls = PROTECT(Rf_eval(expr, R_GlobalEnv));
  const SEXP call = attached_call(calls);
  UNPROTECT(2);
  return call;
}

// Rcpp's translation of a C++ exception: a list of message, call and
// cppstack, of class c(<exception type>, "C++Error", "error", "condition").
SEXP build_condition(const CallFailure& failure) {
  const SEXP call = PROTECT(failure.include_call ? last_call() : R_NilValue);
  const SEXP cppstack =
      PROTECT(failure.include_call ? rcpp_get_stack_trace() : R_NilValue);
  const SEXP classes = PROTECT(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(classes, 0, Rf_mkChar(failure.class_name));
  SET_STRING_ELT(classes, 1, Rf_mkChar("C++Error"));
  SET_STRING_ELT(classes, 2, Rf_mkChar("error"));
  SET_STRING_ELT(classes, 3, Rf_mkChar("condition"));
  const SEXP condition = PROTECT(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(condition, 0, Rf_mkString(failure.message));
  SET_VECTOR_ELT(condition, 1, call);
  SET_VECTOR_ELT(condition, 2, cppstack);
  const SEXP names = PROTECT(Rf_allocVector(STRSXP, 3));
  SET_STRING_ELT(names, 0, Rf_mkChar("message"));
  SET_STRING_ELT(names, 1, Rf_mkChar("call"));
  SET_STRING_ELT(names, 2, Rf_mkChar("cppstack"));
  Rf_setAttrib(condition, R_NamesSymbol, names);
  Rf_setAttrib(condition, R_ClassSymbol, classes);
  rcpp_set_stack_trace(R_NilValue);
  UNPROTECT(5);
  return condition;
}

// Rcpp's error for an exception of unknown type: the text as a "try-error"
// string that carries a simpleError as its "condition" attribute.
SEXP unknown_exception_error() {
  const char* text = "c++ exception (unknown reason)";
  const SEXP try_error = PROTECT(Rf_mkString(text));
  const SEXP expr = PROTECT(Rf_lang2(Rf_install("simpleError"), try_error));
  const SEXP simple_error = PROTECT(Rf_eval(expr, R_GlobalEnv));
  const SEXP class_name = PROTECT(Rf_mkString("try-error"));
  Rf_setAttrib(try_error, R_ClassSymbol, class_name);
  Rf_setAttrib(try_error, Rf_install("condition"), simple_error);
  UNPROTECT(4);
  return try_error;
}

void signal_with_stop(SEXP condition, SEXP stop_sym) {
  PROTECT(condition);
  const SEXP call = PROTECT(Rf_lang2(stop_sym, condition));
  Rf_eval(call, R_BaseEnv);
  UNPROTECT(2);
}

}  // namespace

void record_condition(CallFailure& failure, const char* message,
                      const std::type_info& type, bool include_call) noexcept {
  failure.kind = CallFailure::condition;
  failure.include_call = include_call;
  copy_text(failure.message, sizeof failure.message, message);
  copy_type_name(failure.class_name, sizeof failure.class_name, type);
}

void signal_failure(const CallFailure& failure, SEXP stop_sym) {
  switch (failure.kind) {
  case CallFailure::interrupt:
    Rf_onintr();
    break;
  case CallFailure::jump:
    Rcpp::internal::resumeJump(failure.token);
    break;
  case CallFailure::plain_error:
    Rf_error("%s", failure.literal);
    break;
  case CallFailure::condition:
    signal_with_stop(build_condition(failure), stop_sym);
    break;
  case CallFailure::unknown:
    signal_with_stop(unknown_exception_error(), stop_sym);
    break;
  case CallFailure::none:
    break;
  }
  Rf_error("internal error: a failed call was not signalled");
}

}  // namespace velloria
