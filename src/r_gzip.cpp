// R glue of reading gzip files whole: the file's bytes in, and back a list
// (status, bytes, detail) with status "whole", "truncated" or "damaged";
// the R side words the error and names the file.
#include <cstring>

#include "core/gzip_inflate.h"
#include "r_routines.h"

extern "C" SEXP _velloria_inflateGzip(SEXP bytes) {
  return velloria::internal_entry([&]() -> SEXP {
    if (TYPEOF(bytes) != RAWSXP) {
      throw Rcpp::not_compatible("Expecting a raw vector of gzip data.");
    }
    const velloria::GzipContent content = velloria::inflate_gzip(
        RAW(bytes), static_cast<std::size_t>(Rf_xlength(bytes)));
    const char* status = content.status == velloria::GzipStatus::whole       ? "whole"
                         : content.status == velloria::GzipStatus::truncated ? "truncated"
                                                                           : "damaged";
    return Rcpp::unwindProtect([&] {
      SEXP result = PROTECT(Rf_allocVector(VECSXP, 3));
      SET_VECTOR_ELT(result, 0, Rf_mkString(status));
      SEXP data = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(content.bytes.size()));
      SET_VECTOR_ELT(result, 1, data);
      if (!content.bytes.empty()) {
        std::memcpy(RAW(data), content.bytes.data(), content.bytes.size());
      }
      SET_VECTOR_ELT(result, 2, Rf_mkString(content.detail.c_str()));  // zlib's text is ASCII
      UNPROTECT(1);
      return result;
    });
  });
}
