# Row kappa matrix.

test_that("the worked example laid out as rows", {
  x <- rbind(i = c(1, 1, 1, 0, 0), j = c(1, 1, 0, 0, 0))
  k <- rowKappa(x, 0L)
  expect_identical(k["i", "j"], ((2 + 2) / 5 - 12 / 25) / (1 - 12 / 25))
  expect_identical(k["i", "j"], k["j", "i"])
  expect_identical(rowKappa(x, 2L), k)
  expect_identical(unname(rowKappa(x, 3L)), matrix(c(1, NA, NA, NA), 2))
})

test_that("equals colKappa of the transpose, names included", {
  set.seed(4)
  namings <- list(
    NULL,
    function(x) list(sprintf("r%d", seq_len(nrow(x))), sprintf("c%d", seq_len(ncol(x)))),
    function(x) list(sprintf("r%d", seq_len(nrow(x))), NULL),
    function(x) list(NULL, sprintf("c%d", seq_len(ncol(x)))),
    function(x) list(items = sprintf("r%d", seq_len(nrow(x))), NULL)
  )
  for (trial in 1:40) {
    x <- random_incidence(sample(0:10, 1), sample(c(0:6, 30), 1), runif(1))
    if (nrow(x) > 0 && runif(1) < 0.5) x[sample(nrow(x), 1), ] <- sample(0:1, 1)
    naming <- namings[[sample(length(namings), 1)]]
    if (!is.null(naming)) dimnames(x) <- naming(x)
    mo <- sample(c(NA, -1L, 0L, 1L, 2L, 4L), 1)
    k <- rowKappa(x, mo)
    expect_identical(k, colKappa(t(x), mo))
    expect_identical(k, kappa_algebra_cols(t(x), if (is.na(mo)) 0L else mo))
  }
})

test_that("shapes without rows or columns, and one row", {
  expect_identical(rowKappa(matrix(0, 3, 0), 0L), matrix(1, 3, 3))
  expect_identical(rowKappa(matrix(0, 3, 0), 1L), matrix(NA_real_, 3, 3))
  expect_identical(rowKappa(matrix(0, 0, 4), 0L), matrix(0, 0, 0))
  expect_identical(rowKappa(matrix(c(1, 0, 1), 1, 3), 0L), matrix(1, 1, 1))
  zero_row <- rbind(c(0, 0, 0, 0), c(1, 0, 1, 0), c(1, 1, 0, 0))
  k <- rowKappa(zero_row, 1L)
  expect_true(all(is.na(k[1, ])) && all(is.na(k[, 1])))
  expect_false(anyNA(k[2:3, 2:3]))
})

test_that("integer and logical input; input untouched; conversion errors", {
  set.seed(8)
  x <- random_incidence(7, 12)
  rownames(x) <- letters[1:7]
  expect_storage_modes_agree(rowKappa, x, 2L)
  expect_failures(rowKappa, list(
    list(matrix("a", 2, 2), 0L, "Not compatible with requested type: [type=character; target=double].", "Rcpp::not_compatible"),
    list(1:3, 0L, "Not a matrix.", "Rcpp::not_a_matrix"),
    list(matrix("a", 2, 2), 1:2, "Expecting a single value: [extent=2].", "Rcpp::not_compatible")
  ))
})

test_that("a large column count squares in wide arithmetic", {
  m <- 50000
  x <- rbind(rep(c(1, 0), length.out = m), rep(c(1, 1, 0, 0), length.out = m))
  expect_identical(rowKappa(x, 0L), kappa_algebra_cols(t(x), 0L))
  expect_identical(rowKappa(x, 0L)[1, 2], 0)
})

test_that("too many rows are refused at once with the size error", {
  msg <- "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD"
  e <- condition_of(rowKappa(matrix(0, 65536, 0), 0L))
  expect_identical(conditionMessage(e), msg)
  expect_identical(class(e)[1], "std::logic_error")
  expect_identical(conditionMessage(condition_of(rowKappa(matrix(0, 70000, 1), 1L))), msg)
  expect_identical(dim(rowKappa(matrix(0, 1023, 0), 0L)), c(1023L, 1023L))
})
