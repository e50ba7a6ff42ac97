# The command line as a pipeline calls it: the installed script on files,
# its standard output, standard error and exit status.

script <- system.file("exec", "velloria", package = "velloria")

test_that("the script is installed with the package, and runs", {
  expect_true(nzchar(script))
  expect_true(file.access(script, 1L) == 0L)
})

# Runs the installed script (or, with `rscript = TRUE`, Rscript -e
# 'velloria::velloriaMain()') in `dir` and gives its status, stdout and stderr.
run_velloria <- function(args, dir, rscript = FALSE) {
  out <- tempfile()
  err <- tempfile()
  on.exit(unlink(c(out, err)))
  command <- if (rscript) file.path(R.home("bin"), "Rscript") else script
  if (rscript) args <- c("-e", "velloria::velloriaMain()", args)
  status <- withr::with_dir(dir, system2(command, shQuote(args), stdout = out, stderr = err))
  list(status = status, stdout = readLines(out, encoding = "UTF-8"),
       stderr = readLines(err, encoding = "UTF-8"))
}

# The inputs of a pipeline: a GSEA result of another tool's layout, a gene
# list, a GMT collection, and damaged files.
pipeline_inputs <- function() {
  dir <- tempfile("pipeline")
  dir.create(dir)
  res <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                        genes = goGenes)
  res$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
  table <- res
  table$genes <- vapply(res$genes, paste, "", collapse = "/")
  write.table(table, file.path(dir, "result.tsv"), sep = "\t", quote = FALSE, row.names = FALSE)
  write.table(table[table$pValue < 1e-10, ], file.path(dir, "late.tsv"), sep = "\t",
              quote = FALSE, row.names = FALSE)
  genes <- c(goGenes[["GO:0008203"]][1:12], goGenes[["GO:0009615"]][1:8])
  writeLines(c("# a gene list", paste(genes[1:10], collapse = ", "), genes[-(1:10)]),
             file.path(dir, "list.txt"))
  sets <- goGenes
  attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
  writeGMT(sets, file.path(dir, "go.gmt"))
  writeGMT(sets, file.path(dir, "whole.gmt.gz"))
  writeBin(readBin(file.path(dir, "whole.gmt.gz"), "raw", 1e6)[1:300], file.path(dir, "cut.gmt.gz"))
  writeLines(c("a,b", "1,2"), file.path(dir, "damaged.tsv"))
  writeLines("x", file.path(dir, "a_file"))
  list(dir = dir, result = res, genes = genes, sets = sets)
}

inputs <- pipeline_inputs()
dir <- inputs$dir

test_that("cluster prints the table of clusters, as TSV or JSON, and nothing else", {
  run <- run_velloria(c("cluster", "result.tsv"), dir)
  expect_identical(run$status, 0L)
  expect_identical(run$stderr, character(0))
  want <- summary(annotationClusters(readEnrichment(file.path(dir, "result.tsv"))))
  got <- read.delim(text = run$stdout, stringsAsFactors = FALSE)
  expect_identical(got, want)
  run <- run_velloria(c("cluster", "--format", "json", "--kappaThreshold=0.4",
                        "--representative", "central", "--table", "terms", "result.tsv"), dir)
  expect_identical(run$status, 0L)
  want <- as.data.frame(annotationClusters(readEnrichment(file.path(dir, "result.tsv")),
                                           kappaThreshold = 0.4, representative = "central"),
                        sep = NULL)
  got <- jsonlite::fromJSON(run$stdout)
  expect_identical(got$id, want$id)
  expect_identical(got$cluster, want$cluster)
  expect_identical(got$representative, want$representative)
  expect_identical(got$genes, want$genes)
  expect_identical(got$score, want$score)
})

test_that("cluster --out writes every table, the GMT, Cytoscape's and EnrichmentMap's files", {
  out <- file.path(dir, "out")
  run <- run_velloria(c("cluster", "--out", out, "--direction", "split", "early=result.tsv",
                        "late.tsv"), dir)
  expect_identical(run$status, 0L)
  expect_identical(run$stdout, character(0))
  expect_match(run$stderr, "wrote 10 files into", all = FALSE)
  x <- list(early = readEnrichment(file.path(dir, "result.tsv")),
            late = readEnrichment(file.path(dir, "late.tsv")))
  ac <- annotationClusters(x, direction = "split")
  manifest <- jsonlite::fromJSON(file.path(out, "manifest.json"))
  expect_identical(manifest$clusters, length(ac$clusters))
  expect_identical(manifest$results, c("early", "late"))
  expect_setequal(unlist(manifest$files), setdiff(list.files(out), "manifest.json"))
  expect_identical(read.delim(file.path(out, "clusters.tsv"), stringsAsFactors = FALSE,
                              check.names = FALSE), summary(ac))
  net <- cytoscapeTables(ac)
  expect_identical(read.delim(file.path(out, "cytoscape_edges.tsv"), stringsAsFactors = FALSE),
                   net$edges)
  expect_identical(read.delim(file.path(out, "cytoscape_nodes.tsv"),
                              stringsAsFactors = FALSE)$cluster, net$nodes$cluster)
  clusters <- readGMT(file.path(out, "clusters.gmt"))
  expect_identical(names(clusters), ac$terms$id[ac$representative])
  attr(clusters, "description") <- NULL
  attr(clusters, "provenance") <- NULL
  expect_identical(unname(clusters), lapply(ac$clusters, function(rows)
    unique(unlist(ac$terms$genes[rows]))))
  # EnrichmentMap's file of each condition, the direction kept
  late <- readEnrichment(file.path(out, "enrichmentmap_late.txt"))
  expect_identical(late$id, x$late$id)
  expect_identical(late$Phenotype, as.integer(sign(x$late$NES)))
  expect_true(all(late$id %in% names(readGMT(file.path(out, "enrichmentmap.gmt")))))
  if (requireNamespace("igraph", quietly = TRUE)) {
    expect_true(file.exists(file.path(out, "report.html")))
  }
})

test_that("chart prints DAVID's chart of a gene list; cluster --sets clusters the chart", {
  chart <- suppressMessages(functionalChart(inputs$genes, inputs$sets))
  file <- tempfile(fileext = ".txt")
  writeEnrichment(chart, file)
  run <- run_velloria(c("chart", "--sets", "go.gmt", "list.txt"), dir)
  expect_identical(run$status, 0L)
  expect_identical(run$stdout, readLines(file))
  # two lists, named, as JSON
  run <- run_velloria(c("chart", "--sets", "go.gmt", "--format", "json", "--easeThreshold", "1",
                        "a=list.txt", "b=list.txt"), dir)
  got <- jsonlite::fromJSON(run$stdout)
  expect_identical(names(got), c("a", "b"))
  expect_identical(got$b$id, functionalChart(inputs$genes, inputs$sets, easeThreshold = 1)$id)
  out <- file.path(dir, "from-list")
  run <- run_velloria(c("cluster", "--sets", "go.gmt", "--out", out, "--write",
                        "chart,clusters", "list.txt"), dir)
  expect_identical(run$status, 0L)
  expect_setequal(list.files(out), c("chart.txt", "clusters.tsv", "manifest.json"))
  expect_identical(read.delim(file.path(out, "clusters.tsv"), stringsAsFactors = FALSE),
                   summary(annotationClusters(chart)))
})

test_that("bad input ends with a line on stderr and a non-zero status, nothing on stdout", {
  cases <- list(
    # arguments, status, a pattern of standard error
    list(character(0), 2L, "^velloria: error: no command given"),
    list("frobnicate", 2L, "no command \"frobnicate\": the commands are chart, cluster and help"),
    list(c("cluster", "--kappa", "0.3", "result.tsv"), 2L,
         "unknown option \"--kappa\" \\(did you mean --kappaThreshold or --kappaDigits\\?\\)"),
    list(c("cluster", "--kappaThreshold", "high", "result.tsv"), 2L,
         "\"--kappaThreshold\" needs a number, not \"high\""),
    list(c("cluster", "result.tsv", "--method"), 2L, "\"--method\" needs a value"),
    list(c("cluster", "--format", "xml", "result.tsv"), 2L, "--format takes tsv or json"),
    list(c("cluster", "--write", "clusters,pictures", "--out", "o", "result.tsv"), 2L,
         "--write takes .*; not \"pictures\""),
    list(c("cluster", "--help", "--help"), 2L, "\"--help\" is given twice"),
    list(c("chart", "list.txt"), 2L, "--sets GMT is needed for gene lists"),
    list(c("cluster"), 2L, "no result file given"),
    list(c("cluster", "--kappaThreshold", "3", "result.tsv"), 1L,
         "error: `kappaThreshold` must be a single number from -1 to 1 \\(kappa's range\\), not 3"),
    list(c("cluster", "--method", "louvain", "result.tsv"), 1L, "`method` must be one of"),
    list(c("cluster", "missing.tsv"), 1L, "No result file \"missing.tsv\" exists"),
    list(c("cluster", "damaged.tsv"), 1L, "is in no layout known from its columns"),
    list(c("chart", "--sets", "cut.gmt.gz", "list.txt"), 1L, "is a damaged gzip file"),
    list(c("chart", "--sets", "go.gmt", "missing.txt"), 1L, "No gene list file \"missing.txt\""),
    list(c("cluster", "--out", "a_file", "result.tsv"), 1L, "--out \"a_file\" is a file, not a folder"),
    # names that would write one file over another
    list(c("cluster", "a b=result.tsv", "a_b=result.tsv"), 2L, "two result files have the name \"a_b\""),
    list(c("cluster", "--method", "metascape", "--minCount", "NULL", "result.tsv"), 1L, "`minCount` must be")
  )
  for (case in cases) {
    run <- run_velloria(case[[1]], dir)
    info <- paste(case[[1]], collapse = " ")
    expect_identical(run$status, case[[2]], info = info)
    expect_identical(run$stdout, character(0), info = info)
    expect_match(paste(run$stderr, collapse = "\n"), case[[3]], info = info)
  }
})

test_that("--help documents each command on stdout; Rscript -e runs the same", {
  for (args in list("--help", c("help", "chart"), c("cluster", "--help"))) {
    run <- run_velloria(args, dir)
    expect_identical(run$status, 0L)
    expect_identical(run$stderr, character(0))
    expect_match(run$stdout[[1]], "^Usage: velloria")
  }
  expect_true(any(grepl("--kappaThreshold NUMBER", run$stdout, fixed = TRUE)))
  run <- run_velloria(c("cluster", "--help"), dir, rscript = TRUE)
  expect_identical(run$status, 0L)
  expect_match(run$stdout[[1]], "^Usage: velloria cluster")
  run <- run_velloria(c("cluster", "--nope", "result.tsv"), dir, rscript = TRUE)
  expect_identical(run$status, 2L)
  # in an R session, the status is returned and R goes on
  said <- capture.output(status <- velloriaMain(c("cluster", "--kappaThreshhold", "0.3"),
                                                exit = FALSE), type = "message")
  expect_identical(status, 2L)
  expect_match(said[[1]], "unknown option \"--kappaThreshhold\" \\(did you mean --kappaThreshold\\?\\)")
})
