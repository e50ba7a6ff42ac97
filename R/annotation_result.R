# The result of annotationClusters(), whatever the method: its constructor
# and its validator, and the methods that summarise, tabulate and print it.

# The annotation result of class "velloria_annotation" (its fields are
# described in the help of annotationClusters()): every method builds it
# here, and it is checked before it leaves.
new_annotation <- function(clusters, representative, sharedRepresentative, score, scores,
                           direction, nes, terms, links, universe, parameters, results,
                           charts, inputs = NULL) {
  x <- structure(list(
    clusters = clusters, representative = representative,
    sharedRepresentative = sharedRepresentative, score = score, scores = scores,
    direction = direction, nes = nes, terms = terms, links = links, universe = universe,
    parameters = parameters, results = results, charts = charts,
    provenance = new_provenance(parameters, inputs)
  ), class = "velloria_annotation")
  validate_annotation(x)
}

# `x` when its parts agree with one another; a failure of the package's own
# (never of the user's input) otherwise.
validate_annotation <- function(x) {
  n <- length(x$clusters)
  rows <- unlist(x$clusters, use.names = FALSE)
  problems <- c(
    if (!is.character(x$parameters$method) || is.null(annotation_method(x$parameters$method)))
      "its method is none of annotation_methods()",
    if (length(x$representative) != n || length(x$sharedRepresentative) != n ||
        length(x$score) != n || NROW(x$scores) != n)
      "its representatives, scores and clusters differ in number",
    if (!is.null(x$direction) && length(x$direction) != n)
      "its directions and clusters differ in number",
    if (!is.null(x$nes) && length(x$nes) != nrow(x$terms))
      "its scores per term and terms differ in number",
    if (length(rows) && (anyNA(rows) || min(rows) < 1L || max(rows) > nrow(x$terms)))
      "a cluster holds a row that is no term",
    if (n && !all(mapply(`%in%`, x$representative, x$clusters)))
      "a representative is not a member of its cluster",
    if (NROW(x$links) && (max(x$links$from, x$links$to) > nrow(x$terms) ||
                          any(x$links$from >= x$links$to)))
      "a link joins rows that are no pair of terms"
  )
  if (length(problems)) {
    stop(sprintf("velloria built an inconsistent annotation result (%s): please report it.",
                 paste(problems, collapse = "; ")), call. = FALSE)
  }
  x
}

#' @rdname annotationClusters
#' @param object An object returned by `annotationClusters()`.
#' @return `summary()`: a data frame with one row per cluster: `cluster` (the
#'   rank), `score`, `size` (number of terms), `representative` (its id),
#'   `description`, `genes` (distinct list genes of the cluster), for a
#'   result with a direction (a GSEA result) `direction` (`"up"`, `"down"`
#'   or `"mixed"`), and for several results one column `score.<result>` per
#'   result; after [clusterStability()], `stability` and `recovered` follow
#'   `score`.
#' @export
summary.velloria_annotation <- function(object, ...) {
  terms <- object$terms
  rep_rows <- object$representative
  table <- data.frame(
    cluster = seq_along(object$clusters),
    score = object$score,
    size = lengths(object$clusters),
    representative = terms$id[rep_rows],
    description = terms$description[rep_rows],
    genes = vapply(object$clusters, function(rows)
      length(unique(unlist(terms$genes[rows], use.names = FALSE))), 0L),
    stringsAsFactors = FALSE)
  table <- add_stability(table, object, seq_along(object$clusters))
  if (!is.null(object$direction)) table$direction <- object$direction
  if (!is.null(object$results)) {
    table[paste0("score.", object$results)] <- as.data.frame(object$scores)
  }
  table
}

# The per-cluster columns that clusterStability() adds to a result, in the
# order in which the tables show them.
stability_columns <- c("stability", "recovered", "scoreP", "scorePAdjusted")

# The table with the columns of stability_columns of the clusters `cluster`
# after its `score`, those that the result holds.
add_stability <- function(table, x, cluster) {
  present <- stability_columns[vapply(stability_columns, function(name) !is.null(x[[name]]), TRUE)]
  if (!length(present)) return(table)
  after <- match("score", names(table))
  added <- as.data.frame(lapply(x[present], `[`, cluster))
  cbind(table[seq_len(after)], added, table[-seq_len(after)])
}

#' @rdname annotationClusters
#' @param row.names,optional Ignored (for the generic).
#' @param sep The separator that joins the genes (and the elements of any
#'   other list column) into one string, so that the table can be written as
#'   CSV; `NULL` keeps them as list columns.
#' @return `as.data.frame()`: one row per cluster and term, clusters in rank
#'   order and terms in their cluster order: `cluster`, `score`, after
#'   [clusterStability()] `stability` and `recovered`, `representative`
#'   (logical), for a result with a direction `direction` (the cluster's),
#'   then the columns of `terms`.
#' @export
as.data.frame.velloria_annotation <- function(x, row.names = NULL, optional = FALSE,
                                              sep = "/", ...) {
  rows <- unlist(x$clusters, use.names = FALSE)
  sizes <- lengths(x$clusters)
  cluster <- rep.int(seq_along(x$clusters), sizes)
  terms <- x$terms[rows, , drop = FALSE]
  if (!is.null(sep)) {
    for (column in names(terms)[vapply(terms, is.list, TRUE)]) {
      terms[[column]] <- vapply(terms[[column]], function(v)
        paste(gene_text(unlist(v, use.names = FALSE)), collapse = sep), "")
    }
  }
  table <- data.frame(cluster = cluster, score = x$score[cluster])
  table <- add_stability(table, x, cluster)
  table$representative <- rows == x$representative[cluster]
  if (!is.null(x$direction)) table$direction <- x$direction[cluster]
  table[names(terms)] <- terms
  table
}

#' @rdname annotationClusters
#' @param clusters,terms At most how many clusters, and how many terms of
#'   each, `print()` shows: whole numbers >= 0, or `Inf` for all; `terms =
#'   0` prints the headline of each cluster only. `print()` ends with the
#'   number of terms in no cluster and the most significant of them (see
#'   [unclusteredTerms()]).
#' @export
print.velloria_annotation <- function(x, clusters = 10, terms = 10, ...) {
  env <- environment()
  clusters <- check_print_count(clusters, "clusters", env)
  terms <- check_print_count(terms, "terms", env)
  n <- length(x$clusters)
  p <- x$parameters
  clustered <- length(unique(unlist(x$clusters)))
  cat(sprintf("Annotation clusters of %s%s: %s, %s clustered\n",
              count_of(nrow(x$terms), "term"),
              if (is.null(x$results)) "" else sprintf(" from %s (%s)",
                count_of(length(x$results), "result"), paste(x$results, collapse = ", ")),
              count_of(n, "cluster"), count_of(clustered, "term")))
  cat(annotation_method(p$method)$report(x))
  if (!is.null(x$stability)) {
    r <- x$resampling
    cat(sprintf(paste0("(stability: mean best Jaccard similarity over %s of ",
                       "the %s, seed %d; recovered: best Jaccard >= %s)\n"),
                count_of(r$resamples, "bootstrap resample"), count_of(length(x$universe), "gene"),
                r$seed, format(r$recoveredAt)))
  }
  if (!is.null(x$null)) cat(null_report(x$null))
  width <- getOption("width", 80L)
  # a result made before it kept its provenance has none to show
  if (!is.null(x$provenance)) cat(format(x$provenance, width = width), sep = "\n")
  for (k in seq_len(min(n, clusters))) {
    cat(sprintf("\nAnnotation Cluster %d   Enrichment Score: %.2f", k, x$score[k]))
    if (!is.null(x$stability)) {
      cat(sprintf("   Stability: %.2f (recovered in %.0f%%)", x$stability[k],
                  100 * x$recovered[k]))
    }
    if (!is.null(x$scoreP)) {
      cat(sprintf("   Score p: %s (adjusted %s)", format_p(x$scoreP[k]),
                  format_p(x$scorePAdjusted[k])))
    }
    if (!is.null(x$results)) {
      cat(sprintf("   (%s)", paste(x$results, format_score(x$scores[k, ]), sep = " ",
                                     collapse = ", ")))
    }
    if (!is.null(x$direction)) {
      cat(sprintf("   Direction: %s", ifelse(is.na(x$direction[k]), "-", x$direction[k])))
    }
    cat("\n")
    if (isTRUE(x$sharedRepresentative[k])) {
      cat("  (every term of this cluster represents a higher-ranked cluster)\n")
    }
    if (terms > 0) print_terms(x, k, terms, width)
  }
  if (n > clusters) {
    more <- n - clusters
    cat(sprintf("\n... and %d more %s (print(x, clusters = Inf) shows %s)\n", more,
                by_count(more, "cluster", "clusters"), by_count(more, "it", "them")))
  }
  if (n > 0L && terms > 0) cat("\n* representative term\n")
  alone <- unclustered_rows(x)
  cat(sprintf("\nTerms in no cluster: %d", length(alone)))
  if (length(alone)) {
    top <- alone[seq_len(min(3L, length(alone)))]
    cat(sprintf("; most significant: %s",
                paste(sprintf("%s %s", x$terms$id[top], shorten(x$terms$description[top], 40L)),
                      collapse = ", ")))
  }
  cat("\n")
  invisible(x)
}

# The rows of the terms in no cluster, most significant first (smallest
# p-value, then most list genes, then id).
unclustered_rows <- function(x) {
  t <- x$terms
  rows <- setdiff(seq_len(nrow(t)), unlist(x$clusters, use.names = FALSE))
  rows[order(t$pValue[rows], -t$nGenes[rows], t$id[rows], method = "radix")]
}

#' Terms in no annotation cluster
#'
#' The terms of an enrichment result that [annotationClusters()] put in no
#' cluster: terms that link to too few others, or whose groups were too
#' small. They can be as significant as the clustered ones, so they deserve
#' a look of their own.
#'
#' @param x An object returned by [annotationClusters()].
#' @return A data frame of the terms in no cluster, with the columns of
#'   `x$terms`, most significant first: by increasing p-value, then
#'   decreasing number of list genes, then id (C locale). It has no rows
#'   when every term is clustered.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()].
#' @seealso [annotationClusters()], whose `print()` ends with the count of
#'   these terms and the three most significant of them.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' alone <- unclusteredTerms(ac)
#' nrow(alone)
#' head(alone[, c("id", "description", "pValue", "nGenes")])
#' @export
unclusteredTerms <- function(x) {
  check_annotation(x, environment())
  table <- x$terms[unclustered_rows(x), , drop = FALSE]
  row.names(table) <- NULL
  table
}

format_score <- function(s) ifelse(is.na(s), "-", sprintf("%.2f", s))

# The lines of one cluster's terms: marker, id, description, then the
# p-value columns and the count, the description cut to fit `width`.
print_terms <- function(x, k, terms, width) {
  rows <- x$clusters[[k]]
  shown <- rows[seq_len(min(length(rows), terms))]
  t <- x$terms
  p_columns <- if (is.null(x$results)) c("pValue", if (any(!is.na(t$pAdjust))) "pAdjust")
               else paste0("pValue.", x$results)
  headers <- if (is.null(x$results)) c(pValue = "P-value", pAdjust = "Adjusted")[p_columns]
             else x$results
  numbers <- vapply(p_columns, function(column) {
    v <- t[[column]][shown]
    ifelse(is.na(v), "-", formatC(v, format = "e", digits = 1L))
  }, character(length(shown)))
  numbers <- matrix(numbers, nrow = length(shown))
  number_width <- pmax(nchar(headers), 7L)
  count <- format(c("Count", t$nGenes[shown]), justify = "right")
  ids <- format(c("Term", t$id[shown]))
  room <- max(10L, width - 4L - nchar(ids[1L]) - sum(number_width + 2L) - nchar(count[1L]) - 2L)
  desc <- c("", t$description[shown])
  long <- nchar(desc) > room
  desc[long] <- paste0(substr(desc[long], 1L, room - 3L), "...")
  desc <- formatC(desc, width = -room)
  cells <- rbind(headers, numbers)
  cells <- vapply(seq_len(ncol(cells)), function(j)
    formatC(cells[, j], width = number_width[j]), character(nrow(cells)))
  cells <- matrix(cells, nrow = length(shown) + 1L)
  marks <- c(" ", ifelse(shown == x$representative[k], "*", " "))
  lines <- paste0(" ", marks, " ", ids, " ", desc,
                  apply(cells, 1L, function(r) paste0("  ", r, collapse = "")),
                  "  ", count)
  cat(sub("[[:space:]]+$", "", lines), sep = "\n")
  if (length(rows) > length(shown)) {
    more <- length(rows) - length(shown)
    cat(sprintf("    ... and %d more %s\n", more, if (more == 1) "term" else "terms"))
  }
}
