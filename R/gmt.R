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
#' genes within a set are dropped; blank lines are skipped.
#'
#' @param path The file: a path, compressed by gzip when it ends in `.gz`
#'   (`readGMT()` reads gzip-compressed files whatever their name).
#' @return `readGMT()`: a named list of character vectors, one per set in
#'   the order of the file, with the attribute `"description"`: a character
#'   vector named by the sets. [functionalChart()] shows it as its
#'   `description` column. `writeGMT()`: `path`, invisibly.
#' @section Errors:
#' The functions stop with an error of class `"velloria_error"` when `path`
#' is not a single path, a line of the file has no description field, two
#' sets have the same name, or (`writeGMT()`) a set name, description or
#' gene holds a tab or a line break, which the format cannot carry.
#' @seealso [functionalChart()], which takes a GMT path as its `sets`.
#' @examples
#' file <- tempfile(fileext = ".gmt.gz")
#' sets <- goGenes[1:3]
#' attr(sets, "description") <- setNames(goEnrichment$name[1:3], names(sets))
#' writeGMT(sets, file)
#' back <- readGMT(file)
#' identical(back, sets)
#' attr(back, "description")
#' @export
readGMT <- function(path) {
  read_gmt(path, environment())
}

# The sets of the GMT file `path`; errors name the call whose frame is `env`.
read_gmt <- function(path, env) {
  check_path(path, env)
  if (!file.exists(path)) abort("`path` names no file: \"%s\".", path, env = env)
  con <- gzfile(path, "r")
  on.exit(close(con))
  lines <- readLines(con, warn = FALSE, encoding = "UTF-8")
  lines <- sub("\r$", "", lines)
  lines <- lines[nzchar(trimws(lines))]
  fields <- strsplit(lines, "\t", fixed = TRUE)
  short <- lengths(fields) < 2L
  if (any(short)) {
    abort("`path` is not a GMT file: line %d has no tab-separated description after the set name.",
          which(short)[[1L]], env = env)
  }
  set_names <- vapply(fields, `[[`, "", 1L)
  check_set_names(set_names, length(set_names), "path", "in the first field of each line", env)
  sets <- lapply(fields, function(f) {
    genes <- f[-(1:2)]
    unique(genes[nzchar(genes)])
  })
  names(sets) <- set_names
  attr(sets, "description") <- stats::setNames(vapply(fields, `[[`, "", 2L), set_names)
  sets
}

#' @rdname readGMT
#' @param sets The gene sets: a named list of gene vectors (character,
#'   factor or whole numbers), as [readGMT()] returns. Their descriptions
#'   are taken from its attribute `"description"` (a character vector named
#'   by the sets, or in their order) when it has one, else each set's name
#'   stands in for its description.
#' @export
writeGMT <- function(sets, path) {
  env <- environment()
  check_path(path, env)
  if (!is.list(sets) || is.data.frame(sets)) {
    abort("`sets` must be a named list of gene vectors, not %s.", describe(sets), env = env)
  }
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
  con <- if (grepl("\\.gz$", path)) gzfile(path, "w") else file(path, "w")
  on.exit(close(con))
  writeLines(enc2utf8(lines), con, useBytes = TRUE)
  invisible(path)
}

check_path <- function(path, env) {
  if (!is.character(path) || length(path) != 1L || is.na(path) || !nzchar(path)) {
    abort("`path` must be a single file path, not %s.", describe(path), env = env)
  }
}

# The descriptions of `sets` in their order: their attribute "description",
# matched by name when it has names, else the set names.
gmt_descriptions <- function(sets, set_names, env) {
  description <- attr(sets, "description", exact = TRUE)
  if (is.null(description)) return(set_names)
  if (!is.null(names(description))) description <- description[set_names]
  if (length(description) != length(set_names)) {
    abort("`sets` has %d descriptions for %d sets.", length(description),
          length(set_names), env = env)
  }
  description <- as.character(description)
  description[is.na(description)] <- "NA"
  description
}
