# Simple column kappa by counting the 2 x 2 table of every pair: a cell is
# present when > 0 (NA and NaN are absent); NA below minOverlap, NaN kept,
# diagonal 1.
kappa_counted_cols <- function(x, minOverlap) {
  if (is.na(minOverlap)) minOverlap <- -.Machine$integer.max - 1
  P <- matrix(as.double(x) > 0, nrow(x), ncol(x))
  P[is.na(P)] <- FALSE
  n <- as.double(nrow(P))
  m <- ncol(P)
  K <- matrix(0, m, m)
  for (i in seq_len(m)) {
    for (j in seq_len(m)) {
      if (i == j) {
        K[i, j] <- 1
        next
      }
      a <- as.double(sum(P[, i] & P[, j]))
      b <- as.double(sum(P[, i] & !P[, j]))
      c <- as.double(sum(!P[, i] & P[, j]))
      d <- as.double(sum(!P[, i] & !P[, j]))
      K[i, j] <- if (a < minOverlap) {
        NA_real_
      } else {
        po <- (a + d) / n
        pe <- ((a + b) * (a + c) + (c + d) * (b + d)) / (n * n)
        (po - pe) / (1 - pe)
      }
    }
  }
  dn <- as.list(dimnames(x))
  if (length(dn) > 1) dimnames(K) <- list(dn[[2]], dn[[2]])
  K
}
