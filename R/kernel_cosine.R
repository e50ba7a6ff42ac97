#' Cosine similarity of two vectors
#'
#' The dot product of `x` and `y` divided by the Euclidean norm of `x` and
#' then by that of `y`.
#'
#' Only R's `NA` is skipped, never other `NaN` values, which make the result
#' `NaN`. Without skipping, an `NA` in either vector makes the result `NA`.
#' A zero vector, or two empty vectors, give `NaN`.
#'
#' @param x,y Numeric, integer or logical vectors of the same length.
#' @param skipNA A logical flag; only its first element is used. When it is
#'   `TRUE` or `NA`, positions where `x` or `y` is `NA` are left out. An
#'   empty `skipNA` is taken as `NA` (as `skipNA[1]` would give), so `NA`
#'   positions are skipped, and a warning "subscript out of bounds" is issued
#'   for every position examined.
#' @return A single double, without names.
#' @examples
#' cossimVec(c(1, 2, 3), c(2, 4, 6))
#' cossimVec(c(1, NA, 3), c(1, 5, 3), skipNA = TRUE)
#' cossimVec(c(1, NA, 3), c(1, 5, 3), skipNA = FALSE)
#' @export
cossimVec <- function(x, y, skipNA = FALSE) {
  .Call(`_velloria_cossimVec`, x, y, skipNA)
}
