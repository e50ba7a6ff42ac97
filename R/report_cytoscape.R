#' Node and edge tables for Cytoscape
#'
#' Lays out the terms of [annotationClusters()] as a network: one node per
#' term, one edge per pair of terms whose kappa reaches the clustering's
#' threshold. The column names are those that RCy3's
#' `createNetworkFromDataFrames(nodes, edges)` expects (`id` for nodes,
#' `source` and `target` for edges), and every column is atomic, so the
#' tables can also be written with `write.csv()` and imported into Cytoscape
#' by hand.
#'
#' @param x An object returned by [annotationClusters()].
#' @param sep The separator that joins each term's genes into one string.
#' @return A list of two data frames:
#' \describe{
#'   \item{nodes}{one row per term of `x$terms`: `id`, `description`,
#'     `pValue`, `pAdjust`, `nGenes`, `genes` (joined by `sep`), `cluster`
#'     (the best rank among the clusters that hold the term, `NA` for none),
#'     `clusters` (every such rank, joined by `";"`), `score` (the score of
#'     the cluster `cluster`) and `representative` (whether the term
#'     represents some cluster), then the p-values per result for several
#'     results.}
#'   \item{edges}{one row per linked pair: `source` and `target` (term ids),
#'     `interaction` (`"kappa"`) and `kappa`; for a result clustered on
#'     another `similarity`, `interaction` and the value's column are named
#'     by the measure (`r measure_names_doc(other_measures())`).}
#' }
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()] or `sep` is not a single string.
#' @seealso [plotEnrichmentMap()] draws the same network.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' net <- cytoscapeTables(annotationClusters(res))
#' head(net$nodes[, c("id", "cluster", "representative")])
#' head(net$edges)
#' csv <- file.path(tempdir(), "edges.csv")
#' write.csv(net$edges, csv, row.names = FALSE)
#' \dontrun{
#' # with Cytoscape running and RCy3 installed
#' RCy3::createNetworkFromDataFrames(net$nodes, net$edges)
#' }
#' @export
cytoscapeTables <- function(x, sep = "/") {
  env <- environment()
  check_annotation(x, env)
  if (!is.character(sep) || length(sep) != 1L || is.na(sep)) {
    abort("`sep` must be a single string, not %s.", describe(sep), env = env)
  }
  terms <- x$terms
  membership <- term_clusters(x)
  best <- vapply(membership, function(k) if (length(k)) k[[1L]] else NA_integer_, 0L)
  nodes <- data.frame(
    id = terms$id, description = terms$description, pValue = terms$pValue,
    pAdjust = terms$pAdjust, nGenes = terms$nGenes,
    genes = vapply(terms$genes, paste, "", collapse = sep),
    cluster = best,
    clusters = vapply(membership, paste, "", collapse = ";"),
    score = x$score[best],
    representative = seq_len(nrow(terms)) %in% x$representative,
    stringsAsFactors = FALSE)
  if (!is.null(x$results)) {
    p_columns <- paste0("pValue.", x$results)
    nodes[p_columns] <- terms[p_columns]
  }
  # the edges' values named by the measure the terms were compared by
  measure <- x$parameters$similarity %||% "kappa"
  edges <- data.frame(source = terms$id[x$links$from], target = terms$id[x$links$to],
                      interaction = rep(measure, nrow(x$links)), stringsAsFactors = FALSE)
  edges[[measure]] <- link_values(x)
  list(nodes = nodes, edges = edges)
}

# For every term, the ranks of the clusters that hold it, increasing.
term_clusters <- function(x) {
  rank <- rep.int(seq_along(x$clusters), lengths(x$clusters))
  rows <- unlist(x$clusters, use.names = FALSE)
  unname(split(rank, factor(rows, levels = seq_len(nrow(x$terms)))))
}
