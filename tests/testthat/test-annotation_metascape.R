# annotationClusters(method = "metascape"): Metascape's enriched terms, its
# kappa, and the average-linkage tree with the nearest-neighbour chain's
# choices on ties.

linkage <- function(d, n, height) {
  asNamespace("velloria")$average_linkage(structure(d, Size = n), height)
}

# A condensed vector (the order of R's "dist") from the pairs named "i-j".
condensed <- function(n, values) {
  d <- numeric(n * (n - 1) / 2)
  for (key in names(values)) {
    ij <- as.integer(strsplit(key, "-")[[1]])
    d[(ij[[1]] - 1) * (2 * n - ij[[1]]) / 2 + ij[[2]] - ij[[1]]] <- values[[key]]
  }
  d
}

test_that("the tree is average linkage's: heights and flat clusters as hclust() gives them", {
  set.seed(3)
  for (n in c(2, 3, 17, 60)) {
    d <- dist(matrix(rnorm(n * 3), n))
    h <- unname(quantile(d, 0.3))
    r <- linkage(d, n, h)
    tree <- hclust(d, "average")
    expect_equal(sort(r$merges$height), tree$height, tolerance = 1e-12)
    cross <- table(r$cluster, cutree(tree, h = h))
    expect_true(all(rowSums(cross > 0) == 1) && all(colSums(cross > 0) == 1))
    # clusters numbered in the order of their first items
    expect_identical(unique(r$cluster), seq_len(max(r$cluster)))
  }
  expect_identical(linkage(numeric(0), 1L, 0.7)$cluster, 1L)
  expect_identical(linkage(numeric(0), 0L, 0.7)$cluster, integer(0))
})

test_that("ties follow the nearest-neighbour chain, not the lowest pair", {
  # 3 is nearest to 1 (0.4); 3's nearest is 2 (0.3), and 2 has 1 and 3 at
  # 0.3: the chain keeps 3, its previous item, and merges {2, 3}, where
  # merging the lowest pair among the smallest distances would join {1, 2}
  d <- condensed(4, c("1-2" = 1, "1-3" = 1, "1-4" = 0.4, "2-3" = 0.3, "2-4" = 1, "3-4" = 0.3))
  r <- linkage(d, 4L, 0.3)
  expect_identical(c(r$merges$a[1], r$merges$b[1]), c(3L, 4L))
  expect_identical(r$cluster, c(1L, 2L, 3L, 3L))
  # the union lives on at the larger index with the size-weighted mean:
  # d(1, {3,4}) = 0.7, d(2, {3,4}) = 0.65; then {2, {3,4}} at 0.65, and
  # 1 joins at (0.7 * 2 + 1) / 3
  expect_equal(r$merges$height, c(0.3, 0.65, (2 * 0.7 + 1) / 3))
  expect_identical(r$merges$a, 3:1)
  expect_identical(r$merges$b, rep(4L, 3))
  # among equal distances the lowest index wins: 1's nearest is 2, not 3
  r <- linkage(condensed(3, c("1-2" = 0.2, "1-3" = 0.2, "2-3" = 0.9)), 3L, 0.5)
  expect_identical(r$cluster, c(1L, 1L, 2L))
  # the cut is inclusive: a merge at exactly 1 - 0.3 joins
  r <- linkage(condensed(3, c("1-2" = 1 - 0.3, "1-3" = 1, "2-3" = 1)), 3L, 1 - 0.3)
  expect_identical(r$cluster, c(1L, 1L, 2L))
  expect_error(linkage(c(0.1, NA, 0.3), 3L, 0.5), "NA or NaN")
  expect_error(linkage(c(0.1, 0.3), 3L, 0.5), "n \\(n - 1\\) / 2")
})

test_that("a cluster is a subtree whose merges all lie at the cut or below", {
  # {1,2} at 0.5, then {1,2,3} at 0.45 (1 pulls the mean below the first
  # merge's height, which rounding can do): cut at 0.48, 3 stays alone,
  # though its own merge lies below the cut
  d <- condensed(3, c("1-2" = 0.5, "1-3" = 0.4, "2-3" = 0.5))
  r <- linkage(d, 3L, 0.48)
  expect_identical(r$cluster, c(1L, 2L, 1L))
  r <- linkage(condensed(3, c("1-2" = 0.5, "1-3" = 0.6, "2-3" = 0.3)), 3L, 0.45)
  expect_identical(r$cluster, c(1L, 2L, 2L))
})

# Three terms over genes g1..g12: A and B share 3 of their 6 genes, B and C
# too, A and C none. Over the 12 genes of their union no pair reaches kappa
# 0.3; over 40 genes (`universe`) A-B and B-C reach 0.41 and A-C is -0.18.
tie_terms <- function(p, ids = c("A", "B", "C")) {
  data.frame(id = ids, description = paste("term", ids), pValue = p,
             genes = c("g1/g2/g3/g4/g5/g6", "g4/g5/g6/g7/g8/g9", "g7/g8/g9/g10/g11/g12"))
}
forty <- paste0("g", 1:40)

test_that("Metascape's kappa counts over the terms' genes, and `universe` adds rows", {
  ms <- annotationClusters(tie_terms(c(1e-5, 1e-4, 1e-3)), method = "metascape")
  expect_length(ms$clusters, 3L)
  expect_setequal(ms$universe, paste0("g", 1:12))
  expect_equal(nrow(ms$links), 0L)
  ms <- annotationClusters(tie_terms(c(1e-5, 1e-4, 1e-3)), method = "metascape",
                           universe = forty)
  chance <- (36 + 34 * 34) / 40
  kappa <- (34 - chance + 1e-10) / (40 - chance + 1e-10)
  expect_identical(ms$links$kappa, c(kappa, kappa))
  expect_identical(ms$parameters$kappaThreshold, 0.3)
})

test_that("ties between terms go by p-value, then id (C locale), as the chain meets them", {
  cases <- list(
    list(p = c(1e-5, 1e-4, 1e-3), ids = c("A", "B", "C"), clusters = list(c("A", "B"), "C")),
    list(p = c(1e-3, 1e-4, 1e-5), ids = c("A", "B", "C"), clusters = list(c("C", "B"), "A")),
    # equal p-values: ids in C-locale order, "C" < "a" < "b"
    list(p = c(1e-4, 1e-4, 1e-4), ids = c("a", "b", "C"), clusters = list(c("C", "b"), "a")),
    # the middle term first: its two partners tie, the lower index wins
    list(p = c(1e-4, 1e-4, 1e-4), ids = c("b", "C", "a"), clusters = list(c("C", "a"), "b"))
  )
  for (case in cases) {
    ms <- annotationClusters(tie_terms(case$p, case$ids), method = "metascape",
                             universe = forty)
    expect_identical(lapply(ms$clusters, function(rows) ms$terms$id[rows]), case$clusters,
                     info = paste(case$ids, collapse = ""))
  }
  # identical terms have kappa 1 and join at distance 0
  same <- data.frame(id = c("x", "y", "z"), description = "d", pValue = c(0.01, 0.02, 0.03),
                     genes = c("g1/g2", "g1/g2", "g3/g4"))
  ms <- annotationClusters(same, method = "metascape")
  expect_identical(ms$links$kappa, 1)
  expect_identical(lapply(ms$clusters, function(rows) same$id[rows]), list(c("x", "y"), "z"))
})

test_that("clusters are numbered, named and scored by their best term", {
  terms <- data.frame(
    id = c("T1", "T2", "T3", "T4", "T5"), description = "d",
    pValue = c(1e-3, 1e-6, 1e-6, 1e-2, 1e-4),
    Enrichment = c(2, 3, 5, 2, 4),
    genes = c("a/b/c/d", "a/b/c/e", "a/b/c/d/e", "w/x/y/z", "w/x/y"))
  ms <- annotationClusters(terms, method = "metascape")
  ids <- lapply(ms$clusters, function(rows) terms$id[rows])
  # T2 and T3 tie on p: T3, of the higher fold enrichment, represents
  expect_identical(ids, list(c("T3", "T2", "T1"), c("T5", "T4")))
  expect_identical(terms$id[ms$representative], c("T3", "T5"))
  expect_equal(ms$score, c(6, 4))
  expect_identical(unname(ms$scores[, 1]), ms$score)
  expect_output(print(ms), "Metascape's clustering: kappa by agreement over 9 genes")
  expect_identical(ms$parameters$method, "metascape")
  # maxTerms: the rest stay in no cluster, their genes still in the rows
  expect_message(few <- annotationClusters(terms, method = "metascape", maxTerms = 3),
                 "3 of 5 terms are clustered")
  expect_setequal(unlist(few$clusters), which(terms$id %in% c("T2", "T3", "T5")))
  expect_setequal(few$universe, ms$universe)
  expect_identical(unclusteredTerms(few)$id, c("T1", "T4"))
})

test_that("several lists: each term keeps the row where it is most significant", {
  up <- data.frame(id = c("A", "B"), description = "d", pValue = c(1e-8, 1e-2),
                   genes = c("g1/g2/g3", "g4/g5/g6"))
  down <- data.frame(id = c("B", "C"), description = "d", pValue = c(1e-6, 1e-3),
                     genes = c("g4/g5/g7", "g1/g2/g3"))
  ms <- annotationClusters(list(up = up, down = down), method = "metascape")
  b <- match("B", ms$terms$id)
  expect_identical(ms$terms$genes[[b]], c("g4", "g5", "g7"))
  expect_identical(ms$terms$pValue[[b]], 1e-6)
  expect_identical(lapply(ms$clusters, function(rows) ms$terms$id[rows]),
                   list(c("A", "C"), "B"))
  expect_equal(unname(ms$scores), rbind(c(8, 3), c(2, 6)))
})

test_that("a chart's enriched terms are Metascape's: Fisher p, count and fold enrichment", {
  sets <- goGenes
  genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]][1:15]))
  chart <- functionalChart(genes, sets)
  tested <- attr(chart, "terms")
  expect_message(ms <- annotationClusters(chart, method = "metascape"), "enriched as Metascape")
  enriched <- tested$fisher < 0.01 & tested$count >= 3 & tested$foldEnrichment > 1.5
  expect_setequal(ms$terms$id, tested$id[enriched])
  expect_identical(ms$terms$pValue, tested$fisher[enriched])
  expect_equal(ms$terms$pAdjust, p.adjust(tested$fisher, "BH")[enriched])
  expect_setequal(ms$universe, unique(unlist(tested$genes[enriched])))
  expect_message(looser <- annotationClusters(chart, method = "metascape", pValueCutoff = 0.05,
                                              minCount = 2, minEnrichment = 1),
                 "p < 0.05, >= 2 list genes, fold enrichment > 1\\)")
  expect_gt(nrow(looser$terms), nrow(ms$terms))
  expect_output(print(ms), "hypergeometric p < 0.01, >= 3 list genes")
  # the stability and the null of the score redo Metascape's clustering
  st <- clusterStability(ms, resamples = 3, nullLists = 20, seed = 1)
  expect_length(st$stability, length(ms$clusters))
  expect_true(all(st$scoreP > 0 & st$scoreP <= 1))
})

test_that("each method refuses the other's arguments", {
  res <- tie_terms(c(1e-5, 1e-4, 1e-3))
  cases <- list(
    list(args = list(method = "metascape", minSeedSize = 2), error = "`minSeedSize` applies to"),
    list(args = list(method = "metascape", route = "links"), error = "`route` applies to"),
    list(args = list(maxTerms = 10), error = "`maxTerms` applies to `method = \"metascape\"`"),
    list(args = list(method = "wards"), error = "`method` must be"),
    list(args = list(method = "metascape", maxTerms = 0), error = "`maxTerms` must be"),
    list(args = list(method = "metascape", kappaThreshold = NA), error = "`kappaThreshold`"),
    # EnrichmentMap's node cut-offs: DAVID's method reads them with its measures only
    list(args = list(pValueCutoff = 0.1),
         error = "`pValueCutoff` applies to `method = \"metascape\"` and to EnrichmentMap's similarities under `method = \"david\"` (`similarity = \"jaccard\"`, \"overlap\", \"combined\" or \"dice\"), not to DAVID's method with kappa"),
    list(args = list(qValueCutoff = 0.1),
         error = "`qValueCutoff` applies to EnrichmentMap's similarities under `method = \"david\"`"),
    list(args = list(method = "metascape", similarity = "jaccard", qValueCutoff = 0.1),
         error = "`qValueCutoff` applies to EnrichmentMap's similarities under `method = \"david\"` (`similarity = \"jaccard\"`, \"overlap\", \"combined\" or \"dice\"), not to `method = \"metascape\"`."),
    list(args = list(similarity = "jaccard", maxTerms = 10), error = "`maxTerms` applies to"),
    list(args = list(similarity = "jaccard", pValueCutoff = 1.5),
         error = "`pValueCutoff` must be a single number from 0 to 1 (the range of p-values), not 1.5."),
    list(args = list(similarity = "dice", qValueCutoff = NA),
         error = "`qValueCutoff` must be a single number from 0 to 1 (the range of p-values), not NA."),
    list(args = list(method = "metascape", pValueCutoff = -0.01),
         error = "`pValueCutoff` must be a single number from 0 to 1 (the range of p-values), not -0.01.")
  )
  for (case in cases) {
    expect_error(do.call(annotationClusters, c(list(res), case$args)), case$error,
                 class = "velloria_error", fixed = TRUE)
  }
  expect_length(annotationClusters(res, method = "metascape", maxTerms = Inf)$clusters, 3L)
})

test_that("Metascape's own files recluster into their groups", {
  for (file in c("metascape_FINAL_GO.csv", "metascape_result.xlsx")) {
    if (grepl("xlsx$", file)) skip_if_not_installed("readxl")
    x <- suppressMessages(readEnrichment(test_path("fixtures", file)))
    ms <- annotationClusters(x, method = "metascape")
    groups <- lapply(ms$clusters, function(rows) unique(x$metascapeGroup[rows]))
    expect_true(all(lengths(groups) == 1L), info = file)
    expect_setequal(unlist(groups), unique(x$metascapeGroup))
  }
})
