# annotationClusters(method = "binarycut"): the binary cut of the terms'
# similarity (of their genes, semantic, or a matrix given) as an annotation
# result.

example_result <- function() {
  readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                 genes = goGenes)
}

# The clusters of `ac` as sets of term ids, in any order.
cluster_ids <- function(ac) lapply(ac$clusters, function(rows) sort(ac$terms$id[rows]))

test_that("the clusters are binaryCut()'s of the terms' similarity, ranked by best p", {
  res <- example_result()
  for (similarity in c("kappa", "jaccard")) {
    for (partition in c("pam", "hclust")) {
      ac <- annotationClusters(res, method = "binarycut", similarity = similarity,
                               partition = partition, cutoff = 0.8)
      sim <- asNamespace("velloria")$term_similarity(ac$terms, seq_len(nrow(ac$terms)),
                                                     ac$universe, similarity)
      sim[!is.finite(sim)] <- 0
      dimnames(sim) <- list(ac$terms$id, ac$terms$id)
      expected <- binary_cut_direct(sim, 0.8, partition)
      expect_setequal(cluster_ids(ac), lapply(split(names(expected), expected), sort))
      # each cluster's most significant term represents it, the clusters by it
      best <- vapply(ac$clusters, function(rows) rows[which.min(ac$terms$pValue[rows])], 0L)
      expect_identical(ac$representative, best)
      expect_false(is.unsorted(-ac$score))
    }
  }
  expect_output(print(ac, clusters = 1, terms = 1), "binary cut of Jaccard: Ward's splits")
  expect_s3_class(as.data.frame(ac), "data.frame")
})

test_that("a semantic similarity and a matrix given are cut as binaryCut() cuts them", {
  res <- example_result()[1:8, ]
  ids <- res$id
  edges <- data.frame(child = ids[2:8], parent = ids[c(1, 1, 1, 2, 2, 3, 3)],
                      relation = "is_a")
  tiny <- makeOntology(edges)
  sim <- termSimilarity(ids, tiny, "wang")
  ac <- annotationClusters(res, method = "binarycut", similarity = "wang", ontology = tiny)
  expected <- binary_cut_direct(sim)
  expect_setequal(cluster_ids(ac), lapply(split(names(expected), expected), sort))
  expect_output(print(ac, clusters = 0), "semantic similarity \"wang\"")
  # the heat map cannot recompute a semantic similarity: it says so
  expect_error(plotAnnotationHeatmap(ac), "needs its ontology", class = "velloria_error")
  # the links' least value is no argument the user gave
  expect_false("kappaThreshold" %in% names(ac$provenance$arguments))
  # the same matrix given, its rows in another order and one term more
  extra <- c("GO:other", rev(ids))
  given <- matrix(0, 9, 9, dimnames = list(extra, extra))
  given[ids, ids] <- sim
  mine <- annotationClusters(res, method = "binarycut", simMatrix = given)
  expect_setequal(cluster_ids(mine), cluster_ids(ac))
  # its heatmap would redraw from the genes, not from the matrix given: refused
  expect_error(plotAnnotationHeatmap(mine), "clustered on a similarity matrix you gave",
               class = "velloria_error")
  # a term without an information content counts as 0 with every term
  genes <- data.frame(gene = paste0("g", 1:7), term = ids[2:8])
  expect_message(annotationClusters(res, method = "binarycut", similarity = "rel",
                                    ontology = tiny, ic = genes), "no value: they count as 0")
})

test_that("the binary cut's arguments are checked", {
  res <- example_result()[1:5, ]
  cases <- list(
    list(list(cutoff = -1), "cutoff"),
    list(list(partition = "ward"), "partition"),
    list(list(threshold = 0.5), "`threshold` applies to `method = \"rrvgo\"`"),
    list(list(similarity = "wang"), "give `ontology`"),
    list(list(simMatrix = matrix(1, 2, 3)), "square numeric matrix")
  )
  for (case in cases) {
    expect_error(do.call(annotationClusters, c(list(res, method = "binarycut"), case[[1]])),
                 case[[2]], class = "velloria_error", fixed = TRUE)
  }
  expect_error(annotationClusters(res, method = "david", simMatrix = diag(5)),
               "`simMatrix` applies to", class = "velloria_error", fixed = TRUE)
})
