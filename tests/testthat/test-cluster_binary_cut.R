# binaryCut(): simplifyEnrichment's binary cut, against the recursive
# transcription of its rules and against cases worked by hand.

strip_tree <- function(x) {
  attr(x, "tree") <- NULL
  x
}

test_that("the clusters are those of the direct transcription, by PAM and by Ward's split", {
  set.seed(11)
  lifted <- 0
  # PAM's two forms: pamonce = 5 above 10 rows, the plain call at or below
  for (n in c(3, 5, 9, 10, 11, 14, 30, 60)) {
    for (noise in c(0.1, 0.6)) {
      sim <- block_similarity(n, blocks = 3, noise = noise)
      for (partition in c("pam", "hclust")) for (cutoff in c(0.6, 0.85)) {
        found <- binaryCut(sim, cutoff, partition)
        expect_identical(strip_tree(found), binary_cut_direct(sim, cutoff, partition))
        tree <- attr(found, "tree")
        lifted <- lifted + sum(tree$size > 1 & tree$score2 != tree$score)
      }
    }
  }
  # the bottom-up rule lifted some scores: the cases tested it
  expect_gt(lifted, 0)
})

test_that("one and two terms, a NaN score and ties come out as worked by hand", {
  expect_identical(strip_tree(binaryCut(matrix(1, 1, 1, dimnames = list("a", "a")))), c(a = 1L))
  # two terms of similarity 0.3: x11 = x22 = 1, x12 = x21 = 1 - 71/100
  two <- binaryCut(matrix(c(1, 0.3, 0.3, 1), 2))
  expect_equal(attr(two, "tree")$score, c(2 / 2.58, 0.5, 0.5))
  expect_identical(strip_tree(two), c(1L, 1L))
  # at 0.05 each cross block is 1 - 96/100: 2 / 2.08 > 0.85, split
  expect_identical(strip_tree(binaryCut(matrix(c(1, 0.05, 0.05, 1), 2))), 1:2)
  # every value at most 0.01: the areas are all 0, the score NaN, so 1
  tiny <- matrix(0, 4, 4)
  tiny[1:2, 1:2] <- tiny[3:4, 3:4] <- 0.01
  cut <- binaryCut(tiny)
  expect_identical(attr(cut, "tree")$score[[1]], 1)
  expect_identical(strip_tree(cut), 1:4)
  # all terms alike: one cluster, whatever PAM does with the ties
  flat <- matrix(0.5, 12, 12)
  diag(flat) <- 1
  expect_identical(strip_tree(binaryCut(flat)), rep(1L, 12))
  expect_identical(strip_tree(binaryCut(flat)), binary_cut_direct(flat))
})

test_that("clusters are numbered by their first term and named by the rows", {
  set.seed(2)
  sim <- block_similarity(20, blocks = 4, noise = 0.05)
  sim[sim < 0.5] <- 0
  found <- binaryCut(sim)
  expect_named(found, rownames(sim))
  expect_identical(unique(as.vector(found)), seq_len(max(found)))
  # the groups of alike terms, and no more
  expect_identical(max(found), 4L)
})

test_that("a partition that fails splits the node into its first half and the rest", {
  vel <- asNamespace("velloria")
  m <- matrix(c(1, 0.9, 0.1, 0.1, 0.1,
                0.9, 1, 0.1, 0.1, 0.1,
                0.1, 0.1, 1, 0.9, 0.9,
                0.1, 0.1, 0.9, 1, 0.9,
                0.1, 0.1, 0.9, 0.9, 1), 5)
  failing <- function(m) stop("no partition")
  # the first three rows, then the rest; the three have the lower mean
  expect_identical(vel$binary_cut_split(m, failing), c(1L, 1L, 1L, 2L, 2L))
  # group 2 is the one of the higher mean, the diagonal included: the pair
  # (0.95) over the three (8.4 / 9)
  expect_identical(vel$binary_cut_split(m, vel$binary_cut_partitions$pam), c(2L, 2L, 1L, 1L, 1L))
  expect_identical(vel$binary_cut_split(m[5:1, 5:1], vel$binary_cut_partitions$pam),
                   c(1L, 1L, 1L, 2L, 2L))
})

test_that("binaryCut() refuses what it cannot cut", {
  ok <- diag(3)
  cases <- list(
    list(list(sim = matrix(1, 2, 3)), "square numeric matrix"),
    list(list(sim = matrix(character(0), 0, 0)), "square numeric matrix"),
    list(list(sim = 1:4), "square numeric matrix"),
    list(list(sim = replace(ok, 2, NA)), "1 cell is missing or infinite"),
    list(list(sim = replace(ok, 2:3, Inf)), "2 cells are missing or infinite"),
    list(list(sim = ok, cutoff = 1.5), "cutoff"),
    list(list(sim = ok, cutoff = NA), "cutoff"),
    list(list(sim = ok, partition = "kmeans"), "partition")
  )
  for (case in cases) {
    expect_error(do.call(binaryCut, case[[1]]), case[[2]], class = "velloria_error", fixed = TRUE)
  }
})
