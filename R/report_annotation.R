#' A report to share: annotation clusters, enrichment map and genes in one HTML file
#'
#' Writes the result of [annotationClusters()] into one HTML file that opens
#' in a web browser with a double click, offline, for colleagues who have no
#' R: every script, style and datum is inside the file, and the page makes no
#' network request.
#'
#' @section What the page shows:
#' * A header: the title, what was clustered and how and from which inputs
#'   (the lines that `print()` opens with, its provenance among them: see
#'   the section Provenance of [annotationClusters()]), velloria's version
#'   and the date.
#' * The cluster table: one row per cluster as [summary()][annotationClusters]
#'   gives it (rank, enrichment score, one score per result for several
#'   results, stability and score p-values after [clusterStability()],
#'   size, representative, genes, direction for a GSEA result). A click on a
#'   column header sorts it, the filter box keeps the rows whose text holds
#'   what is typed, and a click on a row selects the cluster.
#' * The enrichment map, as [plotEnrichmentMap()] draws it, with its layout
#'   (computed in R and stored in the file, so that the page opens at once
#'   and matches the PNG): terms are nodes, their area following their list
#'   genes and their colour their cluster (the first 12 clusters get a
#'   colour each, the others are grey), or their NES for a GSEA result; the
#'   links whose similarity (kappa, or the measure the clustering used)
#'   reaches the clustering's threshold are edges, wider for more similar
#'   terms; the coloured clusters are shaded as groups, and their
#'   representatives labelled, each beside its term on a white box framed
#'   in its cluster's colour (with a line to the term when it stands
#'   further off): a label covers no term of a coloured cluster and no
#'   other label, and one without room, or whose term is off the screen,
#'   waits until the user pans or zooms. The map fits its pane again when
#'   the window changes size. The map pans, zooms, and its nodes can be dragged. A selected
#'   cluster lights up its terms and dims the rest; a selected term (a click
#'   on its node) opens its details: id, description, p-value, adjusted
#'   p-value, count, NES and p-values per result where there are any, its
#'   genes, the clusters it belongs to and its linked terms with their
#'   similarity.
#' * Gene search: a gene typed in the search box (any case) lights up every
#'   term that holds it and lists them with their clusters.
#' * The selected cluster's genes by its terms, as DAVID's two-way heat map.
#' * Two sliders: one hides the edges under a similarity (it starts at the
#'   clustering's threshold, the similarity compared as the clustering
#'   compared it, rounded to `kappaDigits`), the other the terms above a
#'   p-value; the caption under the map follows them.
#' * Exports: the whole map as PNG (1 and 3 pixels per unit of its layout)
#'   and as SVG, the same picture, every label placed within it; the
#'   cluster table (the columns of `summary()`) and the term table (the
#'   columns of `cytoscapeTables()$nodes`) as CSV files; the genes of each
#'   cluster as a GMT file.
#' * The terms in no cluster, most significant first, as `print()` lists
#'   them ([unclusteredTerms()]).
#'
#' The map draws at most 100,000 edges, the strongest; a result with more
#' links says so under the map (the term details still list every link).
#'
#' @section Sharing it:
#' The file is all there is: send it by mail or put it on a shared drive;
#' it opens in current Chromium, Firefox and Safari without a network. The
#' text of the result (term ids, descriptions, gene names) enters the page
#' as data only, so that a description such as `<img src=x onerror=...>`
#' shows as it is written and runs nothing.
#'
#' @section Size:
#' Every gene name is stored once, the terms refer to their genes by number,
#' and the data are written as compact JSON: the file grows with the terms,
#' the links and the genes, about 0.5 MB for cytoscape.js and the page's
#' script plus 7 to 14 bytes per term, link and term-gene pair (0.6 MB for
#' the bundled example, 2 MB for 5,000 terms, 16 MB for every GO term with
#' all its genes).
#'
#' @param x A result of [annotationClusters()], with or without
#'   [clusterStability()].
#' @param file The path of the `.html` file to write (its directory must
#'   exist); an existing file is replaced.
#' @param title The page's title: `NULL` for one made from the result, or a
#'   single string.
#' @param open Whether to open the file in the web browser once written
#'   ([utils::browseURL()]).
#' @param unclustered Which terms the map lays out and draws, as for
#'   [plotEnrichmentMap()]: `TRUE` for every term, `FALSE` for the terms in
#'   a cluster, `NULL` for the map's default (a result without clusters
#'   draws every term). The terms left out are in the page all the same:
#'   in the term details, the gene search, the exported tables and the list
#'   of terms in no cluster, which marks them; a box under the map draws
#'   them around it.
#' @return Invisibly, the path of the file written.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()], when `file` is not the path of a `.html` file in
#' an existing directory or cannot be written, when `title` is not `NULL` or
#' a single string, when `open` is not `TRUE` or `FALSE`, or when the igraph
#' package, which lays the map out, is not installed (the message says how
#' to install it).
#' @seealso [enrichmentMapWidget()] for the same map and table in RStudio's
#'   viewer, R Markdown and Shiny; [plotEnrichmentMap()] for the map as a
#'   PNG or PDF file; [cytoscapeTables()] for Cytoscape.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' if (requireNamespace("igraph", quietly = TRUE)) {
#'   page <- annotationReport(ac, file = tempfile(fileext = ".html"),
#'                            title = "GO example", open = FALSE)
#'   file.size(page)
#'   # two conditions, one score column per condition in the table
#'   annotationReport(annotationClusters(goConditions),
#'                    file = tempfile(fileext = ".html"), open = FALSE)
#' }
#' @export
annotationReport <- function(x, file = "velloria-report.html", title = NULL,
                             open = interactive(), unclustered = NULL) {
  env <- environment()
  check_annotation(x, env)
  if (!is.character(file) || length(file) != 1L || is.na(file) ||
      !grepl("\\.html?$", file, ignore.case = TRUE) || !dir.exists(dirname(file))) {
    abort("`file` must be the path of a .html file in an existing directory, not %s.",
          describe(file), env = env)
  }
  title <- check_title(title, env)
  check_flag(open, "open", env)
  check_flag(unclustered, "unclustered", env, null = TRUE)
  need_igraph("annotationReport()", env)
  data <- report_json(report_data(x, title, unclustered))
  page <- report_page(data, title %||% default_title(x))
  written <- tryCatch({
    writeLines(page, file, useBytes = TRUE)
    TRUE
  }, error = function(e) FALSE, warning = function(w) FALSE)
  if (!written) abort("Could not write the report into \"%s\".", printable(file), env = env)
  path <- normalizePath(file)
  if (open) utils::browseURL(path)
  invisible(path)
}

#' The enrichment map and cluster table as an htmlwidget
#'
#' The interactive map and cluster table of [annotationReport()], as an
#' htmlwidget: it shows in RStudio's viewer, in R Markdown and Quarto
#' documents, and in Shiny apps (`enrichmentMapOutput()` and
#' `renderEnrichmentMap()`). The widget and the report run the same script
#' and show the same things (see the section "What the page shows" of
#' [annotationReport()]); the widget fits the space it is given.
#'
#' @inheritParams annotationReport
#' @param width,height The widget's size, as for
#'   [htmlwidgets::createWidget()]: `NULL` (the full width, 640 pixels high),
#'   a CSS size such as `"100%"`, or a number of pixels >= 1.
#' @param elementId An id for the widget's element, or `NULL`.
#' @return `enrichmentMapWidget()`: an htmlwidget of class `enrichmentMap`,
#'   which prints in the viewer and can be saved with
#'   [htmlwidgets::saveWidget()]. `enrichmentMapOutput()` and
#'   `renderEnrichmentMap()`: the output and render functions for Shiny.
#' @section Errors:
#' An error of class `velloria_error` when the htmlwidgets package is not
#' installed (the message says how to install it), when `width` or `height`
#' is not `NULL`, a CSS size or a number of pixels >= 1, and the errors of
#' [annotationReport()] for `x` and `title`.
#' @seealso [annotationReport()] for one file to share.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' if (requireNamespace("htmlwidgets", quietly = TRUE) &&
#'     requireNamespace("igraph", quietly = TRUE)) {
#'   widget <- enrichmentMapWidget(ac, title = "GO example")
#'   class(widget)
#'   # in RStudio or an R Markdown document, `widget` alone shows it
#' }
#' @export
enrichmentMapWidget <- function(x, title = NULL, width = NULL, height = NULL,
                                elementId = NULL, unclustered = NULL) {
  env <- environment()
  check_annotation(x, env)
  title <- check_title(title, env)
  width <- check_css_size(width, "width", env)
  height <- check_css_size(height, "height", env)
  check_flag(unclustered, "unclustered", env, null = TRUE)
  need_htmlwidgets("enrichmentMapWidget()", env)
  need_igraph("enrichmentMapWidget()", env)
  htmlwidgets::createWidget(
    "enrichmentMap", list(data = report_json(report_data(x, title, unclustered))),
    width = width, height = height, package = "velloria", elementId = elementId,
    sizingPolicy = htmlwidgets::sizingPolicy(defaultWidth = "100%", defaultHeight = 640,
                                             knitr.figure = FALSE, browser.fill = TRUE))
}

#' @rdname enrichmentMapWidget
#' @param outputId The Shiny output's id.
#' @export
enrichmentMapOutput <- function(outputId, width = "100%", height = "640px") {
  env <- environment()
  width <- check_css_size(width, "width", env)
  height <- check_css_size(height, "height", env)
  need_htmlwidgets("enrichmentMapOutput()", env)
  htmlwidgets::shinyWidgetOutput(outputId, "enrichmentMap", width, height,
                                 package = "velloria")
}

#' @rdname enrichmentMapWidget
#' @param expr An expression that returns `enrichmentMapWidget()`.
#' @param env,quoted As for [htmlwidgets::shinyRenderWidget()].
#' @export
renderEnrichmentMap <- function(expr, env = parent.frame(), quoted = FALSE) {
  need_htmlwidgets("renderEnrichmentMap()", environment())
  if (!quoted) expr <- substitute(expr)
  htmlwidgets::shinyRenderWidget(expr, enrichmentMapOutput, env, quoted = TRUE)
}

need_htmlwidgets <- function(caller, env) {
  if (!requireNamespace("htmlwidgets", quietly = TRUE)) {
    abort(paste0("%s needs the htmlwidgets package, which is not installed: ",
                 "install.packages(\"htmlwidgets\"), or on Debian apt-get install ",
                 "r-cran-htmlwidgets. annotationReport() writes the same map without it."),
          caller, env = env)
  }
}

check_title <- function(title, env) {
  if (!is.null(title) && (!is.character(title) || length(title) != 1L || is.na(title))) {
    abort("`title` must be NULL or a single string, not %s.", describe(title), env = env)
  }
  title
}

default_title <- function(x) {
  sprintf("Annotation clusters of %s%s", count_of(nrow(x$terms), "term"),
          if (is.null(x$results)) "" else paste0(": ", paste(x$results, collapse = ", ")))
}

# The data of the page, as lists of columns (indices from 0, as the script
# counts): the terms with their layout, size and colours, and their genes as
# numbers into `genes`, where each gene name is stored once; the links, each
# with its similarity (kappa or the measure the clustering used, named by
# `similarityLabel`; `similarityThreshold` is the clustering's cut-off); the
# clusters' members and the table of summary(); the terms in no cluster; the
# header. Every term is there; those the map's layout leaves out
# (map_model()'s `unclustered`) have no x and y, and the page draws them
# around the map on request. Scalars are unboxed; everything else stays an
# array, whatever its length.
report_data <- function(x, title, unclustered = NULL) {
  model <- map_model(x, labels = 12L, colour = "cluster", unclustered = unclustered, seed = 1)
  # a map of no term at all says nothing: without clusters, the default draws every term
  if (is.null(unclustered) && !length(model$nodes) && nrow(x$terms)) {
    model <- map_model(x, labels = 12L, colour = "cluster", unclustered = TRUE, seed = 1)
  }
  terms <- x$terms
  # the layout's places, size and fill of the terms drawn, rows of `terms`
  drawn <- model$nodes
  n <- nrow(terms)
  spread <- function(values, other) {
    all <- rep(other, n)
    all[drawn] <- values
    all
  }
  left_out <- setdiff(seq_len(n), drawn)
  size <- spread(round(model$size, 4), NA_real_)
  # on the scale of the terms drawn, at most its largest
  size[left_out] <- round(pmin(0.5 + 2.5 * sqrt(terms$nGenes[left_out] / max(terms$nGenes[drawn], 1L)),
                               3), 4)
  all_genes <- unlist(terms$genes, use.names = FALSE)
  genes <- unique(all_genes)
  term_genes <- json_index_lists(match(all_genes, genes) - 1L, lengths(terms$genes))
  scalar <- jsonlite::unbox
  text <- function(v) enc2utf8(printable(as.character(v)))
  table <- summary(x)
  table_columns <- lapply(table, function(column) if (is.character(column)) text(column) else column)
  results <- x$results
  list(
    title = scalar(text(title %||% default_title(x))),
    version = scalar(as.character(utils::packageVersion("velloria"))),
    date = scalar(record_date()),
    header = text(report_header(x)),
    provenance = text(report_provenance(x)),
    similarityThreshold = scalar(x$parameters$kappaThreshold),
    # kappa is compared with the threshold rounded to these decimals (none: null)
    similarityDigits = scalar(x$parameters$kappaDigits %||% NA_integer_),
    similarityLabel = scalar(similarity_label(x)),
    results = if (!is.null(results)) text(results),
    genes = text(genes),
    terms = list(
      id = text(terms$id), description = text(terms$description),
      pValue = terms$pValue, pAdjust = terms$pAdjust, nGenes = terms$nGenes,
      genes = term_genes,
      x = spread(round(model$xy[, 1L], 5), NA_real_), y = spread(round(model$xy[, 2L], 5), NA_real_),
      size = size,
      fill = spread(hex_colours(model$fill), hex_colours("grey75")),
      nes = x$nes,
      nesFill = if (!is.null(x$nes)) hex_colours(nes_colours(x$nes)$fill),
      pResults = if (!is.null(results)) {
        unname(lapply(paste0("pValue.", results), function(column) terms[[column]]))
      }),
    nesTop = if (!is.null(x$nes)) scalar(nes_colours(x$nes)$top),
    links = list(from = x$links$from - 1L, to = x$links$to - 1L, similarity = link_values(x)),
    clusters = list(
      terms = lapply(x$clusters, function(rows) rows - 1L),
      representative = x$representative - 1L,
      colour = hex_colours(model$colours[seq_along(model$shown)])),
    clusterTable = list(names = names(table), columns = unname(table_columns)),
    unclustered = unclustered_rows(x) - 1L)
}

# Lists of whole numbers as a JSON array of arrays, the i-th of `counts[i]`
# values of `values` in turn: written at once, not element by element (for
# every GO term jsonlite took seconds over the lists).
json_index_lists <- function(values, counts) {
  if (!length(counts)) return(structure("[]", class = "json"))
  ends <- cumsum(counts)
  inner <- vapply(seq_along(counts), function(i) {
    paste(values[seq_len(counts[[i]]) + (ends[[i]] - counts[[i]])], collapse = ",")
  }, "")
  structure(paste0("[", paste0("[", inner, "]", collapse = ","), "]"), class = "json")
}

# The lines that print() opens with: what was clustered and how, without
# the provenance that closes them (report_provenance()), which the page
# shows apart, folded.
report_header <- function(x) {
  lines <- utils::capture.output(print(x, clusters = 0, terms = 0))
  lines <- lines[seq_len(match("", lines, nomatch = length(lines) + 1L) - 1L)]
  provenance <- report_provenance(x)
  n <- length(lines) - length(provenance)
  if (length(provenance) && n >= 0L && identical(lines[-seq_len(n)], provenance)) {
    lines <- lines[seq_len(n)]
  }
  lines
}

# The provenance's lines as print() writes them (none for a result made
# before results kept it).
report_provenance <- function(x) {
  if (is.null(x$provenance)) return(character())
  format(x$provenance, width = getOption("width", 80L))
}

# R colours as "#RRGGBB".
hex_colours <- function(colours) {
  if (!length(colours)) return(character())
  rgb <- grDevices::col2rgb(colours)
  sprintf("#%02X%02X%02X", rgb[1L, ], rgb[2L, ], rgb[3L, ])
}

# The data as JSON that can stand inside a <script> element: `<`, `>` and
# `&` (which only strings can hold) written as \u escapes, so that no string
# closes the element or opens a comment, and U+2028 and U+2029 escaped as
# well, for JavaScript parsers older than ES2019.
report_json <- function(data) {
  json <- jsonlite::toJSON(data, auto_unbox = FALSE, digits = NA, na = "null",
                           null = "null", json_verbatim = TRUE)
  escapes <- c("<" = "\\u003c", ">" = "\\u003e", "&" = "\\u0026",
               "\u2028" = "\\u2028", "\u2029" = "\\u2029")
  for (character in names(escapes)) {
    json <- gsub(character, escapes[[character]], json, fixed = TRUE, useBytes = FALSE)
  }
  enc2utf8(as.character(json))
}

# The HTML page: the template inst/report/report.html with the style, the
# scripts (those of the widget, inst/htmlwidgets/enrichmentMap.yaml, in
# order: one <script> element per dependency, its files joined in turn) and
# the data put in.
report_page <- function(json, title) {
  assets <- page_assets()
  inline <- function(paths, tag) {
    code <- vapply(paths, function(path) paste(readLines(path, encoding = "UTF-8", warn = FALSE),
                                                collapse = "\n"), "")
    # put inline, a file must not end its element or open a comment in it
    bad <- grepl(sprintf("</%s|<!--", tag), code, ignore.case = TRUE)
    if (any(bad)) stop(sprintf("%s cannot be put inline in a <%s> element", paths[bad][[1L]], tag))
    code
  }
  scripts <- vapply(assets$scripts, function(paths) paste(inline(paths, "script"), collapse = "\n"), "")
  fill_template(
    paste(readLines(system.file("report", "report.html", package = "velloria"),
                    encoding = "UTF-8"), collapse = "\n"),
    list(title = html_text(title),
         style = paste(inline(assets$styles, "style"), collapse = "\n"),
         scripts = paste0("<script>", scripts, "</script>", collapse = "\n"),
         data = json))
}

# The scripts and stylesheets of the widget's dependencies, in order, from
# its YAML file (parsed here for its few keys, without a YAML package): the
# scripts as a list named by dependency, of the paths of its scripts in
# order, and the paths of the stylesheets. A key holds one file, or a list
# of them on the lines after it ("- file").
page_assets <- function() {
  root <- system.file(package = "velloria")
  yaml <- readLines(file.path(root, "htmlwidgets", "enrichmentMap.yaml"))
  yaml <- sub("[[:space:]]+#.*$", "", yaml[!grepl("^[[:space:]]*#", yaml)])
  starts <- grep("^[[:space:]]*- name:", yaml)
  blocks <- lapply(seq_along(starts), function(i) {
    yaml[starts[[i]]:(c(starts[-1L] - 1L, length(yaml))[[i]])]
  })
  value <- function(block, key) {
    at <- grep(sprintf("^[[:space:]]*(- )?%s:", key), block)
    if (!length(at)) return(character())
    found <- trimws(sub("^[^:]*:", "", block[[at[[1L]]]]))
    if (nzchar(found)) return(found)
    rest <- block[-seq_len(at[[1L]])]
    items <- rest[cumprod(grepl("^[[:space:]]*- ", rest)) == 1L]
    trimws(sub("^[[:space:]]*- ", "", items))
  }
  files <- function(block, key) {
    found <- value(block, key)
    if (length(found)) file.path(root, value(block, "src"), found) else character()
  }
  scripts <- lapply(blocks, files, "script")
  names(scripts) <- vapply(blocks, value, "", "name")
  list(scripts = scripts[lengths(scripts) > 0L],
       styles = unlist(lapply(blocks, files, "stylesheet")))
}

# The template with each <!--velloria:name--> replaced by values[[name]]:
# cut at the markers and joined again, so that no value is searched or
# interpreted.
fill_template <- function(template, values) {
  pattern <- "<!--velloria:[a-z]+-->"
  markers <- regmatches(template, gregexpr(pattern, template))[[1L]]
  pieces <- strsplit(template, pattern)[[1L]]
  if (length(pieces) == length(markers)) pieces <- c(pieces, "")
  keys <- sub("^<!--velloria:([a-z]+)-->$", "\\1", markers)
  parts <- character(2L * length(markers) + 1L)
  parts[seq(1L, by = 2L, length.out = length(pieces))] <- pieces
  parts[seq(2L, by = 2L, length.out = length(markers))] <- vapply(keys, function(key)
    values[[key]], "")
  paste(parts, collapse = "")
}

# Text for an HTML element's content.
html_text <- function(text) {
  text <- gsub("&", "&amp;", enc2utf8(printable(text)), fixed = TRUE)
  text <- gsub("<", "&lt;", text, fixed = TRUE)
  gsub(">", "&gt;", text, fixed = TRUE)
}
