# The provenance of a clustering: each input's source as its reader
# recorded it, and what made the clusters, in the result and in print().

prov_genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]][1:15]))

prov_sets <- function() {
  sets <- goGenes
  attr(sets, "description") <- stats::setNames(goEnrichment$name, goEnrichment$id)
  sets
}

# The opening lines of print(): what was clustered and how, then the record.
prov_header <- function(x) {
  lines <- capture.output(print(x, clusters = 0, terms = 0))
  lines[seq_len(match("", lines, nomatch = length(lines) + 1L) - 1L)]
}

# Wrapped lines as the one text they wrap.
prov_text <- function(lines) paste(trimws(lines), collapse = " ")

test_that("each kind of input records its source, and print() shows it after the header", {
  gmt <- tempfile(fileext = ".gmt")
  on.exit(unlink(gmt))
  writeGMT(prov_sets(), gmt)
  gmt_md5 <- unname(tools::md5sum(gmt))
  csv <- fixture("clusterprofiler_enrichresult.csv")
  csv_md5 <- unname(tools::md5sum(csv))
  read <- suppressMessages(readEnrichment(csv))
  table <- read.csv(csv, check.names = FALSE)
  cases <- list(
    gmt_chart = list(x = function() functionalChart(prov_genes, gmt),
                     fields = list(kind = "chart", genes = length(prov_genes), unknown = 0L,
                                   minCount = 2L, easeThreshold = 0.1),
                     collection = list(kind = "gmt", file = basename(gmt), md5 = gmt_md5,
                                       sets = length(goGenes)),
                     printed = sprintf(paste0("Input: functionalChart\\(minCount = 2, easeThreshold",
                                              " = 0.1\\) of %d list genes .* GMT file \"%s\" \\(MD5 %s\\),",
                                              " %d sets velloria "),
                                       length(prov_genes), basename(gmt), gmt_md5, length(goGenes))),
    list_chart = list(x = function() functionalChart(c(prov_genes, "NOT_A_GENE"), prov_sets()),
                      fields = list(kind = "chart", unknown = 1L),
                      collection = list(kind = "R", class = "list", sets = length(goGenes)),
                      printed = sprintf("\\(1 left out\\); sets: a collection built in R \\(a list\\): %d sets velloria ",
                                        length(goGenes))),
    file = list(x = function() csv,
                fields = list(kind = "file", file = basename(csv), md5 = csv_md5,
                              layout = attr(read, "layout"), terms = nrow(read)),
                printed = sprintf("Input: file \"%s\" \\(MD5 %s\\), layout \"%s\", %d terms velloria ",
                                  basename(csv), csv_md5, attr(read, "layout"), nrow(read))),
    # read first, then clustered: the same record
    read_file = list(x = function() read,
                     fields = list(kind = "file", md5 = csv_md5, terms = nrow(read)),
                     printed = sprintf("Input: file \"%s\"", basename(csv))),
    table = list(x = function() table,
                 fields = list(kind = "table", class = "data.frame", layout = attr(read, "layout")),
                 printed = sprintf("Input: a table built in R \\(data.frame\\), layout \"%s\"",
                                   attr(read, "layout"))))
  for (name in names(cases)) {
    case <- cases[[name]]
    ac <- suppressMessages(annotationClusters(case$x()))
    source <- ac$provenance$inputs[[1L]]
    expect_identical(source[names(case$fields)], case$fields, info = name)
    if (!is.null(case$collection)) {
      expect_identical(source$collection[names(case$collection)], case$collection, info = name)
    }
    header <- prov_header(ac)
    # the lines print() had stay first, the record's lines end the header
    expect_match(header[[1L]], "^Annotation clusters of ", info = name)
    expect_identical(utils::tail(header, length(format(ac$provenance))), format(ac$provenance),
                     info = name)
    expect_match(prov_text(header), case$printed, info = name)
    expect_identical(header, utils::head(capture.output(print(ac)), length(header)), info = name)
  }
})

test_that("GO sets record their packages, versions, source dates and options", {
  skip_if_not_installed("org.Hs.eg.db")
  skip_if_not_installed("GO.db")
  cc <- suppressMessages(goSets(ontology = "CC", propagate = TRUE))
  source <- attr(cc, "provenance")
  versions <- c(org.Hs.eg.db = as.character(packageVersion("org.Hs.eg.db")),
                GO.db = as.character(packageVersion("GO.db")))
  expect_identical(source$packages, versions)
  expect_identical(source[c("ontology", "keyType", "propagate", "roots", "sets")],
                   list(ontology = "CC", keyType = "SYMBOL", propagate = TRUE, roots = FALSE,
                        sets = length(cc)))
  go_date <- AnnotationDbi::metadata(GO.db::GO.db)
  go_date <- go_date$value[go_date$name == "GOSOURCEDATE"]
  expect_identical(source$dates$GO.db[["GOSOURCEDATE"]], go_date)
  expect_true(all(c("GOSOURCEDATE", "GOEGSOURCEDATE") %in% names(source$dates$org.Hs.eg.db)))
  genes <- c(cc[["GO:0005840"]][1:40], cc[["GO:0005739"]][1:30])
  ac <- suppressMessages(annotationClusters(functionalChart(genes, cc)))
  expect_identical(ac$provenance$inputs[[1L]]$collection, source)
  expect_match(prov_text(prov_header(ac)), sprintf(paste0(
    "goSets\\(ontology = \"CC\", keyType = \"SYMBOL\", propagate = TRUE, roots = FALSE\\),",
    " every evidence code, from org.Hs.eg.db %s \\(.*GOSOURCEDATE .*\\), GO.db %s ",
    "\\(GOSOURCEDATE %s.*\\): %s sets"), versions[[1L]], versions[[2L]], go_date,
    prettyNum(length(cc), big.mark = ",")))
})

test_that("the checksum follows the file's bytes", {
  gmt <- tempfile(fileext = ".gmt")
  on.exit(unlink(gmt))
  writeGMT(goGenes[1:5], gmt)
  before <- attr(readGMT(gmt), "provenance")$md5
  writeGMT(goGenes[1:6], gmt)
  after <- attr(readGMT(gmt), "provenance")$md5
  expect_false(identical(before, after))
  expect_identical(after, unname(tools::md5sum(gmt)))
})

test_that("the arguments that shaped the clusters, the universe and the versions are recorded", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                        genes = goGenes)
  universe <- unique(c(unlist(goGenes), "EXTRA"))
  # the date of a reproducible build, when one is set
  withr::local_envvar(SOURCE_DATE_EPOCH = "1735689600")
  ac <- annotationClusters(res, kappaThreshold = 0.4, minOverlap = 2, seedRule = "pairs",
                           kappaDigits = NULL, universe = universe, threads = 2)
  p <- ac$provenance
  expect_s3_class(p, "velloria_provenance")
  expect_identical(p[c("velloria", "method", "similarity", "universe")],
                   list(velloria = as.character(packageVersion("velloria")), method = "david",
                        similarity = "kappa", universe = length(universe)))
  expect_identical(p$arguments[c("kappaThreshold", "minOverlap", "seedRule", "kappaDigits")],
                   list(kappaThreshold = 0.4, minOverlap = 2L, seedRule = "pairs",
                        kappaDigits = NULL))
  # threads and routes do not change the clusters: not recorded
  expect_false(any(c("threads", "route", "cl") %in% names(p$arguments)))
  # the columns named when the table was read
  expect_identical(p$inputs[[1L]]$options[c("id", "pValue", "description")],
                   list(id = "id", pValue = "pValue", description = "name"))
  text <- prov_text(format(p, width = 60))
  expect_match(text, sprintf("velloria %s \\(R %s\\.%s\\), %s: annotationClusters\\(method = \"david\"",
                             p$velloria, R.version$major, R.version$minor, "2025-01-01"))
  expect_match(text, "kappaThreshold = 0.4, minSeedSize = 3, .*kappaDigits = NULL, .*universe = <201 genes>\\)$")
  expect_true(all(nchar(format(p, width = 60)) < 60))
  # Metascape's record holds the arguments Metascape reads, not DAVID's
  expect_message(meta <- annotationClusters(res, method = "metascape", maxTerms = 50),
                 "50 of 200 terms are clustered")
  expect_equal(meta$provenance$arguments[c("kappaThreshold", "maxTerms")],
                   list(kappaThreshold = 0.3, maxTerms = 50))
  expect_false(any(c("representative", "minOverlap") %in% names(meta$provenance$arguments)))
})

test_that("clusterStability() records its seed, drawn or given, and print() shows the call", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                        genes = goGenes)
  ac <- annotationClusters(res)
  given <- clusterStability(ac, resamples = 2, seed = 7, nullLists = 0)
  expect_identical(given$provenance$stability, list(resamples = 2L, seed = 7L, nullLists = 0L))
  expect_true("then clusterStability(resamples = 2, seed = 7, nullLists = 0)" %in% prov_header(given))
  drawn <- clusterStability(ac, resamples = 2, nullLists = 0)
  expect_identical(drawn$provenance$stability$seed, drawn$resampling$seed)
  expect_null(ac$provenance$stability)
})

test_that("several results, a cut result and rows of a chart say so", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                        genes = goGenes)
  both <- annotationClusters(list(up = res[1:120, ], down = res))
  expect_named(both$provenance$inputs, c("up", "down"))
  expect_identical(both$provenance$inputs$up$given, 120L)
  expect_null(both$provenance$inputs$down$given)
  header <- prov_text(prov_header(both))
  expect_match(header, "Input \"up\": a table built in R .*, 200 terms as read, 120 terms as given Input \"down\"")
  chart <- functionalChart(prov_genes, prov_sets())
  rows <- suppressMessages(annotationClusters(chart[1:12, ]))
  expect_identical(rows$provenance$inputs[[1L]]$rows, 12L)
  expect_match(prov_text(prov_header(rows)), "^.*Input: 12 rows of functionalChart\\(")
})

test_that("a file's name reaches the report as escaped data", {
  skip_if_not_installed("igraph")
  dir <- tempfile()
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  gmt <- file.path(dir, "<img src=x onerror=alert(1)>.gmt")
  writeGMT(prov_sets(), gmt)
  ac <- annotationClusters(functionalChart(prov_genes, gmt))
  data <- velloria:::report_data(ac, NULL)
  expect_true(any(grepl(basename(gmt), data$provenance, fixed = TRUE)))
  json <- velloria:::report_json(data)
  expect_false(grepl("<img", json, fixed = TRUE))
  expect_true(grepl("\\u003cimg src=x onerror=alert(1)\\u003e.gmt", json, fixed = TRUE))
})
