# annotationReport() and enrichmentMapWidget() on the R side: the file, the
# data it embeds and the errors. What the page does with them is tested in
# a browser (test-report_annotation-browser.R).

test_that("the report is one file whose data give back the result, each gene stored once", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(goConditions)
  file <- tempfile(fileext = ".html")
  on.exit(unlink(file))
  expect_identical(annotationReport(ac, file = file, open = FALSE), normalizePath(file))
  html <- paste(readLines(file, encoding = "UTF-8"), collapse = "\n")
  # nothing to load: no script, style or image comes from elsewhere
  expect_false(grepl("<(script|img|iframe)[^>]* src=|<link[^>]* href=", html))
  expect_true(grepl(sprintf("<title>Annotation clusters of %d terms: up, down</title>",
                            nrow(ac$terms)), html, fixed = TRUE))
  data <- jsonlite::fromJSON(velloria:::report_json(velloria:::report_data(ac, NULL)),
                             simplifyVector = TRUE, simplifyDataFrame = FALSE,
                             simplifyMatrix = FALSE)
  expect_identical(data$genes, unique(unlist(ac$terms$genes)))
  expect_identical(lapply(data$terms$genes, function(g) data$genes[g + 1L]),
                   unname(ac$terms$genes))
  expect_identical(data$terms$id, ac$terms$id)
  expect_identical(lapply(data$clusters$terms, `+`, 1L), ac$clusters)
  expect_identical(data$clusters$representative + 1L, ac$representative)
  expect_identical(data$links$from + 1L, ac$links$from)
  expect_equal(data$links$similarity, ac$links$kappa, tolerance = 1e-14)
  expect_identical(data$unclustered + 1L, match(unclusteredTerms(ac)$id, ac$terms$id))
  expect_identical(data$clusterTable$names, names(summary(ac)))
  expect_identical(data$results, c("up", "down"))
  expect_equal(data$terms$pResults[[2]], ac$terms$pValue.down, tolerance = 1e-14)
  # the lines on the clustering, and apart from them its provenance, which
  # print() writes after them
  expect_identical(data$header, capture.output(print(ac, clusters = 0, terms = 0))[1:2])
  expect_identical(data$provenance, format(ac$provenance))
  expect_identical(capture.output(print(ac, clusters = 0, terms = 0))[2L + seq_along(data$provenance)],
                   data$provenance)
})

test_that("every term is in the data, those the map leaves out without a place", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  clustered <- which(lengths(velloria:::term_clusters(ac)) > 0L)
  expect_lt(length(clustered), nrow(ac$terms))
  data_of <- function(unclustered) velloria:::report_data(ac, NULL, unclustered)
  for (unclustered in list(TRUE, FALSE, NULL)) {
    data <- data_of(unclustered)
    drawn <- velloria:::map_model(ac, 12L, "cluster", unclustered, 1)$nodes
    info <- if (is.null(unclustered)) "NULL" else format(unclustered)
    expect_identical(data$terms$id, ac$terms$id, info = info)
    expect_identical(which(!is.na(data$terms$x)), drawn, info = info)
    expect_identical(which(!is.na(data$terms$y)), drawn, info = info)
    # every term has a size and a fill, and the links are all there
    expect_false(anyNA(data$terms$size) || anyNA(data$terms$fill), info = info)
    expect_identical(data$links$from + 1L, ac$links$from, info = info)
  }
  expect_identical(which(!is.na(data_of(FALSE)$terms$x)), clustered)
  expect_identical(which(!is.na(data_of(TRUE)$terms$x)), seq_len(nrow(ac$terms)))
  # the slider compares kappa as the clustering did, rounded to its digits
  expect_equal(as.integer(data_of(NULL)$similarityDigits), 2L)
  # a result without clusters draws every term by default
  none <- annotationClusters(hand_result(), kappaThreshold = 1)
  expect_false(anyNA(velloria:::report_data(none, NULL, NULL)$terms$x))
})

test_that("the data of the script's node tests have the shape of the data the report embeds", {
  skip_if_not_installed("igraph")
  # the keys at each level, so that a key renamed on one side only shows
  shape <- function(data) {
    nested <- c("terms", "links", "clusters", "clusterTable")
    c(list(data = sort(names(data))), lapply(stats::setNames(nested, nested), function(key) {
      sort(names(data[[key]]))
    }))
  }
  written <- velloria:::report_json(velloria:::report_data(annotationClusters(hand_result()), NULL))
  fixture <- test_path("..", "node", "fixtures", "report-data.json")
  expect_identical(shape(jsonlite::fromJSON(fixture, simplifyVector = FALSE)),
                   shape(jsonlite::fromJSON(written, simplifyVector = FALSE)))
})

test_that("the embedded data cannot end their element, whatever the text holds", {
  text <- c("</script><script>alert(1)</script>", "<!-- x -->", "a & b > c",
            "line\u2028sep\u2029end", "\"quoted\" \\ back", "{{template}}", "\u00e9t\u00e9")
  json <- velloria:::report_json(list(text = text))
  expect_false(grepl("[<>&\u2028\u2029]", json))
  expect_identical(jsonlite::fromJSON(json)$text, text)
  # the page is put together without searching the values for markers
  expect_identical(velloria:::fill_template("a<!--velloria:one-->b<!--velloria:two-->",
                                            list(one = "<!--velloria:two-->\\1", two = "$2")),
                   "a<!--velloria:two-->\\1b$2")
  expect_identical(velloria:::html_text("</title> & <b>"), "&lt;/title&gt; &amp; &lt;b&gt;")
})

test_that("the report and the widget share the page's script, not a copy", {
  skip_if_not_installed("igraph")
  skip_if_not_installed("htmlwidgets")
  ac <- annotationClusters(hand_result())
  file <- tempfile(fileext = ".html")
  on.exit(unlink(file))
  annotationReport(ac, file = file, title = "hand", open = FALSE)
  html <- paste(readLines(file, encoding = "UTF-8"), collapse = "\n")
  assets <- velloria:::page_assets()
  expect_identical(lapply(assets$scripts, basename),
                   list(cytoscape = "cytoscape.min.js",
                        "velloria-report" = c("dom.js", "formats.js", "geometry.js", "labels.js", "model.js",
                                              "table.js", "map.js", "details.js", "heatmap.js",
                                              "exports.js", "velloria-report.js")))
  # no part of the page's script is left out of the widget's list
  expect_setequal(list.files(dirname(assets$scripts[["velloria-report"]][[1]]), "\\.js$"),
                  basename(assets$scripts[["velloria-report"]]))
  expect_identical(basename(assets$styles), "velloria-report.css")
  for (path in c(unlist(assets$scripts), assets$styles)) {
    expect_true(grepl(paste(readLines(path, encoding = "UTF-8"), collapse = "\n"), html,
                      fixed = TRUE), info = path)
  }
  widget <- enrichmentMapWidget(ac, title = "hand")
  expect_s3_class(widget, c("enrichmentMap", "htmlwidget"))
  expect_identical(jsonlite::fromJSON(widget$x$data)$title, "hand")
  dependencies <- htmlwidgets::getDependency("enrichmentMap", "velloria")
  expect_identical(tail(vapply(dependencies, `[[`, "", "name"), 3L),
                   c("cytoscape", "velloria-report", "enrichmentMap-binding"))
})

test_that("the report's title counts one term in the singular", {
  skip_if_not_installed("igraph")
  file <- tempfile(fileext = ".html")
  on.exit(unlink(file))
  annotationReport(annotationClusters(hand_result(rows = 7)), file = file, open = FALSE)
  expect_true(any(grepl("<title>Annotation clusters of 1 term</title>", readLines(file),
                        fixed = TRUE)))
})

test_that("annotationReport() names what is wrong", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(hand_result())
  html <- tempfile(fileext = ".html")
  cases <- list(
    list(args = list(x = list()), message = "`x` must be a result of annotationClusters()"),
    list(args = list(x = ac, file = tempfile(fileext = ".png")), message = "`file` must be the path of a .html file"),
    list(args = list(x = ac, file = file.path(tempfile(), "report.html")), message = "in an existing directory"),
    list(args = list(x = ac, file = c(html, html)), message = "`file` must be"),
    list(args = list(x = ac, file = html, title = 1), message = "`title` must be NULL or a single string"),
    list(args = list(x = ac, file = html, open = NA), message = "`open` must be TRUE or FALSE"),
    list(args = list(x = ac, file = html, unclustered = "yes"),
         message = "`unclustered` must be NULL, TRUE or FALSE, not")
  )
  for (case in cases) {
    expect_error(do.call(annotationReport, case$args), case$message, fixed = TRUE,
                 class = "velloria_error")
  }
  expect_false(file.exists(html))
  expect_error(enrichmentMapWidget(ac, title = NA), "`title` must be NULL", class = "velloria_error")
  expect_error(enrichmentMapWidget(ac, unclustered = NA), "`unclustered` must be NULL, TRUE or FALSE",
               class = "velloria_error")
})

test_that("the widget has its Shiny output and render functions", {
  skip_if_not_installed("htmlwidgets")
  skip_if_not_installed("shiny")
  skip_if_not_installed("igraph")
  output <- as.character(enrichmentMapOutput("clusters_map", height = "500px"))
  expect_match(output, 'id="clusters_map"', fixed = TRUE)
  expect_match(output, "enrichmentMap", fixed = TRUE)
  ac <- annotationClusters(hand_result())
  render <- renderEnrichmentMap(enrichmentMapWidget(ac))
  expect_true(is.function(render))
})
