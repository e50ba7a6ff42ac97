# Reading the result tables of the enrichment tools into the standard form.

msig_ids <- c("GOBP_APOPTOTIC_PROCESS", "GOBP_CELL_DEATH", "GOBP_APOPTOTIC_SIGNALING_PATHWAY",
              "GOBP_TRANSLATION", "GOBP_CYTOPLASMIC_TRANSLATION", "GOBP_RIBOSOME_BIOGENESIS",
              "GOBP_GLYCOLYTIC_PROCESS")
hand_padj <- c(3.5e-06, 0.0002333, 0.01167, 0.0014, 7e-09, 0.0014, 0.02)

# An S4 result that, like clusterProfiler's, gives its table by as.data.frame().
setClass("FakeEnrichResult", representation(result = "data.frame"))
suppressMessages(setMethod("as.data.frame", "FakeEnrichResult",
                           function(x, ...) x@result))
setClass("FakeOpaqueResult", representation(n = "numeric"))

test_that("every layout reads from its fixture into the same terms", {
  ora <- read.csv(fixture("clusterprofiler_enrichresult.csv"), row.names = 1)
  gost <- dget(fixture("gprofiler_gost.dput"))
  fgsea <- dget(fixture("fgsea_result.dput"))
  fgsea_text <- fgsea
  fgsea_text$leadingEdge <- vapply(fgsea$leadingEdge, paste, "", collapse = " ")
  enrichr_r <- read.delim(fixture("enrichr_GO_Biological_Process_2023_table.txt"))
  cases <- list(
    # input, layout, ids, descriptions, adjusted p-values, a carried column
    list(fixture("clusterprofiler_enrichresult.csv"), "clusterProfiler", hand_ids,
         hand_names, hand_padj, "GeneRatio"),
    list(ora, "clusterProfiler", hand_ids, hand_names, hand_padj, "qvalue"),
    list(new("FakeEnrichResult", result = ora), "clusterProfiler", hand_ids, hand_names,
         hand_padj, "BgRatio"),
    list(fixture("clusterprofiler_gsearesult.tsv"), "clusterProfilerGSEA", hand_ids,
         hand_names, hand_padj, "NES"),
    list(gost, "gProfiler", hand_ids, hand_names, rep(NA_real_, 7), "parents"),
    list(list(result = gost, meta = list()), "gProfiler", hand_ids, hand_names,
         rep(NA_real_, 7), "evidence_codes"),
    list(fixture("enrichr_GO_Biological_Process_2023_table.txt"), "Enrichr", hand_ids,
         hand_names, hand_padj, "Combined Score"),
    list(enrichr_r, "Enrichr", hand_ids, hand_names, hand_padj, "Odds.Ratio"),
    list(fixture("david_chart.txt"), "DAVID", hand_ids, hand_names, hand_padj, "Fold Enrichment"),
    list(fixture("enrichmentmap_generic.txt"), "EnrichmentMap", hand_ids, hand_names, hand_padj,
         "Phenotype"),
    list(fgsea, "fgsea", msig_ids, msig_ids, hand_padj, "NES"),
    list(fgsea_text, "fgsea", msig_ids, msig_ids, hand_padj, "ES")
  )
  for (case in cases) {
    info <- paste(case[[2]], class(case[[1]])[1])
    res <- readEnrichment(case[[1]])
    expect_identical(attr(res, "layout"), case[[2]], info = info)
    expect_identical(names(res)[1:6], c("id", "description", "pValue", "pAdjust", "nGenes", "genes"))
    expect_identical(res$id, case[[3]], info = info)
    expect_identical(res$description, case[[4]], info = info)
    expect_identical(res$pValue, hand_p, info = info)
    expect_equal(res$pAdjust, case[[5]], info = info)
    expect_identical(res$genes, hand_genes, info = info)
    expect_identical(res$nGenes, lengths(hand_genes), info = info)
    expect_true(case[[6]] %in% names(res), info = info)
  }
  # the DAVID chart keeps its other columns, the mapped ones are replaced
  david <- readEnrichment(fixture("david_chart.txt"))
  expect_identical(names(david)[-(1:6)], c("Category", "Count", "%", "List Total", "Pop Hits",
                                           "Pop Total", "Fold Enrichment", "Bonferroni", "FDR"))
  # a table of no known layout, its columns named by the caller
  custom <- readEnrichment(fixture("custom_table.csv"), id = "go_id", pValue = "p",
                           genes = "hits", sep = "|", description = "term_name",
                           pAdjust = "fdr")
  expect_identical(attr(custom, "layout"), "custom")
  expect_identical(custom[c("id", "description", "pValue", "genes")],
                   readEnrichment(ora)[c("id", "description", "pValue", "genes")])
  # the standard form reads as itself
  expect_identical(readEnrichment(custom)[1:6], custom[1:6])
  expect_identical(attr(readEnrichment(custom), "layout"), "velloria")
})

test_that("named columns override the layout, genes may come as a list", {
  ora <- read.csv(fixture("clusterprofiler_enrichresult.csv"), row.names = 1)
  res <- readEnrichment(ora, pValue = "p.adjust", description = "GeneRatio")
  expect_identical(res$pValue, ora$p.adjust)
  expect_identical(res$description, ora$GeneRatio)
  expect_identical(res$pAdjust, ora$p.adjust)
  # the bundled example: a table and a list of genes named by the ids
  go <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                       genes = goGenes)
  expect_identical(go$genes, unname(goGenes))
  expect_identical(go$description, goEnrichment$name)
  expect_identical(names(go)[-(1:6)], c("size", "count"))
  # an unnamed list goes by row
  byrow <- readEnrichment(hand_table(), id = "term", pValue = "p", genes = rev(hand_genes))
  expect_identical(byrow$genes, rev(hand_genes))
  # a carried column with a standard name is renamed, not lost
  t <- hand_table()
  t$nGenes <- 99L
  expect_identical(readEnrichment(t, id = "term", pValue = "p", genes = "members",
                                  sep = ",")$nGenes.1, rep(99L, 7))
})

test_that("genes are split, trimmed, deduplicated, and numbers stay whole", {
  t <- data.frame(id = c("a", "b", "c"), p = c(0.1, 0.2, 0.3),
                  g = c(" X ; Y;X;;NA ", "Z", "Y ;  W"), stringsAsFactors = FALSE)
  expect_identical(readEnrichment(t, id = "id", pValue = "p", genes = "g", sep = ";")$genes,
                   list(c("X", "Y", "NA"), "Z", c("Y", "W")))
  # Entrez ids: a numeric column (one gene per row) and a list of numbers
  t$g <- c(100000, 5290, 1e6)
  expect_identical(readEnrichment(t, id = "id", pValue = "p", genes = "g", sep = ";")$genes,
                   list("100000", "5290", "1000000"))
  t$g <- I(list(c(100000, 7157), 5290L, c(2e5, NA)))
  expect_identical(readEnrichment(t, id = "id", pValue = "p", genes = "g")$genes,
                   list(c("100000", "7157"), "5290", "200000"))
  # " " splits at any run of white space
  t$g <- c("A  B\tC", "D", "E F")
  expect_identical(readEnrichment(t, id = "id", pValue = "p", genes = "g", sep = " ")$genes,
                   list(c("A", "B", "C"), "D", c("E", "F")))
})

test_that("terms without genes are left out with a message, the rest unchanged", {
  genes <- hand_genes
  genes[[2]] <- character(0)
  t <- hand_table(genes = genes)
  t$members[5] <- NA
  msg <- NULL
  res <- withCallingHandlers(
    readEnrichment(t, id = "term", pValue = "p", genes = "members", sep = ","),
    velloria_message = function(m) {
      msg <<- conditionMessage(m)
      invokeRestart("muffleMessage")
    })
  expect_identical(msg, paste0("`x`: 2 of 7 terms have no list genes in column \"members\" ",
                               "and are left out: \"GO:0008219\", \"GO:0002181\".\n"))
  expect_identical(res$id, hand_ids[-c(2, 5)])
  expect_identical(res$pValue, hand_p[-c(2, 5)])
  expect_identical(res$genes, hand_genes[-c(2, 5)])
})

test_that("bad input stops with a message naming the column or argument", {
  ora <- read.csv(fixture("clusterprofiler_enrichresult.csv"), row.names = 1)
  gost <- dget(fixture("gprofiler_gost.dput"))
  two_queries <- rbind(gost, transform(gost, query = "query_2"))
  dup <- ora[c(1, 2, 1), ]
  p_text <- transform(ora, pvalue = c("1e-6", "abc", rep("0.1", 5)))
  cases <- list(
    list(list(data.frame(a = 1, b = 2)), "`x` is in no layout known from its columns (\"a\", \"b\")"),
    list(list(ora[names(ora) != "geneID"], layout = "clusterProfiler"),
         "`x` lacks the column \"geneID\" of the clusterProfiler layout."),
    list(list(gost[names(gost) != "intersection"], layout = "gProfiler"),
         "lacks the column \"intersection\" of the gProfiler layout (run gost() with evcodes = TRUE"),
    list(list(ora, pValue = "pv"), "`x` has no column \"pv\" (named by `pValue`)."),
    list(list(ora, id = 3), "`id` must be NULL or the name of a column, not 3."),
    list(list(dup), "`x` has duplicated term ids in column \"ID\": \"GO:0006915\"."),
    list(list(two_queries), "several results in column \"query\": split it by that column"),
    list(list(p_text), "column \"pvalue\" must hold p-values, numbers in [0, 1]; row 2 holds \"abc\""),
    list(list(transform(ora, pvalue = c(NA, hand_p[-1]))),
         "1 row has no value in column \"pvalue\", which must hold p-values, numbers in [0, 1]: row 1 (term \"GO:0006915\")"),
    list(list(transform(ora, pvalue = c(hand_p[-7], 1.5))), "row 7 holds 1.5"),
    list(list(transform(ora, pvalue = c(-0.1, hand_p[-1]))), "row 1 holds -0.1"),
    list(list(data.frame(GO = c("GO:1", "GO:2"), LogP = c(-3, 0.5), Hits = "A|B")),
         "column \"LogP\" must hold log10 p-values, numbers <= 0; row 2 holds 0.5"),
    list(list(transform(ora, p.adjust = c(NA, 2, hand_p[-(1:2)]))),
         "column \"p.adjust\" must hold p-values, numbers in [0, 1] or NA; row 2 holds 2"),
    list(list(transform(ora, ID = c(NA, hand_ids[-1]))), "1 missing or empty term ids in column \"ID\" (rows 1)"),
    list(list(42), "`x` must be an enrichment result"),
    list(list(file.path(tempdir(), "no-such-result.txt")), "no file \""),
    list(list(new("FakeOpaqueResult", n = 1)), "`x`, a FakeOpaqueResult, could not be turned into a data frame"),
    list(list(ora, layout = "GOrilla"), "`layout` must be one of \"auto\", \"velloria\""),
    list(list(ora, sep = ""), "`sep` must be a single non-empty string"),
    list(list(hand_table(), id = "term", pValue = "p", genes = list("A")),
         "`genes` must be named by the term ids or hold one gene vector per row (7), not 1."),
    list(list(hand_table(), id = "term", pValue = "p", genes = list(x = "A")),
         "`genes` has no gene vector for 7 terms of `x`")
  )
  for (case in cases) {
    e <- tryCatch(do.call("readEnrichment", case[[1]]), error = identity)
    expect_s3_class(e, "velloria_error")
    expect_true(grepl(case[[2]], conditionMessage(e), fixed = TRUE),
                info = paste(conditionMessage(e), "| expected:", case[[2]]))
    expect_identical(as.character(conditionCall(e)[[1]]), "readEnrichment")
  }
})

test_that("each layout record is recognised from its own columns, and its errors name them", {
  layouts <- velloria:::enrichment_layouts
  known <- Filter(function(l) length(l$columns) > 0L, layouts)
  expect_identical(setdiff(names(layouts), names(known)), "custom")
  for (name in names(known)) {
    layout <- known[[name]]
    cols <- layout$columns
    ids <- c("t1", "t2")
    table <- data.frame(row.names = 1:2)
    table[[cols[["id"]]]] <- ids
    if (!identical(cols[["description"]], cols[["id"]])) table[[cols[["description"]]]] <- c("one", "two")
    scale <- if (isTRUE(layout$log10)) log10 else identity
    table[[cols[["pValue"]]]] <- scale(c(0.01, 0.02))
    if ("pAdjust" %in% names(cols)) table[[cols[["pAdjust"]]]] <- scale(c(0.02, 0.04))
    table[[cols[["genes"]]]] <- paste("A", "B", sep = layout$sep %||% " ")
    for (extra in layout$signature) table[[extra]] <- "x"
    res <- readEnrichment(table)
    expect_identical(attr(res, "layout"), name, info = name)
    expect_identical(res$id, ids, info = name)
    expect_equal(res$pValue, c(0.01, 0.02), info = name)
    expect_identical(res$genes, list(c("A", "B"), c("A", "B")), info = name)
    e <- tryCatch(readEnrichment(table[names(table) != cols[["genes"]]], layout = name),
                  error = identity)
    expect_s3_class(e, "velloria_error")
    expect_match(conditionMessage(e), sprintf("lacks the column \"%s\" of the %s layout",
                                              cols[["genes"]], name), fixed = TRUE, info = name)
  }
  # the help page's table has a row per layout, read from the same records
  table_rd <- velloria:::enrichment_layouts_doc()
  for (name in names(layouts)) expect_match(table_rd, sprintf("\\code{\"%s\"}", name), fixed = TRUE)
})

test_that("GSEApy's, GOATOOLS' and g:Profiler's web tables read from their own files", {
  # GSEApy's over-representation table read by read.delim(check.names = FALSE),
  # the pandas index its first, unnamed, column
  gseapy_ora <- read.delim(fixture("gseapy_enrichr_two_libraries.tsv"), check.names = FALSE)
  gseapy_ora <- gseapy_ora[gseapy_ora$Gene_set == "GO_Biological_Process_2023", ]
  expect_identical(names(gseapy_ora)[[1]], "")
  cases <- list(
    # input, layout, adjusted p-values, a carried column and its first value
    list(fixture("gseapy_prerank_res2d.csv"), "GSEApy", hand_padj, "NES", 2.1),
    list(gseapy_ora, "Enrichr", hand_padj, "Gene_set", "GO_Biological_Process_2023"),
    list(fixture("goatools_results.tsv"), "GOATOOLS", hand_padj, "p_bonferroni", 7e-06),
    list(fixture("gprofiler_web_download.csv"), "gProfilerCSV", rep(NA_real_, 7),
         "term_size", 1800L)
  )
  for (case in cases) {
    info <- case[[2]]
    res <- readEnrichment(case[[1]])
    expect_identical(attr(res, "layout"), case[[2]], info = info)
    expect_identical(res$id, hand_ids, info = info)
    expect_identical(res$description, hand_names, info = info)
    expect_identical(res$pValue, hand_p, info = info)
    expect_equal(res$pAdjust, case[[3]], info = info)
    expect_identical(res$genes, hand_genes, info = info)
    expect_identical(res[[case[[4]]]][[1]], case[[5]], info = info)
    expect_false(any(names(res) == ""), info = info)
  }
})

test_that("Excel workbooks are read with readxl, the first sheet unless `sheet` says", {
  skip_if_not_installed("readxl")
  path <- fixture("goatools_results.xlsx")
  goea <- readEnrichment(path)
  expect_identical(attr(goea, "layout"), "GOATOOLS")
  expect_identical(goea$id, hand_ids)
  expect_identical(goea$pValue, hand_p)
  # the sheet has p_bonferroni and no p_fdr_bh
  expect_equal(goea$pAdjust, pmin(1, hand_p * 7))
  expect_identical(goea$genes, hand_genes)
  for (sheet in list("kegg", 2)) {
    kegg <- readEnrichment(path, sheet = sheet, id = "pathway", pValue = "p", genes = "genes",
                           sep = " ", description = "title")
    expect_identical(kegg$id, c("04110", "04115"))
    expect_identical(kegg$pValue, c(0.001, 0.02))
  }
  e <- tryCatch(readEnrichment(path, sheet = "GO_BP"), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "could not be read as an Excel workbook (sheet \"GO_BP\")",
               fixed = TRUE)
})

test_that("an Excel workbook without readxl says what is missing", {
  local_replaced_binding("readxl_available", function() FALSE, "velloria")
  e <- tryCatch(readEnrichment(fixture("goatools_results.xlsx")), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "is an Excel workbook, and reading one needs the package readxl, which is not installed",
               fixed = TRUE)
})

test_that("stacked results are named by their column, or read as one with `split`", {
  path <- fixture("gseapy_enrichr_two_libraries.tsv")
  e <- tryCatch(readEnrichment(path), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), paste0(
    "duplicated term ids in column \"Term\": \"GO:0006915\", \"GO:0008219\", \"GO:0097190\"; ",
    "the table holds several results in column \"Gene_set\": split it by that column and pass ",
    "the parts as a named list to annotationClusters(), or read them as one result with ",
    "`split = \"Gene_set\"`."), fixed = TRUE)
  both <- readEnrichment(path, split = "Gene_set")
  expect_identical(both$id, c(paste0("GO_Biological_Process_2023:", hand_ids),
                              paste0("GO_Biological_Process_2021:", hand_ids[1:3])))
  expect_identical(both$description, hand_names[c(1:7, 1:3)])
  expect_identical(both$Gene_set, rep(c("GO_Biological_Process_2023", "GO_Biological_Process_2021"),
                                      c(7, 3)))
  expect_identical(both$genes, hand_genes[c(1:7, 1:3)])
  # annotationClusters() passes `split` on
  ac <- annotationClusters(path, split = "Gene_set")
  expect_identical(ac$terms$id, both$id)
  e <- tryCatch(readEnrichment(path, split = "library"), error = identity)
  expect_match(conditionMessage(e), "has no column \"library\" (named by `split`)", fixed = TRUE)
})

test_that("a table of no known layout lists every column and the closest layout", {
  gost <- dget(fixture("gprofiler_gost.dput"))
  e <- tryCatch(readEnrichment(gost[names(gost) != "p_value"]), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), paste0(
    "`x` is in no layout known from its columns (",
    paste(sprintf("\"%s\"", setdiff(names(gost), "p_value")), collapse = ", "),
    "). Its columns match the gProfiler layout best (\"intersection_size\", \"term_id\", ",
    "\"term_name\", \"intersection\"), which also needs \"p_value\" (p-value): give the table ",
    "that column, or name its columns yourself: readEnrichment(x, id = , pValue = , genes = , ",
    "sep = )"), fixed = TRUE)
})

test_that("ids are text as written, other number columns are numbers", {
  kegg <- readEnrichment(fixture("kegg_pathways.tsv"), id = "pathway", pValue = "p",
                         genes = "genes", sep = " ", description = "title")
  expect_identical(kegg$id, c("04110", "04115", "00010"))
  expect_identical(kegg$size, c(124L, 72L, 67L))
  expect_identical(kegg$pValue, c(0.001, 0.02, 0.03))
  # a file's columns keep the types R's reader gave them before
  gost <- dget(fixture("gprofiler_gost.dput"))
  gost <- gost[vapply(gost, is.atomic, TRUE)]
  path <- tempfile(fileext = ".csv")
  write.csv(gost, path, row.names = FALSE)
  expect_identical(readEnrichment(path)[c("significant", "term_size", "precision")],
                   gost[c("significant", "term_size", "precision")])
})

test_that("numbers written in full read as the same doubles; long numerals stay text", {
  path <- tempfile(fileext = ".tsv")
  on.exit(unlink(path))
  writeLines(c("id\tp\tgenes\tratio\tbig\tlong\tentry",
               "a\t0.10000000000000001\tX\t66.666666666666671\t1e+300\t0.123456789012345678\t12345678901234567",
               "b\t0.2\tY\t50\t2.5\t0.5\t7"), path)
  res <- readEnrichment(path, id = "id", pValue = "p", genes = "genes")
  expect_identical(res$pValue, c(0.1, 0.2))
  expect_identical(res$ratio, c(200 / 3, 50))
  expect_identical(res$big, c(1e300, 2.5))
  # 18 significant digits, and a whole number of 17 digits (an id), as written
  expect_identical(res$long, c("0.123456789012345678", "0.5"))
  expect_identical(res$entry, c("12345678901234567", "7"))
})

test_that("Enrichr's parentheses give the id only when they hold an identifier", {
  res <- readEnrichment(fixture("enrichr_mixed_libraries_table.txt"))
  expect_identical(res$id, c("GO:0006915", "R-HSA-109581", "hsa04115", "WP254", "HP:0002715",
                             "MP:0001648", "Cell cycle (human)", "TNF signaling (Homo sapiens)"))
  expect_identical(res$description, c("apoptotic process", "Apoptosis", "p53 signaling pathway",
                                      "Apoptosis", "Abnormality of the immune system",
                                      "abnormal apoptosis", "Cell cycle (human)",
                                      "TNF signaling (Homo sapiens)"))
})

test_that("p-values written as text, factors or with decimal commas read as numbers", {
  text <- readEnrichment(fixture("text_p_values.csv"), id = "set", pValue = "p", pAdjust = "fdr",
                         genes = "members", sep = "/")
  expect_identical(text$pValue, c(1.2e-5, 1e-300, 0.03))
  expect_identical(text$pAdjust, c(3e-5, 1e-300, 0.05))
  factors <- read.csv(fixture("clusterprofiler_enrichresult.csv"), row.names = 1,
                      colClasses = "character", stringsAsFactors = TRUE)
  factors[] <- lapply(factors, factor)
  expect_identical(readEnrichment(factors)$pValue, hand_p)
  # write.csv2(): ";" between the fields, "," the decimal mark
  csv2 <- readEnrichment(fixture("clusterprofiler_enrichresult_csv2.csv"))
  expect_identical(attr(csv2, "layout"), "clusterProfiler")
  expect_identical(csv2$pValue, hand_p[1:2])
  expect_identical(csv2$pAdjust, hand_padj[1:2])
  expect_identical(csv2$qvalue, c(2.8e-06, 0.0001866))
})

test_that("files R cannot read as a table, and doubled headers, stop with what is wrong", {
  two_charts <- read.delim(fixture("david_two_charts.txt"))
  cases <- list(
    list(fixture("empty_result.txt"), "File \"%s\" is empty: it holds no table."),
    list(fixture("enrichresult.rds"),
         "File \"%s\" is a binary file, not a text table (tab- or comma-separated) or an Excel workbook: it holds a NUL byte on line"),
    list(fixture("clusterprofiler_ragged.tsv"),
         "File \"%s\" is ragged: line 3 has 8 fields where the header has 9."),
    list(fixture("david_two_charts.txt"),
         "File \"%s\" repeats its header line at line 5: it holds several tables one after another"),
    list(two_charts, "`x`: row 3 repeats the header (its column \"PValue\" holds \"PValue\")")
  )
  for (case in cases) {
    e <- tryCatch(readEnrichment(case[[1]]), error = identity)
    expect_s3_class(e, "velloria_error")
    expected <- if (is.character(case[[1]])) sprintf(case[[2]], case[[1]]) else case[[2]]
    expect_match(conditionMessage(e), expected, fixed = TRUE)
    expect_identical(as.character(conditionCall(e)[[1]]), "readEnrichment")
  }
})

test_that("Excel's Unicode text (UTF-16) and Mac text read; a gzip file cut short is an error", {
  path <- fixture("david_chart.txt")
  want <- readEnrichment(path)
  text <- readChar(path, file.size(path), useBytes = TRUE)
  utf16 <- tempfile(fileext = ".txt")
  gz <- tempfile(fileext = ".txt.gz")
  on.exit(unlink(c(utf16, gz)))
  writeBin(c(as.raw(c(0xff, 0xfe)), iconv(gsub("\r?\n", "\r\n", text), "UTF-8", "UTF-16LE",
                                          toRaw = TRUE)[[1]]), utf16)
  expect_message(back <- readEnrichment(utf16), "is UTF-16 .*: read as UTF-16LE",
                 class = "velloria_message")
  # the same result; only the record of the file read differs
  expect_identical(back, want, ignore_attr = "provenance")
  # Excel's "Tab delimited Text" on a Mac ends its lines with a lone CR
  writeBin(charToRaw(gsub("\r?\n", "\r", text)), utf16)
  expect_identical(readEnrichment(utf16), want, ignore_attr = "provenance")
  con <- gzfile(gz, "wb")
  writeBin(charToRaw(text), con)
  close(con)
  expect_identical(readEnrichment(gz), want, ignore_attr = "provenance")
  bytes <- readBin(gz, "raw", file.size(gz))
  writeBin(bytes[seq_len(length(bytes) - 5L)], gz)
  expect_error(readEnrichment(gz), sprintf("^File \"%s\" is a damaged gzip file", gz),
               class = "velloria_error")
})

test_that("Latin-1 text is read as such, and DAVID's terms split where they should", {
  path <- fixture("david_chart_latin1.txt")
  want_id <- c("GO:0006915", "KW-0225")
  want_description <- c("apoptotic process", "Sj\u00f6gren syndrome - d\u00e9j\u00e0 vu")
  expect_message(detected <- readEnrichment(path), "is not UTF-8: read as CP1252",
                 class = "velloria_message")
  expect_message(from_table <- readEnrichment(read.delim(path)),
                 "`x` holds text that is not UTF-8 in column \"Term\": read as CP1252",
                 class = "velloria_message")
  declared <- expect_silent(readEnrichment(path, encoding = "latin1"))
  for (res in list(detected, from_table, declared)) {
    expect_identical(res$id, want_id)
    expect_identical(res$description, want_description)
    expect_true(all(validUTF8(res$description)))
  }
  # the decoded descriptions print and draw
  three <- rbind(from_table, from_table, from_table)
  three$id <- paste0(three$id, "-", rep(1:3, each = 2))
  three$genes <- rep(list(c("FAS", "TNF", "BAX", "CASP3")), 6)
  ac <- annotationClusters(three)
  expect_output(print(ac), want_description[[2]], fixed = TRUE)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off(), add = TRUE)
  expect_no_error(plotEnrichmentMap(ac))
  expect_no_error(print(plotAnnotationHeatmap(ac)))
  e <- tryCatch(readEnrichment(path, encoding = "no-such-encoding"), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "cannot be read as encoding \"no-such-encoding\"", fixed = TRUE)
})

# Metascape's files hold the terms of three of its clusters (GROUP_ID):
# apoptosis (GO, KEGG, Reactome), translation (GO, Reactome) and glycolysis.
metascape_ids <- c("GO:0006915", "hsa04210", "R-HSA-109581", "GO:0006412", "GO:0000184",
                   "R-HSA-72695", "GO:0006096")
metascape_log_p <- c(-8, -7.25, -6, -12, -10, -9, -4.5)
metascape_log_q <- c(-5.5, -5, -4, -9.5, -7.75, -7, -2.25)
metascape_genes <- list(c("CASP3", "CASP8", "CASP9", "BAX", "BCL2", "FAS"),
                        c("CASP3", "CASP8", "CASP9", "BAX", "BCL2", "FAS", "TNF"),
                        c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
                        c("RPL3", "RPL4", "RPS6", "RPS3", "EEF2"),
                        c("RPL3", "RPL4", "RPS6", "RPS3", "UPF1"),
                        c("RPS6", "RPS3", "EIF2S1", "RPL3"), c("HK1", "PFKM", "PKM"))

test_that("Metascape's _FINAL_GO.csv and metascape_result.xlsx read by their columns", {
  csv <- fixture("metascape_FINAL_GO.csv")
  # as Metascape writes it: a byte-order mark, CRLF line ends, quoted commas
  bytes <- readBin(csv, "raw", file.size(csv))
  expect_identical(bytes[1:3], as.raw(c(0xef, 0xbb, 0xbf)))
  expect_true(grepl("\r\nGO:0000184,\"nuclear-transcribed mRNA catabolic process, nonsense",
                    rawToChar(bytes[-(1:3)]), fixed = TRUE))
  cases <- list(
    # file, layout, the column of Entrez ids and its first value
    list(csv, "Metascape", "GeneID", "836|841|842|581|596|355"),
    list(fixture("metascape_result.xlsx"), "MetascapeXLSX", "Genes", "836,841,842,581,596,355")
  )
  for (case in cases) {
    info <- case[[2]]
    if (info == "MetascapeXLSX") {
      skip_if_not_installed("readxl")
      # the workbook's first sheet annotates the genes: its sheet "Enrichment" is read
      expect_message(res <- readEnrichment(case[[1]]), paste(
        "`x`: 3 of 10 rows are Metascape's cluster summaries (GroupID \"N_Summary\"),",
        "not terms, and are left out."), fixed = TRUE, class = "velloria_message")
    } else {
      res <- expect_silent(readEnrichment(case[[1]]))
    }
    expect_identical(attr(res, "layout"), case[[2]], info = info)
    expect_identical(res$id, metascape_ids, info = info)
    expect_identical(res$description[5:6], c(
      "nuclear-transcribed mRNA catabolic process, nonsense-mediated decay",
      "Formation of the ternary complex, and subsequently, the 43S complex"), info = info)
    expect_equal(res$pValue, 10^metascape_log_p, tolerance = 1e-14, info = info)
    expect_identical(res$pValue[c(1, 4)], c(1e-8, 1e-12), info = info)
    expect_equal(res$pAdjust, 10^metascape_log_q, tolerance = 1e-14, info = info)
    expect_identical(res$genes, metascape_genes, info = info)
    expect_identical(res$metascapeGroup, c(1L, 1L, 1L, 2L, 2L, 2L, 3L), info = info)
    expect_identical(names(res)[7], "metascapeGroup", info = info)
    # the log10 p-values stay as written, the Entrez ids as a column of text
    expect_identical(res$LogP, metascape_log_p, info = info)
    expect_identical(res$`Log(q-value)`, metascape_log_q, info = info)
    expect_identical(res[[case[[3]]]][[1]], case[[4]], info = info)
  }
  # another sheet when `sheet` names it: the gene annotation is no result
  e <- tryCatch(readEnrichment(fixture("metascape_result.xlsx"), sheet = "Annotation"),
                error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "is in no layout known from its columns (\"MyList\"",
               fixed = TRUE)
})

test_that("a multi-list _FINAL_GO.csv keeps each list's columns; LogP is the p-value", {
  res <- readEnrichment(fixture("metascape_two_lists_FINAL_GO.csv"))
  expect_identical(attr(res, "layout"), "Metascape")
  expect_equal(res$pValue, 10^metascape_log_p, tolerance = 1e-14)
  expect_identical(res$genes, metascape_genes)
  expect_identical(res[c("_MEMBER_up", "_MEMBER_down")],
                   data.frame(`_MEMBER_up` = c(1L, 1L, 1L, 0L, 0L, 0L, 1L),
                              `_MEMBER_down` = c(0L, 1L, 0L, 1L, 1L, 1L, 0L), check.names = FALSE))
  expect_identical(res$`_LogP_down`, c(0, -2.3, -0.4, -11.5, -9.8, -8.7, 0))
  expect_identical(res$`_LogP_up`[1:2], c(-8.5, -6.1))
  # one list's p-values, from its column of log10 p-values
  down <- readEnrichment(fixture("metascape_two_lists_FINAL_GO.csv"), pValue = "_LogP_down")
  expect_equal(down$pValue, 10^res$`_LogP_down`, tolerance = 1e-14)
  expect_identical(down$LogP, metascape_log_p)
})

test_that("LogP beyond the range of doubles gives the smallest normal double, not 0", {
  table <- data.frame(GO = c("GO:0006915", "GO:0008219", "GO:0097190", "GO:0006412"),
                      LogP = c(-300, -400, -Inf, -5), `Log(q-value)` = c(-298, NA, -330, -3),
                      Hits = c("CASP3|CASP8|CASP9|BAX|FAS", "CASP3|CASP8|CASP9|BAX|FAS|TNF",
                               "CASP3|CASP8|CASP9|BAX", "RPL3|RPL4|RPS6"), check.names = FALSE)
  messages <- character(0)
  res <- withCallingHandlers(readEnrichment(table), velloria_message = function(m) {
    messages <<- c(messages, conditionMessage(m))
    invokeRestart("muffleMessage")
  })
  tiny <- .Machine$double.xmin
  expect_identical(res$pValue, c(1e-300, tiny, tiny, 1e-5))
  expect_identical(res$pAdjust, c(1e-298, NA, tiny, 1e-3))
  expect_identical(res$LogP, table$LogP)
  expect_identical(messages, c(
    paste("`x`: 2 terms have a value below -307.65 in column \"LogP\", beyond the range of",
          "doubles: they are read as the p-value 2.23e-308 (the column keeps the value).\n"),
    paste("`x`: 1 term has a value below -307.65 in column \"Log(q-value)\", beyond the range",
          "of doubles: it is read as the p-value 2.23e-308 (the column keeps the value).\n")))
  # no p-value of 0, so nothing is taken for a permutation test's resolution:
  # the apoptosis cluster scores the mean of 300, 307.65 and 307.65
  expect_no_message(ac <- annotationClusters(res), message = "p-value of 0")
  expect_equal(ac$score, (300 - 2 * log10(tiny)) / 3)
})

test_that("velloria's clusters of a Metascape result fall within Metascape's own", {
  res <- readEnrichment(fixture("metascape_FINAL_GO.csv"))
  ac <- annotationClusters(res)
  groups <- lapply(ac$clusters, function(members) unique(res$metascapeGroup[members]))
  # translation (GROUP_ID 2) first, by its enrichment score, then apoptosis
  expect_identical(groups, list(2L, 1L))
  expect_identical(ac$terms$metascapeGroup, res$metascapeGroup)
})

test_that("the GSEA score and the fold enrichment come from the columns the tools name them by", {
  score_values <- velloria:::score_values
  two <- function(...) data.frame(id = c("a", "b"), ..., check.names = FALSE)
  cases <- list(
    # table, score, its values
    list(two(`normalized enrichment score` = c(1, -1)), "nes", c(1, -1)),
    # the normalised score before the raw one, wherever its column stands
    list(two(ES = c(0.4, -0.6), NES = c(1.5, -2)), "nes", c(1.5, -2)),
    # a NES column without a number gives way to the raw score
    list(two(NES = c(NA, NA), enrichmentScore = c(0.4, -0.6)), "nes", c(0.4, -0.6)),
    list(two(NES = c("1.5", "n/a")), "nes", c(1.5, NA)),
    list(two(Enrichment = c(2, 5)), "nes", NULL),
    list(two(`Fold Enrichment` = c(3, 4)), "foldEnrichment", c(3, 4)),
    list(two(Enrichment = c(2, 5), foldEnrichment = c(3, 4)), "foldEnrichment", c(3, 4)),
    # GOATOOLS' `enrichment` says "e" or "p" (enriched, purified): no fold
    list(two(enrichment = c("e", "p")), "foldEnrichment", NULL),
    list(two(NES = c(1, 2)), "foldEnrichment", NULL),
    # EnrichmentMap's phenotype is a direction only as 1 and -1: group codes
    # in a column of that name are none
    list(two(Phenotype = c(1, -1)), "nes", c(1, -1)),
    list(two(Phenotype = c(NA, -1)), "nes", c(NA, -1)),
    list(two(Phenotype = c(0, 1)), "nes", NULL),
    list(two(Phenotype = c(2, 1)), "nes", NULL)
  )
  for (case in cases) {
    expect_identical(score_values(case[[1]], case[[2]]), case[[3]],
                     info = paste(case[[2]], toString(names(case[[1]]))))
  }
  # the tools' own files, through readEnrichment(), which keeps the columns
  files <- list(
    list("clusterprofiler_gsearesult.tsv", "nes", c(2.1, 1.95)),
    list("gseapy_prerank_res2d.csv", "nes", c(2.1, 1.95)),
    list("david_chart.txt", "foldEnrichment", c(1.47, 1.47)),
    list("metascape_FINAL_GO.csv", "foldEnrichment", c(12.5, 38.2)),
    list("goatools_results.tsv", "foldEnrichment", NULL)
  )
  for (file in files) {
    values <- score_values(suppressMessages(readEnrichment(fixture(file[[1]]))), file[[2]])
    expect_identical(utils::head(values, 2), file[[3]], info = file[[1]])
  }
  expect_error(score_values(two(NES = 1:2), "direction"))
})
