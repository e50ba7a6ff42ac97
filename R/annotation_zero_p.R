# p-values of 0 in the enrichment scores. A permutation test that saw no
# permutation as extreme as the data reports p = 0, which says only that p
# is below the resolution of the test; -log10(0) is infinite, and the
# smallest positive double (307.65) would let one such term decide a
# cluster's score. So in the scores a p-value of 0 counts as the smallest
# non-zero p-value of the same result.

# The p-values of every column of `p` (a matrix of terms x results, or a
# vector) with the zeros raised to that column's smallest non-zero value.
# `labels` names the columns in the message (NULL for one result); the
# message is left out when `quiet`.
resolve_zero_p <- function(p, labels, env, quiet = FALSE) {
  matrix_in <- is.matrix(p)
  p <- as.matrix(p)
  for (j in seq_len(ncol(p))) {
    column <- p[, j]
    zero <- !is.na(column) & column == 0
    if (!any(zero)) next
    positive <- column[!is.na(column) & column > 0]
    where <- if (is.null(labels)) "the result" else sprintf("result \"%s\"", labels[[j]])
    if (!length(positive)) {
      abort(paste("Every p-value of %s is 0: the scores need at least one non-zero",
                  "p-value, the resolution of the test, to stand for the zeros."),
            where, env = env)
    }
    floor <- min(positive)
    if (!quiet) {
      inform(paste("%d term%s of %s ha%s a p-value of 0: in the scores %s count%s as %s,",
                   "the smallest non-zero p-value of that result."),
             sum(zero), if (sum(zero) > 1L) "s" else "", where,
             if (sum(zero) > 1L) "ve" else "s", if (sum(zero) > 1L) "they" else "it",
             if (sum(zero) > 1L) "" else "s", format(floor, digits = 3L))
    }
    p[zero, j] <- floor
  }
  if (matrix_in) p else p[, 1L]
}
