#' Cluster gene sets by kappa
#'
#' Groups gene sets that share much of their genes, in the manner of DAVID's
#' functional annotation clustering: `clusterSets()` starts from the sets,
#' `clusterKappa()` from a kappa matrix computed beforehand (for instance by
#' [setKappa()] or [colKappa()]). Clusters may overlap, and sets that join no
#' cluster are left out.
#'
#' The procedure (see [velloria-package] for the details):
#' 1. every set whose kappa with at least `minSeedSize - 1` other sets reaches
#'    `kappaThreshold`, and whose such partners are themselves linked in at
#'    least half of their pairs, proposes a seed group: itself and its
#'    partners;
#' 2. duplicate seed groups are dropped;
#' 3. two groups are merged while they overlap enough under `mergeRule` and
#'    `mergeThreshold`, until no two groups do.
#'
#' The defaults are those of DAVID: kappa 0.35 (its "similarity threshold"),
#' 3 (its "initial group membership"), 0.5 under rule 1 (its "multiple
#' linkage threshold").
#'
#' `clusterSets()` takes one of two routes to the same clusters. The dense
#' route computes the whole kappa matrix ([setKappa()]) and clusters it as
#' `clusterKappa()` does: its memory is 8 bytes per pair of sets (330 MB for
#' the 6,482 GO Biological Process terms). The links route finds only the
#' linked pairs ([kappaLinks()]) and clusters their network, whose seed
#' groups, density tests and merges need nothing else: time and memory grow
#' with the pairs of sets that share genes and with the links, so 200,000
#' sets fit in a few GB. With `route = "auto"` the links route is taken when
#' `kappaThreshold` is positive and there are more than 1,000 sets (the
#' dense matrix would exceed 8 MB), or when `cl` is given; the dense route
#' otherwise, and always for `kappaThreshold <= 0`, where sets that share no
#' gene can link. Both give identical clusters.
#'
#' @inheritParams setKappa
#' @inheritParams kappaLinks
#' @param kappa A square numeric matrix of kappa values (or of any pairwise
#'   similarity) whose row or column names name the sets. `NA` cells never
#'   link two sets.
#' @param kappaThreshold A single number: two sets are linked when their kappa
#'   is at least this value.
#' @param minSeedSize A single whole number >= 0: the least number of sets in a
#'   seed group, the proposing set included.
#' @param mergeThreshold A single number, the fraction `x` of the merge tests.
#' @param mergeRule The merge test, one of 1 to 5. With `k` the number of
#'   sets two groups have in common, `a` and `b` their sizes and `u` the size
#'   of their union, the groups merge when
#'   1. `k >= x * a` or `k >= x * b` (DAVID's rule);
#'   2. `k >= x * a` and `k >= x * b`;
#'   3. `k >= x * u`;
#'   4. `k^2 / (a * b) >= x^2`;
#'   5. `(k / a + k / b) / 2 >= x`.
#' @param route `"auto"` (the default), `"dense"` or `"links"`: the route to
#'   the clusters, see Details. The clusters do not depend on it.
#' @param cl `NULL`, or a cluster of R's \pkg{parallel} package whose
#'   workers find the linked pairs in blocks (the links route); see
#'   [kappaLinks()]. The clustering itself runs on the caller.
#' @return A list of character vectors, one per cluster, named `"cluster1"`,
#'   `"cluster2"`, ...; each holds the names of its member sets in the order
#'   of the kappa matrix. The clusters come in the order of their lowest
#'   member after sorting (a merged cluster keeps the place of the earlier of
#'   its parts); a set may belong to several clusters. An empty list when no
#'   set proposes a group.
#' @section Errors:
#' A message naming the argument when `kappa` is not a square numeric matrix
#' with unique set names (row and column names, where both are given, must
#' agree), when a threshold is not a single number, when `minSeedSize` is not
#' a single whole number >= 0, when `mergeRule` is not one of 1 to 5, and, for
#' `clusterSets()`, the errors of [setKappa()], an error when `route` is not
#' one of its values or `cl` not a cluster, and an error when the sets have
#' no names.
#' @inheritSection setKappa Interrupts and progress
#' @seealso [clusterTable()] to tabulate the result, [plotKappaClusters()] to
#'   draw it, `davidClustering_kappa()` for the underlying routine (item
#'   numbers instead of names).
#' @examples
#' sets <- list(
#'   apoptosis    = c("CASP3", "CASP8", "BAX", "BCL2", "FAS"),
#'   cell_death   = c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
#'   caspase      = c("CASP3", "CASP8", "CASP9", "BAX", "FAS"),
#'   ribosome     = c("RPL3", "RPL4", "RPS6", "RPS3"),
#'   translation  = c("RPL3", "RPL4", "RPS6", "EEF2"),
#'   rRNA         = c("RPL3", "RPL4", "RPS3", "EEF2"),
#'   glycolysis   = c("HK1", "PFKM", "PKM")
#' )
#' clusterSets(sets)
#'
#' # the same from a kappa matrix, with a looser merge test
#' clusterKappa(setKappa(sets), mergeRule = 3, mergeThreshold = 0.3)
#'
#' # the bundled enrichment example
#' cl <- clusterSets(goGenes)
#' lengths(cl)
#' @export
clusterSets <- function(sets, kappaThreshold = 0.35, minSeedSize = 3,
                        mergeThreshold = 0.5, mergeRule = 1, minOverlap = 0L,
                        universe = NULL, route = c("auto", "dense", "links"),
                        threads = NULL, cl = NULL) {
  route <- check_route(route)
  minOverlap <- check_count(minOverlap, "minOverlap")
  threads <- check_threads(threads)
  check_cluster(cl)
  kappaThreshold <- check_number(kappaThreshold, "kappaThreshold")
  minSeedSize <- check_count(minSeedSize, "minSeedSize")
  mergeThreshold <- check_number(mergeThreshold, "mergeThreshold")
  mergeRule <- check_merge_rule(mergeRule)
  collection <- sparse_sets(sets, universe)
  set_names <- collection_names(collection)
  if (route == "auto") {
    route <- if (kappaThreshold > 0 && (n_sets_of(collection) > 1000L || !is.null(cl)))
      "links" else "dense"
  }
  items <- if (route == "dense") {
    kappa <- .Call(`_velloria_setKappa_sets`, collection, minOverlap, threads,
                   show_progress())
    .Call(`_velloria_davidClustering_kappa_threads`, kappa, kappaThreshold,
          minSeedSize, mergeThreshold, mergeRule, threads, show_progress())
  } else if (is.null(cl)) {
    .Call(`_velloria_clusterSets_links`, collection, kappaThreshold, minOverlap,
          minSeedSize, mergeThreshold, mergeRule, threads, show_progress())
  } else {
    links <- links_on_cluster(collection, kappaThreshold, minOverlap, cl)
    .Call(`_velloria_cluster_links`, n_sets_of(collection), links$from, links$to,
          minSeedSize, mergeThreshold, mergeRule, threads, show_progress())
  }
  name_clusters(items, set_names)
}

check_route <- function(route, env = parent.frame()) {
  routes <- c("auto", "dense", "links")
  if (identical(route, routes)) return("auto")
  if (!is.character(route) || length(route) != 1L || !(route %in% routes)) {
    abort("`route` must be one of \"auto\", \"dense\" or \"links\", not %s.",
          describe(route), env = env)
  }
  route
}

# Clusters of item numbers as a list of set names, named "cluster1", ...
name_clusters <- function(items, set_names) {
  clusters <- lapply(items, function(members) set_names[members])
  names(clusters) <- sprintf("cluster%d", seq_along(clusters))
  clusters
}

#' @rdname clusterSets
#' @export
clusterKappa <- function(kappa, kappaThreshold = 0.35, minSeedSize = 3,
                         mergeThreshold = 0.5, mergeRule = 1, threads = NULL) {
  set_names <- kappa_names(kappa)
  kappaThreshold <- check_number(kappaThreshold, "kappaThreshold")
  minSeedSize <- check_count(minSeedSize, "minSeedSize")
  mergeThreshold <- check_number(mergeThreshold, "mergeThreshold")
  mergeRule <- check_merge_rule(mergeRule)
  threads <- check_threads(threads)
  name_clusters(.Call(`_velloria_davidClustering_kappa_threads`, kappa,
                      kappaThreshold, minSeedSize, mergeThreshold, mergeRule,
                      threads, show_progress()), set_names)
}

# The set names of a kappa matrix, after checking that it is one.
kappa_names <- function(kappa) {
  if (!is.matrix(kappa) || !(is.numeric(kappa) || is.logical(kappa))) {
    stop(sprintf("`kappa` must be a numeric matrix, not %s.", describe(kappa)),
         call. = FALSE)
  }
  if (nrow(kappa) != ncol(kappa)) {
    stop(sprintf("`kappa` must be square, not %d x %d.", nrow(kappa), ncol(kappa)),
         call. = FALSE)
  }
  row_names <- rownames(kappa)
  col_names <- colnames(kappa)
  if (!is.null(row_names) && !is.null(col_names) && !identical(row_names, col_names)) {
    stop("`kappa` must have the same row and column names.", call. = FALSE)
  }
  set_names <- if (is.null(col_names)) row_names else col_names
  if (nrow(kappa) > 0L && (is.null(set_names) || anyNA(set_names))) {
    stop("`kappa` must name the sets by its row or column names.", call. = FALSE)
  }
  if (anyDuplicated(set_names)) {
    stop(sprintf("`kappa` has duplicated set names: %s.",
                 name_list(unique(set_names[duplicated(set_names)]))), call. = FALSE)
  }
  as.character(set_names)
}

#' Table of kappa clusters
#'
#' Lays out clusters of sets, as returned by [clusterSets()], as a data
#' frame with one row per member: easy to print, to filter and to join with
#' an enrichment table.
#'
#' @param clusters A list of character vectors of set names, such as
#'   [clusterSets()] returns.
#' @param labels `NULL`, or a named character vector that gives each set a
#'   readable label (for instance the term name of a GO identifier); sets
#'   without a label keep `NA`.
#' @return A data frame with the integer columns `cluster` (the position in
#'   `clusters`) and `size` (its number of members), the character column
#'   `set`, and, when `labels` is given, the character column `label`. A set
#'   that belongs to several clusters has one row in each.
#' @section Errors:
#' A message naming the argument when `clusters` is not a list of character
#' vectors or `labels` is not a named character vector.
#' @examples
#' cl <- clusterSets(goGenes)
#' tab <- clusterTable(cl, labels = setNames(goEnrichment$name, goEnrichment$id))
#' head(tab)
#' table(tab$cluster)
#' @export
clusterTable <- function(clusters, labels = NULL) {
  if (!is.list(clusters) || !all(vapply(clusters, is.character, TRUE))) {
    stop("`clusters` must be a list of character vectors of set names.", call. = FALSE)
  }
  if (!is.null(labels) && (!is.character(labels) || is.null(names(labels)))) {
    stop("`labels` must be a character vector named by the sets.", call. = FALSE)
  }
  sizes <- lengths(clusters, use.names = FALSE)
  table <- data.frame(
    cluster = rep.int(seq_along(clusters), sizes),
    size = rep.int(sizes, sizes),
    set = as.character(unlist(clusters, use.names = FALSE)),
    stringsAsFactors = FALSE
  )
  if (!is.null(labels)) table$label <- unname(labels[table$set])
  table
}
