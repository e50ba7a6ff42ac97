# Empirical p-values.

test_that("documented examples and edge values", {
  cases <- list(
    list(5, c(7, 5, 1, 5), 0.8),                  # ties count as at most
    list(c(0, 10), c(1, 2, 3), c(0.25, 1)),
    list(c(1, 2, 3), numeric(), c(1, 1, 1)),      # empty null sample
    list(numeric(), c(1, 2), numeric()),
    list(c(NA, NaN), c(1, 2, 3), c(1, 1)),
    list(c(-Inf, Inf), c(1, 2, 3), c(0.25, 1)),
    list(c(a = 1, b = 2), c(1, 2), c(2 / 3, 1)),  # names are dropped
    list(0L, c(TRUE, FALSE, TRUE), 0.5),
    list(c(TRUE, FALSE), 0:3, c(0.6, 0.4))
  )
  for (case in cases) {
    expect_identical(empval(case[[1]], case[[2]]), case[[3]],
                     info = deparse(case[1:2]))
  }
})

test_that("NA and NaN in the null sample are left out of it", {
  cases <- list(
    list(5, c(7, NA, 5, 1, NaN, 5), 0.8),         # m = 4, not 6
    list(c(0, 10), c(NaN, 1, 2, NA, 3), c(0.25, 1)),
    list(c(-1, 0, NA), c(NA, NaN), c(1, 1, 1)),   # nothing left: m = 0
    list(c(0, 5), c(NA_integer_, 3L, 8L), c(1 / 3, 2 / 3)),
    list(c(-Inf, 0, Inf), c(-Inf, NaN, Inf), c(2 / 3, 2 / 3, 1))
  )
  for (case in cases) {
    expect_identical(empval(case[[1]], case[[2]]), case[[3]],
                     info = deparse(case[1:2]))
  }
})

test_that("the null sample is sorted on a copy, never in place", {
  null <- c(7, NaN, 5, 1, NA, 5, -Inf)
  stats <- c(s = 5, t = NA)
  snapshot <- serialize(list(null, stats), NULL)
  empval(stats, null)
  expect_identical(serialize(list(null, stats), NULL), snapshot)
  null_int <- c(9L, 2L, NA, 4L)
  snapshot <- serialize(null_int, NULL)
  empval(3, null_int)
  expect_identical(serialize(null_int, NULL), snapshot)
})

test_that("stats are converted before the null sample", {
  msg <- function(type) {
    sprintf("Not compatible with requested type: [type=%s; target=double].", type)
  }
  nc <- "Rcpp::not_compatible"
  expect_failures(empval, list(
    list("a", list(1), msg("character"), nc),
    list(NULL, "b", msg("NULL"), nc),
    list(1, NULL, msg("NULL"), nc),
    list(1:3, list(1, 2), msg("list"), nc)
  ))
  e <- condition_of(empval("a", 1))
  expect_identical(class(e), c(nc, "C++Error", "error", "condition"))
})

test_that("random inputs equal the R transcription bit for bit", {
  set.seed(5)
  pool <- c(-2, -0.5, 0, 0.5, 1, 1, 3, 10, NA, NaN, Inf, -Inf)
  for (trial in 1:150) {
    stats <- draw_from(pool, sample(c(0:5, 40), 1))
    null <- draw_from(pool, sample(c(0:8, 300), 1))
    if (runif(1) < 0.2) stats <- suppressWarnings(as.integer(stats))
    if (runif(1) < 0.2) null <- null > 0
    if (runif(1) < 0.2 && length(stats) > 0) names(stats) <- seq_along(stats)
    expect_identical(empval(stats, null), empval_transcribed(stats, null),
                     info = deparse(list(stats, null)))
  }
})

test_that("large and tied samples equal the R transcription bit for bit", {
  # Null samples from 256 values on are radix sorted, shorter ones compared;
  # statistics are searched 16 at a time, the rest one group short.
  set.seed(23)
  tiny <- 4.9406564584124654e-324
  pools <- list(
    specials = c(-Inf, -2, -0, 0, tiny, -tiny, 1, 1, 3, .Machine$double.xmax,
                 -.Machine$double.xmax, Inf, NA, NaN),
    continuous = NULL,  # rnorm: every digit of the keys differs
    integers = as.double(-3:3),
    one_value = -0
  )
  for (pool_name in names(pools)) {
    for (m in c(255, 256, 257, 1000, 5000)) {
      pool <- pools[[pool_name]]
      null <- if (is.null(pool)) rnorm(m) else draw_from(pool, m)
      for (n in c(1, 15, 16, 17, 100)) {
        stats <- c(sample(null, n - 1, replace = TRUE),
                   sample(c(0, -0, Inf, -Inf, NA, NaN, 0.5), 1))
        snapshot <- serialize(list(stats, null), NULL)
        expect_identical(empval(stats, null), empval_transcribed(stats, null),
                         info = sprintf("%s, m = %d, n = %d", pool_name, m, n))
        expect_identical(serialize(list(stats, null), NULL), snapshot)
      }
    }
  }
})

test_that("-0 and 0 are the same value on either side", {
  tiny <- 4.9406564584124654e-324
  null <- c(rep(c(-0, 0), 200), -1, 1)  # long enough for the radix sort
  expect_identical(empval(c(-0, 0, -tiny, tiny), null),
                   c(402, 402, 2, 402) / 403)
  expect_identical(empval(c(-0, 0), c(0, -0, 1)), c(3, 3) / 4)
})
