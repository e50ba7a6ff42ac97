# Cosine similarity.

test_that("documented examples give their exact figures", {
  cases <- list(
    list(c(1, 2, 3), c(2, 4, 6), TRUE, 1),
    list(c(1, 0), c(0, 1), TRUE, 0),
    list(c(1, 2), c(2, 1), FALSE, 0.7999999999999999),  # 4 / sqrt(5) / sqrt(5)
    list(c(1, NA, 3), c(1, 5, 3), TRUE, 0.9999999999999999),
    list(c(1, NA, 3), c(1, 5, 3), FALSE, NA_real_),
    list(c(1, NA, 3), c(1, 5, 3), NA, 0.9999999999999999),
    list(c(1, 5, 3), c(1, NA, 3), TRUE, 0.9999999999999999),
    list(c(1, NaN, 3), c(1, 5, 3), TRUE, NaN),      # only NA is skipped
    list(c(NA, NaN), c(1, 1), FALSE, NA_real_),     # the NA stops the walk
    list(numeric(), numeric(), TRUE, NaN),
    list(c(0, 0, 0), c(1, 2, 3), FALSE, NaN),
    list(c(1, 2, 3), c(0, 0, 0), FALSE, NaN),
    list(c(NA, 1, NA), c(1, NA, NA), TRUE, NaN),    # nothing left to sum
    list(c(1, NA, 3), c(1, 5, 3), c(TRUE, FALSE, FALSE), 0.9999999999999999),
    list(c(1, NA, 3), c(1, 5, 3), c(FALSE, TRUE, TRUE), NA_real_),
    list(c(1, NA, 3), c(1, 5, 3), 2.5, 0.9999999999999999),  # coerced flag
    list(c(1, NA, 3), c(1, 5, 3), 0L, NA_real_)
  )
  for (case in cases) {
    expect_identical(cossimVec(case[[1]], case[[2]], case[[3]]), case[[4]],
                     info = deparse(case[1:3]))
  }
  expect_false(cossimVec(c(1, 2), c(2, 1), FALSE) == 0.8)
})

test_that("integer, logical and named vectors equal the plain doubles", {
  x <- c(3L, 0L, NA, 7L, -2L)
  y <- c(TRUE, FALSE, TRUE, TRUE, NA)
  for (skip in list(TRUE, FALSE)) {
    expect_identical(cossimVec(x, y, skip),
                     cossimVec(as.double(x), as.double(y), skip))
  }
  expect_identical(cossimVec(c(a = 1, b = 2), c(c = 2, d = 1), FALSE),
                   0.7999999999999999)
  # Integer and logical vectors are read in place, also compact sequences
  # that have no memory of their own until then.
  big <- c(.Machine$integer.max, -.Machine$integer.max, 46341L, NA)
  for (skip in list(TRUE, FALSE)) {
    expect_identical(cossimVec(big, rev(big), skip),
                     cossimVec(as.double(big), as.double(rev(big)), skip))
    expect_identical(cossimVec(c(TRUE, NA, FALSE), c(2, 3, NA), skip),
                     cossimVec(c(1, NA, 0), c(2, 3, NA), skip))
  }
  expect_identical(cossimVec(1:1000, 1000:1, FALSE),
                   cossimVec(as.double(1:1000), as.double(1000:1), FALSE))
})

test_that("inputs are read in place and left unchanged", {
  x <- c(a = 1, b = NA, c = 3)
  y <- c(1, 5, NaN)
  snapshot <- serialize(list(x, y), NULL)
  cossimVec(x, y, TRUE)
  expect_identical(serialize(list(x, y), NULL), snapshot)
  x <- c(a = 1L, b = NA, c = 3L)
  y <- c(TRUE, NA, FALSE)
  snapshot <- serialize(list(x, y), NULL)
  cossimVec(x, y, FALSE)
  expect_identical(serialize(list(x, y), NULL), snapshot)
})

test_that("different lengths give the plain R error, after conversion errors", {
  e <- condition_of(cossimVec(c(1, 2), c(1, 2, 3), TRUE))
  expect_identical(conditionMessage(e), "incompatible dimensions")
  expect_identical(class(e), c("simpleError", "error", "condition"))
  expect_identical(conditionCall(e), quote(cossimVec(c(1, 2), c(1, 2, 3), TRUE)))
  expect_identical(conditionMessage(condition_of(cossimVec(1:2, 1:3, logical()))),
                   "incompatible dimensions")

  # x, then y, then skipNA are converted, all before the lengths are compared
  msg <- function(type, target) {
    sprintf("Not compatible with requested type: [type=%s; target=%s].", type, target)
  }
  nc <- "Rcpp::not_compatible"
  expect_failures(cossimVec, list(
    list("a", 1:3, TRUE, msg("character", "double"), nc),
    list("a", "b", "c", msg("character", "double"), nc),
    list(1:2, list(1), "c", msg("list", "double"), nc),
    list(1:2, 1:3, "c", msg("character", "logical"), nc),
    list(1:2, 1:2, NULL, msg("NULL", "logical"), nc),
    list(NULL, 1, TRUE, msg("NULL", "double"), nc)
  ))
})

test_that("an empty skipNA warns once per position examined and skips NA", {
  msg <- "subscript out of bounds (index 0 >= vector size 0)"
  got <- with_warnings(cossimVec(c(1, NA, 3), c(1, 5, 3), logical()))
  expect_identical(got$value, 0.9999999999999999)
  expect_identical(got$warnings, rep(msg, 3))
  got <- with_warnings(cossimVec(1:7, 7:1, integer()))
  expect_identical(got$warnings, rep(msg, 7))
  got <- with_warnings(cossimVec(numeric(), numeric(), logical()))
  expect_identical(got$value, NaN)
  expect_length(got$warnings, 0)
})

test_that("errors and warnings turned errors leave the call cleanly", {
  set.seed(7)
  before <- .Random.seed
  old <- options(warn = 2)
  on.exit(options(old))
  for (i in 1:20) {
    e <- condition_of(cossimVec(c(1, 2), c(3, 4), logical()))
    expect_match(conditionMessage(e), "subscript out of bounds", fixed = TRUE)
    condition_of(cossimVec(1, 1:2, TRUE))
    condition_of(cossimVec("a", 1, TRUE))
  }
  options(old)
  expect_identical(.Random.seed, before)
  expect_identical(cossimVec(c(1, 2), c(2, 1), TRUE), 0.7999999999999999)
})

test_that("random vectors equal the R transcription bit for bit", {
  set.seed(11)
  pool <- c(-3, -1.5, 0, 0.25, 1, 2, 7, NA, NaN, Inf, -Inf)
  flags <- list(TRUE, FALSE, NA, logical(), c(FALSE, TRUE), 1, 0L)
  for (trial in 1:200) {
    n <- sample(c(0:6, 25), 1)
    x <- draw_from(pool[sample(length(pool), sample(3:11, 1))], n)
    y <- draw_from(pool, n)
    if (runif(1) < 0.2) x <- suppressWarnings(as.integer(round(x)))  # NaN, Inf: NA
    if (runif(1) < 0.2) y <- y > 0
    if (runif(1) < 0.2 && n > 0) names(x) <- paste0("p", seq_len(n))
    skip <- flags[[sample(length(flags), 1)]]
    want <- suppressWarnings(cossim_transcribed(x, y, skip))
    got <- with_warnings(cossimVec(x, y, skip))
    expect_identical(got$value, as.vector(want), info = deparse(list(x, y, skip)))
    expect_length(got$warnings, if (length(skip) == 0) attr(want, "examined") else 0)
  }
})

test_that("long vectors with rare special values equal the transcription", {
  # Most positions take the path for a product that is no NaN; the rare
  # NA, NaN and Inf-times-0 positions take the one that tests for NA.
  set.seed(31)
  expect_identical(cossimVec(c(Inf, 2), c(0, 1), TRUE), NaN)  # not skipped
  for (trial in 1:12) {
    n <- sample(c(1000, 3000), 1)
    x <- rnorm(n)
    y <- rnorm(n)
    specials <- c(NA, NaN, Inf, -Inf, 0)
    x[sample(n, 5)] <- sample(specials, 5, replace = TRUE)
    y[sample(n, 5)] <- sample(specials, 5, replace = TRUE)
    if (trial %% 3 == 0) x <- suppressWarnings(as.integer(round(x * 100)))  # NaN, Inf: NA
    for (skip in list(TRUE, FALSE)) {
      expect_identical(cossimVec(x, y, skip), as.vector(cossim_transcribed(x, y, skip)),
                       info = sprintf("trial %d, skipNA %s", trial, skip))
    }
  }
})
