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
#' @inheritParams setKappa
#' @return A square, symmetric double matrix with one row and column per
#'   column of `x`, named by the column names of `x`. Undefined values (a pair
#'   of columns that are both constant) are 1. Matrices with more than 65535
#'   columns (or more than 4294967295 cells) are refused with the error
#'   "Mat::init(): requested size is too large; suggest to enable
#'   ARMA_64BIT_WORD", before anything is allocated.
#' @inheritSection setKappa Interrupts and progress
#' @examples
#' m <- cbind(a = c(1, 1, 1, 0, 0), b = c(1, 1, 0, 0, 0), c = c(0, 1, 1, 1, 0))
#' colKappa(m)
#' colKappa(m, minOverlap = 2)
#' @export
colKappa <- function(x, minOverlap = 0L, threads = NULL) {
  .Call(`_velloria_kappaMatrix`, x, minOverlap, FALSE, check_threads(threads),
        show_progress())
}

#' Kappa matrix of the rows of an incidence matrix
#'
#' Computes Cohen's kappa between every pair of rows of a 0/1 incidence
#' matrix. For 0/1 data, `rowKappa(x)` equals `colKappa(t(x))`, dimension
#' names included.
#'
#' @inheritParams colKappa
#' @param minOverlap A single number, read as an integer: when positive,
#'   pairs of rows that share fewer than `minOverlap` ones get `NA`.
#' @return A square, symmetric double matrix with one row and column per row
#'   of `x`, named by the row names of `x`. Undefined values (a pair of rows
#'   that are both constant) are 1. Matrices with more than 65535 rows are
#'   refused.
#' @inheritSection setKappa Interrupts and progress
#' @examples
#' m <- rbind(a = c(1, 1, 1, 0, 0), b = c(1, 1, 0, 0, 0), c = c(0, 1, 1, 1, 0))
#' rowKappa(m)
#' all.equal(rowKappa(m, 2L), colKappa(t(m), 2L))
#' @export
rowKappa <- function(x, minOverlap = 0L, threads = NULL) {
  .Call(`_velloria_kappaMatrix`, x, minOverlap, TRUE, check_threads(threads),
        show_progress())
}

#' Kappa matrix of the columns, counted pair by pair
#'
#' Computes Cohen's kappa between every pair of columns of an incidence
#' matrix by counting, for each pair, the rows where both, one or neither
#' column is present. A cell is present when its value is greater than 0;
#' zero, negative values, `NA` and `NaN` are absent.
#'
#' Whatever values `x` holds, it is read as a 0/1 membership matrix, so the
#' counts of every pair are taken exactly from the present cells (or from
#' bit-packed columns, whichever is cheaper): the time grows with the pairs
#' of present cells rather than with sets^2 x rows, and the working memory
#' stays a small fraction of the input. Integer and logical matrices are read
#' as they are, without a double copy.
#'
#' It differs from [colKappa()] in these points: any positive value counts
#' like a 1; the diagonal is always 1 (never `NA`); an undefined kappa (two
#' columns that are both present in every row, or in none, and every pair of
#' a matrix without rows) stays `NaN`; and there is no size limit besides
#' the memory that the result needs.
#'
#' @inheritParams colKappa
#' @param x A numeric, integer or logical matrix.
#' @return A square, symmetric double matrix with one row and column per
#'   column of `x`, named by the column names of `x`.
#' @inheritSection setKappa Interrupts and progress
#' @examples
#' m <- cbind(A = c(1, 1, 1, 0, 0), B = c(1, 1, 0, 0, 0), C = c(0, 1, 1, 1, 0))
#' colKappaSimp(m)
#' colKappaSimp(m, minOverlap = 2)
#' colKappaSimp(cbind(c(1, 1), c(1, 1)))  # undefined: NaN off the diagonal
#' @export
colKappaSimp <- function(x, minOverlap = 0L, threads = NULL) {
  .Call(`_velloria_simpleKappaMatrix`, x, minOverlap, check_threads(threads),
        show_progress())
}
