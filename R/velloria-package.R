#' @keywords internal
#' @useDynLib velloria, .registration = TRUE
#' @importFrom Rcpp evalCpp
"_PACKAGE"
