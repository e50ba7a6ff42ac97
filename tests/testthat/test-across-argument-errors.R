# Argument errors of the R functions: class "velloria_error" and, as call,
# the call the user wrote, even when an inner step finds the fault.

test_that("argument errors carry the class velloria_error and the user's call", {
  k <- diag(2)
  dimnames(k) <- list(c("a", "b"), c("a", "b"))
  m <- cbind(c(1, 0), c(1, 1))
  cases <- list(
    # the incidence reading, reached from each function that reads sets
    list(quote(incidenceMatrix("x")), "^`sets` must be a named list of gene vectors"),
    list(quote(incidenceMatrix(list(a = "x"), universe = list())), "^`universe` must be a vector"),
    list(quote(incidenceMatrix(m, universe = "g")), "^`universe` needs gene names"),
    list(quote(incidenceMatrix(matrix("1", 1))), "^`sets` as a matrix must be numeric"),
    list(quote(incidenceMatrix(data.frame(set = "a"))), "^`sets` as a data frame needs two columns"),
    list(quote(setKappa(list("x"))), "^`sets` must be a named list"),
    list(quote(setKappa(matrix(2, 1))), "^`sets` as a matrix must hold only 0 and 1"),
    list(quote(setKappa(list(a = "x"), minOverlap = -1)), "^`minOverlap` must be a single whole number"),
    list(quote(clusterSets(list(a = "x", b = list("y")))), "^`sets` must hold vectors of gene names"),
    list(quote(clusterSets(data.frame(set = NA, gene = "x"))), "^`sets` has NA in its first column"),
    list(quote(clusterSets(m)), "^`sets` must name every set"),
    list(quote(clusterSets(list(a = "x"), kappaThreshold = "1")), "^`kappaThreshold` must be a single number"),
    list(quote(clusterSets(list(a = "x"), minOverlap = 0.5)), "^`minOverlap` must be a single whole number"),
    list(quote(clusterKappa("k")), "^`kappa` must be a numeric matrix"),
    list(quote(clusterKappa(k[1, , drop = FALSE])), "^`kappa` must be square"),
    list(quote(clusterKappa(k, minSeedSize = -1)), "^`minSeedSize` must be a single whole number"),
    list(quote(clusterKappa(k, mergeThreshold = NA)), "^`mergeThreshold` must be a single number"),
    list(quote(clusterTable(list(1))), "^`clusters` must be a list of character vectors"),
    list(quote(clusterTable(list("a"), labels = "A")), "^`labels` must be a character vector named"),
    list(quote(plotKappaClusters(k[1, , drop = FALSE], list())), "^`kappa` must be a square numeric matrix"),
    list(quote(plotKappaClusters(k, list(c("a", "z")))), "^`clusters` holds sets that `kappa` does not have"),
    list(quote(plotKappaClusters(k, list(TRUE))), "^`clusters` must be a list of set names"),
    list(quote(plotKappaClusters(k, list(), labels = 1:2)), "^`labels` must be a character vector"),
    list(quote(plotKappaClusters(k, list(), showLabels = NA)), "^`showLabels` must be TRUE, FALSE or NULL"),
    list(quote(plotKappaClusters(k, list(), file = tempfile(fileext = ".png"), res = 0)),
         "^`res` must be a single finite number >= 1")
  )
  expect_user_errors(cases)
  # called from a function of the user's: still the package function's call
  wrapper <- function(sets) clusterSets(sets, minSeedSize = 2)
  e <- tryCatch(wrapper(list(a = "x", a = "y")), error = identity)
  expect_identical(conditionCall(e), quote(clusterSets(sets, minSeedSize = 2)))
})

test_that("numbers outside their range are refused, the range in the message", {
  res <- hand_result()
  ac <- annotationClusters(res)
  sets <- setNames(hand_genes, hand_ids)
  range_of <- function(name, range, value) {
    sprintf("^`%s` must be a single number %s, not %s\\.$", name, range, value)
  }
  kappa_range <- "from -1 to 1 \\(kappa's range\\)"
  fraction <- "from 0 to 1 \\(a fraction\\)"
  p_range <- "from 0 to 1 \\(the range of p-values\\)"
  cases <- list(
    # a threshold beyond its measure's range links no pair, or every pair
    list(quote(annotationClusters(res, kappaThreshold = 5)), range_of("kappaThreshold", kappa_range, "5")),
    list(quote(annotationClusters(res, kappaThreshold = 1.1)), range_of("kappaThreshold", kappa_range, "1\\.1")),
    list(quote(annotationClusters(res, kappaThreshold = -2)), range_of("kappaThreshold", kappa_range, "-2")),
    list(quote(annotationClusters(res, similarity = "jaccard", kappaThreshold = -0.1)),
         range_of("kappaThreshold", "from 0 to 1 \\(Jaccard's range\\)", "-0\\.1")),
    list(quote(annotationClusters(res, similarity = "overlap", kappaThreshold = 1.5)),
         range_of("kappaThreshold", "from 0 to 1 \\(the overlap coefficient's range\\)", "1\\.5")),
    list(quote(annotationClusters(res, similarity = "combined", kappaThreshold = 2)),
         range_of("kappaThreshold", "from 0 to 1 \\(the combined similarity's range\\)", "2")),
    list(quote(annotationClusters(res, similarity = "dice", kappaThreshold = Inf)),
         range_of("kappaThreshold", "from 0 to 1 \\(Dice's range\\)", "Inf")),
    list(quote(annotationClusters(res, method = "metascape", kappaThreshold = 1.5)),
         range_of("kappaThreshold", kappa_range, "1\\.5")),
    list(quote(clusterSets(sets, kappaThreshold = 5)), range_of("kappaThreshold", kappa_range, "5")),
    list(quote(kappaLinks(sets, kappaThreshold = -1.5)), range_of("kappaThreshold", kappa_range, "-1\\.5")),
    list(quote(similarityLinks(sets, cutoff = -2)), range_of("cutoff", kappa_range, "-2")),
    list(quote(similarityLinks(sets, "dice", cutoff = 1.01)),
         range_of("cutoff", "from 0 to 1 \\(Dice's range\\)", "1\\.01")),
    # the merge tests ask for a share of the groups' members (rule 4 squares
    # it, so that -0.5 acted as 0.5)
    list(quote(annotationClusters(res, mergeThreshold = 1.5)), range_of("mergeThreshold", fraction, "1\\.5")),
    list(quote(clusterSets(sets, mergeThreshold = -0.5, mergeRule = 4)),
         range_of("mergeThreshold", fraction, "-0\\.5")),
    list(quote(clusterStability(ac, resamples = 2^31)),
         "^`resamples` must be a single whole number from 1 to 2,147,483,647, not 2147483648\\.$"),
    list(quote(clusterSets(sets, minSeedSize = 2^31)),
         "^`minSeedSize` must be a single whole number from 0 to 2,147,483,647, not 2147483648\\.$"),
    # p-values and EASE scores lie from 0 to 1, fold enrichments at 0 or above
    list(quote(annotationClusters(res, method = "metascape", pValueCutoff = 5)),
         range_of("pValueCutoff", p_range, "5")),
    list(quote(annotationClusters(res, method = "metascape", minEnrichment = -1)),
         range_of("minEnrichment", ">= 0", "-1")),
    list(quote(functionalChart(hand_genes[[1]], sets, easeThreshold = 2)),
         range_of("easeThreshold", p_range, "2")),
    # sizes of pictures and pages, and the seed of the map's layout
    list(quote(plotAnnotationHeatmap(ac, file = tempfile(fileext = ".png"), width = Inf)),
         "^`width` must be a single finite number >= 1, not Inf\\.$"),
    list(quote(plotEnrichmentMap(ac, seed = NA)),
         "^`seed` must be a single whole number from -2147483647 to 2147483647, not NA\\.$"),
    list(quote(plotEnrichmentMap(ac, seed = 1.5)), "^`seed` must be a single whole number"),
    list(quote(enrichmentMapWidget(ac, width = -3)),
         "^`width` must be NULL, a CSS size such as \"100%\", or a single number of pixels >= 1, not -3\\.$"),
    list(quote(enrichmentMapOutput("map", height = 0)), "^`height` must be NULL, a CSS size")
  )
  expect_user_errors(cases)
})

test_that("thresholds at the ends of their range are taken", {
  sets <- setNames(hand_genes, hand_ids)
  # kappa -1 links every pair of the 7 sets, 1 only sets of the same genes (none here)
  expect_identical(nrow(kappaLinks(sets, -1)), 21L)
  expect_identical(nrow(kappaLinks(sets, 1)), 0L)
  expect_identical(nrow(similarityLinks(sets, "jaccard", cutoff = 0)), 21L)
  # a merge threshold of 0 merges every group, 1 only a group within another
  expect_length(clusterSets(sets, minSeedSize = 2, mergeThreshold = 0), 1L)
  expect_length(clusterSets(sets, minSeedSize = 2, mergeThreshold = 1), 2L)
  expect_length(annotationClusters(hand_result(), kappaThreshold = 1)$clusters, 0L)
})
