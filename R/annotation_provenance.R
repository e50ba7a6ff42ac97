# What a colleague needs to reproduce a result of annotationClusters(): where
# each input came from (a file and its checksum, the annotation packages and
# their source dates, or a table built in R), velloria's and R's versions,
# the date, the method, the measure and every argument that shaped the
# clusters, and the draws of clusterStability(). The readers (readGMT(),
# goSets(), readEnrichment(), functionalChart()) attach a source record to
# what they return, as the attribute "provenance"; annotationClusters()
# gathers those of its inputs into one record, x$provenance.

# The checksum of a file as the records keep it: MD5 of its bytes as they
# lie on disk (compressed ones compressed), by tools::md5sum(), which R has
# without other packages.
file_checksum <- function(path) unname(tools::md5sum(path))

# Whether `x` is a source record.
is_source <- function(x) is.list(x) && is.character(x$kind) && length(x$kind) == 1L

# The source record of the GMT file `path`, read into `n` sets.
gmt_source <- function(path, n) {
  list(kind = "gmt", file = basename(path), path = path, md5 = file_checksum(path), sets = n)
}

# The source record of the collection `sets` of `n` sets: the one its reader
# attached (saying how many sets it has now when that changed since), or a
# collection built in R.
collection_source <- function(sets, n) {
  found <- attr(sets, "provenance", exact = TRUE)
  if (is_source(found) && found$kind %in% c("gmt", "go")) {
    found$given <- if (!identical(as.numeric(found$sets), as.numeric(n))) n
    return(found)
  }
  class <- if (methods::is(sets, "GeneSetCollection")) "GeneSetCollection"
           else if (methods::is(sets, "GeneSet")) "GeneSet"
           else if (is.data.frame(sets)) "data frame"
           else if (is.list(sets)) "list"
           else if (inherits(sets, "sparseMatrix")) "sparse matrix" else "matrix"
  list(kind = "R", class = class, sets = n)
}

# The source record of the GO sets of goSets(): the packages read, with
# their versions and the dates of the data the sets come from (the
# ontology, the genes' GO annotations, the genes, and the identifiers of
# `keyType` where another source provides them), and the options that
# chose the sets.
go_source <- function(org, ontology, keyType, propagate, roots, n) {
  wanted <- c("GOSOURCEDATE", "GOEGSOURCEDATE", "EGSOURCEDATE",
              if (grepl("^ENSEMBL", keyType)) "ENSOURCEDATE",
              if (keyType == "UNIPROT") "UPSOURCEDATE")
  dbs <- list(GO.db = GO.db::GO.db)
  dbs <- c(stats::setNames(list(org$db), if (is.na(org$package)) "orgDb" else org$package), dbs)
  versions <- vapply(names(dbs), function(name) {
    if (name == "orgDb") NA_character_ else as.character(utils::packageVersion(name))
  }, "")
  dates <- lapply(dbs, function(db) {
    found <- source_dates(db)
    found[names(found) %in% wanted]
  })
  list(kind = "go", packages = versions, dates = dates,
       ontology = ontology, keyType = keyType, propagate = propagate, roots = roots,
       evidence = "all", sets = n)
}

# The source dates in an annotation database's metadata (GOSOURCEDATE,
# EGSOURCEDATE, ...), named by entry; none when it has no metadata.
source_dates <- function(db) {
  table <- tryCatch(AnnotationDbi::metadata(db), error = function(e) NULL)
  if (!is.data.frame(table) || ncol(table) < 2L) return(character())
  dated <- grepl("SOURCEDATE$", table[[1L]])
  stats::setNames(as.character(table[[2L]][dated]), table[[1L]][dated])
}

# The source record of an enrichment result read from `x` in the layout
# `layout`, `n` terms, with the arguments of readEnrichment() that the
# caller gave (`options`): the record `x` carries (a result read before, or
# a chart), saying how many terms it has now when that changed; else the
# file and its checksum, or a table built in R.
result_source <- function(x, layout, n, options) {
  found <- attr(x, "provenance", exact = TRUE)
  if (is_source(found)) {
    if (found$kind %in% c("file", "table")) {
      found$given <- if (!identical(as.numeric(found$terms), as.numeric(n))) n
    }
    return(found)
  }
  if (is.character(x) && length(x) == 1L) {
    return(list(kind = "file", file = basename(x), path = x, md5 = file_checksum(x),
                layout = layout, options = options, terms = n))
  }
  list(kind = "table", class = class(x)[[1L]], layout = layout, options = options, terms = n)
}

# The source records of the results read (one unnamed, or named by result).
input_sources <- function(results) {
  lapply(results, function(result) attr(result, "provenance", exact = TRUE))
}

# The record of a clustering: the sources of its inputs and what made it.
# The arguments kept are those the method reads (its own and those of every
# method), as the clustering took them.
new_provenance <- function(parameters, inputs) {
  record <- annotation_method(parameters$method)
  # a reduction sets kappaThreshold to the least value of its links
  read <- c(if (!is.na(record$threshold)) "kappaThreshold",
            if (identical(parameters$similarity, "combined")) "combinedK",
            record$arguments, record$measure_arguments)
  arguments <- parameters[intersect(names(parameters), read)]
  structure(list(
    velloria = as.character(utils::packageVersion("velloria")),
    R = paste(R.version$major, R.version$minor, sep = "."),
    date = record_date(),
    method = parameters$method, similarity = parameters$similarity %||% "kappa",
    arguments = arguments, universe = NULL, inputs = inputs, stability = NULL),
    class = "velloria_provenance")
}

# Today's date (UTC), or that of SOURCE_DATE_EPOCH when it is set, as
# reproducible builds fix it: a document knitted twice then records the
# same date.
record_date <- function() {
  epoch <- suppressWarnings(as.numeric(Sys.getenv("SOURCE_DATE_EPOCH")))
  time <- if (is.na(epoch)) Sys.time() else as.POSIXct(epoch, origin = "1970-01-01", tz = "UTC")
  format(time, "%Y-%m-%d", tz = "UTC")
}

# `name = value` for each argument, as a call writes them (whole numbers
# without their L), each pair held together by `glue` so that a line can
# be wrapped between pairs only.
argument_text <- function(values, glue = " ") {
  if (!length(values)) return(character())
  text <- vapply(values, function(v) {
    v <- if (is.null(v)) "NULL"
         else if (inherits(v, "AsIs")) as.character(v)
         else if (is.character(v)) sprintf("\"%s\"", printable(v))
         else as.character(v)
    if (length(v) == 1L) v else sprintf("c(%s)", paste(v, collapse = ", "))
  }, "")
  paste(names(values), text, sep = paste0(glue, "=", glue))
}

# Lines of at most `width` columns where the words allow, the later ones
# indented, wrapped at spaces but not inside the `name = value` pairs that
# `glue` (a control character, which no name or value holds) ties together.
wrap_glued <- function(text, width, glue) {
  words <- gsub(glue, " ", strsplit(text, " ", fixed = TRUE)[[1L]], fixed = TRUE)
  lines <- character()
  line <- words[[1L]]
  for (word in words[-1L]) {
    if (nchar(line, "width") + 1L + nchar(word, "width") >= width) {
      lines <- c(lines, line)
      line <- paste0("  ", word)
    } else {
      line <- paste(line, word)
    }
  }
  c(lines, line)
}

# One input's source in words.
source_text <- function(s, glue = " ") {
  switch(s$kind,
    file = sprintf("file %s (MD5 %s), %s", file_name(s$file, glue), s$md5, reading_text(s, glue)),
    table = sprintf("a table built in R (%s), %s", s$class, reading_text(s, glue)),
    chart = sprintf(paste0("%sfunctionalChart(%s) of %s in %s (%s left out); sets: %s"),
                    if (is.null(s$rows)) "" else sprintf("%s of ", count_of(s$rows, "row")),
                    paste(argument_text(s[c("minCount", "easeThreshold")], glue), collapse = ", "),
                    count_of(s$genes, "list gene"),
                    sprintf(if (s$givenUniverse) "the given universe of %s" else "the %s of the sets",
                            count_of(s$universe, "gene")),
                    if (s$unknown == 0) "none" else format(s$unknown),
                    source_text(s$collection, glue)),
    gmt = sprintf("GMT file %s (MD5 %s), %s%s", file_name(s$file, glue), s$md5,
                  count_of(s$sets, "set"), given_text(s$given, "set")),
    go = sprintf("goSets(%s), every evidence code, from %s: %s%s",
                 paste(argument_text(s[c("ontology", "keyType", "propagate", "roots")], glue),
                       collapse = ", "),
                 paste(vapply(names(s$packages), function(p) {
                   dates <- s$dates[[p]]
                   sprintf("%s%s%s", p, if (is.na(s$packages[[p]])) "" else paste0(" ", s$packages[[p]]),
                           if (length(dates)) sprintf(" (%s)", paste(names(dates), dates, collapse = ", "))
                           else "")
                 }, ""), collapse = ", "),
                 count_of(s$sets, "set"), given_text(s$given, "set")),
    R = sprintf("a collection built in R (a %s): %s", s$class, count_of(s$sets, "set")))
}

# A file's name in quotes, in one piece however it is wrapped.
file_name <- function(name, glue) {
  sprintf("\"%s\"", gsub(" ", glue, printable(name), fixed = TRUE))
}

given_text <- function(given, noun) {
  if (is.null(given)) "" else sprintf(" as read, %s as given", count_of(given, noun))
}

# How a result was read: its layout, the arguments of readEnrichment() that
# chose its columns, and its terms.
reading_text <- function(s, glue) {
  sprintf("layout \"%s\"%s, %s%s", s$layout,
          if (length(s$options)) paste0(" with ", paste(argument_text(s$options, glue), collapse = ", "))
          else "", count_of(s$terms, "term"), given_text(s$given, "term"))
}

#' @export
format.velloria_provenance <- function(x, width = getOption("width", 80L), ...) {
  glue <- "\001"
  wrap <- function(text) wrap_glued(text, width, glue)
  inputs <- x$inputs
  labels <- if (is.null(names(inputs))) rep("Input", length(inputs))
            else sprintf("Input \"%s\"", printable(names(inputs)))
  known <- !vapply(inputs, is.null, TRUE)
  lines <- unlist(lapply(which(known), function(i) {
    wrap(sprintf("%s: %s", labels[[i]], source_text(inputs[[i]], glue)))
  }), use.names = FALSE)
  arguments <- c(argument_text(list(method = x$method, similarity = x$similarity), glue),
                 argument_text(x$arguments, glue),
                 if (!is.null(x$universe)) sprintf("universe%s=%s<%s>", glue, glue,
                                                   gsub(" ", glue, count_of(x$universe, "gene"))))
  lines <- c(lines, wrap(sprintf("velloria %s (R %s), %s: annotationClusters(%s)",
                                 x$velloria, x$R, x$date, paste(arguments, collapse = ", "))))
  if (!is.null(x$stability)) {
    lines <- c(lines, wrap(sprintf("then clusterStability(%s)",
                                   paste(argument_text(x$stability, glue), collapse = ", "))))
  }
  lines
}

#' @export
print.velloria_provenance <- function(x, ...) {
  cat(format(x, ...), sep = "\n")
  invisible(x)
}
