#' Empirical p-values against a null sample
#'
#' For each observed statistic, the share of the null sample at or below it,
#' with one added to the count and to the sample size: `(k + 1) / (m + 1)`,
#' where `k` is the number of null values less than or equal to the
#' statistic and `m` the size of the null sample. The smallest possible
#' p-value is therefore `1 / (m + 1)`, never 0.
#'
#' `NA` and `NaN` values of `nullSample` are left out: they do not count in
#' `k` or in `m`. An `NA` or `NaN` statistic gets the p-value 1. The null
#' sample is sorted on a copy; `nullSample` itself is never changed.
#'
#' @param stats A numeric, integer or logical vector of observed statistics.
#' @param nullSample A numeric, integer or logical vector of the statistic
#'   under the null hypothesis.
#' @return A double vector of p-values, one per element of `stats`, without
#'   names.
#' @examples
#' empval(c(0, 10), c(1, 2, 3))
#' empval(5, c(7, 5, 1, 5))
#' empval(5, c(7, 5, 1, 5, NA))  # the NA is left out
#' @export
empval <- function(stats, nullSample) {
  .Call(`_velloria_empval`, stats, nullSample)
}
