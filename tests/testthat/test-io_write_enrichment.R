# writeEnrichment(): a chart in DAVID's file layout, read back by
# readEnrichment() to the very same terms, genes and numbers.

# The chart's columns as readEnrichment() gives them back from the file.
expect_chart_read_back <- function(back, chart, info = NULL) {
  expect_identical(attr(back, "layout"), "DAVID", info = info)
  expect_identical(back$id, chart$id, info = info)
  # descriptions are read without surrounding spaces, as ids and genes are
  description <- if (is.null(chart$description)) chart$id else
    ifelse(is.na(chart$description), chart$id, trimws(chart$description))
  expect_identical(back$description, description, info = info)
  expect_identical(back$genes, chart$genes, info = info)
  expect_identical(back$nGenes, chart$count, info = info)
  expect_identical(back$pValue, chart$pValue, info = info)
  expect_identical(back$pAdjust, chart$benjamini, info = info)
  read <- c(Category = "category", Count = "count", "%" = "percent",
            "List Total" = "listTotal", "Pop Hits" = "popHits", "Pop Total" = "popTotal",
            "Fold Enrichment" = "foldEnrichment", Bonferroni = "bonferroni", FDR = "fdr")
  for (column in names(read)) {
    expect_identical(back[[column]], chart[[read[[column]]]], info = paste(info, column))
  }
}

# Two categories of hand-built terms whose descriptions hold what a table
# reader could change: commas, quotes, a "~", white space at either end,
# non-ASCII letters; one term has no description.
awkward_sets <- function() {
  sets <- list("GO:0000001" = c("A", "B", "C", "D"), "GO:0000002" = c("A", "B", "E"),
               "GO:0000003" = c("B", "C", "E", "F", "G"), "hsa04110" = c("A", "C", "E", "F"),
               "hsa04115" = c("B", "C"), "hsa04210" = c("A", "B", "C", "H"))
  attr(sets, "description") <- c(
    "GO:0000001" = "say \"hi\", then \"bye\"", "GO:0000002" = " leading space",
    "GO:0000003" = "trailing space ", "hsa04110" = "caf\u00e9 \u03b1-synuclein, \u00fcber~x",
    "hsa04115" = NA, "hsa04210" = "\"quoted\"")
  attr(sets, "category") <- c("GO:0000001" = "GOTERM_BP_DIRECT", "GO:0000002" = "GOTERM_BP_DIRECT",
                              "GO:0000003" = "GOTERM_BP_DIRECT", "hsa04110" = "KEGG_PATHWAY",
                              "hsa04115" = "KEGG_PATHWAY", "hsa04210" = "KEGG_PATHWAY")
  sets
}

test_that("a chart reads back identical: several categories, awkward descriptions, gzip", {
  chart <- functionalChart(c("A", "B", "C", "E"), awkward_sets(), minCount = 1,
                           easeThreshold = 1, universe = LETTERS[1:10])
  expect_setequal(chart$category, c("GOTERM_BP_DIRECT", "KEGG_PATHWAY"))
  # whole percents (100, 75, 50) must come back as doubles, not integers
  expect_true(any(chart$percent == round(chart$percent)))
  files <- tempfile(fileext = c(".txt", ".txt.gz"))
  on.exit(unlink(files))
  for (file in files) {
    expect_identical(withVisible(writeEnrichment(chart, file)), list(value = file, visible = FALSE))
    expect_chart_read_back(readEnrichment(file), chart, info = file)
  }
  expect_identical(readBin(files[[2]], "raw", 2), as.raw(c(0x1f, 0x8b)))
  # DAVID's layout: its header, "id~description", genes joined by ", "
  lines <- readLines(files[[1]], encoding = "UTF-8")
  expect_identical(lines[[1]], paste("Category", "Term", "Count", "%", "PValue", "Genes",
                                     "List Total", "Pop Hits", "Pop Total", "Fold Enrichment",
                                     "Bonferroni", "Benjamini", "FDR", sep = "\t"))
  fields <- strsplit(lines[-1], "\t", fixed = TRUE)
  row <- fields[[match("hsa04110", chart$id)]]
  expect_identical(row[c(1:3, 6)], c("KEGG_PATHWAY", "hsa04110~caf\u00e9 \u03b1-synuclein, \u00fcber~x",
                                     "3", "A, C, E"))
  expect_identical(fields[[match("hsa04115", chart$id)]][[2]], "hsa04115")
  expect_true(validUTF8(readChar(files[[1]], file.size(files[[1]]), useBytes = TRUE)))
})

test_that("p-values and every other number come back to the last bit", {
  # many terms with p-values, fractions and folds that need 16 or 17 digits
  sets <- goGenes
  attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
  categories <- setNames(rep(c("first", "second"), length.out = length(sets)), names(sets))
  genes <- unique(unlist(lapply(goGenes[c(1, 40, 90, 150)], head, 15)))
  chart <- functionalChart(genes, sets, categories = categories, minCount = 1, easeThreshold = 1)
  expect_gt(nrow(chart), 100)
  # 15 digits would not do
  expect_true(any(as.numeric(sprintf("%.15g", chart$pValue)) != chart$pValue))
  file <- tempfile(fileext = ".txt")
  on.exit(unlink(file))
  writeEnrichment(chart, file)
  expect_chart_read_back(readEnrichment(file), chart)
  # a chart without descriptions: the term is its id alone
  plain <- functionalChart(genes, goGenes)
  expect_null(plain$description)
  writeEnrichment(plain, file)
  expect_false(any(grepl("~", readLines(file), fixed = TRUE)))
  expect_chart_read_back(readEnrichment(file), plain)
})

test_that("parts of a chart, empty charts and lists of charts are written", {
  sets <- awkward_sets()
  charts <- functionalChart(list(one = c("A", "B", "C"), two = c("E", "F", "G")), sets,
                            minCount = 1, easeThreshold = 1)
  files <- tempfile(fileext = c(".one.txt", ".two.txt"))
  on.exit(unlink(files))
  expect_identical(writeEnrichment(charts, files), files)
  for (i in 1:2) expect_chart_read_back(readEnrichment(files[[i]]), charts[[i]], info = i)
  part <- charts$one[2:3, ]
  writeEnrichment(part, files[[1]])
  expect_chart_read_back(readEnrichment(files[[1]]), part)
  writeEnrichment(charts$one[0, ], files[[1]])
  expect_length(readLines(files[[1]]), 1L)
  expect_identical(nrow(readEnrichment(files[[1]])), 0L)
})

test_that("writeEnrichment() errors carry the class velloria_error and the user's call", {
  sets <- awkward_sets()
  chart <- functionalChart(c("A", "B", "C"), sets, minCount = 1, easeThreshold = 1)
  charts <- list(a = chart, b = chart)
  file <- tempfile(fileext = ".txt")
  with_tilde <- chart
  with_tilde$id[[1]] <- "GO~1"
  comma_gene <- chart
  comma_gene$genes[[1]] <- c("A", "B,C")
  tab_text <- chart
  tab_text$description[[1]] <- "a\tb"
  na_text <- chart
  na_text$category[[1]] <- "NA"
  cases <- list(
    list(quote(writeEnrichment(chart, file, layout = "Enrichr")),
         "^`layout` must be one of \"DAVID\" or \"EnrichmentMap\", not \"Enrichr\""),
    list(quote(writeEnrichment(as.data.frame(chart), file)),
         "^`chart` must be a chart of functionalChart\\(\\) or a named list of them"),
    list(quote(writeEnrichment(unname(charts), file)), "^`chart` must be a chart"),
    list(quote(writeEnrichment(list(), file)), "^`chart` must be a chart"),
    list(quote(writeEnrichment(chart, c(file, file))), "^`file` must be a single file path"),
    list(quote(writeEnrichment(charts, file)), "^`file` must be one file path per chart \\(2\\)"),
    list(quote(writeEnrichment(chart, NA_character_)), "^`file` must be a single file path"),
    list(quote(writeEnrichment(chart[c("id", "pValue")], file)),
         "^`chart` lacks the columns \"category\", \"count\", .* of a chart of functionalChart"),
    list(quote(writeEnrichment(with_tilde, file)), "^`chart` has ids with \"~\".*: \"GO~1\""),
    list(quote(writeEnrichment(comma_gene, file)), "^`chart` has genes with a comma .*: \"B,C\""),
    list(quote(writeEnrichment(tab_text, file)), "^`chart` holds a category, id, description or gene with a tab"),
    list(quote(writeEnrichment(na_text, file)), "is the text \"NA\", which reads back as missing"),
    list(quote(writeEnrichment(chart, file.path(tempfile(), "no", "chart.txt"))),
         "^File \".*chart.txt\" could not be written")
  )
  expect_user_errors(cases)
  expect_false(file.exists(file))
})

test_that("failed writes leave no connection open", {
  chart <- suppressMessages(functionalChart(goList, goGenes))
  sets <- goGenes[1:2]
  before <- nrow(showConnections(all = TRUE))
  for (i in 1:100) {
    expect_error(writeEnrichment(chart, file.path(tempfile(), "chart.txt")), class = "velloria_error")
    expect_error(writeEnrichment(chart, file.path(tempfile(), "chart.txt.gz")), class = "velloria_error")
    expect_error(writeGMT(sets, file.path(tempfile(), "sets.gmt")), class = "velloria_error")
  }
  expect_identical(nrow(showConnections(all = TRUE)), before)
  file <- tempfile(fileext = ".txt")
  on.exit(unlink(file))
  writeEnrichment(chart, file)
  expect_identical(readEnrichment(file)$id, chart$id)
})

# EnrichmentMap's generic files: a GSEA result with both directions and an
# adjusted p-value that is not the p-value.
em_result <- function() {
  res <- hand_result()
  res$pAdjust <- pmin(1, hand_p * 3.5)
  res$NES <- c(2.1, 1.95, 1.7, -2.3, -2.6, -1.9, 1.5)
  res
}

test_that("EnrichmentMap's generic file reads back with its direction, its GMT holds the sets", {
  res <- em_result()
  file <- tempfile(fileext = ".txt")
  written <- writeEnrichment(res, file, layout = "EnrichmentMap")
  gmt <- sub("\\.txt$", ".gmt", file)
  expect_identical(attr(written, "gmt"), gmt)
  lines <- readLines(file)
  # the columns in the order EnrichmentMap reads them, the phenotype from the NES sign
  expect_identical(lines[[1]], "Name\tDescription\tp.Val\tFDR\tPhenotype\tGenes")
  fields <- strsplit(lines[-1], "\t", fixed = TRUE)
  expect_identical(vapply(fields, `[[`, "", 5L), c("1", "1", "1", "-1", "-1", "-1", "1"))
  expect_identical(vapply(fields, `[[`, "", 6L), vapply(hand_genes, paste, "", collapse = ","))
  back <- readEnrichment(file)
  expect_identical(attr(back, "layout"), "EnrichmentMap")
  for (column in c("id", "description", "pValue", "pAdjust", "genes")) {
    expect_identical(back[[column]], res[[column]], info = column)
  }
  expect_identical(readGMT(gmt), structure(setNames(hand_genes, hand_ids),
                                           description = setNames(hand_names, hand_ids)),
                   ignore_attr = "provenance")
  # the direction survives: the same clusters, going the same ways
  settings <- list(minOverlap = 1, kappaThreshold = 0.3, minSeedSize = 2, finalGroupMembership = 2)
  before <- do.call(annotationClusters, c(list(res), settings))
  after <- do.call(annotationClusters, c(list(back), settings))
  expect_identical(after$clusters, before$clusters)
  expect_identical(after$direction, before$direction)
  expect_setequal(after$direction, c("up", "down"))
})

test_that("several conditions share one GMT file; charts and results without FDR are written", {
  res <- em_result()
  late <- res[c(2, 4, 5), ]
  late$genes[[1]] <- c("CASP3", "XIAP")
  files <- tempfile(fileext = c(".txt", ".txt"))
  gmt <- tempfile(fileext = ".gmt")
  writeEnrichment(list(early = res, late = late), files, layout = "EnrichmentMap", gmt = gmt)
  expect_identical(readEnrichment(files[[2]])$genes, late$genes)
  sets <- readGMT(gmt)
  expect_identical(names(sets), hand_ids)
  expect_identical(sets[["GO:0008219"]], c(hand_genes[[2]], "XIAP"))
  # no adjusted p-value: the p-value stands in, with a message; no direction: all 1
  plain <- hand_result()
  expect_message(writeEnrichment(plain, files[[1]], layout = "EnrichmentMap"),
                 "the result has no adjusted p-value, which EnrichmentMap needs", class = "velloria_message")
  back <- readEnrichment(files[[1]])
  expect_identical(back$pAdjust, plain$pValue)
  expect_identical(back$Phenotype, rep(1L, 7))
  # a chart: its EASE scores and Benjamini's adjustment
  chart <- suppressMessages(functionalChart(goList, goGenes))
  writeEnrichment(chart, files[[1]], layout = "EnrichmentMap")
  back <- readEnrichment(files[[1]])
  expect_identical(back$pValue, chart$pValue)
  expect_identical(back$pAdjust, chart$benjamini)
  expect_identical(back$genes, unname(chart$genes))
  # a term without a direction is written 1, with a warning that names it
  res$NES[[3]] <- NA
  expect_warning(writeEnrichment(res, files[[1]], layout = "EnrichmentMap"),
                 "1 term has no direction .* written with the phenotype 1: \"GO:0097190\"",
                 class = "velloria_warning")
})

test_that("EnrichmentMap's files refuse what they cannot carry", {
  res <- em_result()
  file <- tempfile(fileext = ".txt")
  comma <- res
  comma$genes[[1]] <- c("A", "B,C")
  renamed <- res
  renamed$description[[1]] <- "another name"
  cases <- list(
    list(quote(writeEnrichment(comma, file, layout = "EnrichmentMap")),
         "^`chart` has genes with a comma, which EnrichmentMap's gene lists cannot hold: \"B,C\""),
    list(quote(writeEnrichment(list(res, res), c(file, file), layout = "EnrichmentMap")),
         "^`chart` as a list of results must name every result"),
    list(quote(writeEnrichment(list(a = res, b = renamed), c(file, file), layout = "EnrichmentMap")),
         "^The results give different descriptions to the terms \"GO:0006915\""),
    list(quote(writeEnrichment(res, file, layout = "EnrichmentMap", gmt = 1)),
         "^`gmt` must be a single file path"),
    list(quote(writeEnrichment(list(a = res, b = res), file, layout = "EnrichmentMap")),
         "^`file` must be one file path per chart \\(2\\)"),
    list(quote(writeEnrichment(data.frame(a = 1), file, layout = "EnrichmentMap")),
         "^`chart` is in no layout known from its columns"),
    # the GMT would overwrite a result's file
    list(quote(writeEnrichment(res, file, layout = "EnrichmentMap", gmt = file)),
         "^`gmt` \\(.*\\) is also a file of the results"),
    list(quote(writeEnrichment(res, sub("\\.txt$", ".gmt", file), layout = "EnrichmentMap")),
         "is also a file of the results")
  )
  expect_user_errors(cases)
  expect_false(file.exists(file))
})
