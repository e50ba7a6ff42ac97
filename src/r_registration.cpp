// The routine table registered with R, made from the routines' list: each
// row's argument count is that of the routine's declaration.
#include <R_ext/Rdynload.h>

#include <type_traits>

#include "r_routines.h"

namespace {

template <typename Function>
struct Arity;

template <typename... Parameters>
struct Arity<SEXP (*)(Parameters...)> {
  static_assert((std::is_same<Parameters, SEXP>::value && ...),
                "a .Call routine takes R objects only");
  static constexpr int value = static_cast<int>(sizeof...(Parameters));
};

#define VELLORIA_TABLE_ROW(name, parameters)                  \
  {"_velloria_" #name, reinterpret_cast<DL_FUNC>(&_velloria_##name), \
   Arity<decltype(&_velloria_##name)>::value},

const R_CallMethodDef call_routines[] = {
    VELLORIA_ROUTINES(VELLORIA_TABLE_ROW){nullptr, nullptr, 0}};

#undef VELLORIA_TABLE_ROW

}  // namespace

extern "C" void R_init_velloria(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
