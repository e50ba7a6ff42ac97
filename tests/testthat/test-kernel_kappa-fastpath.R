# Column kappa of 0/1 input takes exact counting routes (sparse co-occurrence
# or bit-packed popcount, chosen by estimated cost) instead of the products;
# every result must equal the matrix algebra bit for bit.

test_that("each counting route equals the matrix algebra bit for bit", {
  set.seed(11)
  for (shape in fastpath_shapes) {
    for (trial in seq_len(if (shape$len > 1e4) 1 else 6)) {
      case <- fastpath_trial(shape, vectors_are_columns = TRUE)
      mo <- if (is.na(case$mo)) 0L else case$mo
      expect_identical(colKappa(case$x, case$mo), kappa_algebra_cols(case$x, mo),
                       info = paste(shape$label, trial))
    }
  }
})

test_that("vectors of length zero and single vectors", {
  for (m in c(1, 5, 70)) {
    expect_identical(colKappa(matrix(0, 0, m), 0L), matrix(1, m, m))
    expect_identical(colKappa(matrix(0, 0, m), 2L), matrix(NA_real_, m, m))
  }
  set.seed(12)
  one <- random_incidence(1000, 1, 0.01)
  expect_identical(colKappa(one, 1L), kappa_algebra_cols(one, 1L))
})

test_that("only values that are exactly 0 or 1 take the counting routes", {
  set.seed(13)
  for (shape in fastpath_shapes[1:3]) {
    base <- random_incidence(shape$len, shape$k, shape$p)
    for (where in c("first", "middle", "last")) {
      cell <- switch(where, first = 1L, middle = length(base) %/% 2L,
                     last = length(base))
      column <- (cell - 1L) %/% nrow(base) + 1L
      for (case in detection_values) {
        x <- base
        x[cell] <- case$value
        info <- paste(shape$label, where, format(case$value))
        k <- colKappa(x, 1L)
        expected <- kappa_algebra_cols(x, 1L)
        if (case$poisons) {
          # NaN spreads over the column's pairs; whether it keeps R's NA
          # marking through the products is not fixed, so it ends as NA or 1.
          expect_true(all(is.na(k[column, ]) | k[column, ] == 1), info = info)
          expect_identical(k[-column, -column], expected[-column, -column],
                           info = info)
        } else {
          expect_identical(k, expected, info = info)
        }
      }
    }
  }
})

test_that("logical and integer input with NA leave the counting routes", {
  set.seed(14)
  x <- random_incidence(300, 80, 0.02)
  expected <- kappa_algebra_cols(x, 0L)
  xl <- x > 0
  xi <- x; storage.mode(xi) <- "integer"
  expect_identical(colKappa(xl, 0L), expected)
  expect_identical(colKappa(xi, 0L), expected)
  xl[5, 7] <- NA
  xi[5, 7] <- NA
  for (input in list(xl, xi)) {
    k <- colKappa(input, 0L)
    expect_true(all(is.na(k[7, ]) | k[7, ] == 1))
    expect_identical(k[-7, -7], expected[-7, -7])
  }
  xi[5, 7] <- 2L
  expect_identical(colKappa(xi, 0L), kappa_algebra_cols(xi, 0L))
})
