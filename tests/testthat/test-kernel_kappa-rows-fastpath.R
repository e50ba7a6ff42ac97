# Row kappa of 0/1 input takes the same exact counting routes as the column
# kappa, with rows as the compared vectors and no transposed copy; it must
# equal the matrix algebra of the transpose bit for bit.

skip_if_not(exists("rowKappa", asNamespace("velloria")))

test_that("each counting route for rows equals the matrix algebra", {
  set.seed(21)
  for (shape in fastpath_shapes) {
    for (trial in seq_len(if (shape$len > 1e4) 1 else 6)) {
      case <- fastpath_trial(shape, vectors_are_columns = FALSE)
      mo <- if (is.na(case$mo)) 0L else case$mo
      expect_identical(rowKappa(case$x, case$mo),
                       kappa_algebra_cols(t(case$x), mo),
                       info = paste(shape$label, trial))
      expect_identical(rowKappa(case$x, case$mo), colKappa(t(case$x), case$mo))
    }
  }
})

test_that("rows of length zero and single rows", {
  for (n in c(1, 5, 70)) {
    expect_identical(rowKappa(matrix(0, n, 0), 0L), matrix(1, n, n))
    expect_identical(rowKappa(matrix(0, n, 0), 2L), matrix(NA_real_, n, n))
  }
  set.seed(22)
  one <- random_incidence(1, 1000, 0.01)
  expect_identical(rowKappa(one, 1L), kappa_algebra_cols(t(one), 1L))
})

test_that("only values that are exactly 0 or 1 take the counting routes for rows", {
  set.seed(23)
  for (shape in fastpath_shapes[1:3]) {
    base <- t(random_incidence(shape$len, shape$k, shape$p))
    for (cell in c(1L, length(base) %/% 2L, length(base))) {
      row <- (cell - 1L) %% nrow(base) + 1L
      for (case in detection_values) {
        x <- base
        x[cell] <- case$value
        info <- paste(shape$label, cell, format(case$value))
        k <- rowKappa(x, 1L)
        expected <- kappa_algebra_cols(t(x), 1L)
        if (case$poisons) {
          expect_true(all(is.na(k[row, ]) | k[row, ] == 1), info = info)
          expect_identical(k[-row, -row], expected[-row, -row], info = info)
        } else {
          expect_identical(k, expected, info = info)
        }
      }
    }
  }
  xl <- t(random_incidence(300, 80, 0.02)) > 0
  expected <- kappa_algebra_cols(t(xl), 0L)
  xl[7, 5] <- NA
  k <- rowKappa(xl, 0L)
  expect_true(all(is.na(k[7, ]) | k[7, ] == 1))
  expect_identical(k[-7, -7], expected[-7, -7])
})
