# Clustering a functional annotation chart: every tested term, kappa over
# the list's genes, one score per list for several charts.

chart_fixture <- function() {
  sets <- goGenes
  attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
  # "UNANNOTATED" is in the universe but in no term: it still counts in kappa
  universe <- c(unique(unlist(goGenes, use.names = FALSE)), "UNANNOTATED")
  genes <- c(goGenes[["GO:0008203"]][1:12], goGenes[["GO:0009615"]][1:8],
             goGenes[["GO:0006954"]][1:10], "UNANNOTATED")
  list(sets = sets, universe = universe, genes = genes,
       chart = functionalChart(genes, sets, universe = universe))
}

test_that("a chart is clustered over all its tested terms, with the list as universe", {
  f <- chart_fixture()
  chart <- f$chart
  tested <- attr(chart, "terms")
  expect_lt(nrow(chart), nrow(tested))
  ac <- annotationClusters(chart)
  expect_identical(ac$terms$id, tested$id)
  expect_identical(ac$terms$pValue, tested$pValue)
  expect_identical(ac$terms$pAdjust, tested$benjamini)
  expect_identical(ac$universe, attr(chart, "list"))
  expect_true("UNANNOTATED" %in% ac$universe)
  # the same clustering as the tested terms read as a table over the list
  plain <- readEnrichment(as.data.frame(tested), id = "id", pValue = "pValue",
                          genes = "genes", description = "description")
  reference <- annotationClusters(plain, universe = attr(chart, "list"))
  expect_identical(lapply(ac$clusters, function(r) ac$terms$id[r]),
                   lapply(reference$clusters, function(r) reference$terms$id[r]))
  expect_identical(ac$score, reference$score)
  # terms hidden by the chart's EASE cut do cluster
  hidden <- setdiff(tested$id, chart$id)
  expect_true(any(hidden %in% ac$terms$id[unlist(ac$clusters)]))
  expect_output(print(ac, clusters = 1),
                sprintf("every tested term clustered, %d of them shown in the chart; kappa over the %d genes of the list",
                        nrow(chart), length(attr(chart, "list"))), fixed = TRUE)
  expect_identical(ac$charts[[1]]$shown, chart$id)
})

test_that("several charts cluster together with one score per list; a cut chart is a table", {
  f <- chart_fixture()
  lists <- list(lipid = f$genes[1:12], virus = goGenes[["GO:0009615"]])
  charts <- functionalChart(lists, f$sets, universe = f$universe)
  ac <- annotationClusters(charts)
  expect_identical(ac$results, c("lipid", "virus"))
  expect_identical(colnames(ac$scores), c("lipid", "virus"))
  expect_setequal(ac$universe, unlist(lapply(charts, attr, "list")))
  expect_setequal(ac$terms$id, unlist(lapply(charts, function(ch) attr(ch, "terms")$id)))
  expect_output(print(ac, clusters = 0), "from 2 functional annotation charts", fixed = TRUE)
  # a chart beside a plain result: the charts' lists plus the result's genes
  plain <- readEnrichment(goEnrichment[1:40, ], id = "id", pValue = "pValue", genes = goGenes)
  mixed <- annotationClusters(list(chart = f$chart, plain = plain))
  expect_null(mixed$charts$plain)
  expect_setequal(mixed$universe, union(attr(f$chart, "list"), unlist(plain$genes)))
  # a subset of a chart has lost its tested terms: the rows it shows are clustered
  cut <- annotationClusters(f$chart[1:20, ])
  expect_identical(cut$terms$id, f$chart$id[1:20])
  expect_null(cut$charts)
  expect_identical(readEnrichment(f$chart)$pAdjust, f$chart$benjamini)
  # a chart cut to some columns has no Benjamini column to read
  expect_true(all(is.na(readEnrichment(f$chart[, c("id", "pValue", "genes")])$pAdjust)))
})

test_that("a chart bound to another or edited is clustered as the table it shows", {
  f <- chart_fixture()
  charts <- functionalChart(list(a = f$genes[1:20], b = goGenes[["GO:0000082"]]), f$sets,
                            universe = f$universe)
  expect_message(bound <- annotationClusters(rbind(charts$a, charts$b)),
                 "clustered as a table", class = "velloria_message")
  expect_identical(bound$terms$id, c(charts$a$id, charts$b$id))
  expect_null(bound$charts)
  edited <- charts$a
  edited$pValue <- edited$fisher
  expect_message(from_edited <- annotationClusters(edited), "clustered as a table")
  expect_identical(from_edited$terms$pValue, charts$a$fisher)
  # a universe other than the list is reported as such
  wider <- annotationClusters(charts$a, universe = f$universe)
  expect_output(print(wider, clusters = 0),
                sprintf("kappa over %d genes (`universe`", length(f$universe)), fixed = TRUE)
})
