# GSEABase's GeneSetCollection, in and out: a collection is read as the
# named list of gene vectors (with its descriptions) that every other form
# of collection becomes, and clusters or collections are given back as one.

# Whether `x` is a GeneSetCollection (or a single GeneSet), by its class
# alone: GSEABase need not be loaded for the test.
is_gene_set_collection <- function(x) {
  isS4(x) && (methods::is(x, "GeneSetCollection") || methods::is(x, "GeneSet"))
}

# A GeneSetCollection (or a GeneSet) as a named list of gene vectors with
# the attribute "description" (each set's short description), as readGMT()
# gives a collection; anything else as it is.
collection_list <- function(sets, env) {
  if (!is_gene_set_collection(sets)) return(sets)
  need_gseabase("a GeneSetCollection", env)
  if (methods::is(sets, "GeneSet")) sets <- GSEABase::GeneSetCollection(list(sets))
  members <- GSEABase::geneIds(sets)
  set_names <- names(sets)
  # a set without a description keeps an empty one, as a GMT line can
  description <- vapply(sets@.Data, function(s) {
    text <- GSEABase::description(s)
    if (length(text) == 1L && !is.na(text)) text else ""
  }, "")
  out <- stats::setNames(lapply(members, as.character), set_names)
  attr(out, "description") <- stats::setNames(description, set_names)
  out
}

need_gseabase <- function(what, env) {
  if (!requireNamespace("GSEABase", quietly = TRUE)) {
    abort(paste0("%s needs the GSEABase package, which is not installed: install it with ",
                 "BiocManager::install(\"GSEABase\"), or on Debian apt-get install ",
                 "r-bioc-gseabase."), what, env = env)
  }
}

#' Clusters or a collection as a GSEABase GeneSetCollection
#'
#' Gives the clusters of [annotationClusters()], or any collection of gene
#' sets, as a `GeneSetCollection` of the \pkg{GSEABase} package, the form in
#' which Bioconductor's gene-set tools exchange sets.
#'
#' For a result of [annotationClusters()], each cluster becomes one
#' `GeneSet` in rank order: its genes are the distinct list genes of its
#' terms (in the order of the terms in the cluster), its name is the id of
#' its representative term (a representative shared with a higher-ranked
#' cluster, see `sharedRepresentative`, is followed by `" (cluster k)"` so
#' that the names stay distinct), its short description says the
#' representative's description, the cluster's rank and its enrichment
#' score (`"cell death; cluster 2, score 4.1"`), and its long description
#' the ids of all its terms. `GSEABase::geneIds()` of the result are the
#' clusters' genes.
#'
#' Any other collection (a named list of gene vectors, a data frame of
#' pairs or with a list column, a 0/1 matrix, a GeneSetCollection, or the
#' path of a GMT file) becomes one `GeneSet` per set, in its order, with its
#' genes in their order and its description (from the attribute
#' `"description"`, as [readGMT()] gives it) as short description. Every
#' function of velloria that takes a collection takes a GeneSetCollection
#' as well, read the same way, so that a collection that goes in comes back
#' out with the same sets, genes and descriptions.
#'
#' @param x A result of [annotationClusters()], or a collection of gene sets.
#' @return A `GeneSetCollection`.
#' @section Errors:
#' An error of class `velloria_error` when \pkg{GSEABase} is not installed
#' (the message says how to install it), when a collection is of no known
#' form (the errors of [incidenceMatrix()]) or names a GMT file that cannot
#' be read (the errors of [readGMT()]).
#' @seealso [readGMT()] and [writeGMT()] for GMT files.
#' @examples
#' if (requireNamespace("GSEABase", quietly = TRUE)) {
#'   res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                         pValue = "pValue", genes = goGenes)
#'   gsc <- asGeneSetCollection(annotationClusters(res))
#'   gsc
#'   GSEABase::description(gsc[[1]])
#'
#'   # a collection goes in and comes back the same
#'   sets <- asGeneSetCollection(goGenes[1:20])
#'   identical(GSEABase::geneIds(asGeneSetCollection(sets)), goGenes[1:20])
#'   dim(setKappa(sets))
#' }
#' @export
asGeneSetCollection <- function(x) {
  env <- environment()
  need_gseabase("asGeneSetCollection()", env)
  if (inherits(x, "velloria_annotation")) return(cluster_gene_sets_collection(x))
  if (is.character(x) && length(x) == 1L && is.null(dim(x)) && !is.na(x) &&
      file.exists(x)) {
    x <- read_gmt(x, "x", NULL, env)
  }
  x <- collection_list(x, env)
  if (!is.list(x) || is.data.frame(x) || !is.null(dim(x))) {
    # the other forms (pairs, list columns, matrices) through the incidence
    sets <- sparse_sets(x, NULL, env, gene_names = TRUE)
    members <- lapply(seq_len(n_sets_of(sets)), function(s)
      sets$genes[sets$i[seq.int(sets$p[[s]] + 1L, length.out = sets$p[[s + 1L]] - sets$p[[s]])] + 1L])
    set_names <- check_set_names(sets$names, n_sets_of(sets), "x", "column names of a matrix", env)
    description <- collection_field(x, "description", set_names) %||% set_names
  } else {
    set_names <- check_list_names(x, env)
    gene_list_pairs(x, set_names, env) # checks the genes
    members <- lapply(x, function(g) unique(gene_ids(g)[!is.na(g)]))
    description <- gmt_descriptions(x, set_names, env)
  }
  gene_sets(members, set_names, description, rep(NA_character_, length(set_names)))
}

# The clusters of an annotation result as a GeneSetCollection.
cluster_gene_sets_collection <- function(x) {
  sets <- cluster_sets_list(x)
  long <- vapply(x$clusters, function(rows) paste(x$terms$id[rows], collapse = ", "), "")
  gene_sets(sets, names(sets), attr(sets, "description"), long)
}

# The clusters' genes (the distinct list genes of their terms), each named
# by its representative (a shared one followed by its cluster), with its
# description: the representative's, the rank and the score.
cluster_sets_list <- function(x) {
  terms <- x$terms
  n <- length(x$clusters)
  rep_id <- terms$id[x$representative]
  set_names <- ifelse(x$sharedRepresentative, sprintf("%s (cluster %d)", rep_id, seq_len(n)),
                      rep_id)
  sets <- stats::setNames(lapply(x$clusters, function(rows)
    unique(unlist(terms$genes[rows], use.names = FALSE))), set_names)
  attr(sets, "description") <- stats::setNames(
    sprintf("%s; cluster %d, score %s", terms$description[x$representative], seq_len(n),
            as.character(signif(x$score, 3L))), set_names)
  sets
}

gene_sets <- function(members, set_names, short, long) {
  sets <- lapply(seq_along(members), function(s) {
    GSEABase::GeneSet(as.character(members[[s]]), setName = set_names[[s]],
                      shortDescription = short[[s]],
                      longDescription = if (is.na(long[[s]])) "" else long[[s]])
  })
  GSEABase::GeneSetCollection(sets)
}
