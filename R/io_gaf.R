#' Read GO annotations from a GAF file
#'
#' Reads a Gene Association File (GAF 2.x, as the GO consortium and the
#' model-organism databases publish them, and GAF 1.0): one annotation per
#' line, 15 to 17 tab-separated columns, lines starting with `!` being
#' comments. The result goes to [informationContent()] (and to
#' [termSimilarity()] as its `ic`) for any species with GO annotations.
#'
#' Annotations whose qualifier holds `NOT` (the gene product is shown not to
#' have the function) are left out, with a message. The file is read as
#' [readGMT()] reads its files: gzip-compressed or not (a damaged or
#' truncated gzip file is an error), in UTF-8, UTF-16 or Latin-1.
#'
#' @param path The GAF file: a path, gzip-compressed or not.
#' @param gene Which column names the gene: `"symbol"` (the default,
#'   column 3, DB Object Symbol) or `"id"` (column 2, DB Object ID).
#' @param encoding `NULL` to read UTF-8, UTF-16 by its byte-order mark and
#'   other text as code page 1252 with a message; or the file's encoding.
#' @return A data frame with one row per annotation line kept: `gene`,
#'   `term` (the GO id), `evidence` (the evidence code), `aspect` (`"BP"`,
#'   `"MF"` or `"CC"`, from the file's P, F and C) and `qualifier`.
#' @section Errors:
#' `readGAF()` stops with an error of class `"velloria_error"`, naming the
#' file and the line, when the file cannot be read (a damaged gzip file, a
#' binary file), holds no annotation line, or has a line with fewer than 15
#' columns, an empty GO id or an aspect other than P, F and C.
#' @seealso [informationContent()], [termSimilarity()].
#' @examples
#' gaf <- tempfile(fileext = ".gaf")
#' writeLines(c("!gaf-version: 2.2",
#'              paste("UniProtKB", "P1", "ABC1", "enables", "GO:0000002", "PMID:1", "IDA", "",
#'                    "F", "", "", "protein", "taxon:9606", "20200101", "UniProt", "", "",
#'                    sep = "\t")), gaf)
#' readGAF(gaf)
#' @export
readGAF <- function(path, gene = c("symbol", "id"), encoding = NULL) {
  env <- environment()
  check_path(path, "path", env)
  gene <- check_choice(gene, "gene", c("symbol", "id"), env)
  check_encoding(encoding, env)
  label <- sprintf("`path` (file \"%s\")", path)
  fail <- function(...) abort("%s %s", label, sprintf(...), env = env)
  text <- read_text_file(path, label, encoding, "a GAF file", env)
  lines <- text_lines(text)
  line_no <- which(grepl("[^[:space:]]", lines) & !startsWith(lines, "!"))
  if (!length(line_no)) fail("holds no annotation line (only comments or blank lines).")
  fields <- strsplit(lines[line_no], "\t", fixed = TRUE)
  # strsplit drops trailing empty fields: the optional last columns may go
  short <- lengths(fields) < 15L
  if (any(short)) {
    first <- which(short)[[1L]]
    fail("is not a GAF file: line %d has %s, not 15 to 17.", line_no[[first]],
         count_of(lengths(fields)[[first]], "tab-separated column"))
  }
  column <- function(k) trimws(vapply(fields, `[[`, "", k))
  term <- column(5L)
  if (!all(nzchar(term))) fail("has no GO id on line %d.", line_no[!nzchar(term)][[1L]])
  aspect_code <- column(9L)
  aspect <- c(P = "BP", F = "MF", C = "CC")[aspect_code]
  if (anyNA(aspect)) {
    bad <- which(is.na(aspect))[[1L]]
    fail("has the aspect \"%s\" on line %d: GAF aspects are P, F and C.", aspect_code[[bad]],
         line_no[[bad]])
  }
  qualifier <- column(4L)
  negated <- grepl("(^|\\|)NOT($|\\|)", qualifier)
  if (any(negated)) {
    inform("readGAF(): %s: %s with the qualifier NOT left out.", path,
           count_of(sum(negated), "annotation"))
  }
  keep <- !negated
  data.frame(gene = column(if (gene == "symbol") 3L else 2L)[keep], term = term[keep],
             evidence = column(7L)[keep], aspect = unname(aspect[keep]),
             qualifier = qualifier[keep], stringsAsFactors = FALSE)
}
