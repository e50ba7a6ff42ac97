# Literal R transcriptions of the documented algorithms, kept deliberately
# simple so that they are obviously right; the compiled code is compared
# against them.

# Kappa of every pair of columns by the matrix algebra, in the documented
# order of operations.
kappa_algebra_cols <- function(x, minOverlap) {
  X <- matrix(as.double(x), nrow(x), ncol(x))
  n <- nrow(X)
  C <- 1 - X
  A <- crossprod(X)
  D <- crossprod(C)
  Po <- (A + D) / n
  r <- diag(A)
  z <- diag(D)
  Pe <- (outer(r, r) + outer(z, z)) / (as.double(n) * n)
  K <- (Po - Pe) / (1 - Pe)
  if (minOverlap > 0) K[!is.na(A) & A < minOverlap] <- NA
  dn <- as.list(dimnames(x))
  if (length(dn) > 1) dimnames(K) <- list(dn[[2]], dn[[2]])
  K[is.nan(K)] <- 1 # NaN but not NA
  K
}

# A random 0/1 matrix with a given share of ones.
random_incidence <- function(n, m, p = 0.3) {
  matrix(as.double(stats::runif(n * m) < p), n, m)
}

# The error condition raised by `expr`.
condition_of <- function(expr) {
  tryCatch({ expr; NULL }, error = function(e) e)
}
