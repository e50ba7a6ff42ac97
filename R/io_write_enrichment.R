#' Write a functional annotation chart as DAVID writes it
#'
#' Writes a chart of [functionalChart()] in the layout of the file that
#' DAVID's Functional Annotation Chart downloads: tab-separated, with DAVID's
#' columns `"Category"`, `"Term"`, `"Count"`, `"%"`, `"PValue"` (the EASE
#' score), `"Genes"`, `"List Total"`, `"Pop Hits"`, `"Pop Total"`,
#' `"Fold Enrichment"`, `"Bonferroni"`, `"Benjamini"` and `"FDR"`, each
#' term as `"id~description"` (the id alone when the chart has no
#' descriptions or the term's description is `NA`) and its genes joined by
#' `", "`. The chart's `fisher` column has no
#' place in DAVID's layout and is left out. Tools that read DAVID's files
#' read it, and [readEnrichment()] reads it back to the chart's ids,
#' descriptions, genes, `pValue`, `benjamini` (as `pAdjust`) and the other
#' columns under DAVID's names, each value identical.
#'
#' Numbers are written with as many significant digits as they need to read
#' back as the same doubles (at most 17), so that nothing is lost on the
#' way; DAVID's own files round them. A text field that holds a double
#' quote, or starts or ends with white space, is quoted, its quotes doubled,
#' as spreadsheets and [read.delim()] expect. The file is UTF-8; a path
#' ending in `.gz` is compressed by gzip.
#'
#' A named list of charts (from [functionalChart()] with several lists) is
#' written one chart per file: `file` then holds one path per chart, in the
#' order of the list.
#'
#' @param chart A chart of [functionalChart()], or a part of one (rows
#'   chosen by `chart[rows, ]`), or a named list of charts.
#' @param file The path of the file to write, or one path per chart for a
#'   list of charts.
#' @param layout The file layout: `"DAVID"`, the only one written.
#' @return `file`, invisibly.
#' @section Errors:
#' `writeEnrichment()` stops with an error of class `"velloria_error"` when
#' `chart` is not a chart of [functionalChart()] (or a list of them) or
#' lacks one of its columns, `file` is not one path per chart, `layout` is
#' not `"DAVID"`, or the chart holds text that the layout cannot carry
#' back: a tab or a line break anywhere, a `"~"` in an id, a comma or
#' surrounding white space in a gene, or a field that is the text `"NA"`
#' (read back as missing).
#' @seealso [functionalChart()], [readEnrichment()]
#' @examples
#' sets <- goGenes
#' attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
#' genes <- c(goGenes[["GO:0008203"]][1:12], goGenes[["GO:0009615"]][1:8])
#' chart <- functionalChart(genes, sets)
#' file <- tempfile(fileext = ".txt")
#' writeEnrichment(chart, file)
#' readLines(file, n = 2)
#' back <- readEnrichment(file)
#' identical(back$pValue, chart$pValue)
#' @export
writeEnrichment <- function(chart, file, layout = "DAVID") {
  env <- environment()
  if (!identical(layout, "DAVID")) {
    abort("`layout` must be \"DAVID\", the only layout writeEnrichment() writes, not %s.",
          describe(layout), env = env)
  }
  several <- is.list(chart) && !is.data.frame(chart)
  charts <- if (several) chart else list(chart)
  ok <- vapply(charts, inherits, TRUE, "velloria_chart")
  if (length(charts) == 0L || !all(ok) || several && is.null(names(chart))) {
    abort("`chart` must be a chart of functionalChart() or a named list of them, not %s.",
          describe(chart), env = env)
  }
  if (!is.character(file) || length(file) != length(charts) || anyNA(file) ||
      !all(nzchar(file))) {
    abort("`file` must be %s, not %s.",
          if (several) sprintf("one file path per chart (%d)", length(charts))
          else "a single file path", describe(file), env = env)
  }
  lines <- lapply(charts, david_chart_lines, env = env)
  for (i in seq_along(file)) write_text_file(lines[[i]], file[[i]], env)
  invisible(file)
}

# DAVID's chart columns and the chart columns they are written from.
david_chart_columns <- c(Category = "category", Term = "id", Count = "count",
                         "%" = "percent", PValue = "pValue", Genes = "genes",
                         "List Total" = "listTotal", "Pop Hits" = "popHits",
                         "Pop Total" = "popTotal", "Fold Enrichment" = "foldEnrichment",
                         Bonferroni = "bonferroni", Benjamini = "benjamini", FDR = "fdr")

# The lines of the file of one chart, in UTF-8.
david_chart_lines <- function(chart, env) {
  missing <- setdiff(david_chart_columns, names(chart))
  if (length(missing)) {
    abort("`chart` lacks the column%s %s of a chart of functionalChart().",
          if (length(missing) > 1L) "s" else "", name_list(missing), env = env)
  }
  ids <- as.character(chart$id)
  description <- if ("description" %in% names(chart)) as.character(chart$description)
  genes <- lapply(chart$genes, function(g) enc2utf8(gene_text(g)))
  all_genes <- unlist(genes, use.names = FALSE)
  text <- enc2utf8(c(as.character(chart$category), ids, description, all_genes))
  text <- text[!is.na(text)]
  if (any(grepl("[\t\r\n]", text))) {
    abort("`chart` holds a category, id, description or gene with a tab or a line break, which the file cannot hold.",
          env = env)
  }
  if (any(grepl("~", ids, fixed = TRUE))) {
    abort("`chart` has ids with \"~\", which DAVID's layout uses between id and description: %s.",
          name_list(ids[grepl("~", ids, fixed = TRUE)]), env = env)
  }
  if (any(grepl("^\\s|\\s$|,", all_genes))) {
    abort("`chart` has genes with a comma or surrounding white space, which the gene lists cannot hold: %s.",
          name_list(unique(all_genes[grepl("^\\s|\\s$|,", all_genes)])), env = env)
  }
  term <- ids
  has <- !is.na(description %||% rep(NA, length(ids)))
  term[has] <- paste(ids[has], description[has], sep = "~")
  fields <- lapply(david_chart_columns, function(column) {
    values <- chart[[column]]
    if (column == "id") return(term)
    if (column == "genes") {
      return(vapply(genes, paste, "", collapse = ", "))
    }
    if (is.double(values)) return(full_doubles(values))
    as.character(values)
  })
  if (any(unlist(fields[c("Category", "Term", "Genes")], use.names = FALSE) %in% "NA")) {
    abort("`chart` has a category, term or gene list that is the text \"NA\", which reads back as missing.",
          env = env)
  }
  for (column in c("Category", "Term", "Genes")) fields[[column]] <- quote_field(fields[[column]])
  fields <- lapply(fields, function(f) ifelse(is.na(f), "NA", f))
  body <- if (nrow(chart)) do.call(paste, c(unname(fields), sep = "\t")) else character(0)
  enc2utf8(c(paste(names(david_chart_columns), collapse = "\t"), body))
}

# Doubles as the shortest text (15 to 17 significant digits) that reads
# back as the same double; whole values keep a decimal point, so that they
# read back as doubles and not as integers.
full_doubles <- function(x) {
  out <- sprintf("%.15g", x)
  for (digits in 16:17) {
    redo <- is.finite(x) & as.numeric(out) != x
    if (!any(redo)) break
    out[redo] <- sprintf(paste0("%.", digits, "g"), x[redo])
  }
  whole <- is.finite(x) & !grepl("[.e]", out)
  out[whole] <- paste0(out[whole], ".0")
  out[is.na(x)] <- NA_character_
  out
}

# Text fields that a table reader would change (a quote, white space at
# either end) are quoted, their quotes doubled.
quote_field <- function(x) {
  needs <- !is.na(x) & grepl("\"|^\\s|\\s$", x)
  x[needs] <- paste0("\"", gsub("\"", "\"\"", x[needs], fixed = TRUE), "\"")
  x
}
