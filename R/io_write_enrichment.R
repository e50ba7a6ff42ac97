#' Write an enrichment result as DAVID or EnrichmentMap read it
#'
#' With `layout = "DAVID"` (the default), writes a chart of
#' [functionalChart()] in the layout of the file that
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
#' @section EnrichmentMap's generic format:
#' With `layout = "EnrichmentMap"`, `chart` may be any result that
#' [readEnrichment()] reads (a chart, a table of a known layout, the result
#' of [readEnrichment()], a file), or a named list of them (conditions):
#' each result is written to its file in the generic enrichment format of
#' Cytoscape's EnrichmentMap, and one GMT file, `gmt`, holds the gene sets
#' of all of them, which EnrichmentMap loads beside each result. The
#' enrichment file is tab-separated, with a header line and, in the order
#' in which EnrichmentMap reads them, the columns `Name` (the term id, the
#' name of its set in the GMT file), `Description`, `p.Val`, `FDR` (the
#' adjusted p-value; a result without one, such as g:Profiler's, whose
#' p-values are already adjusted, gets its p-value there, with a message),
#' `Phenotype` and `Genes` (the term's list genes, joined by `","`).
#' `Phenotype` is `1` for a term of positive normalised enrichment score
#' (`NES`, or `ES` without one, as for [annotationClusters()]) and `-1` for
#' a negative one, so that EnrichmentMap colours the up terms red and the
#' down terms blue; a result without a direction (an over-representation
#' analysis) is all `1`, as EnrichmentMap takes it, and a term of score 0
#' or none is written `1` with a warning. The GMT set of a term holds its
#' list genes (their union over the conditions), with its description. Load
#' them in EnrichmentMap as a "Generic/gProfiler/Enrichr" analysis, one
#' data set per condition, each with the same GMT file.
#' [readEnrichment()] reads the file back (layout `"EnrichmentMap"`): the
#' ids, descriptions, p-values, adjusted p-values and genes as written, and
#' `Phenotype` as the direction of each term.
#'
#' @param chart A chart of [functionalChart()], or a part of one (rows
#'   chosen by `chart[rows, ]`), or a named list of charts; for
#'   `layout = "EnrichmentMap"`, any result that [readEnrichment()] reads,
#'   or a named list of them.
#' @param file The path of the file to write, or one path per chart (or
#'   result) for a list.
#' @param layout The file layout: `"DAVID"` or `"EnrichmentMap"`.
#' @param gmt For `layout = "EnrichmentMap"`: the path of the GMT file to
#'   write beside the results, or `NULL` for `file` (the first one) with its
#'   extension replaced by `.gmt`.
#' @return `file`, invisibly; for `layout = "EnrichmentMap"` with the
#'   attribute `"gmt"`, the GMT file's path.
#' @section Errors:
#' `writeEnrichment()` stops with an error of class `"velloria_error"` when
#' `chart` is not a chart of [functionalChart()] (or a list of them) or
#' lacks one of its columns, `file` is not one path per chart, `layout` is
#' not `"DAVID"` or `"EnrichmentMap"`, or the chart holds text that the
#' layout cannot carry back: a tab or a line break anywhere, a `"~"` in an
#' id, a comma or surrounding white space in a gene, or a field that is the
#' text `"NA"` (read back as missing). With `layout = "EnrichmentMap"`:
#' every error of [readEnrichment()] for the result at fault, a list
#' without a name for each result, `gmt` not a single path, or two results
#' that give the same term two descriptions.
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
#'
#' # EnrichmentMap's files for two conditions of a GSEA result
#' gsea <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                        pValue = "pValue", genes = goGenes)
#' gsea$NES <- ifelse(seq_len(nrow(gsea)) %% 3 == 0, -1.8, 2.1)
#' files <- file.path(tempdir(), c("em_early.txt", "em_late.txt"))
#' written <- writeEnrichment(list(early = gsea[1:120, ], late = gsea[60:200, ]), files,
#'                            layout = "EnrichmentMap",
#'                            gmt = file.path(tempdir(), "em_sets.gmt"))
#' readLines(files[[1]], n = 2)
#' attr(written, "gmt")
#' table(readEnrichment(files[[1]])$Phenotype)
#' @export
writeEnrichment <- function(chart, file, layout = c("DAVID", "EnrichmentMap"), gmt = NULL) {
  env <- environment()
  layout <- check_choice(layout, "layout", c("DAVID", "EnrichmentMap"), env)
  if (layout == "EnrichmentMap") return(invisible(write_enrichment_map(chart, file, gmt, env)))
  several <- is.list(chart) && !is.data.frame(chart)
  charts <- if (several) chart else list(chart)
  ok <- vapply(charts, inherits, TRUE, "velloria_chart")
  if (length(charts) == 0L || !all(ok) || several && is.null(names(chart))) {
    abort("`chart` must be a chart of functionalChart() or a named list of them, not %s.",
          describe(chart), env = env)
  }
  check_output_files(file, length(charts), several, env)
  lines <- lapply(charts, david_chart_lines, env = env)
  for (i in seq_along(file)) write_text_file(lines[[i]], file[[i]], env)
  invisible(file)
}

# `file` must hold one path per result (`n`; a single path for one result).
check_output_files <- function(file, n, several, env) {
  if (!is.character(file) || length(file) != n || anyNA(file) || !all(nzchar(file))) {
    abort("`file` must be %s, not %s.",
          if (several) sprintf("one file path per chart (%d)", n)
          else "a single file path", describe(file), env = env)
  }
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
    redo <- is.finite(x) & suppressWarnings(as.numeric(out)) != x
    if (!any(redo)) break
    out[redo] <- sprintf(paste0("%.", digits, "g"), x[redo])
  }
  whole <- is.finite(x) & !grepl("[.e]", out)
  out[whole] <- paste0(out[whole], ".0")
  out[is.na(x)] <- NA_character_
  out
}

# Text fields that a table reader would change (a quote, a tab or a line
# break, white space at either end) are quoted, their quotes doubled.
quote_field <- function(x) {
  needs <- !is.na(x) & grepl("[\t\r\n\"]|^\\s|\\s$", x)
  x[needs] <- paste0("\"", gsub("\"", "\"\"", x[needs], fixed = TRUE), "\"")
  x
}

# EnrichmentMap's generic enrichment file, its columns in the order in
# which EnrichmentMap reads them (by position: the header is skipped).
enrichment_map_columns <- c("Name", "Description", "p.Val", "FDR", "Phenotype", "Genes")

# Writes each result of `x` (one, or a named list) to its file in
# EnrichmentMap's generic format and the sets of all of them to `gmt`.
write_enrichment_map <- function(x, file, gmt, env) {
  several <- is.list(x) && !is.data.frame(x) && !isS4(x) && !is_gost_result(x)
  if (several && (length(x) == 0L || is.null(names(x)) || anyNA(names(x)) ||
                  any(names(x) == "") || anyDuplicated(names(x)))) {
    abort("`chart` as a list of results must name every result, each name once.", env = env)
  }
  results <- if (several) x else list(x)
  check_output_files(file, length(results), several, env)
  if (is.null(gmt)) gmt <- paste0(sub("\\.[[:alnum:]]+(\\.gz)?$", "", file[[1L]]), ".gmt")
  check_path(gmt, "gmt", env)
  if (normalizePath(gmt, mustWork = FALSE) %in% normalizePath(file, mustWork = FALSE)) {
    abort(paste("`gmt` (\"%s\") is also a file of the results: give the GMT file a name of",
                "its own, or results files that do not end in .gmt."), gmt, env = env)
  }
  read <- lapply(seq_along(results), function(r) {
    what <- if (several) sprintf("result \"%s\"", names(x)[[r]]) else "`chart`"
    read_enrichment(results[[r]], "auto", list(), NULL, what, env)
  })
  lines <- lapply(seq_along(read), function(r) {
    enrichment_map_lines(read[[r]], if (several) sprintf("result \"%s\"", names(x)[[r]]) else "`chart`",
                         env)
  })
  sets <- enrichment_map_sets(read, if (several) names(x), env)
  gmt_text <- gmt_lines(sets, env)
  for (i in seq_along(file)) write_text_file(lines[[i]], file[[i]], env)
  write_text_file(gmt_text, gmt, env)
  structure(file, gmt = gmt)
}

# The lines of one result (read by read_enrichment()) in EnrichmentMap's
# generic format.
enrichment_map_lines <- function(result, what, env) {
  genes <- lapply(result$genes, enc2utf8)
  all_genes <- unlist(genes, use.names = FALSE)
  text <- enc2utf8(c(result$id, result$description, all_genes))
  if (any(grepl("[\t\r\n]", text[!is.na(text)]))) {
    abort("%s holds an id, description or gene with a tab or a line break, which the file cannot hold.",
          what, env = env)
  }
  if (any(grepl(",", all_genes, fixed = TRUE))) {
    abort("%s has genes with a comma, which EnrichmentMap's gene lists cannot hold: %s.",
          what, name_list(unique(all_genes[grepl(",", all_genes, fixed = TRUE)])), env = env)
  }
  fdr <- result$pAdjust
  if (anyNA(fdr)) {
    inform("%s: %s no adjusted p-value, which EnrichmentMap needs: the p-value is written as the FDR.",
           what, if (all(is.na(fdr))) "the result has" else
             sprintf("%s %s", count_of(sum(is.na(fdr)), "term"), by_count(sum(is.na(fdr)), "has", "have")))
    fdr[is.na(fdr)] <- result$pValue[is.na(fdr)]
  }
  nes <- score_values(result, "nes")
  phenotype <- rep.int(1L, nrow(result))
  if (!is.null(nes)) {
    phenotype[!is.na(nes) & nes < 0] <- -1L
    none <- is.na(nes) | nes == 0
    if (any(none)) {
      warn("%s: %s no direction (a score of 0 or none) and %s written with the phenotype 1: %s.",
           what, sprintf("%s %s", count_of(sum(none), "term"), by_count(sum(none), "has", "have")),
           by_count(sum(none), "is", "are"), name_list(result$id[none]), env = env)
    }
  }
  description <- ifelse(is.na(result$description), result$id, result$description)
  fields <- list(quote_field(result$id), quote_field(description), full_doubles(result$pValue),
                 full_doubles(fdr), as.character(phenotype),
                 quote_field(vapply(genes, paste, "", collapse = ",")))
  body <- if (nrow(result)) do.call(paste, c(fields, sep = "\t")) else character(0)
  enc2utf8(c(paste(enrichment_map_columns, collapse = "\t"), body))
}

# The gene sets of the GMT file beside the results: each term's list genes,
# their union over the results, with the term's description.
enrichment_map_sets <- function(results, labels, env) {
  ids <- unlist(lapply(results, `[[`, "id"), use.names = FALSE)
  genes <- unlist(lapply(results, `[[`, "genes"), recursive = FALSE, use.names = FALSE)
  description <- unlist(lapply(results, function(r)
    ifelse(is.na(r$description), r$id, r$description)), use.names = FALSE)
  set_names <- unique(ids)
  first <- match(set_names, ids)
  by_set <- factor(ids, levels = set_names)
  differ <- set_names[tapply(description, by_set, function(d) length(unique(d))) > 1L]
  if (length(differ)) {
    abort("The results give different descriptions to the terms %s: a GMT file holds one per set.",
          name_list(differ), env = env)
  }
  sets <- lapply(split(genes, by_set), function(g)
    unique(unlist(g, use.names = FALSE)))
  attr(sets, "description") <- stats::setNames(description[first], set_names)
  sets
}
