# Empirical p-values by counting: (k + 1) / (m + 1) with k the null values
# at or below the statistic, NA and NaN null values left out, and 1 for an
# NA or NaN statistic.
empval_transcribed <- function(stats, nullSample) {
  null <- as.double(nullSample)
  null <- null[!is.na(null)]
  m <- length(null)
  vapply(as.double(stats), function(s) {
    if (is.na(s)) 1 else (sum(null <= s) + 1) / (m + 1)
  }, 0)
}
