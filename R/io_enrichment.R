#' Read an enrichment result
#'
#' Turns the result table of an enrichment analysis, or a file holding one,
#' into the package's standard form: one row per term with its id,
#' description, p-value, adjusted p-value and list genes, and every other
#' column of the table carried along. [annotationClusters()] reads its input
#' through this function.
#'
#' @section Layouts:
#' The layout is recognised by its column names (compared without case,
#' spaces or punctuation, so `P-value` and `P.value` are the same), in this
#' order:
#'
#' `r enrichment_layouts_doc()`
#'
#' Details of the layouts:
#' \itemize{
#' `r enrichment_layout_notes_doc()`
#' \item The results of clusterProfiler, DOSE and other S4 classes are read
#'   through their `as.data.frame()` method, so those packages need not be
#'   attached here.
#' }
#'
#' Naming a column by `id`, `pValue`, `genes`, `description` or `pAdjust`
#' overrides the layout's choice; a table of no known layout needs at least
#' `id`, `pValue` and `genes` (and `sep`, unless `genes` is a list column).
#'
#' @section Reading:
#' Gene lists are split at the separator, stripped of surrounding spaces and
#' of empty and `NA` entries, and a gene listed twice in one term counts
#' once. Numeric gene ids (Entrez) are written as whole numbers, never in
#' exponent form. Term ids and descriptions are stripped of surrounding
#' spaces too (no-break spaces included), so `"GO:0006915 "` is the term
#' `"GO:0006915"`.
#'
#' A genes column that holds none of the layout's separator but another
#' common one (`";"`, `","`, `"|"`, `"/"` or white space, as another tool or
#' a spreadsheet joins them) is split at that one, with a message that names
#' it, when it gives the counts of the layout's count column (`Count` or
#' `GeneRatio` for clusterProfiler, `Count` for DAVID, `intersection_size`
#' for g:Profiler, `Overlap` for Enrichr, `study_count` for GOATOOLS,
#' `#GeneInGOAndHitList` or `InTerm_InList` for Metascape); when no
#' separator gives them, an error shows a row and asks for `sep`. Genes
#' that disagree with the count column in some rows (other than by a gene
#' listed twice) give a warning naming the column, the number of rows and
#' the first of them. A result whose genes are of several kinds of
#' identifier (Entrez ids beside symbols, Ensembl ids, symbols in two cases)
#' gives a warning that counts each kind: terms are compared by identical
#' identifiers, so a gene written two ways counts as two. Terms whose gene list is empty are left out, with a message
#' that says how many and which; nothing else is dropped or changed (but
#' Metascape's cluster summaries, which are not terms). The columns that the
#' layout maps are replaced by the standard ones (but log10 p-values, which
#' are kept); every other column follows them unchanged (renamed with a
#' suffix `.1` if its name is one of the standard names).
#'
#' A path is read as a table with a header line: tab-separated when its first
#' line holds a tab, otherwise separated by commas or by semicolons,
#' whichever the header line holds more of (a semicolon-separated file, as
#' `write.csv2()` and European spreadsheets write it, has decimal commas:
#' `"3,5e-06"` is read as 3.5e-06). Compressed files (`.gz`) are read as
#' well. An Excel workbook (`.xlsx`, `.xls`) is read with the package
#' \pkg{readxl}, which must then be installed: the sheet that `sheet` names,
#' else its sheet `Enrichment` if it has one (as Metascape's
#' `metascape_result.xlsx` has), else its first sheet.
#'
#' Every column of a file is read as text, so that ids stay as written (the
#' KEGG pathway `"04110"` is not the number 4110); the p-values are then read
#' as numbers, and every other column whose values are all numbers without a
#' leading zero becomes numeric. P-values given as text or factors
#' (`"1.2E-5"`) are read as the numbers they write; a bound such as
#' `"<1e-300"` is read as its value.
#'
#' A first column without a name holds row names (a pandas index, the row
#' names of `write.csv()`, or such a file read by `read.delim(check.names =
#' FALSE)`): it is dropped, as row names are. A file or table whose text is
#' not valid UTF-8 is read as `encoding`; without `encoding`, as Windows'
#' Latin-1 (code page 1252), with a message.
#'
#' A table that stacks several results (g:Profiler's `query` column, GSEApy's
#' `Gene_set`) repeats terms: the error names the column that tells the
#' results apart. Split the table by it and give the parts to
#' [annotationClusters()] as a named list, or read them as one result with
#' `split` naming that column: each id is then prefixed with the row's value
#' of that column and a colon (`"GO_Biological_Process_2023:GO:0006915"`).
#'
#' @param x The result: a data frame (a tibble or data.table is fine), an S4
#'   result object with an `as.data.frame()` method (clusterProfiler's
#'   `enrichResult` and `gseaResult`), the list that g:Profiler's `gost()`
#'   returns (its `result` is read), or the path of a file holding a table.
#' @param layout `"auto"` (the default) to recognise the layout by the column
#'   names, or one of the layouts below to insist on it.
#' @param id,pValue,description,pAdjust `NULL`, or the name of the column that
#'   holds the term ids, the p-values, the descriptions, the adjusted
#'   p-values.
#' @param genes `NULL`, the name of the column that holds the list genes of
#'   each term (a list column, or text split at `sep`), or a list of gene
#'   vectors: named by the term ids, or one element per row.
#' @param sep `NULL` for the layout's separator, or a single string at which
#'   a text column of genes is split (literally; `" "` splits at any run of
#'   white space).
#' @param split `NULL`, or the name of a column that tells apart several
#'   results stacked in one table: they are read as one result whose ids are
#'   made unique by that column (`"<value>:<id>"`).
#' @param sheet `NULL` for the sheet `Enrichment` of an Excel workbook that
#'   has one and the first sheet of any other, or the name or number of the
#'   sheet to read.
#' @param encoding `NULL` to read text as UTF-8 where it is valid UTF-8 and
#'   as Latin-1 (code page 1252) where it is not, or the name of the encoding
#'   of the file or of the text of the table (such as `"latin1"`, see
#'   [iconv()]).
#' @return A data frame with one row per term, in the order of `x`, with the
#'   columns `id` (character), `description` (character; the id where the
#'   layout has none), `pValue` and `pAdjust` (double; `pAdjust` is `NA`
#'   where the layout has no adjusted p-value), `nGenes` (integer, the number
#'   of list genes) and `genes` (a list of character vectors), then the other
#'   columns of `x`. Its attribute `"layout"` names the layout read, and
#'   its attribute `"provenance"` records where it came from, for
#'   [annotationClusters()] to keep (see its section Provenance): the file's
#'   name and MD5 checksum, or the class of the table given, the layout,
#'   the arguments that named columns and the number of terms.
#' @section Errors:
#' An error of class `velloria_error` when `x` is neither a table nor an
#' existing file, when a file cannot be read as a table (the message names
#' the file and says why: empty, binary, ragged lines, a header repeated
#' inside it as when two tables follow one another, an Excel workbook
#' without \pkg{readxl}), when its layout is not recognised and the columns
#' are not named (the message lists every column and the closest layout with
#' the columns it misses), when a named column or a column of the layout is missing (the
#' message names it), when an id is missing or repeated (the message names
#' the ids, and the column that holds several results, if there is one:
#' `r layout_queries_doc()`),
#' when a p-value is not a number in \[0, 1\] (an adjusted one may be `NA`;
#' the message names the first bad row, and says so when that row repeats
#' the header), or
#' when `genes` neither names a column nor matches the terms.
#' @seealso [annotationClusters()]
#' @examples
#' # the bundled example: a table and the list genes of each term
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' head(res[, c("id", "description", "pValue", "nGenes")])
#'
#' # clusterProfiler's layout, recognised by its columns
#' ora <- data.frame(
#'   ID = c("GO:0006915", "GO:0008219"),
#'   Description = c("apoptotic process", "cell death"),
#'   GeneRatio = c("3/40", "4/40"), BgRatio = c("600/18000", "900/18000"),
#'   pvalue = c(1e-4, 3e-4), p.adjust = c(0.01, 0.02), qvalue = c(0.01, 0.02),
#'   geneID = c("CASP3/BAX/FAS", "CASP3/BAX/FAS/TNF"), Count = c(3L, 4L))
#' readEnrichment(ora)
#'
#' # a table of no known layout: name the columns
#' custom <- data.frame(term = c("t1", "t2"), p = c(0.001, 0.02),
#'                      members = c("A|B|C", "B|C|D"))
#' readEnrichment(custom, id = "term", pValue = "p", genes = "members", sep = "|")
#'
#' # a file: GOATOOLS' table, its ids as written
#' goea <- tempfile(fileext = ".tsv")
#' writeLines(c(paste("# GO", "NS", "enrichment", "name", "ratio_in_study",
#'                    "ratio_in_pop", "p_uncorrected", "depth", "study_count",
#'                    "p_fdr_bh", "study_items", sep = "\t"),
#'              paste("GO:0006915", "BP", "e", "apoptotic process", "3/40",
#'                    "600/18000", "1e-04", "4", "3", "0.01", "CASP3, BAX, FAS",
#'                    sep = "\t")), goea)
#' readEnrichment(goea)[, c("id", "description", "pValue", "pAdjust", "nGenes")]
#' @export
readEnrichment <- function(x, layout = "auto", id = NULL, pValue = NULL,
                           genes = NULL, sep = NULL, description = NULL,
                           pAdjust = NULL, split = NULL, sheet = NULL,
                           encoding = NULL) {
  read_enrichment(x, layout, list(id = id, pValue = pValue, genes = genes,
                                  description = description, pAdjust = pAdjust),
                  sep, what = "`x`", env = environment(), split = split,
                  sheet = sheet, encoding = encoding)
}

standard_columns <- c("id", "description", "pValue", "pAdjust", "nGenes", "genes")

# Column names compared without case, spaces or punctuation.
column_key <- function(x) tolower(gsub("[^[:alnum:]]", "", x))

# The reading behind readEnrichment(); `what` names the input in messages
# and `env` is the frame of the exported function the user called.
read_enrichment <- function(x, layout, columns, sep, what, env, split = NULL,
                            sheet = NULL, encoding = NULL) {
  layout <- check_choice(layout, "layout", layout_choices(), env)
  gene_list <- if (is.list(columns$genes)) columns$genes
  if (!is.null(gene_list)) columns$genes <- NULL
  for (role in names(columns)) check_column_name(columns[[role]], role, env)
  if (!is.null(sep) && (!is.character(sep) || length(sep) != 1L || is.na(sep) ||
                        sep == "")) {
    abort("`sep` must be a single non-empty string, not %s.", describe(sep), env = env)
  }
  check_column_name(split, "split", env)
  if (!is.null(sheet) && !((is.character(sheet) || is.numeric(sheet)) &&
                           length(sheet) == 1L && !is.na(sheet))) {
    abort("`sheet` must be NULL, or the name or number of a sheet, not %s.",
          describe(sheet), env = env)
  }
  check_encoding(encoding, env)
  # a chart's adjusted p-value is DAVID's: Benjamini
  if (inherits(x, "velloria_chart") && is.null(columns$pAdjust) && "benjamini" %in% names(x)) {
    columns$pAdjust <- "benjamini"
  }
  table <- enrichment_table(x, what, env, sheet, encoding)
  chosen <- choose_layout(table, layout, columns, gene_list, what, env)
  table <- layout_rows(table, chosen, what)
  source <- chosen$columns
  if (!is.null(split) && !(split %in% names(table))) {
    abort("%s has no column \"%s\" (named by `split`).", what, split, env = env)
  }
  ids <- as.character(table[[source$id]])
  descriptions <- if (is.null(source$description)) ids else
    as.character(table[[source$description]])
  if (!is.null(chosen$id_rule)) {
    parts <- id_rules[[chosen$id_rule]]$split(ids)
    ids <- parts$id
    descriptions <- parts$description
  }
  # ids and descriptions as genes are read: a spreadsheet's stray space
  # does not make another term
  ids <- trim_space(ids)
  descriptions <- trim_space(descriptions)
  if (!is.null(split)) {
    # several results in one table, read as one: the ids made unique by the
    # result each row belongs to
    ids <- ifelse(is.na(ids) | ids == "", ids,
                  paste(as.character(table[[split]]), ids, sep = ":"))
  }
  check_ids(ids, table, source$id, chosen$queries, what, env)
  dec <- attr(table, "dec") %||% "."
  p_values <- check_p_values(table[[source$pValue]], source$pValue, FALSE, what, env, dec,
                             chosen$log10, ids)
  p_adjusted <- if (is.null(source$pAdjust)) rep(NA_real_, nrow(table)) else
    check_p_values(table[[source$pAdjust]], source$pAdjust, TRUE, what, env, dec, chosen$log10,
                   ids)
  term_genes <- if (is.null(gene_list)) {
    read_gene_column(table, source$genes, sep, chosen, what, env)
  } else {
    match_gene_list(gene_list, ids, what, env)
  }

  # log10 p-values stay beside the p-values, which may have lost their range
  replaced <- source[if (chosen$log10) setdiff(names(source), c("pValue", "pAdjust"))
                     else names(source)]
  carried <- table[setdiff(names(table), unlist(replaced, use.names = FALSE))]
  if (isTRUE(attr(table, "text"))) {
    carried[] <- lapply(carried, text_to_numbers, dec = attr(table, "dec"))
  }
  names(carried) <- make.unique(c(standard_columns, names(carried)))[
    length(standard_columns) + seq_len(ncol(carried))]
  result <- data.frame(id = ids, description = descriptions, pValue = p_values,
                       pAdjust = p_adjusted,
                       nGenes = lengths(term_genes, use.names = FALSE),
                       stringsAsFactors = FALSE)
  attr(term_genes, "listed") <- NULL
  result$genes <- unname(term_genes)
  result[names(carried)] <- carried
  rownames(result) <- NULL
  empty <- result$nGenes == 0L
  if (any(empty)) {
    # a result left without terms is no answer: a warning then
    say <- if (all(empty)) function(...) warn(..., env = env) else inform
    say("%s: %d of %s %s no list genes%s and %s left out: %s.",
        what, sum(empty), count_of(nrow(result), "term"),
        if (sum(empty) == 1L) "has" else "have",
        if (is.null(source$genes)) "" else sprintf(" in column \"%s\"", source$genes),
        if (sum(empty) == 1L) "is" else "are", name_list(result$id[empty]))
    result <- result[!empty, , drop = FALSE]
    rownames(result) <- NULL
  }
  warn_mixed_identifiers(result$genes, what, env)
  attr(result, "layout") <- chosen$name
  given <- c(columns, list(sep = sep, split = split, sheet = sheet, encoding = encoding))
  given <- given[!vapply(given, is.null, TRUE)]
  if (!is.null(gene_list)) given$genes <- I("<a list>")
  attr(result, "provenance") <- result_source(x, chosen$name, nrow(result), given)
  result
}

# `x` as a plain data frame whose columns all have names. A file's columns
# are read as text (attribute "text"), so that ids stay as written.
enrichment_table <- function(x, what, env, sheet = NULL, encoding = NULL) {
  if (is.character(x) && length(x) == 1L && !is.na(x)) {
    if (!file.exists(x) || dir.exists(x)) {
      abort("%s must be a result table or the path of a file, but no file \"%s\" exists.",
            what, x, env = env)
    }
    table <- read_table_file(x, sheet, encoding, env)
    dec <- attr(table, "dec")
    table <- name_columns(table, TRUE)
    attr(table, "dec") <- dec %||% "."
    return(table)
  }
  if (is_gost_result(x)) x <- x$result
  if (isS4(x) && !is.data.frame(x)) {
    x <- tryCatch(s4_as_data_frame(x), error = function(e) {
      abort("%s, a %s, could not be turned into a data frame by as.data.frame(): %s",
            what, class(x)[[1L]], conditionMessage(e), env = env)
    })
  }
  if (!is.data.frame(x)) {
    abort("%s must be an enrichment result (a data frame, an S4 result with an as.data.frame() method, or the path of a file), not %s.",
          what, describe(x), env = env)
  }
  table <- name_columns(as.data.frame(x, stringsAsFactors = FALSE), FALSE)
  decode_columns(table, encoding, what)
}

# Text columns of a table read without its encoding (read.delim() of a
# Latin-1 file in a UTF-8 session) hold strings that are not valid: they
# are read as `encoding`, by default Windows' code page 1252 (Latin-1 where
# that fails), so that DAVID's "id~description" splits where it should and
# printing and plots can measure the text.
decode_columns <- function(table, encoding, what) {
  text <- vapply(table, function(column) is.character(column) || is.factor(column), TRUE)
  invalid <- function(column) {
    column <- as.character(column)
    !is.na(column) & Encoding(column) != "bytes" & !validUTF8(column) &
      Encoding(column) != "latin1"
  }
  bad <- names(table)[text][vapply(table[text], function(column) any(invalid(column)), TRUE)]
  if (!length(bad)) return(table)
  chosen <- encoding %||% "CP1252"
  decode <- function(values) {
    wrong <- invalid(values)
    fixed <- iconv(values[wrong], chosen, "UTF-8")
    if (is.null(encoding) && anyNA(fixed)) fixed <- iconv(values[wrong], "latin1", "UTF-8")
    values[wrong] <- fixed
    values
  }
  for (name in bad) {
    if (is.factor(table[[name]])) {
      levels(table[[name]]) <- decode(levels(table[[name]]))
    } else {
      table[[name]] <- decode(table[[name]])
    }
  }
  if (is.null(encoding)) {
    inform("%s holds text that is not UTF-8 in column%s %s: read as %s (set `encoding` if that is wrong).",
           what, if (length(bad) > 1L) "s" else "", name_list(bad), chosen)
  }
  table
}

# The list that g:Profiler's gost() returns: the table is its `result`.
is_gost_result <- function(x) {
  is.list(x) && !is.data.frame(x) && is.data.frame(x$result) && !is.null(x$meta)
}

# Results of S4 classes through as.data.frame(): its S4 methods when a package
# has made it an S4 generic, else the S3 methods.
s4_as_data_frame <- function(x) {
  generic <- methods::getGeneric("as.data.frame", mustFind = FALSE, package = "base")
  if (is.null(generic)) as.data.frame(x) else generic(x)
}

# A first column without a name holds row names (a pandas index, or the
# row names that write.csv() writes): it is dropped, as row names are.
# Any other column without a name is called "column<position>".
name_columns <- function(table, text) {
  labels <- names(table)
  if (is.null(labels)) labels <- rep("", ncol(table))
  unnamed <- is.na(labels) | labels == ""
  if (length(unnamed) && unnamed[[1L]]) {
    table <- table[-1L]
    labels <- labels[-1L]
    unnamed <- unnamed[-1L]
  }
  if (any(unnamed)) labels[unnamed] <- sprintf("column%d", which(unnamed) + 1L)
  table <- as.data.frame(table, stringsAsFactors = FALSE, optional = TRUE)
  names(table) <- labels
  rownames(table) <- NULL
  attr(table, "text") <- text
  table
}

# A column read as text becomes numbers when every value is one, unless a
# value has a leading zero (an id such as "04110" stays as written), and
# logical when every value is TRUE or FALSE (g:Profiler's `significant`).
# Numbers written in full, with up to 17 significant digits as R, Python and
# writeEnrichment() write doubles, read as the doubles they write; a column
# with a longer numeral, or a whole number of more than 15 digits (an id),
# becomes numbers only when no value changes on the way, else stays text.
text_to_numbers <- function(values, dec = ".") {
  if (!is.character(values)) return(values)
  if (dec != ".") values <- decimal_point(values, dec)
  given <- trimws(values[!is.na(values)])
  given <- given[given != ""]
  if (length(given) && all(given %in% c("TRUE", "FALSE"))) {
    return(as.logical(trimws(values)))
  }
  if (!length(given) || any(grepl("^[+-]?0[0-9]", given))) return(values)
  numbers <- suppressWarnings(as.numeric(given))
  if (anyNA(numbers)) return(values)
  mantissa <- sub("[eE].*$", "", given)
  digits <- nchar(sub("^0+", "", gsub("[^0-9]", "", mantissa)))
  whole <- !grepl("[.eE]", given)
  in_full <- all(digits <= 17L & !(whole & digits > 15L))
  # an empty field (pandas' NaN) is a missing number
  utils::type.convert(trimws(values), as.is = TRUE,
                      numerals = if (in_full) "allow.loss" else "no.loss",
                      na.strings = c("NA", ""))
}

# Numbers written with a decimal comma ("3,5e-06") in a point's place;
# other values unchanged.
decimal_point <- function(values, dec) {
  number <- grepl(sprintf("^[[:space:]]*[+-]?[0-9]*\\%s[0-9]+([eE][+-]?[0-9]+)?[[:space:]]*$", dec),
                  values)
  values[number] <- sub(dec, ".", values[number], fixed = TRUE)
  values
}

# A table file: an Excel workbook (by readxl), or text with a header line,
# its columns separated by tabs when the header holds one, else by commas
# or semicolons, whichever the header holds more of. Text that is not
# valid UTF-8 is read as `encoding`, by default Latin-1 (Windows' code page
# 1252). Every column is read as text.
read_table_file <- function(path, sheet, encoding, env) {
  magic <- read_connection_bytes(file(path, raw = TRUE), sprintf("File \"%s\"", path), env, n = 8L)
  is_ole <- length(magic) >= 8L &&
    identical(magic, as.raw(c(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1)))
  if (looks_like_zip(magic) || is_ole || grepl("\\.(xlsx|xlsm|xls)$", path, ignore.case = TRUE)) {
    return(read_excel_file(path, sheet, env))
  }
  file_error <- function(...) abort("File \"%s\" %s", path, sprintf(...), env = env)
  text <- read_text_file(path, sprintf("File \"%s\"", path), encoding,
                         "a text table (tab- or comma-separated) or an Excel workbook", env)
  if (!nzchar(text)) file_error("is empty: it holds no table.")
  lines <- text_lines(text)
  lines <- lines[seq_len(max(c(0L, which(trimws(lines) != ""))))]
  if (length(lines) == 0L) file_error("is empty: it holds no table.")
  header <- lines[[1L]]
  sep <- if (grepl("\t", header)) "\t" else {
    outside <- gsub("\"[^\"]*\"", "", header)
    counts <- c(lengths(regmatches(outside, gregexpr(",", outside))),
                lengths(regmatches(outside, gregexpr(";", outside))))
    if (counts[[2L]] > counts[[1L]]) ";" else ","
  }
  repeated <- which(lines[-1L] == header) + 1L
  if (length(repeated)) {
    file_error(paste("repeats its header line at line %d: it holds several tables",
                     "one after another; read each table on its own."), repeated[[1L]])
  }
  fields <- utils::count.fields(textConnection(lines), sep = sep, quote = "\"",
                                comment.char = "", blank.lines.skip = FALSE)
  fields[trimws(lines) == ""] <- NA
  width <- fields[[1L]]
  body <- fields[-1L]
  body <- body[!is.na(body)]
  if (length(body) && all(body == width + 1L)) {
    # a header without the name of the row names' column, as write.table() writes
    width <- width + 1L
    header <- paste0("\"\"", sep, header)
  }
  if (length(body) && any(body != width)) {
    line_no <- which(!is.na(fields) & fields != width)
    line_no <- line_no[line_no > 1L][[1L]]
    file_error("is ragged: line %d has %d fields where the header has %d%s.",
               line_no, fields[[line_no]], width,
               if (sep == ",") " (does a field hold a comma outside quotes?)" else "")
  }
  labels <- scan(text = header, what = "", sep = sep, quote = "\"", quiet = TRUE,
                 strip.white = TRUE, na.strings = character(0), comment.char = "",
                 blank.lines.skip = FALSE, encoding = "UTF-8")
  if (length(labels) < width) labels <- c(labels, rep("", width - length(labels)))
  table <- if (length(lines) > 1L) {
    tryCatch(utils::read.table(text = lines[-1L], header = FALSE, sep = sep, quote = "\"",
                               comment.char = "", colClasses = "character",
                               na.strings = "NA", strip.white = TRUE, encoding = "UTF-8",
                               col.names = paste0("V", seq_len(width)), check.names = FALSE),
             error = function(e) file_error("could not be read as a table: %s",
                                            conditionMessage(e)))
  } else {
    as.data.frame(rep(list(character(0)), width), col.names = paste0("V", seq_len(width)))
  }
  names(table) <- labels
  # ";" separates the fields where "," is the decimal mark (write.csv2())
  if (sep == ";") attr(table, "dec") <- ","
  table
}

readxl_available <- function() requireNamespace("readxl", quietly = TRUE)

# An Excel workbook through readxl, every column as text. Without `sheet`,
# its sheet "Enrichment" if it has one (Metascape's metascape_result.xlsx,
# whose first sheet annotates the genes), else its first sheet.
read_excel_file <- function(path, sheet, env) {
  if (!readxl_available()) {
    abort(paste("File \"%s\" is an Excel workbook, and reading one needs the package",
                "readxl, which is not installed: install it (install.packages(\"readxl\"),",
                "or Debian's r-cran-readxl), or save the sheet as a tab-separated file."),
          path, env = env)
  }
  table <- tryCatch(
    readxl::read_excel(path, sheet = sheet %||% default_sheet(path), col_types = "text",
                       .name_repair = "minimal"),
    error = function(e) {
      abort("File \"%s\" could not be read as an Excel workbook%s: %s", path,
            if (is.null(sheet)) "" else sprintf(" (sheet %s)", describe(sheet)),
            conditionMessage(e), env = env)
    })
  as.data.frame(table, stringsAsFactors = FALSE, optional = TRUE)
}

default_sheet <- function(path) {
  if ("Enrichment" %in% readxl::excel_sheets(path)) "Enrichment" else 1L
}

check_column_name <- function(value, role, env) {
  if (!is.null(value) && (!is.character(value) || length(value) != 1L || is.na(value))) {
    abort("`%s` must be NULL or the name of a column, not %s.", role, describe(value),
          env = env)
  }
}

# The layout to read (a record of enrichment_layouts): its name, the column
# of `table` for each role, the separator, the id rule and the columns that
# tell several results apart.
choose_layout <- function(table, layout, columns, gene_list, what, env) {
  keys <- column_key(names(table))
  find <- function(column) names(table)[match(column_key(column), keys)]
  # a role is there when its column or one of its alternatives is
  fits <- function(candidate) {
    roles <- c("id", "pValue", if (is.null(gene_list)) "genes")
    found <- vapply(roles, function(role) {
      any(column_key(c(candidate$columns[[role]], candidate$alternatives[[role]])) %in% keys)
    }, TRUE)
    all(found) && all(column_key(candidate$signature) %in% keys)
  }
  if (layout == "auto") {
    found <- Filter(fits, recognisable_layouts())
    layout <- if (length(found)) names(found)[[1L]] else "custom"
  }
  chosen <- enrichment_layouts[[layout]]
  source <- list()
  for (role in names(layout_roles)) {
    named <- columns[[role]]
    if (!is.null(named)) {
      if (!(named %in% names(table))) {
        abort("%s has no column \"%s\" (named by `%s`).", what, named, role, env = env)
      }
      source[[role]] <- named
    } else if (!(role == "genes" && !is.null(gene_list)) && role %in% names(chosen$columns)) {
      column <- find(c(chosen$columns[[role]], chosen$alternatives[[role]]))
      column <- column[!is.na(column)]
      if (length(column)) source[[role]] <- column[[1L]]
    }
  }
  required <- c("id", "pValue", if (is.null(gene_list)) "genes")
  missing <- setdiff(required, names(source))
  if (length(missing)) {
    if (length(chosen$columns) == 0L) {
      closest <- closest_layout(names(table), is.null(gene_list))
      if (!length(closest$missing)) {
        abort(paste0("%s: `layout = \"custom\"` needs the columns named by `id`, `pValue` and ",
                     "`genes`; its columns are those of the %s layout (`layout = \"%s\"`)."),
              what, closest$name, closest$name, env = env)
      }
      abort(paste0("%s is in no layout known from its columns (%s). Its columns match the %s ",
                   "layout best (%s), which also needs %s: give the table %s, or name its columns ",
                   "yourself: readEnrichment(x, id = , pValue = , genes = , sep = ), or ",
                   "annotationClusters(x, id = , pValue = , genes = , sep = )."),
            what, paste(sprintf("\"%s\"", printable(names(table))), collapse = ", "),
            closest$name,
            if (length(closest$matched)) paste(sprintf("\"%s\"", closest$matched), collapse = ", ")
            else "none of its columns",
            paste(sprintf("%s (%s)", sprintf("\"%s\"", closest$missing),
                          closest$roles), collapse = ", "),
            if (length(closest$missing) == 1L) "that column" else "those columns", env = env)
    }
    role <- missing[[1L]]
    hint <- if (role %in% names(chosen$hints)) sprintf(" (%s)", chosen$hints[[role]]) else ""
    abort("%s lacks the column \"%s\" of the %s layout%s.", what,
          chosen$columns[[role]], layout, hint, env = env)
  }
  id_rule <- if (is.null(columns$id) && is.null(columns$description)) chosen$id_rule
  list(name = layout, columns = source, sep = chosen$sep, counts = chosen$counts,
       id_rule = id_rule,
       queries = chosen$queries, log10 = isTRUE(chosen$log10),
       not_terms = chosen$not_terms, group = chosen$group)
}

# The layout whose columns `labels` match best: the most of its columns
# (all roles, the signature and the count columns) found, ties by the most
# found with the tool's own spelling, then by the order of the layouts. With
# the columns it needs and lacks (`missing`, the role of each in `roles`)
# and those it found (`matched`, as the table spells them).
closest_layout <- function(labels, need_genes) {
  keys <- column_key(labels)
  scores <- lapply(recognisable_layouts(), function(candidate) {
    own <- unique(c(candidate$columns, candidate$signature, candidate$counts))
    hit <- column_key(own) %in% keys
    needed <- c(candidate$columns[c("id", "pValue", if (need_genes) "genes")],
                signature = candidate$signature)
    lacking <- !(column_key(needed) %in% keys)
    list(found = sum(hit), exact = sum(own %in% labels),
         matched = labels[keys %in% column_key(own)],
         missing = unname(needed[lacking]),
         roles = ifelse(grepl("^signature", names(needed)[lacking]), "which marks the layout",
                        unname(layout_roles[names(needed)[lacking]])))
  })
  found <- vapply(scores, `[[`, 0, "found")
  exact <- vapply(scores, `[[`, 0, "exact")
  best <- order(-found, -exact, seq_along(scores))[[1L]]
  c(list(name = names(scores)[[best]]), scores[[best]])
}

# The rows of `table` as the layout has them: rows that are not terms
# (Metascape's cluster summaries) left out, with a message, and the tool's
# own cluster number of each term as an integer column, placed first so that
# it follows the standard columns. Attributes of the read file are kept.
layout_rows <- function(table, chosen, what) {
  find <- function(column) names(table)[match(column_key(column), column_key(names(table)))]
  kept <- list(text = attr(table, "text"), dec = attr(table, "dec"))
  rule <- chosen$not_terms
  column <- if (!is.null(rule)) find(rule$column)
  if (length(column) && !is.na(column)) {
    drop <- grepl(rule$pattern, as.character(table[[column]]))
    if (any(drop)) {
      inform("%s: %d of %s %s %s, not terms, and %s left out.",
             what, sum(drop), count_of(nrow(table), "row"),
             if (sum(drop) == 1L) "is one of" else "are", rule$what,
             if (sum(drop) == 1L) "is" else "are")
      table <- table[!drop, , drop = FALSE]
      rownames(table) <- NULL
    }
  }
  group <- chosen$group
  column <- if (!is.null(group)) find(group$column)
  if (length(column) && !is.na(column)) {
    values <- trimws(as.character(table[[column]]))
    lead <- regmatches(values, regexpr("^[0-9]+", values))
    number <- rep(NA_integer_, length(values))
    number[grepl("^[0-9]+", values)] <- suppressWarnings(as.integer(lead))
    table <- cbind(stats::setNames(data.frame(number), group$name), table)
  }
  for (name in names(kept)) attr(table, name) <- kept[[name]]
  table
}

# The ids must be there and unique; repeated ids often mean a table of
# several results, so the message names the column that tells them apart:
# first those of the layout (`queries`), then those of the other layouts.
check_ids <- function(ids, table, column, queries, what, env) {
  bad <- is.na(ids) | ids == ""
  if (any(bad)) {
    abort("%s has %d missing or empty term ids in column \"%s\" (rows %s).", what,
          sum(bad), column, paste(which(bad)[seq_len(min(5L, sum(bad)))], collapse = ", "), env = env)
  }
  if (anyDuplicated(ids)) {
    all_queries <- unlist(lapply(enrichment_layouts, `[[`, "queries"), use.names = FALSE)
    split_by <- intersect(unique(c(queries, all_queries)), names(table))
    split_by <- split_by[vapply(split_by, function(col)
      length(unique(table[[col]])) > 1L, TRUE)]
    hint <- if (length(split_by)) sprintf(paste0(
      "; the table holds several results in column \"%s\": split it by that ",
      "column and pass the parts as a named list to annotationClusters(), or read ",
      "them as one result with `split = \"%s\"`"),
      split_by[[1L]], split_by[[1L]]) else ""
    abort("%s has duplicated term ids in column \"%s\": %s%s.", what, column,
          name_list(unique(ids[duplicated(ids)])), hint, env = env)
  }
}

# p-values as numbers: numeric columns as they are, text ("1.2E-5") and
# factors as the numbers they write; "<1e-300" (a bound that a tool
# reports) as its bound. The error names the first bad row, and says so
# when that row repeats the header (two tables one after another), or the
# rows (and term ids) that have no p-value at all. With `log10`, the values
# are log10 p-values (<= 0) and their p-values are returned.
check_p_values <- function(values, column, allow_na, what, env, dec = ".", log10 = FALSE,
                           ids = NULL) {
  if (is.factor(values)) values <- as.character(values)
  if (is.character(values) && dec != ".") values <- decimal_point(values, dec)
  numbers <- if (is.numeric(values) || is.logical(values) && all(is.na(values))) {
    as.double(values)
  } else if (is.character(values)) {
    # an empty field (pandas' NaN) is a missing value
    values[!is.na(values) & trimws(values) == ""] <- NA
    suppressWarnings(as.numeric(sub("^<=?[[:space:]]*", "", trimws(values))))
  } else {
    rep(NA_real_, length(values))
  }
  outside <- if (log10) numbers > 0 else numbers < 0 | numbers > 1
  bad <- if (allow_na) !is.na(values) & (is.na(numbers) | outside)
         else is.na(numbers) | outside
  if (any(bad)) {
    first <- which(bad)[[1L]]
    if (is.character(values) && identical(values[[first]], column)) {
      abort(paste("%s: row %d repeats the header (its column \"%s\" holds \"%s\"):",
                  "the table holds several tables one after another; read each on its own."),
            what, first, column, column, env = env)
    }
    wanted <- if (log10) "log10 p-values, numbers <= 0" else "p-values, numbers in [0, 1]"
    absent <- which(bad & is.na(values))
    if (length(absent)) {
      one <- length(absent) == 1L
      shown <- absent[seq_len(min(5L, length(absent)))]
      where <- paste0(if (one) "row " else "rows ", paste(shown, collapse = ", "),
                      if (length(absent) > length(shown)) sprintf(" and %d more", length(absent) - length(shown)),
                      if (!is.null(ids)) sprintf(" (%s %s)", if (one) "term" else "terms",
                                                 name_list(ids[absent])))
      abort(paste0("%s: %s no value in column \"%s\", which must hold %s: %s. Give %s, or ",
                   "leave %s out of the table (for example x[!is.na(x$`%s`), ]) if %s not tested."),
            what, if (one) "1 row has" else sprintf("%d rows have", length(absent)), column,
            wanted, where, if (one) "that term its p-value" else "those terms their p-values",
            if (one) "that row" else "those rows", column, if (one) "it was" else "they were",
            env = env)
    }
    value <- values[[first]]
    abort("%s: column \"%s\" must hold %s%s; row %d holds %s%s.",
          what, column, wanted, if (allow_na) " or NA" else "", first,
          if (is.character(value)) sprintf("\"%s\"", printable(value)) else format(value),
          if (is.null(ids) || is.na(ids[[first]])) "" else sprintf(" (term \"%s\")", printable(ids[[first]])),
          env = env)
  }
  if (log10) p_of_log10(numbers, column, what) else numbers
}

# The p-values of log10 p-values. Below the smallest normal double (log10
# -307.65) a p-value would lose its digits and, further on, become 0, which
# annotationClusters() takes for the resolution of a permutation test: such
# a p-value is read as the smallest normal double, with a message.
p_of_log10 <- function(logs, column, what) {
  p <- 10^logs
  floor <- .Machine$double.xmin
  tiny <- !is.na(p) & p < floor
  if (any(tiny)) {
    inform(paste("%s: %d term%s %s a value below %.2f in column \"%s\", beyond the range of",
                 "doubles: %s read as the p-value %s (the column keeps the value)."),
           what, sum(tiny), if (sum(tiny) > 1L) "s" else "", if (sum(tiny) > 1L) "have" else "has",
           log10(floor), column, if (sum(tiny) > 1L) "they are" else "it is",
           format(floor, digits = 3L))
    p[tiny] <- floor
  }
  p
}

# The genes of every term from a column: a list column, or text split at `sep`
# (NULL: at any run of spaces, commas, semicolons, slashes or bars).
parse_genes <- function(column, sep) {
  if (is.list(column)) return(clean_gene_lists(column))
  text <- gene_text(column)
  parts <- if (is.null(sep)) {
    strsplit(text, "[[:space:],;/|]+")
  } else if (trimws(sep) == "") {
    strsplit(text, "[[:space:]]+")
  } else {
    strsplit(text, trimws(sep), fixed = TRUE)
  }
  clean_gene_lists(parts)
}

# Gene names as text; whole numbers (Entrez ids) never in exponent form.
gene_text <- function(genes) {
  if (is.numeric(genes)) {
    text <- format(genes, scientific = FALSE, trim = TRUE, digits = 15L)
    text[is.na(genes)] <- NA_character_
    return(text)
  }
  as.character(genes)
}

# Every gene vector as text without surrounding spaces, empty or NA entries
# and repeats, in one pass over all the genes; the attribute "listed" holds
# how many genes each vector listed before repeats were dropped.
clean_gene_lists <- function(lists) {
  other <- !vapply(lists, function(g) is.character(g) || is.null(g), TRUE)
  lists[other] <- lapply(lists[other], function(g) gene_text(unlist(g, use.names = FALSE)))
  sizes <- lengths(lists, use.names = FALSE)
  genes <- as.character(unlist(lists, use.names = FALSE))
  term <- rep.int(seq_along(lists), sizes)
  genes <- trim_space(genes)
  keep <- !is.na(genes) & genes != ""
  genes <- genes[keep]
  term <- term[keep]
  code <- match(genes, genes)
  first <- !duplicated(term * (length(genes) + 1) + code)
  cleaned <- unname(split(genes[first], factor(term[first], levels = seq_along(lists))))
  attr(cleaned, "listed") <- tabulate(term, length(lists))
  cleaned
}

# A list of gene vectors given beside the table: named by the ids, or one
# element per row.
match_gene_list <- function(gene_list, ids, what, env) {
  if (!is.null(names(gene_list))) {
    # named as the ids are read: without surrounding spaces
    names(gene_list) <- trim_space(names(gene_list))
    missing <- setdiff(ids, names(gene_list))
    if (length(missing)) {
      abort("`genes` has no gene vector for %s of %s: %s.", count_of(length(missing), "term"),
            what, name_list(missing), env = env)
    }
    gene_list <- gene_list[ids]
  } else if (length(gene_list) != length(ids)) {
    abort("`genes` must be named by the term ids or hold one gene vector per row (%d), not %d.",
          length(ids), length(gene_list), env = env)
  }
  clean_gene_lists(gene_list)
}

