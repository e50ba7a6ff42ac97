# annotationClusters(method = "rrvgo"): rrvgo's groups, representatives and
# columns, against the step-by-step transcription and cases worked by hand.

reduce <- function(...) asNamespace("velloria")$rrvgo_reduce(...)

example_result <- function() {
  readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                 genes = goGenes)
}

test_that("groups, uniqueness, representatives and dispensability are rrvgo's", {
  set.seed(5)
  for (n in c(1, 2, 3, 8, 40)) {
    sim <- round(block_similarity(n, blocks = 3, noise = 0.5), 3)
    for (threshold in c(0.3, 0.7, 0.9)) {
      # the score from p-values, with ties and a missing one, and without
      scores <- list(NULL, sample(c(1, 2, 2, NA), n, replace = TRUE))
      for (score in scores) {
        found <- reduce(sim, threshold, score)
        expected <- rrvgo_direct(sim, threshold, score)
        for (column in names(expected)) expect_equal(found[[column]], expected[[column]])
      }
    }
  }
})

test_that("ties left after both scores go to the later term, missing scores come last", {
  # three terms alike at 0.9: one group at any threshold above 0.1
  sim <- matrix(0.9, 3, 3)
  diag(sim) <- 1
  expect_identical(reduce(sim, 0.7, c(2, 2, 2))$representative, c(3L, 3L, 3L))
  expect_identical(reduce(sim, 0.7, c(5, 2, 5))$representative, c(3L, 3L, 3L))
  expect_identical(reduce(sim, 0.7, c(NA, 1, NA))$representative, c(2L, 2L, 2L))
  # the uniqueness within the group decides among equal scores
  sim[1, 2] <- sim[2, 1] <- 0.5
  found <- reduce(sim, 0.7, c(2, 2, 2))
  expect_equal(found$uniquenessWithinGroup, 1 - c(1.4, 1.4, 1.8) / 3)
  expect_identical(found$representative, c(2L, 2L, 2L))
  expect_equal(found$dispensability, c(0.5, 0, 0.9))
  # a higher threshold, fewer groups: at 0.3 the pair at 0.5 (distance 0.5) splits
  expect_identical(max(reduce(sim, 0.3)$group), 2L)
  expect_identical(max(reduce(sim, 0.5)$group), 1L)
  # NA similarities are dropped from the uniqueness, counted in n
  with_na <- matrix(c(1, NA, 0.6, NA, 1, 0.2, 0.6, 0.2, 1), 3)
  expect_equal(asNamespace("velloria")$rrvgo_reduce(replace(with_na, is.na(with_na), 0),
                                                    0.7)$uniqueness,
               1 - c(0.6, 0.2, 0.8) / 3)
})

test_that("the method groups the bundled example as the transcription does", {
  res <- example_result()
  for (similarity in c("kappa", "jaccard")) {
    ac <- annotationClusters(res, method = "rrvgo", similarity = similarity, threshold = 0.8)
    sim <- asNamespace("velloria")$term_similarity(ac$terms, seq_len(nrow(ac$terms)),
                                                   ac$universe, similarity)
    sim[!is.finite(sim)] <- 0
    expected <- rrvgo_direct(round(sim, 3), 0.8, -log10(ac$terms$pValue))
    owner <- integer(nrow(ac$terms))
    for (k in seq_along(ac$clusters)) owner[ac$clusters[[k]]] <- k
    expect_identical(table(owner, expected$group) > 0 & TRUE,
                     diag(length(ac$clusters)) > 0, ignore_attr = TRUE)
    expect_identical(sort(ac$representative), sort(unique(expected$representative)))
    expect_equal(ac$terms$dispensability, expected$dispensability)
    expect_equal(ac$terms$uniquenessWithinGroup, expected$uniquenessWithinGroup)
    # the representative first, its score the cluster's
    expect_identical(vapply(ac$clusters, `[`, 0L, 1L), ac$representative)
    expect_equal(ac$score, -log10(ac$terms$pValue[ac$representative]))
  }
  # a higher threshold gives fewer groups
  low <- annotationClusters(res, method = "rrvgo", threshold = 0.5)
  high <- annotationClusters(res, method = "rrvgo", threshold = 0.95)
  expect_gt(length(low$clusters), length(high$clusters))
  expect_output(print(high, clusters = 1, terms = 1), "the largest dissimilarity within a group")
  expect_s3_class(summary(high), "data.frame")
})

test_that("a matrix given is read by id", {
  res <- example_result()[1:6, ]
  ids <- res$id
  sim <- matrix(0.1, 7, 7, dimnames = list(c("GO:none", rev(ids)), c("GO:none", rev(ids))))
  sim[ids[1:3], ids[1:3]] <- 0.8
  diag(sim) <- 1
  ac <- annotationClusters(res, method = "rrvgo", simMatrix = sim)
  expect_setequal(lapply(ac$clusters, sort), list(1:3, 4L, 5L, 6L))
  expect_identical(ac$parameters$simMatrix, "given")
})

test_that("rrvgo's arguments are checked", {
  res <- example_result()[1:5, ]
  sim <- diag(5)
  cases <- list(
    list(list(threshold = 2), "threshold"),
    list(list(threshold = "a"), "threshold"),
    list(list(simMatrix = sim), "named by the same term ids"),
    list(list(simMatrix = `dimnames<-`(diag(2), list(res$id[1:2], res$id[1:2]))),
         "no row for 3 terms"),
    list(list(cutoff = 0.5), "`cutoff` applies to `method = \"binarycut\"`"),
    list(list(similarity = "rel"), "give `ontology`")
  )
  for (case in cases) {
    expect_error(do.call(annotationClusters, c(list(res, method = "rrvgo"), case[[1]])),
                 case[[2]], class = "velloria_error", fixed = TRUE)
  }
  expect_error(annotationClusters(res, similarity = "rel"), "applies to `method = \"binarycut\"`",
               class = "velloria_error", fixed = TRUE)
  expect_error(annotationClusters(res, threshold = 0.5), "`threshold` applies to",
               class = "velloria_error", fixed = TRUE)
  given <- annotationClusters(res, method = "rrvgo",
                              simMatrix = `dimnames<-`(diag(5), list(res$id, res$id)))
  expect_error(clusterStability(given, resamples = 2), "does not rest on them",
               class = "velloria_error")
})

test_that("clusterStability() cuts each resample's similarity as the method cuts the terms", {
  res <- example_result()[1:60, ]
  ac <- annotationClusters(res, method = "rrvgo", similarity = "jaccard", threshold = 0.8)
  seed <- 7L
  stable <- clusterStability(ac, resamples = 1, seed = seed, nullLists = 0)
  # one bootstrap of the universe: each gene counts as often as it was drawn
  set.seed(seed, kind = "Mersenne-Twister", sample.kind = "Rejection")
  n <- length(ac$universe)
  counts <- tabulate(sample.int(n, n, replace = TRUE), n)
  genes <- lapply(ac$terms$genes, match, table = ac$universe)
  sim <- outer(seq_along(genes), seq_along(genes), Vectorize(function(a, b) {
    union <- sum(counts[union(genes[[a]], genes[[b]])])
    if (union == 0) 0 else sum(counts[intersect(genes[[a]], genes[[b]])]) / union
  }))
  groups <- rrvgo_direct(round(sim, 3), 0.8, -log10(ac$terms$pValue))$group
  best <- vapply(ac$clusters, function(rows) {
    max(vapply(split(seq_along(groups), groups), function(g)
      length(intersect(rows, g)) / length(union(rows, g)), 0))
  }, 0)
  expect_equal(stable$stability, best)
})
