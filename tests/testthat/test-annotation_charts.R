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

test_that("with EnrichmentMap's measures a chart's terms are EnrichmentMap's nodes", {
  f <- chart_fixture()
  tested <- attr(f$chart, "terms")
  # each case: the arguments, and the tested terms clustered (kappa keeps
  # DAVID's rule: every tested term, and no message)
  cases <- list(
    list(args = list(similarity = "jaccard"),
         nodes = tested$pValue <= 0.005 & tested$benjamini <= 0.1),
    list(args = list(similarity = "overlap", pValueCutoff = 0.1, qValueCutoff = 0.3),
         nodes = tested$pValue <= 0.1 & tested$benjamini <= 0.3),
    list(args = list(similarity = "dice", pValueCutoff = 1, qValueCutoff = 0.01),
         nodes = tested$benjamini <= 0.01),
    list(args = list(similarity = "combined", pValueCutoff = 1, qValueCutoff = 1),
         nodes = rep(TRUE, nrow(tested))),
    list(args = list(), nodes = rep(TRUE, nrow(tested)))
  )
  for (case in cases) {
    measure <- case$args$similarity %||% "kappa"
    run <- function() do.call(annotationClusters, c(list(f$chart), case$args))
    if (measure == "kappa") {
      expect_silent(ac <- run())
    } else {
      expect_message(ac <- run(),
                     sprintf("The chart: %d of %d tested terms pass EnrichmentMap's node cut-offs (EASE score <= %s and Benjamini <= %s",
                             sum(case$nodes), nrow(tested), format(case$args$pValueCutoff %||% 0.005),
                             format(case$args$qValueCutoff %||% 0.1)),
                     fixed = TRUE, class = "velloria_message")
    }
    expect_identical(ac$terms$id, tested$id[case$nodes], info = measure)
    expect_identical(ac$universe, attr(f$chart, "list"))
    # the clusters of the same terms read as a table over the list
    plain <- readEnrichment(as.data.frame(tested[case$nodes, ]), id = "id", pValue = "pValue",
                            genes = "genes", description = "description", pAdjust = "benjamini")
    reference <- annotationClusters(plain, universe = attr(f$chart, "list"), similarity = measure)
    expect_identical(lapply(ac$clusters, function(r) ac$terms$id[r]),
                     lapply(reference$clusters, function(r) reference$terms$id[r]), info = measure)
    expect_identical(ac$score, reference$score, info = measure)
    line <- if (measure == "kappa") "every tested term clustered, 32 of them shown in the chart; kappa over"
            else sprintf("the %d of %d tested terms with EASE score <= %s and Benjamini <= %s (EnrichmentMap's node cut-offs) clustered; the chart shows 32;",
                         sum(case$nodes), nrow(tested), format(case$args$pValueCutoff %||% 0.005),
                         format(case$args$qValueCutoff %||% 0.1))
    expect_output(print(ac, clusters = 0), line, fixed = TRUE)
  }
})

test_that("several charts are cut apart; results that are no chart keep their rows", {
  f <- chart_fixture()
  charts <- functionalChart(list(lipid = f$genes[1:12], virus = goGenes[["GO:0009615"]]), f$sets,
                            universe = f$universe)
  nodes <- lapply(charts, function(chart) {
    tested <- attr(chart, "terms")
    tested$id[tested$pValue <= 0.01 & tested$benjamini <= 0.1]
  })
  messages <- character()
  ac <- withCallingHandlers(annotationClusters(charts, similarity = "jaccard", pValueCutoff = 0.01),
                            message = function(m) {
                              messages <<- c(messages, conditionMessage(m))
                              invokeRestart("muffleMessage")
                            })
  expected <- sprintf("Chart \"%s\": %d of %d tested terms pass", names(charts), lengths(nodes),
                      vapply(charts, function(ch) nrow(attr(ch, "terms")), 0L))
  expect_length(messages, 2L)
  expect_true(all(startsWith(messages, expected)))
  expect_setequal(ac$terms$id, unlist(nodes))
  # a term keeps the p-values of the charts whose cut-offs it passes
  for (name in names(charts)) {
    expect_setequal(ac$terms$id[!is.na(ac$terms[[paste0("pValue.", name)]])], nodes[[name]])
  }
  expect_output(print(ac, clusters = 0),
                sprintf("clustered: %d of %d tested terms in \"lipid\", %d of %d tested terms in \"virus\"; the charts show",
                        length(nodes$lipid), nrow(attr(charts$lipid, "terms")), length(nodes$virus),
                        nrow(attr(charts$virus, "terms"))), fixed = TRUE)
  # a result table beside a chart: its rows are clustered as given, and a
  # cut-off given says so
  plain <- readEnrichment(goEnrichment[1:40, ], id = "id", pValue = "pValue", genes = goGenes)
  expect_message(mixed <- annotationClusters(list(chart = charts$lipid, plain = plain),
                                             similarity = "jaccard", qValueCutoff = 0.05),
                 "Result \"plain\" is no chart of functionalChart(): its rows are clustered as given; `qValueCutoff` cuts only",
                 fixed = TRUE)
  expect_true(all(plain$id %in% mixed$terms$id))
  expect_message(alone <- annotationClusters(plain, similarity = "jaccard", pValueCutoff = 0.001),
                 "`x` is no chart", fixed = TRUE)
  expect_identical(alone$terms$id, plain$id)
  expect_silent(annotationClusters(plain, similarity = "jaccard"))
})
