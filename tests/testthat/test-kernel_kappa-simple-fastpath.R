# The simple column kappa counts memberships (value > 0) by the routes of
# the 0/1 kappa matrices, sparse co-occurrence or bit-packed popcount chosen
# by estimated cost, whatever values the matrix holds; every result must
# equal the literal pair-by-pair transcription bit for bit.

# A len x k matrix whose members (a share p of the cells) hold positive
# values of several kinds and whose other cells hold zeros (-0 among them),
# negatives, NA, NaN and -Inf; two columns may be made constant, both members
# everywhere or both nowhere, which leaves their pair undefined (NaN).
messy_memberships <- function(len, k, p) {
  member <- stats::runif(len * k) < p
  x <- matrix(0, len, k)
  x[member] <- sample(c(1, 1, 2.5, 0.5, Inf), sum(member), replace = TRUE)
  x[!member] <- sample(c(0, 0, 0, -0, -1, NA, NaN, -Inf), sum(!member),
                       replace = TRUE)
  if (k > 1 && stats::runif(1) < 0.5) {
    values <- sample(list(c(2.5, 1), c(0, -1, NA)), 1)[[1]]
    x[, sample(k, 2)] <- rep_len(values, 2 * len)
  }
  if (stats::runif(1) < 0.3) x[sample(len, 1), ] <- 3  # a row of members
  x
}

# The same matrix as R would hand it in: double, integer or logical.
as_storage <- function(x, mode) {
  switch(mode,
         double = x,
         integer = suppressWarnings(matrix(as.integer(x), nrow(x), ncol(x))),
         logical = x > 0)
}

test_that("each counting route equals the pair-by-pair transcription", {
  set.seed(31)
  for (shape in fastpath_shapes) {
    long <- shape$len > 1e4
    # The transcription is slow on long vectors: fewer of them, which still
    # fill more than one partner tile of the bit route.
    k <- if (long) 20 else shape$k
    for (trial in seq_len(if (long) 1 else 4)) {
      x <- messy_memberships(shape$len, k, shape$p * runif(1, 0.5, 1.5))
      mode <- c("double", "integer", "logical")[(trial - 1) %% 3 + 1]
      x <- as_storage(x, mode)
      if (runif(1) < 0.4) colnames(x) <- paste0("s", seq_len(ncol(x)))
      if (runif(1) < 0.2) rownames(x) <- paste0("g", seq_len(nrow(x)))
      mo <- sample(c(NA, -2L, 0L, 1L, 2L, 3L, 10L), 1)
      expect_identical(colKappaSimp(x, mo), kappa_counted_cols(x, mo),
                       info = paste(shape$label, mode, trial, mo))
    }
  }
})

test_that("rows of no length and lone columns on every storage mode", {
  for (mode in c("double", "integer", "logical")) {
    for (m in c(2, 70)) {
      x <- as_storage(matrix(0, 0, m), mode)
      off <- diag(m) == 0
      expect_identical(colKappaSimp(x, 0L), ifelse(off, NaN, 1), info = mode)
      expect_identical(colKappaSimp(x, 1L), ifelse(off, NA_real_, 1))
    }
    one <- as_storage(matrix(c(NA, 2, -1, 0), 4, 1), mode)
    expect_identical(colKappaSimp(one, 5L), matrix(1, 1, 1), info = mode)
  }
})
