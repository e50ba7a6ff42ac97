# Column kappa matrix.

test_that("the worked example gives kappa 0.32 / 0.52 and respects minOverlap", {
  x <- cbind(c(1, 1, 1, 0, 0), c(1, 1, 0, 0, 0))
  k <- colKappa(x, 0L)
  expect_identical(k[1, 2], ((2 + 2) / 5 - 12 / 25) / (1 - 12 / 25))
  expect_equal(k[1, 2], 0.6153846, tolerance = 1e-7)
  expect_identical(k[1, 2], k[2, 1])
  expect_identical(diag(k), c(1, 1))
  expect_identical(colKappa(x, 2L)[1, 2], k[1, 2])
  k3 <- colKappa(x, 3L)
  expect_identical(k3, matrix(c(1, NA, NA, NA), 2))  # column 2 has two ones
  expect_identical(attributes(k), list(dim = c(2L, 2L)))
})

test_that("identical, complementary and constant columns", {
  cases <- list(
    list(c(1, 0, 1, 0), c(1, 0, 1, 0), 1),   # identical, not constant
    list(c(1, 1, 0, 0), c(0, 0, 1, 1), -1),  # complementary halves
    list(c(1, 1, 1, 1), c(1, 0, 1, 0), 0),   # constant against non-constant
    list(c(0, 0, 0, 0), c(1, 0, 1, 0), 0),
    list(c(1, 1, 1, 1), c(0, 0, 0, 0), 0),   # all ones against all zeros
    list(c(1, 1, 1, 1), c(1, 1, 1, 1), 1),   # 0/0 becomes 1
    list(c(0, 0, 0, 0), c(0, 0, 0, 0), 1)
  )
  for (case in cases) {
    k <- colKappa(cbind(case[[1]], case[[2]]), 0L)
    expect_identical(k[1, 2], case[[3]], info = deparse(case[1:2]))
    expect_identical(diag(k), c(1, 1))
  }
})

test_that("minOverlap blanks pairs below it, the diagonal included", {
  x <- cbind(a = c(1, 1, 0, 0), b = c(0, 0, 1, 1), z = c(0, 0, 0, 0),
             c = c(1, 0, 1, 0))
  for (mo in list(0L, -5L, NA_integer_)) {
    expect_false(anyNA(colKappa(x, mo)))
  }
  k1 <- colKappa(x, 1L)
  shares_a_one <- crossprod(x) >= 1
  expect_identical(is.na(k1), !shares_a_one)
  expect_true(all(is.na(k1["z", ])) && all(is.na(k1[, "z"])))
  expect_identical(colKappa(x, 3L), colKappa(x, 3L) * NA)  # nothing has 3 ones
  for (mo in c(-1L, 0L, 1L, 2L, 3L)) {
    expect_identical(colKappa(x, mo), kappa_algebra_cols(x, mo))
  }
})

test_that("empty and one-column inputs", {
  expect_identical(colKappa(matrix(0, 0, 3), 0L), matrix(1, 3, 3))
  expect_identical(colKappa(matrix(0, 0, 3), 1L), matrix(NA_real_, 3, 3))
  expect_identical(colKappa(matrix(0, 4, 0), 0L), matrix(0, 0, 0))
  expect_identical(colKappa(matrix(0, 0, 0), 0L), matrix(0, 0, 0))
  expect_identical(colKappa(matrix(c(1, 0, 1), 3, 1), 0L), matrix(1, 1, 1))
  expect_identical(colKappa(matrix(c(0, 0, 0), 3, 1), 1L), matrix(NA_real_, 1, 1))
})

test_that("dimension names come from the column names only", {
  base <- cbind(c(1, 1, 0, 0), c(1, 0, 1, 0), c(0, 1, 1, 1))
  named <- function(dn) { x <- base; dimnames(x) <- dn; x }
  cols <- c("A", "B", "C")
  rows <- paste0("g", 1:4)
  expect_identical(dimnames(colKappa(named(list(rows, cols)), 0L)), list(cols, cols))
  expect_identical(dimnames(colKappa(named(list(NULL, cols)), 0L)), list(cols, cols))
  expect_identical(dimnames(colKappa(named(list(genes = rows, sets = cols)), 0L)),
                   list(cols, cols))
  expect_identical(attributes(colKappa(named(list(rows, NULL)), 0L)),
                   list(dim = c(3L, 3L), dimnames = list(NULL, NULL)))
  expect_identical(attributes(colKappa(base, 0L)), list(dim = c(3L, 3L)))
})

test_that("integer and logical input equal the double matrix; input untouched", {
  set.seed(2)
  x <- random_incidence(30, 8)
  colnames(x) <- letters[1:8]
  xi <- x; storage.mode(xi) <- "integer"
  xl <- x; storage.mode(xl) <- "logical"
  for (input in list(xi, xl)) {
    snapshot <- serialize(input, NULL)
    expect_identical(colKappa(input, 2L), colKappa(x, 2L))
    expect_identical(serialize(input, NULL), snapshot)
  }
  snapshot <- serialize(x, NULL)
  colKappa(x, 2L)
  expect_identical(serialize(x, NULL), snapshot)
})

test_that("random 0/1 matrices equal the R matrix algebra bit for bit", {
  set.seed(3)
  for (trial in 1:30) {
    n <- sample(c(0:6, 20, 100), 1)
    m <- sample(0:12, 1)
    x <- random_incidence(n, m, runif(1))
    if (m > 0 && runif(1) < 0.5) x[, sample(m, 1)] <- sample(0:1, 1)  # constant
    mo <- sample(c(NA, -1L, 0L, 1L, 2L, 5L), 1)
    k <- colKappa(x, mo)
    expect_identical(k, kappa_algebra_cols(x, if (is.na(mo)) 0L else mo))
    expect_identical(k, t(k))
  }
})

test_that("a large row count squares in wide arithmetic", {
  n <- 50000
  x <- cbind(rep(c(1, 0), length.out = n), rep(c(1, 1, 0, 0), length.out = n))
  expect_identical(colKappa(x, 0L), kappa_algebra_cols(x, 0L))
  expect_identical(colKappa(x, 0L)[1, 2], 0)
})

test_that("too many columns are refused at once with the size error", {
  msg <- "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD"
  e <- condition_of(colKappa(matrix(0, 0, 65536), 0L))
  expect_identical(conditionMessage(e), msg)
  expect_identical(class(e)[1], "std::logic_error")
  expect_identical(conditionMessage(condition_of(colKappa(matrix(0, 1, 70000), 1L))), msg)
  expect_identical(dim(colKappa(matrix(0, 0, 65535L %/% 64), 0L)), c(1023L, 1023L))
})
