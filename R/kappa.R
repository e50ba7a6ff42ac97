#' Kappa matrix of the columns of an incidence matrix
#'
#' Computes Cohen's kappa between every pair of columns of a 0/1 incidence
#' matrix (for gene sets: genes in rows, sets in columns).
#'
#' When `x` holds nothing but 0 and 1, the counts of every pair are taken
#' exactly from the ones (or from bit-packed columns, whichever is cheaper)
#' instead of by matrix products: the result is the same to the last bit, in
#' a fraction of the time and without intermediate matrices. Any other value
#' (including `NA`) sends the computation through the matrix products.
#'
#' @param x A numeric, integer or logical matrix. Values are meant to be 0
#'   or 1; they are not checked.
#' @param minOverlap A single number, read as an integer: when positive,
#'   pairs of columns that share fewer than `minOverlap` ones get `NA`.
#' @return A square, symmetric double matrix with one row and column per
#'   column of `x`, named by the column names of `x`. Undefined values (a pair
#'   of columns that are both constant) are 1.
#' @examples
#' m <- cbind(a = c(1, 1, 1, 0, 0), b = c(1, 1, 0, 0, 0), c = c(0, 1, 1, 1, 0))
#' colKappa(m)
#' colKappa(m, minOverlap = 2)
#' @export
colKappa <- function(x, minOverlap = 0L) {
  .Call(`_velloria_colKappa`, x, minOverlap)
}
