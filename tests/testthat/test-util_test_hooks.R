# The three clustering stages, one at a time.

test_that("seed groups: partners in increasing order, then the row", {
  square <- function(n, links = list(), value = 1) {
    K <- matrix(0, n, n)
    for (l in links) K[l[1], l[2]] <- value
    K
  }
  # Item 1 linked with 2, 3 and 4, which share no links (1-based here).
  star <- square(4, list(c(1, 2), c(1, 3), c(1, 4), c(2, 1), c(3, 1), c(4, 1)))
  # Row 1 links 2 and 3; their pair is linked above the diagonal only, or
  # below it only.
  upper <- square(3, list(c(1, 2), c(1, 3), c(2, 3)))
  lower <- square(3, list(c(1, 2), c(1, 3), c(3, 2)))
  pair <- square(2, list(c(1, 2), c(2, 1)), value = 0.8)
  cases <- list(
    list(matrix(0, 0, 0), 0.35, 0, list()),
    list(star, 0.5, 3, list()),                      # density 0 of 3, sizes 2
    list(star, 0.5, 2, list(c(0L, 1L), c(0L, 2L), c(0L, 3L))),
    list(upper, 0.5, 3, list(c(1L, 2L, 0L))),
    list(lower, 0.5, 3, list()),                     # row 1 fails density
    list(upper, 0.5, 2, list(c(1L, 2L, 0L), c(2L, 1L))),
    list(lower, 0.5, 2, list(c(1L, 2L))),
    list(pair, 0.5, 2, list(c(1L, 0L), c(0L, 1L))),  # duplicates stay
    list(pair, 0.8, 2, list(c(1L, 0L), c(0L, 1L))),  # equal to the threshold
    list(pair, 0.81, 2, list()),
    list(pair, 0.81, 1, list(0L, 1L)),
    list(pair, 0.81, 0, list(0L, 1L)),
    list(pair, 0.5, 3, list()),                      # larger than n
    list(square(3), NaN, 1, list(0L, 1L, 2L)),
    list(square(3) + 1, NaN, 2, list()),
    list(square(3) + NA, -Inf, 1, list(0L, 1L, 2L)),  # NA never links
    list(square(3) + NaN, -Inf, 2, list()),
    list(square(2, value = 1) + 0.5, 0.5, 4294967295, list())
  )
  for (case in cases) {
    got <- kappa_row_seeds(case[[1]], case[[2]], case[[3]])
    expect_identical(got, case[[4]], info = deparse(case[1:3]))
  }
})

test_that("seed groups: one partner needs no density, the diagonal is ignored", {
  set.seed(11)
  K <- random_kappa(7, symmetric = FALSE)
  K[5, ] <- 0
  K[5, 3] <- 0.9  # row 5's only partner is item 3
  seeds <- kappa_row_seeds(K, 0.6, 2)
  expect_true(any(vapply(seeds, identical, logical(1), c(2L, 4L))))
  for (diagonal in list(NA, NaN, -1, 1)) {
    K2 <- K
    diag(K2) <- diagonal
    expect_identical(kappa_row_seeds(K2, 0.35, 3), kappa_row_seeds(K, 0.35, 3))
  }
})

test_that("the square check reads both extents, and comes first", {
  msg <- "The input matrix must be a square matrix, i.e. row numbers must equal to column numbers"
  for (shape in list(c(2, 3), c(3, 2), c(0, 3), c(3, 0))) {
    e <- condition_of(kappa_row_seeds(matrix(0, shape[1], shape[2]), 0.5, 0))
    expect_identical(conditionMessage(e), msg, info = toString(shape))
    expect_s3_class(e, "Rcpp::exception")
  }
})

test_that("seed groups equal the transcription on matrices wider than a word", {
  set.seed(20240901)
  for (iter in 1:16) {
    # partners on both sides of the 64-item word boundaries
    n <- sample(c(63, 64, 65, 127, 128, 129, 150), 1)
    K <- block_kappa(n, blocks = sample(4:8, 1),
                     within = sample(c(0.6, 0.75, 0.9, 1), 1),
                     symmetric = iter %% 2 == 0)
    threshold <- sample(c(0.35, 0.35, 0.5, 0.5, NaN), 1)
    size <- sample(c(0, 2, 3, 12), 1)
    expected <- r_row_seeds(K, threshold, size)
    expect_identical(kappa_row_seeds(K, threshold, size), expected,
                     info = paste("matrix", iter, n, threshold, size))
  }
  # every row linked to every other: the densest case
  K <- matrix(0.5, 70, 70)
  expect_identical(kappa_row_seeds(K, 0.5, 3), r_row_seeds(K, 0.5, 3))
})

test_that("deduplication sorts, numbers from 1 and drops repeats", {
  cases <- list(
    list(list(), list()),
    list(list(c(2L, 0L)), list(c(1L, 3L))),
    list(list(c(2L, 0L, 1L), c(1L, 2L, 0L)), list(1:3)),
    list(list(1L, c(0L, 2L), c(2L, 1L, 0L), c(1L, 0L)),
         list(1:2, 1:3, c(1L, 3L), 2L)),
    list(list(c(4L, 1L), 3L, c(1L, 4L), 3L, c(0L, 9L)),
         list(c(1L, 10L), c(2L, 5L), 4L))
  )
  for (case in cases) {
    expect_identical(unique_seeds(case[[1]]), case[[2]],
                     info = deparse(case[[1]]))
  }
})

test_that("merging: the tests on their boundaries", {
  g <- function(...) as.integer(c(...))
  apart <- list(g(1, 2), g(2, 3, 4, 5))
  cases <- list(
    # groups, threshold, rule, expected
    list(list(g(1, 2, 3), g(2, 3, 4)), 0.5, 3, list(g(1, 2, 3, 4))),
    list(list(g(1, 2, 3), g(2, 3, 4)), 0.51, 3, list(g(1, 2, 3), g(2, 3, 4))),
    list(list(g(1, 2), g(1:5)), 1, 1, list(g(1:5))),
    list(list(g(1, 2), g(1:5)), 1, 2, list(g(1, 2), g(1:5))),
    list(apart, 0.35, 4, list(g(1:5))),
    list(apart, 0.36, 4, apart),
    list(apart, 0.375, 5, list(g(1:5))),
    list(apart, 0.4, 5, apart),
    list(apart, -1, 4, apart),                 # x * x = 1
    list(apart, NaN, 1, apart),
    # a chain: (1, 4, 7) joins only the union of the other two
    list(list(g(1, 2, 3), g(1, 4, 7), g(2, 3, 4)), 0.4, 3, list(g(1, 2, 3, 4, 7))),
    # the union keeps the earlier part's place, unsorted after it
    list(list(g(1, 2), g(1:6), g(2, 9)), 0.5, 2, list(g(1, 2, 9), g(1:6))),
    # after (2, 3, 5) takes in (2, 3, 6) the next pass starts from the top,
    # so (1, 5, 6) takes the union before the union can reach (3, 6, 8)
    list(list(g(1, 5, 6), g(2, 3, 5), g(2, 3, 6), g(3, 6, 8)), 0.4, 3,
         list(g(1, 2, 3, 5, 6), g(3, 6, 8))),
    # (1, 5) takes in (1, 3); the union passes with both earlier groups, and
    # the first of them takes it, then the second
    list(list(g(3, 5, 6), g(1:5), g(1, 5), g(1, 3), g(7, 8)), 0.5, 2,
         list(g(1:6), g(7, 8)))
  )
  for (case in cases) {
    got <- merge_seeds(case[[1]], case[[2]], case[[3]])
    expect_identical(got, case[[4]], info = deparse(case[1:3]))
    expect_identical(got, r_merge_seeds(case[[1]], case[[2]], case[[3]]))
  }
})

test_that("merging: everything or nothing at the extreme thresholds", {
  disjoint <- list(1L, c(2L, 3L), c(5L, 9L), c(4L, 10L, 11L))
  everything <- list(c(1:5, 9:11))
  for (rule in merge_rules$rule) {
    for (x in if (rule == 4) 0 else c(-2, -1e-9, 0)) {
      expect_identical(merge_seeds(disjoint, x, rule), everything)
    }
    # x * x is 0 here for rule 4; a tiny x > 0 still keeps disjoint groups
    # apart under the other rules, and never merges (1) with (4, 10, 11)
    if (rule == 4) {
      for (x in c(-0, 1e-200, -1e-200)) {
        expect_identical(merge_seeds(disjoint, x, rule), everything)
      }
    } else {
      expect_identical(merge_seeds(disjoint, -0, rule), everything)
      expect_identical(merge_seeds(disjoint, 1e-200, rule), disjoint)
    }
    nested <- list(1:3, 1:4, 2:3)
    expect_identical(merge_seeds(nested, 1 + 1e-9, rule), nested)
    expect_identical(merge_seeds(nested, 5, rule), nested)
  }
})

test_that("merging: the listed rules are known, others fail at the first pair tested", {
  for (rule in merge_rules$rule) {
    expect_identical(merge_seeds(list(1L, 2L), 2, rule), list(1L, 2L))
  }
  for (rule in unknown_rules()) {
    expect_identical(merge_seeds(list(), 0.5, rule), list())
    expect_identical(merge_seeds(list(1:3), 0.5, rule), list(1:3))
    # two groups fail whatever the threshold and whether they overlap
    for (case in list(list(list(1:3, 2:4), 0.5), list(list(1L, 2L), 0.5),
                      list(list(1L, 2L), NaN), list(list(1L, 2L), -1),
                      list(list(1:3, 1:3, 5L), 2))) {
      e <- condition_of(merge_seeds(case[[1]], case[[2]], rule))
      expect_identical(conditionMessage(e), "should not be here")
      expect_s3_class(e, "Rcpp::exception")
    }
  }
})

test_that("each stage equals its transcription on random seed lists", {
  set.seed(20240613)
  thresholds <- c(-0.5, 0, 1 / 3, 0.42, 0.5, 0.75, 1, 1.5, NaN)
  for (iter in 1:300) {
    items <- sample(c(3, 6, 12, 25), 1)
    seeds <- random_seed_list(sample(0:14, 1), items)
    canonical <- unique_seeds(seeds)
    expect_identical(canonical, r_unique_seeds(seeds))
    x <- sample(thresholds, 1)
    rule <- sample(merge_rules$rule, 1)
    info <- paste("seed", iter, "x", x, "rule", rule)
    expect_identical(merge_seeds(canonical, x, rule),
                     r_merge_seeds(canonical, x, rule), info = info)
    # merging does not need the lexicographic order, only sorted groups
    shuffled <- canonical[sample.int(length(canonical))]
    expect_identical(merge_seeds(shuffled, x, rule),
                     r_merge_seeds(shuffled, x, rule), info = info)
  }
  for (iter in 1:150) {
    n <- sample(0:12, 1)
    K <- random_kappa(n, symmetric = iter %% 2 == 0)
    threshold <- sample(c(-0.5, 0, 0.35, 0.42, 1, 1.5, NaN), 1)
    size <- sample(c(0:4, n + 1), 1)
    expect_identical(kappa_row_seeds(K, threshold, size),
                     r_row_seeds(K, threshold, size),
                     info = paste("matrix", iter))
  }
})

test_that("merging equals its transcription on long lists with many merges", {
  set.seed(20240902)
  extremes <- c(-.Machine$integer.max, -7L, 0L, .Machine$integer.max)
  thresholds <- c(-0.5, 0, 0.2, 1 / 3, 0.5, 0.5, 0.6, 0.75, 0.9, 1, NaN)
  merges <- integer(0)
  for (iter in 1:60) {
    items <- sample(c(20, 60, 150), 1)
    # members are any integers, not only item numbers from 1
    values <- if (iter %% 3 == 0) {
      sort(unique(c(extremes, sample(-1e6:1e6, items))))
    } else {
      seq_len(items)
    }
    seeds <- random_overlapping_groups(sample(20:60, 1), as.integer(values),
                                       spread = sample(c(3, 8, 20), 1))
    # in the order deduplication leaves, or as drawn
    if (iter %% 3 == 1) seeds <- unique_seeds(lapply(seeds, `-`, 1L))
    x <- sample(thresholds, 1)
    rule <- sample(merge_rules$rule, 1)
    got <- merge_seeds(seeds, x, rule)
    expect_identical(got, r_merge_seeds(seeds, x, rule),
                     info = paste("list", iter, "x", x, "rule", rule))
    merges <- c(merges, length(seeds) - length(got))
  }
  # the lists do reach long chains of merges
  expect_gt(max(merges), 20)
})

test_that("the stages refuse seed lists that lack the form they assume", {
  zero_based <- "must hold item numbers from 0 to 2147483646."
  canonical <- "must be non-empty, strictly increasing and free of NA."
  cases <- list(
    list(unique_seeds, list(1:3, c(0L, NA)), paste("Seed group 2", zero_based)),
    list(unique_seeds, list(-1L), paste("Seed group 1", zero_based)),
    list(unique_seeds, list(.Machine$integer.max), paste("Seed group 1", zero_based)),
    list(unique_seeds, list(1:2, "a"), "Not compatible with requested type: [type=character; target=integer]."),
    list(unique_seeds, 1:3, "Not compatible with requested type: [type=integer; target=list]."),
    list(function(s) merge_seeds(s, 0.5, 1L), list(1:3, integer(0)), paste("Seed group 2", canonical)),
    list(function(s) merge_seeds(s, 0.5, 1L), list(c(2L, 1L)), paste("Seed group 1", canonical)),
    list(function(s) merge_seeds(s, 0.5, 1L), list(c(1L, 1L)), paste("Seed group 1", canonical)),
    list(function(s) merge_seeds(s, 0.5, 1L), list(c(NA, 1L)), paste("Seed group 1", canonical))
  )
  for (case in cases) {
    e <- condition_of(case[[1]](case[[2]]))
    expect_identical(conditionMessage(e), case[[3]], info = deparse(case[[2]]))
    expect_s3_class(e, "Rcpp::not_compatible")
  }
  # numbers that are whole go through R's coercion
  expect_identical(unique_seeds(list(c(2, 0))), list(c(1L, 3L)))
})
