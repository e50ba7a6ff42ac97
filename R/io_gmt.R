#' Read and write gene sets in GMT files
#'
#' `readGMT()` reads a collection of gene sets from a GMT file, the format of
#' MSigDB and of most enrichment tools: one set per line, its fields
#' separated by tabs, first the set's name, then its description (MSigDB
#' writes a web address there, other collections a term name or `NA`), then
#' its genes. `writeGMT()` writes a collection in that format. A path that
#' ends in `.gz` is read and written compressed by gzip.
#'
#' Empty fields (such as the trailing tab some files carry) and repeated
#' genes within a set are dropped; blank lines are skipped. A set may have
#' an empty description and no genes: what `writeGMT()` writes, `readGMT()`
#' reads back identically (with the record of the file read added).
#'
#' `readGMT()` reads files as tools and machines write them: gzip-compressed
#' or not (whatever the name), with LF, CRLF or CR line ends (CR alone is
#' what Excel on a Mac writes as "Tab delimited Text"), in UTF-8, in UTF-16
#' with a byte-order mark (Excel's "Unicode text"), or in another
#' encoding: text that is not valid UTF-8 is read as Windows' code page 1252
#' (Latin-1), with a message, unless `encoding` names the file's encoding.
#' A gzip file is checked whole: one cut short (an interrupted download) or
#' damaged is an error, never a shorter collection.
#'
#' @param path The file: a path, compressed by gzip when it ends in `.gz`
#'   (`readGMT()` reads gzip-compressed files whatever their name).
#' @param encoding `NULL` to read UTF-8, UTF-16 by its byte-order mark, and
#'   other text as code page 1252 with a message; or the name of the file's
#'   encoding (such as `"latin1"`, see [iconvlist()]).
#' @return `readGMT()`: a named list of character vectors, one per set in
#'   the order of the file, with the attribute `"description"`: a character
#'   vector named by the sets. [functionalChart()] shows it as its
#'   `description` column. The attribute `"provenance"` records the file
#'   read: `file` (its name), `path`, `md5` (the MD5 checksum of its bytes,
#'   by [tools::md5sum()]) and `sets`; [annotationClusters()] of a chart of
#'   the sets keeps it (see its section Provenance). `writeGMT()`: `path`,
#'   invisibly.
#' @section Errors:
#' The functions stop with an error of class `"velloria_error"`, naming the
#' file and, for a fault in it, its line, when `path` is not a single path,
#' names a folder or (`readGMT()`) no file, the file is a damaged gzip file,
#' a zip archive or another binary file (a NUL byte), a line has no set name
#' or no tab after it, two lines name the same set, `encoding` cannot decode
#' the file, or
#' (`writeGMT()`) the file cannot be written or a set name, description or
#' gene holds a tab or a line break, which the format cannot carry.
#' @seealso [functionalChart()], which takes a GMT path as its `sets`.
#' @examples
#' file <- tempfile(fileext = ".gmt.gz")
#' sets <- goGenes[1:3]
#' attr(sets, "description") <- setNames(goEnrichment$name[1:3], names(sets))
#' writeGMT(sets, file)
#' back <- readGMT(file)
#' attr(back, "description")
#' # the file read, by name and checksum
#' attr(back, "provenance")[c("file", "md5", "sets")]
#' attr(back, "provenance") <- NULL
#' identical(back, sets)
#' @export
readGMT <- function(path, encoding = NULL) {
  read_gmt(path, "path", encoding, environment())
}

# The sets of the GMT file `path`, given as the argument `arg`; errors name
# the call whose frame is `env`, the argument, the file and its line.
read_gmt <- function(path, arg, encoding, env) {
  check_path(path, arg, env)
  check_encoding(encoding, env)
  label <- sprintf("`%s` (file \"%s\")", arg, path)
  text <- read_text_file(path, label, encoding, "a GMT file", env)
  lines <- text_lines(text)
  line_no <- which(grepl("[^[:space:]]", lines, perl = TRUE))
  lines <- lines[line_no]
  # a set needs its name and the tab that opens its description (which,
  # like its genes, may be empty)
  short <- !grepl("\t", lines, fixed = TRUE)
  if (any(short)) {
    abort("%s is not a GMT file: line %d has no tab-separated description after the set name.",
          label, line_no[which(short)[[1L]]], env = env)
  }
  fields <- strsplit(lines, "\t", fixed = TRUE)
  set_names <- vapply(fields, `[[`, "", 1L)
  if (!all(nzchar(set_names))) {
    abort("%s is not a GMT file: line %d has no set name before its first tab.",
          label, line_no[which(!nzchar(set_names))[[1L]]], env = env)
  }
  again <- which(duplicated(set_names))
  if (length(again)) {
    name <- set_names[[again[[1L]]]]
    abort("%s names the set \"%s\" twice, on lines %d and %d: set names must be distinct.",
          label, name, line_no[match(name, set_names)], line_no[again[[1L]]], env = env)
  }
  description <- vapply(fields, function(f) if (length(f) >= 2L) f[[2L]] else "", "")
  sets <- lapply(fields, function(f) {
    genes <- f[-(1:2)]
    unique(genes[nzchar(genes)])
  })
  names(sets) <- set_names
  attr(sets, "description") <- stats::setNames(description, set_names)
  attr(sets, "provenance") <- gmt_source(path, length(sets))
  sets
}

#' @rdname readGMT
#' @param sets The gene sets: a named list of gene vectors (character,
#'   factor or whole numbers), as [readGMT()] returns, or a
#'   `GeneSetCollection` of \pkg{GSEABase} (its short descriptions as
#'   descriptions). Their descriptions
#'   are taken from its attribute `"description"` (a character vector named
#'   by the sets, or in their order) when it has one, else each set's name
#'   stands in for its description.
#' @export
writeGMT <- function(sets, path) {
  env <- environment()
  check_path(path, "path", env)
  sets <- collection_list(sets, env)
  if (!is.list(sets) || is.data.frame(sets)) {
    abort("`sets` must be a named list of gene vectors, not %s.", describe(sets), env = env)
  }
  # the lines first: their errors are the user's, not the file's
  lines <- gmt_lines(sets, env)
  write_text_file(lines, path, env)
  invisible(path)
}

# The lines of the GMT file of `sets` (a named list), in UTF-8.
gmt_lines <- function(sets, env) {
  set_names <- check_list_names(sets, env)
  genes <- gene_list_pairs(sets, set_names, env)
  description <- gmt_descriptions(sets, set_names, env)
  members <- split(genes$gene, factor(genes$set, levels = seq_along(set_names)))
  members <- lapply(members, unique)
  fields <- c(set_names, description, genes$gene)
  if (any(grepl("[\t\r\n]", fields))) {
    abort("`sets` holds a name, description or gene with a tab or a line break, which a GMT file cannot hold.",
          env = env)
  }
  lines <- vapply(seq_along(set_names), function(s) {
    paste(c(set_names[[s]], description[[s]], members[[s]]), collapse = "\t")
  }, "")
  enc2utf8(lines)
}

check_path <- function(path, arg, env) {
  if (!is.character(path) || length(path) != 1L || is.na(path) || !nzchar(path)) {
    abort("`%s` must be a single file path, not %s.", arg, describe(path), env = env)
  }
}

# The descriptions of `sets` in their order: their attribute "description",
# matched by name when it has names, else the set names.
gmt_descriptions <- function(sets, set_names, env) {
  description <- attr(sets, "description", exact = TRUE)
  if (is.null(description)) return(set_names)
  if (!is.null(names(description))) description <- description[set_names]
  if (length(description) != length(set_names)) {
    abort("`sets` has %s for %s.", count_of(length(description), "description"),
          count_of(length(set_names), "set"), env = env)
  }
  description <- as.character(description)
  description[is.na(description)] <- "NA"
  description
}
