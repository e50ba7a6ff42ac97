# The clustering routine as R users call it.

square_msg <- "The input matrix must be a square matrix, i.e. row numbers must equal to column numbers"

pair_matrix <- function(value) matrix(c(1, value, value, 1), 2, 2)

test_that("small matrices give the documented clusters", {
  none <- list()
  cases <- list(
    # kappaMatrix, kappaThreshold, minSeedSize, mergeThreshold, mergeRule, result
    list(matrix(0, 0, 0), 0.35, 0, 0.5, 1, none),
    list(matrix(1, 1, 1), 0.35, 0, 0.5, 1, list(1L)),
    list(matrix(1, 1, 1), 0.35, 1, 0.5, 1, list(1L)),
    list(matrix(1, 1, 1), 0.35, 2, 0.5, 1, none),
    list(pair_matrix(0.8), 0.5, 2, 0.5, 1, list(1:2)),
    list(pair_matrix(0.8), 0.5, 2, 0.5, 5, list(1:2)),
    list(pair_matrix(0.8), 0.5, 2, 0.5, 7, list(1:2)),  # one group: no test
    list(pair_matrix(0.8), 0.9, 2, 0.5, 1, none),
    list(pair_matrix(0.8), 0.9, 1, 0.5, 1, list(1L, 2L)),
    list(pair_matrix(0.35), 0.35, 2, 0.5, 1, list(1:2)),
    list(pair_matrix(NA), -Inf, 2, 0.5, 1, none),
    list(pair_matrix(NaN), -Inf, 2, 0.5, 1, none),
    list(pair_matrix(0.8), NaN, 1, 0.5, 1, list(1L, 2L)),
    list(pair_matrix(0.8), NA, 1, 0.5, 1, list(1L, 2L)),
    list(pair_matrix(0.8), 0.5, 3, 0.5, 1, none),          # more than n
    list(pair_matrix(0.8), 0.5, 4294967295, 0.5, 1, none),
    list(pair_matrix(0.8), 0.5, 2^31, 0.5, 1, none),
    list(pair_matrix(0.8), 0.5, 2.7, 0.5, 1, list(1:2)),   # 2.7 counts as 2
    list(pair_matrix(0.8), 0.5, 3.99, 0.5, 1, none),
    list(pair_matrix(0.8), 0.5, TRUE, 0.5, 1, list(1:2)),
    list(pair_matrix(0.8), 0.9, 1L, 0.5, 1.9, list(1L, 2L))
  )
  for (case in cases) {
    got <- davidClustering_kappa(case[[1]], case[[2]], case[[3]], case[[4]],
                                 case[[5]])
    expect_identical(got, case[[6]], info = deparse(case[1:5]))
  }
})

test_that("the result carries no names and leaves the input untouched", {
  set.seed(3)
  K <- random_kappa(9, symmetric = TRUE)
  dimnames(K) <- list(letters[1:9], LETTERS[1:9])
  snapshot <- serialize(K, NULL)
  got <- davidClustering_kappa(K, 0.2, 2, 0.5, 1)
  expect_true(length(got) > 0)
  expect_null(attributes(got))
  expect_true(all(vapply(got, function(g) is.null(attributes(g)), logical(1))))
  expect_identical(serialize(K, NULL), snapshot)
  expect_identical(got, davidClustering_kappa(unname(K), 0.2, 2, 0.5, 1))
  Ki <- round(K * 10)
  storage.mode(Ki) <- "integer"
  expect_identical(davidClustering_kappa(Ki, 3, 2, 0.5, 1),
                   davidClustering_kappa(round(K * 10), 3, 2, 0.5, 1))
})

test_that("the defaults follow DAVID's clustering", {
  set.seed(4)
  K <- random_kappa(12, symmetric = TRUE)
  expect_identical(davidClustering_kappa(K),
                   r_david_clustering(K, 0.35, 3, 0.5, 1))
  expect_identical(formals(davidClustering_kappa)[-1],
                   list(kappaThreshold = 0.35, minSeedSize = 3,
                        mergeThreshold = 0.5, mergeRule = 1))
})

test_that("errors: square check, unknown merge rule, minSeedSize range", {
  expect_condition <- function(expr, message, class) {
    e <- condition_of(expr)
    expect_identical(conditionMessage(e), message)
    expect_identical(class(e), c(class, "C++Error", "error", "condition"))
  }
  for (shape in list(c(2, 3), c(3, 2), c(0, 3), c(1, 0))) {
    expect_condition(davidClustering_kappa(matrix(0.5, shape[1], shape[2])),
                     square_msg, "Rcpp::exception")
  }
  two_groups <- pair_matrix(0.8)
  for (rule in c(as.list(unknown_rules()), list(NA, 2^31 - 1))) {
    expect_identical(davidClustering_kappa(two_groups, 0.5, 2, 0.5, rule),
                     list(1:2))
    expect_condition(davidClustering_kappa(two_groups, 0.9, 1, 0.5, rule),
                     "should not be here", "Rcpp::exception")
  }
  refused <- list(-1, -0.5, NA, NA_integer_, NaN, 4294967296, 1e300)
  shown <- c("-1", "-0.5", "NA", "NA", "NaN", "4294967296", "1e+300")
  for (i in seq_along(refused)) {
    expect_condition(davidClustering_kappa(two_groups, 0.5, refused[[i]]),
                     sprintf("minSeedSize must be a number from 0 to 4294967295, not %s.", shown[i]),
                     "Rcpp::not_compatible")
  }
})

test_that("arguments are converted from the last to the first", {
  bad <- list(matrix("a", 2, 2), c(0.1, 0.2), -1, NULL, "z")
  good <- list(pair_matrix(0.8), 0.5, 2, 0.5, 1L)
  expected <- c(
    "Not compatible with requested type: [type=character; target=double].",
    "Expecting a single value: [extent=2].",
    "minSeedSize must be a number from 0 to 4294967295, not -1.",
    "Expecting a single value: [extent=0].",
    "Not compatible with requested type: [type=character; target=integer]."
  )
  for (wrong in 5:1) {
    args <- c(bad[seq_len(wrong)], good[-seq_len(wrong)])
    e <- condition_of(do.call(davidClustering_kappa, args))
    expect_identical(conditionMessage(e), expected[wrong])
    expect_s3_class(e, "Rcpp::not_compatible")
  }
  e <- condition_of(davidClustering_kappa(1:4))
  expect_identical(conditionMessage(e), "Not a matrix.")
  expect_s3_class(e, "Rcpp::not_a_matrix")
  routines <- getDLLRegisteredRoutines("velloria")$.Call
  expect_identical(routines[["_velloria_davidClustering_kappa"]]$numParameters, 5L)
})

test_that("the routine equals the transcription on random matrices", {
  set.seed(20240614)
  kappa_thresholds <- c(-0.5, 0, 0.35, 0.42, 1, 1.5, NaN)
  merge_thresholds <- c(-0.5, 0, 1 / 3, 0.42, 0.5, 1, 1.5, NaN)
  for (iter in 1:250) {
    n <- sample(0:14, 1)
    K <- random_kappa(n, symmetric = iter %% 2 == 0)
    args <- list(K, sample(kappa_thresholds, 1), sample(c(0:4, n + 1), 1),
                 sample(merge_thresholds, 1), sample(merge_rules$rule, 1))
    expect_identical(do.call(davidClustering_kappa, args),
                     do.call(r_david_clustering, args),
                     info = paste("matrix", iter, deparse(args[-1])))
  }
})

test_that("the routine equals the transcription on kappa matrices of GO terms", {
  x <- go_incidence()
  for (min_overlap in c(0L, 3L)) {
    K <- colKappa(x, min_overlap)
    for (kappa_threshold in c(0.2, 0.35, 0.5)) {
      for (rule in merge_rules$rule) {
        size <- 2 + rule %% 3
        merge_threshold <- c(0.35, 0.5, 0.7)[1 + (rule + min_overlap) %% 3]
        got <- davidClustering_kappa(K, kappa_threshold, size,
                                     merge_threshold, rule)
        expect_identical(got, r_david_clustering(K, kappa_threshold, size,
                                                 merge_threshold, rule),
                         info = paste(min_overlap, kappa_threshold, rule))
        expect_true(length(got) > 1)
      }
    }
  }
})

test_that("the routine equals the transcription on the bundled GO example", {
  K <- setKappa(goGenes)
  cases <- list(
    # kappaThreshold, minSeedSize, mergeThreshold, mergeRule
    list(0.35, 3, 0.5, 1), list(0.2, 2, 0.5, 3), list(0.5, 2, 0.35, 4),
    list(0.35, 2, 0.6, 5), list(0.25, 3, 0.7, 2)
  )
  for (case in cases) {
    got <- do.call(davidClustering_kappa, c(list(K), case))
    expect_identical(got, do.call(r_david_clustering, c(list(K), case)),
                     info = deparse(case))
    expect_true(length(got) > 5)
  }
})
