# Tables and lists as users hold them: genes joined by another tool's
# separator, ids with stray spaces, results in different kinds of gene
# identifier, gene lists where results belong. Each gives the answer its
# data holds, or words that say what is wrong and what to do.

up <- goConditions$up

# The condition of class `class` that `expr` signals, or NULL.
signalled <- function(expr, class) {
  found <- NULL
  withCallingHandlers(expr, condition = function(c) {
    if (inherits(c, class) && is.null(found)) found <<- c
    if (inherits(c, "message")) invokeRestart("muffleMessage")
    if (inherits(c, "warning")) invokeRestart("muffleWarning")
  })
  found
}

test_that("genes joined by another separator than the layout's are split at it, as Count says", {
  clean <- readEnrichment(up)
  cases <- list(
    # the table's genes column rewritten, the separator the message names
    list(gsub("/", ";", up$geneID), "\";\""),
    list(gsub("/", "; ", up$geneID), "\";\""),
    list(gsub("/", ", ", up$geneID), "\",\""),
    list(gsub("/", ",", up$geneID), "\",\""),
    list(gsub("/", "|", up$geneID), "\"|\""),
    list(gsub("/", " ", up$geneID), "white space")
  )
  for (case in cases) {
    x <- transform(up, geneID = case[[1]])
    m <- signalled(res <- readEnrichment(x), "velloria_message")
    expect_match(conditionMessage(m), sprintf(paste0(
      "column \"geneID\" holds no \"/\", the separator of the clusterProfiler layout: its ",
      "genes are read as separated by %s, which gives the counts of column \"Count\""),
      case[[2]]), fixed = TRUE, info = case[[2]])
    expect_identical(res$genes, clean$genes, info = case[[2]])
  }
  # the clusters are those of the clean table
  semi <- transform(up, geneID = gsub("/", ";", up$geneID))
  expect_identical(suppressMessages(annotationClusters(semi))$clusters,
                   annotationClusters(up)$clusters)
  # a list column, and the caller's own `sep`, are read as given
  expect_identical(readEnrichment(transform(up, geneID = gsub("/", ";", up$geneID)),
                                  sep = ";")$genes, clean$genes)
})

test_that("a separator that gives no count, or counts that disagree, are said", {
  # no separator splits the genes into the counts: an error shows a row
  x <- transform(up, geneID = gsub("/", ";", up$geneID), Count = up$Count + 1L)
  e <- tryCatch(readEnrichment(x), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), paste0(
    "`x`: column \"geneID\" holds no \"/\", the separator of the clusterProfiler layout, and ",
    "no other separator (\";\") splits its genes into the counts of column \"Count\" (row 1 ",
    "holds \""), fixed = TRUE)
  expect_match(conditionMessage(e), "where \"Count\" says 42). Give the separator with `sep = `",
               fixed = TRUE)
  # genes read with the layout's separator that disagree with the count column
  short <- up
  short$geneID[c(4, 9)] <- sub("/[^/]*$", "", up$geneID[c(4, 9)])
  w <- signalled(readEnrichment(short), "velloria_warning")
  expect_identical(conditionMessage(w), paste0(
    "`x`: column \"Count\" disagrees with the genes read from column \"geneID\" in 2 rows of ",
    "120 (first: row 4, with 40 genes read where \"Count\" says 41). Check the genes column ",
    "and its separator (`sep`): the terms are clustered by the genes read."))
  expect_identical(as.character(conditionCall(w)[[1]]), "readEnrichment")
  # a gene listed twice that the tool counted twice is no disagreement
  doubled <- up
  doubled$geneID[1] <- paste0(up$geneID[1], "/", sub("/.*$", "", up$geneID[1]))
  doubled$Count[1] <- up$Count[1] + 1L
  expect_null(signalled(readEnrichment(doubled), "velloria_warning"))
  # the DAVID chart's Count and g:Profiler's intersection_size agree with their genes
  expect_null(signalled(readEnrichment(fixture("david_chart.txt")), "warning"))
  expect_null(signalled(readEnrichment(dget(fixture("gprofiler_gost.dput"))), "warning"))
})

test_that("ids and descriptions are trimmed, so padded ids are the same terms", {
  padded <- transform(up, ID = paste0(ID, " "), Description = paste0("\u00a0", Description))
  res <- readEnrichment(padded)
  expect_identical(res[c("id", "description")], readEnrichment(up)[c("id", "description")])
  # genes given beside the table, named by the padded ids
  by_id <- setNames(strsplit(up$geneID, "/"), paste0(up$ID, " "))
  expect_identical(readEnrichment(padded[names(up) != "geneID"], genes = by_id, id = "ID",
                                  pValue = "pvalue")$genes, res$genes)
  both <- annotationClusters(list(a = up, b = padded))
  expect_identical(nrow(both$terms), nrow(up))
  expect_identical(both$terms$nGenes, readEnrichment(up)$nGenes)
})

test_that("results in different kinds of gene identifier give a warning that names them", {
  symbols <- sort(unique(unlist(strsplit(up$geneID, "/"))))
  entrez <- transform(up, geneID = vapply(strsplit(up$geneID, "/"), function(g)
    paste(match(g, symbols) + 1000L, collapse = "/"), ""))
  cases <- list(
    list(list(a = up, b = entrez), paste0(
      "The results hold different kinds of gene identifier: upper-case symbols (as human ",
      "genes are written) in \"a\"; Entrez ids in \"b\".")),
    list(list(a = up, b = transform(up, geneID = tolower(geneID))),
         "upper-case symbols (as human genes are written) in \"a\"; lower-case symbols in \"b\"."),
    list(list(human = up, mouse = transform(up, geneID = gsub("(?<=[A-Z])([A-Z0-9]+)", "\\L\\1",
                                                               geneID, perl = TRUE))),
         "symbols in title case (as mouse and rat genes are written) in \"mouse\"")
  )
  for (case in cases) {
    w <- signalled(annotationClusters(case[[1]]), "velloria_warning")
    expect_match(conditionMessage(w), case[[2]], fixed = TRUE)
    expect_match(conditionMessage(w), "AnnotationDbi::mapIds()", fixed = TRUE)
    expect_identical(as.character(conditionCall(w)[[1]]), "annotationClusters")
  }
  # one table of half symbols and half Entrez ids
  half <- up
  half$geneID[61:120] <- entrez$geneID[61:120]
  w <- signalled(readEnrichment(half), "velloria_warning")
  expect_match(conditionMessage(w), paste0(
    "`x` mixes kinds of gene identifier: [0-9,]+ upper-case symbols \\(as human genes are ",
    "written\\) and [0-9,]+ Entrez ids, among its [0-9,]+ distinct genes"))
  # the package's own two conditions, symbols both, say nothing
  expect_null(signalled(annotationClusters(goConditions), "warning"))
  # a few ids left unmapped among symbols are no mix
  few <- up
  few$geneID[1] <- paste(few$geneID[1], "100287932/100288142", sep = "/")
  few$Count[1] <- few$Count[1] + 2L
  expect_null(signalled(readEnrichment(few), "warning"))
})

test_that("a gene list that misses the collection is an error or a warning naming the kinds", {
  sets <- goGenes
  genes <- unique(unlist(goGenes[1:3]))
  entrez <- as.character(seq_along(genes) + 5000L)
  e <- tryCatch(functionalChart(entrez, sets), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_identical(conditionMessage(e), paste0(
    "None of the ", length(entrez), " genes of the list is in the universe: the list looks like ",
    "Entrez ids, the collection's genes like upper-case symbols (as human genes are written): ",
    "give a collection in the list's kind of identifier (goSets(keyType = \"ENTREZID\"), or ",
    "another collection), or map the list to the collection's kind (AnnotationDbi::mapIds())."))
  mouse <- paste0(substr(genes, 1, 1), tolower(substring(genes, 2)))
  e <- tryCatch(functionalChart(list(m = mouse), sets), error = identity)
  expect_match(conditionMessage(e), paste0(
    "genes of the list \"m\" is in the universe: the list looks like symbols in title case ",
    "(as mouse and rat genes are written), the collection's genes like upper-case symbols ",
    "(as human genes are written): give a collection of the list's organism"), fixed = TRUE)
  # less than half found: a warning with the count; half or more: a message
  part <- c(genes[1:4], entrez[1:6])
  w <- signalled(chart <- functionalChart(part, sets), "velloria_warning")
  expect_match(conditionMessage(w), paste0(
    "Only 4 of the 10 genes of the list are in the universe: the chart rests on those 4, ",
    "and 6 are left out: "), fixed = TRUE)
  expect_match(conditionMessage(w), "the list looks like Entrez ids", fixed = TRUE)
  expect_identical(attr(chart, "list"), genes[1:4])
  m <- signalled(functionalChart(c(genes[1:5], "NOT_A_GENE"), sets), "velloria_message")
  expect_identical(conditionMessage(m), paste0(
    "1 of the 6 genes of the list is not in the universe and was left out: \"NOT_A_GENE\".\n"))
  expect_null(signalled(functionalChart(c(genes[1:5], "NOT_A_GENE"), sets), "warning"))
})

test_that("the wrong thing where a result belongs gets words that say what to do", {
  expect_user_errors(list(
    list(quote(annotationClusters(c("ISG15", "MX1", "OAS1"))), paste0(
      "^`x` looks like a gene list \\(3 identifiers, such as \"ISG15\", \"MX1\", \"OAS1\"\\), ",
      "not an enrichment result: .*annotationClusters\\(functionalChart\\(genes, sets\\)\\)")),
    list(quote(annotationClusters(c(3456L, 4599L))), "looks like a gene list \\(2 identifiers"),
    list(quote(annotationClusters(factor(c("ISG15", "MX1")))), "looks like a gene list"),
    list(quote(annotationClusters("ISG15")), "looks like a gene list \\(1 identifier,"),
    # a mistyped path is a missing file
    list(quote(annotationClusters("results/chart.txt")), "no file \"results/chart.txt\" exists"),
    # the layout whose columns match best, and what it lacks
    list(quote(readEnrichment(up[names(up) != "geneID"])), paste0(
      "Its columns match the clusterProfiler layout best \\(\"ID\", \"Description\", ",
      "\"GeneRatio\", \"pvalue\", \"p.adjust\", \"Count\"\\), which also needs \"geneID\" ",
      "\\(list genes\\): .*readEnrichment\\(x, id = , pValue = , genes = , sep = \\)")),
    # rows without a p-value, named with their terms, and what to do
    list(quote(readEnrichment(transform(up, pvalue = replace(pvalue, c(3, 5), NA)))), paste0(
      "^`x`: 2 rows have no value in column \"pvalue\", which must hold p-values, numbers in ",
      "\\[0, 1\\]: rows 3, 5 \\(terms \"GO:0016125\", \"GO:0006066\"\\)\\. Give those terms ",
      "their p-values, or leave those rows out of the table")),
    list(quote(readEnrichment(transform(up, pvalue = replace(pvalue, 2, "abc")))),
         "row 2 holds \"abc\" \\(term \"GO:1902652\"\\)\\.$")
  ))
})

test_that("a universe of another kind of identifier than the sets is an error that says so", {
  symbols_universe <- unique(unlist(goGenes[1:3]))
  entrez_universe <- as.character(seq_along(symbols_universe) + 5000L)
  kinds <- paste0("the sets' genes look like upper-case symbols \\(as human genes are ",
                  "written\\), those of `universe` like Entrez ids\\. Give `universe` in the ",
                  "sets' kind")
  expect_user_errors(list(
    list(quote(clusterSets(goGenes[1:20], universe = entrez_universe)), kinds),
    list(quote(annotationClusters(up, universe = entrez_universe)), kinds),
    list(quote(functionalChart(symbols_universe[1:10], goGenes, universe = entrez_universe)),
         "the genes of `universe` like Entrez ids: give `universe` in the list's kind")
  ))
  # sets empty without a universe are still left out with a message
  expect_message(clusterSets(list(a = character(0), b = character(0))), "^2 sets hold")
})

test_that("terms without list genes are counted in singular or plural, a warning when none is left", {
  one <- transform(up, geneID = replace(geneID, 2, ""), Count = replace(Count, 2, 0L))
  expect_message(readEnrichment(one), paste0(
    "`x`: 1 of 120 terms has no list genes in column \"geneID\" and is left out: ",
    "\"GO:1902652\"."), fixed = TRUE, class = "velloria_message")
  w <- signalled(res <- readEnrichment(transform(up, geneID = "", Count = 0L)), "velloria_warning")
  expect_match(conditionMessage(w), "`x`: 120 of 120 terms have no list genes", fixed = TRUE)
  expect_identical(nrow(res), 0L)
})
