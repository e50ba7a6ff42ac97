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
#' @inheritParams setKappa
#' @param kappa A square numeric matrix of kappa values (or of any pairwise
#'   similarity) whose row or column names name the sets. `NA` cells never
#'   link two sets.
#' @param kappaThreshold A single number: two sets are linked when their kappa
#'   is at least this value.
#' @param minSeedSize A single whole number >= 0: the least number of sets in a
#'   seed group, the proposing set included.
#' @param mergeThreshold A single number, the fraction `x` of the merge tests.
#' @param mergeRule The merge test, one of `r merge_rule_choices()` (1 is
#'   DAVID's). With `k` the number of sets two groups have in common, `a`
#'   and `b` their sizes and `u` the size of their union, the groups merge
#'   when
#'
#'   `r merge_rules_doc()`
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
#' a single whole number >= 0, when `mergeRule` is not one of
#' `r merge_rule_choices()`, and, for `clusterSets()`, the errors of
#' [setKappa()] and an error when the sets have no names.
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
                        universe = NULL) {
  kappa <- setKappa(sets, minOverlap, universe)
  if (is.null(colnames(kappa)) && ncol(kappa) > 0L) {
    stop("`sets` must name its sets (list names, or column names of a matrix).",
         call. = FALSE)
  }
  clusterKappa(kappa, kappaThreshold, minSeedSize, mergeThreshold, mergeRule)
}

#' @rdname clusterSets
#' @export
clusterKappa <- function(kappa, kappaThreshold = 0.35, minSeedSize = 3,
                         mergeThreshold = 0.5, mergeRule = 1) {
  set_names <- kappa_names(kappa)
  kappaThreshold <- check_number(kappaThreshold, "kappaThreshold")
  minSeedSize <- check_count(minSeedSize, "minSeedSize")
  mergeThreshold <- check_number(mergeThreshold, "mergeThreshold")
  mergeRule <- check_merge_rule(mergeRule)
  clusters <- davidClustering_kappa(kappa, kappaThreshold, minSeedSize,
                                    mergeThreshold, mergeRule)
  clusters <- lapply(clusters, function(members) set_names[members])
  names(clusters) <- sprintf("cluster%d", seq_along(clusters))
  clusters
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
