# Simple column kappa by counting the 2 x 2 table of every pair i < j and
# mirroring it: a cell is present when > 0 (NA and NaN are absent); NA below
# minOverlap, NaN kept, diagonal 1.
kappa_counted_cols <- function(x, minOverlap) {
  if (is.na(minOverlap)) minOverlap <- -.Machine$integer.max - 1
  P <- matrix(as.double(x) > 0, nrow(x), ncol(x))
  P[is.na(P)] <- FALSE
  n <- as.double(nrow(P))
  m <- ncol(P)
  K <- diag(1, m)
  for (i in seq_len(max(m - 1, 0))) {
    for (j in (i + 1):m) {
      pi <- P[, i]
      pj <- P[, j]
      a <- as.double(sum(pi & pj))
      b <- as.double(sum(pi & !pj))
      c <- as.double(sum(!pi & pj))
      d <- as.double(sum(!pi & !pj))
      K[i, j] <- K[j, i] <- if (a < minOverlap) {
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
