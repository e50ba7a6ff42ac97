# annotationClusters(similarity = ): both methods cluster on EnrichmentMap's
# measures, and what is drawn and exported from the result follows the
# measure.

go_result <- function() {
  readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                 genes = goGenes)
}

test_that("DAVID's method links and clusters terms on the measure, on either route", {
  res <- go_result()
  canonical <- order(res$id, method = "radix")
  sets <- setNames(res$genes[canonical], res$id[canonical])
  for (measure in c("jaccard", "overlap", "combined", "dice")) {
    ac <- annotationClusters(res, similarity = measure)
    cutoff <- c(jaccard = 0.25, overlap = 0.5, combined = 0.375, dice = 0.4)[[measure]]
    expect_identical(ac$parameters$kappaThreshold, cutoff)
    expect_null(ac$parameters$kappaDigits)
    expected <- similarityLinks(sets, measure, cutoff, minOverlap = 3)
    found <- data.frame(from = res$id[ac$links$from], to = res$id[ac$links$to],
                        similarity = ac$links$similarity)
    key <- function(f, t) paste(pmin(f, t), pmax(f, t))
    expect_setequal(key(found$from, found$to), key(expected$from, expected$to))
    expect_identical(found$similarity[order(key(found$from, found$to))],
                     expected$similarity[order(key(expected$from, expected$to))])
    # the clusters of the whole matrix, as clusterKappa() makes them
    matrix <- setSimilarity(sets, measure, minOverlap = 3)
    expected <- clusterKappa(matrix, cutoff, minSeedSize = 3, finalGroupMembership = 3,
                             seedRule = "members")
    expect_setequal(vapply(ac$clusters, function(r) paste(sort(res$id[r]), collapse = " "), ""),
                    vapply(expected, function(ids) paste(sort(ids), collapse = " "), ""))
    links <- annotationClusters(res, similarity = measure, route = "links")
    expect_identical(links$clusters, ac$clusters, info = measure)
    expect_identical(links$links, ac$links, info = measure)
  }
  # kappa stays the default and keeps its column name
  expect_named(annotationClusters(res)$links, c("from", "to", "kappa"))
})

test_that("Metascape's method builds its tree on 1 - the measure", {
  res <- go_result()
  ranked <- order(res$pValue, res$id, method = "radix")
  sets <- setNames(res$genes[ranked], res$id[ranked])
  genes <- unique(unlist(res$genes))
  for (measure in c("jaccard", "combined")) {
    ms <- annotationClusters(res, method = "metascape", similarity = measure, combinedK = 0.3)
    cutoff <- c(jaccard = 0.25, combined = 0.375)[[measure]]
    s <- setSimilarity(sets, measure, combinedK = 0.3, universe = genes)
    tree <- asNamespace("velloria")$average_linkage(stats::as.dist(1 - s), 1 - cutoff)
    expect_identical(lapply(ms$clusters, function(rows) sort(rows)),
                     unname(lapply(split(ranked, tree$cluster), sort)))
    expect_true(all(ms$links$similarity >= cutoff))
    expect_identical(ms$parameters$combinedK, 0.3)
  }
})

test_that("the map, heat map, exports, print and stability follow the measure", {
  ac <- annotationClusters(go_result(), similarity = "dice")
  expect_output(print(ac, clusters = 1), "Dice >= 0.4 between terms sharing >= 3 genes")
  edges <- cytoscapeTables(ac)$edges
  expect_named(edges, c("source", "target", "interaction", "dice"))
  expect_identical(unique(edges$interaction), "dice")
  expect_identical(edges$dice, ac$links$similarity)
  png_file <- tempfile(fileext = ".png")
  on.exit(unlink(png_file))
  expect_silent(plotAnnotationHeatmap(ac, file = png_file))
  st <- clusterStability(ac, resamples = 2, nullLists = 0, seed = 1)
  expect_length(st$stability, length(ac$clusters))
  ms <- annotationClusters(go_result(), method = "metascape", similarity = "overlap")
  expect_output(print(ms, clusters = 0), "overlap over 200 genes, average linkage on 1 - similarity")
  st <- clusterStability(ms, resamples = 2, nullLists = 0, seed = 1)
  expect_length(st$stability, length(ms$clusters))
  expect_error(annotationClusters(go_result(), similarity = "cosine"), "`similarity` must be",
               class = "velloria_error")
  expect_error(annotationClusters(go_result(), similarity = "combined", combinedK = 2),
               "`combinedK` must be", class = "velloria_error")
})
