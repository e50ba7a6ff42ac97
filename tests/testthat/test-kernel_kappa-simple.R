# Simple column kappa, counted pair by pair.

test_that("the documented 5 x 3 example", {
  x <- cbind(A = c(1, 1, 1, 0, 0), B = c(1, 1, 0, 0, 0), C = c(0, 1, 1, 1, 0))
  k <- colKappaSimp(x, 0L)
  expect_equal(k["A", "B"], 8 / 13)
  expect_equal(k["A", "C"], 1 / 6)
  expect_equal(k["B", "C"], -2 / 13)
  expect_identical(k, t(k))
  expect_identical(diag(k), c(A = 1, B = 1, C = 1))
  expect_identical(dimnames(k), list(c("A", "B", "C"), c("A", "B", "C")))
  expect_identical(k, kappa_counted_cols(x, 0L))
  k2 <- colKappaSimp(x, 2L)
  expect_identical(k2[c("A", "A"), c("B", "C")], k[c("A", "A"), c("B", "C")])
  expect_identical(c(k2["B", "C"], k2["C", "B"]), c(NA_real_, NA_real_))
})

test_that("pairs: membership is value > 0, undefined stays NaN", {
  cases <- list(
    list(c(1, 1, 0, 0), c(0, 0, 1, 1), 0L, -1),
    list(c(1, 1, 0, 0), c(0, 0, 1, 1), 1L, NA_real_),   # a = 0
    list(c(1, 1, 1, 1), c(1, 1, 1, 1), 0L, NaN),        # both present everywhere
    list(c(0, 0, 0, 0), c(0, 0, 0, 0), 0L, NaN),        # both absent everywhere
    list(c(2.5, 1, -1, 0, NaN), c(1, 1, 0, 0, 0), 0L, 1),
    list(c(NA, 1, 0, -Inf, Inf), c(0, 1, 0, 0, 1), 0L, 1),
    list(c(1, 1, 0, 0), c(1, 0, 1, 0), NA_integer_, 0)
  )
  for (case in cases) {
    k <- colKappaSimp(cbind(case[[1]], case[[2]]), case[[3]])
    expect_identical(k[1, 2], case[[4]], info = deparse(case[1:3]))
    expect_identical(k[2, 1], case[[4]])
    expect_identical(diag(k), c(1, 1))
  }
})

test_that("shapes: no rows, no columns, one column; the diagonal is always 1", {
  expect_identical(colKappaSimp(matrix(0, 4, 0), 0L), matrix(0, 0, 0))
  expect_identical(colKappaSimp(matrix(0, 0, 0), 3L), matrix(0, 0, 0))
  expect_identical(colKappaSimp(matrix(c(0, 0, 0), 3, 1), 5L), matrix(1, 1, 1))
  off <- diag(3) == 0
  no_rows <- colKappaSimp(matrix(0, 0, 3), 0L)
  expect_true(all(is.nan(no_rows[off])))
  expect_identical(diag(no_rows), c(1, 1, 1))
  no_rows <- colKappaSimp(matrix(0, 0, 3), 1L)
  expect_identical(no_rows, ifelse(off, NA_real_, 1))
  sparse <- cbind(c(0, 0, 0, 0), c(1, 0, 0, 0), c(1, 1, 1, 0))
  expect_identical(diag(colKappaSimp(sparse, 3L)), c(1, 1, 1))
})

test_that("dimension names come from the column names only", {
  base <- cbind(c(1, 1, 0, 0), c(1, 0, 1, 0), c(0, 1, 1, 1))
  named <- function(dn) { x <- base; dimnames(x) <- dn; x }
  cols <- c("A", "B", "C")
  rows <- paste0("g", 1:4)
  expect_identical(dimnames(colKappaSimp(named(list(sets = rows, cols)), 0L)),
                   list(cols, cols))
  expect_identical(attributes(colKappaSimp(named(list(rows, NULL)), 0L)),
                   list(dim = c(3L, 3L), dimnames = list(NULL, NULL)))
  expect_identical(attributes(colKappaSimp(base, 0L)), list(dim = c(3L, 3L)))
})

test_that("types, untouched input and conversion errors in order", {
  set.seed(9)
  x <- random_incidence(20, 6)
  colnames(x) <- LETTERS[1:6]
  expect_storage_modes_agree(colKappaSimp, x, 2L)
  chr <- "Not compatible with requested type: [type=character; target=double]."
  expect_failures(colKappaSimp, list(
    list(1:3, 0L, "Not a matrix.", "Rcpp::not_a_matrix"),
    list(c(TRUE, NA), 0L, "Not a matrix.", "Rcpp::not_a_matrix"),
    list(matrix("a", 2, 2), 0L, chr, "Rcpp::not_compatible"),
    list("a", 0L, chr, "Rcpp::not_compatible"),
    list(data.frame(a = 1), 0L, "Not compatible with requested type: [type=list; target=double].", "Rcpp::not_compatible"),
    # minOverlap is converted before the matrix
    list(matrix("a", 2, 2), c(1, 2), "Expecting a single value: [extent=2].", "Rcpp::not_compatible"),
    list(1:3, "2", "Not compatible with requested type: [type=character; target=integer].", "Rcpp::not_compatible")
  ))
  e <- condition_of(colKappaSimp(1:3, 0L))
  expect_identical(class(e), c("Rcpp::not_a_matrix", "C++Error", "error", "condition"))
})

test_that("agrees with colKappa on 0/1 data except where kappa is undefined", {
  set.seed(12)
  for (trial in 1:30) {
    x <- random_incidence(sample(c(0:6, 40), 1), sample(0:8, 1), runif(1))
    if (ncol(x) > 1) x[, sample(ncol(x), 2)] <- sample(0:1, 1)  # two constants
    mo <- sample(c(-1L, 0L, 1L, 3L), 1)
    simple <- colKappaSimp(x, mo)
    full <- colKappa(x, mo)
    off <- row(simple) != col(simple)
    undefined <- is.nan(simple)
    expect_identical(simple[off & !undefined], full[off & !undefined])
    expect_true(all(full[undefined] == 1))
    expect_identical(diag(simple), rep(1, ncol(x)))
  }
})

test_that("random matrices with NA, NaN, infinities equal the transcription", {
  set.seed(13)
  pool <- c(-2, -0.5, 0, 0, 0, 0.5, 1, 1, 1, 3, NA, NaN, Inf, -Inf)
  for (trial in 1:60) {
    x <- draw_from(pool, sample(c(0:7, 30), 1), sample(0:7, 1))
    if (runif(1) < 0.2) x <- suppressWarnings(matrix(as.integer(x), nrow(x)))
    if (runif(1) < 0.2) x <- x > 0
    if (runif(1) < 0.3 && ncol(x) > 0) colnames(x) <- paste0("s", seq_len(ncol(x)))
    mo <- sample(c(NA, -3L, 0L, 1L, 2L, 5L), 1)
    expect_identical(colKappaSimp(x, mo), kappa_counted_cols(x, mo),
                     info = deparse(list(x, mo)))
  }
})

test_that("a large row count squares in wide arithmetic", {
  n <- 50000
  x <- cbind(rep(c(1, 0), length.out = n), rep(c(1, 1, 0, 0), length.out = n))
  expect_identical(colKappaSimp(x, 0L), kappa_counted_cols(x, 0L))
  expect_identical(colKappaSimp(x, 0L)[1, 2], 0)
})
