# The null of the enrichment score: random lists of the list's size, the
# clusters' terms scored on them.

# Six planted themes (8 sets each, drawn around a module of 40 genes, plus
# a few genes from anywhere) among 300 random sets over 2,000 genes.
planted_collection <- function() {
  set.seed(19)
  universe <- sprintf("G%04d", 1:2000)
  modules <- split(sample(universe, 240), rep(1:6, each = 40))
  themed <- unlist(lapply(1:6, function(m) lapply(1:8, function(s)
    unique(c(sample(modules[[m]], 28), sample(universe, 6))))), recursive = FALSE)
  names(themed) <- sprintf("theme%d_set%d", rep(1:6, each = 8), rep(1:8, 6))
  random <- lapply(1:300, function(s) unique(sample(universe, sample(20:60, 1))))
  names(random) <- sprintf("random%03d", 1:300)
  list(sets = c(themed, random), modules = modules, universe = universe)
}

# A list of 25 genes from each of themes 1 and 2 and 50 from anywhere, and
# a list of 100 genes from anywhere, with their clusters.
planted_lists <- function(p = planted_collection()) {
  set.seed(3)
  planted <- c(sample(p$modules[[1]], 25), sample(p$modules[[2]], 25), sample(p$universe, 50))
  set.seed(4)
  random <- sample(p$universe, 100)
  lapply(list(planted = planted, random = random), function(genes) {
    annotationClusters(functionalChart(unique(genes), p$sets))
  })
}

test_that("planted themes score far above random lists; a random list's clusters do not", {
  found <- planted_lists()
  planted <- clusterStability(found$planted, resamples = 20, nullLists = 200, seed = 1)
  theme <- vapply(planted$clusters, function(rows) {
    themes <- unique(sub("_.*", "", planted$terms$id[rows]))
    if (length(themes) == 1L) themes else "mixed"
  }, "")
  expect_setequal(theme[theme %in% c("theme1", "theme2")], c("theme1", "theme2"))
  expect_true(all(planted$scoreP[theme %in% c("theme1", "theme2")] == 1 / 201))
  expect_true(all(planted$scorePAdjusted[theme %in% c("theme1", "theme2")] == 1 / 201))
  chance <- clusterStability(found$random, resamples = 20, nullLists = 200, seed = 1)
  expect_gt(length(chance$clusters), 0L)
  expect_true(all(chance$scorePAdjusted > 0.05))
  expect_true(all(chance$scorePAdjusted >= chance$scoreP))
  expect_identical(chance$null[c("available", "nullLists", "seed")],
                   list(available = TRUE, nullLists = 200L, seed = 1L))
})

test_that("scoreP counts the random lists as a plain transcription does", {
  p <- planted_collection()
  x <- planted_lists(p)$planted
  n_null <- 15L
  got <- clusterStability(x, resamples = 1, nullLists = n_null, seed = 7)
  # the same draws, each random list charted by functionalChart() and each
  # cluster scored as annotationClusters() scores it
  universe <- x$charts[[1]]$collection$genes
  scores <- velloria:::with_seed(7L, kind = "L'Ecuyer-CMRG", sapply(seq_len(n_null), function(i) {
    genes <- universe[sort(sample.int(length(universe), length(x$charts[[1]]$list)))]
    terms <- attr(functionalChart(genes, p$sets, minCount = 0, easeThreshold = 1), "terms")
    p_of <- terms$pValue[match(x$terms$id, terms$id)]
    p_of[is.na(p_of)] <- 1
    vapply(x$clusters, function(rows) mean(-log10(p_of[rows])), 0)
  }))
  scores <- matrix(scores, nrow = length(x$clusters))
  expect_equal(got$scoreP, (1 + rowSums(scores >= x$score)) / (1 + n_null))
  highest <- apply(scores, 2, max)
  expect_equal(got$scorePAdjusted, (1 + vapply(x$score, function(s) sum(highest >= s), 0)) / (1 + n_null))
})

test_that("the null leaves the stability, the threads and the caller's stream alone", {
  x <- planted_lists()$planted
  set.seed(42)
  before <- .Random.seed
  with_null <- clusterStability(x, resamples = 10, nullLists = 30, seed = 5, threads = 1)
  expect_identical(.Random.seed, before)
  without <- clusterStability(x, resamples = 10, nullLists = 0, seed = 5, threads = 2)
  expect_identical(with_null$stability, without$stability)
  expect_null(without$scoreP)
  expect_null(without$null)
  expect_identical(clusterStability(x, resamples = 10, nullLists = 30, seed = 5, threads = 2),
                   with_null)
})

test_that("without a collection the null is not available, and the result says so", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name",
                        pValue = "pValue", genes = goGenes)
  from_table <- clusterStability(annotationClusters(res), resamples = 2, seed = 1)
  expect_false(from_table$null$available)
  expect_match(from_table$null$reason, "result table, not from a gene list")
  expect_null(from_table$scoreP)
  expect_false("scoreP" %in% names(summary(from_table)))
  expect_output(print(from_table, clusters = 0), "score p-values not available", fixed = TRUE)
  # a chart clustered with a table: the table has no collection either
  chart <- functionalChart(unique(unlist(goGenes[1:3])), goGenes)
  mixed <- clusterStability(annotationClusters(list(chart = chart, table = res)),
                            resamples = 2, seed = 1)
  expect_false(mixed$null$available)
  expect_match(mixed$null$reason, "\"table\" is not from a gene list", fixed = TRUE)
  # several charts: one null list per chart and draw
  charts <- functionalChart(list(a = goGenes[[1]], b = goGenes[[60]]), goGenes)
  both <- clusterStability(annotationClusters(charts), resamples = 2, nullLists = 20, seed = 1)
  expect_true(both$null$available)
  expect_length(both$scoreP, length(both$clusters))
  expect_true(all(both$scoreP >= 1 / 21 & both$scoreP <= 1))
  expect_identical(names(summary(both))[3:6], c("stability", "recovered", "scoreP", "scorePAdjusted"))
})

test_that("nullLists must be a whole number >= 0", {
  x <- planted_lists()$random
  for (bad in list(-1, 1.5, NA, "10", c(1, 2))) {
    expect_error(clusterStability(x, resamples = 1, nullLists = bad),
                 "^`nullLists` must be a single whole number", class = "velloria_error")
  }
})

test_that("random lists that tie with the list count as at least as high", {
  # the list is the whole universe: every random list is the list itself,
  # so every null score ties with the observed one
  genes <- unique(unlist(goGenes, use.names = FALSE))
  x <- annotationClusters(functionalChart(genes, goGenes))
  expect_gt(length(x$clusters), 0L)
  tied <- clusterStability(x, resamples = 1, nullLists = 25, seed = 3)
  expect_identical(tied$scoreP, rep(1, length(x$clusters)))
  expect_identical(tied$scorePAdjusted, rep(1, length(x$clusters)))
})
