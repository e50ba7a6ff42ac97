#' Cluster gene sets by kappa
#'
#' Groups gene sets that share much of their genes, in the manner of DAVID's
#' functional annotation clustering: `clusterSets()` starts from the sets,
#' `clusterKappa()` from a kappa matrix computed beforehand (for instance by
#' [setKappa()] or [colKappa()]). Clusters may overlap, and sets that join no
#' cluster are left out. [annotationClusters()] starts from an enrichment
#' result instead and ranks the clusters as DAVID reports them.
#'
#' The procedure (see [velloria-package] for the details):
#' 1. every set proposes a seed group of itself and its partners, the sets
#'    whose kappa with it reaches `kappaThreshold`, when the group holds at
#'    least `minSeedSize` sets and passes the seed rule (below);
#' 2. duplicate seed groups are dropped;
#' 3. two groups are merged while they overlap enough under `mergeRule` and
#'    `mergeThreshold`, until no two groups do;
#' 4. clusters of fewer than `finalGroupMembership` sets are dropped.
#'
#' @section Seed rules:
#' `seedRule = "pairs"` (the default here, and the rule of
#' `davidClustering_kappa()`) keeps all the partners of a set when at least
#' half of the pairs among them are linked too. `seedRule = "members"` is
#' the rule of DAVID's own clustering ("the majority (> 50%) of members in
#' the seeding group have close relationships", Huang et al. 2007): each
#' partner stays only when it links to at least half of the set's other
#' partners, and the group is a seed when what stays still holds
#' `minSeedSize` sets. Under "pairs" a dense core lets weakly linked
#' partners in, and the larger seeds then merge themes that DAVID keeps
#' apart; [annotationClusters()], which promises DAVID's clusters, uses
#' "members". These functions keep "pairs" so that their results do not
#' change.
#'
#' With `kappaDigits = 2`, kappa is compared with the threshold after
#' rounding half up to two decimals, as DAVID, which takes its threshold in
#' whole percent, does: a kappa of 0.345 links at threshold 0.35. `NULL`
#' compares kappa as computed.
#'
#' @section Order:
#' The clusters depend on the order of the sets (of the rows of `kappa`):
#' the merges go through the groups in that order, and a merged group keeps
#' the place of the earlier part. These functions keep the order they are
#' given, so that `clusterSets(sets)` is `clusterKappa(setKappa(sets))`;
#' `sets[order(names(sets), method = "radix")]` (or the same on the rows
#' and columns of `kappa`) gives a canonical order, the one
#' [annotationClusters()] uses.
#'
#' @section Where the defaults come from:
#' Why these functions default to kappa 0.35 while [annotationClusters()]
#' uses DAVID's 0.50: see the section "Two kappa thresholds, 0.35 and 0.50"
#' of [velloria-package]. `minOverlap = 0` blanks no pair, and
#' `finalGroupMembership` defaults to `minSeedSize`, which drops nothing,
#' since every seed group already holds `minSeedSize` sets and merging only
#' makes groups larger.
#'
#' `clusterSets()` leaves out the sets that hold no gene of the universe
#' (empty sets, or sets whose genes are all outside `universe`): they carry
#' no information, yet would agree perfectly with each other (kappa 1). A
#' message says how many there are and names the first of them.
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
#' gene can link. Both give identical clusters. The links route searches the
#' pairs set by set through all their genes, or, where its estimate of the
#' work says so (large collections with popular genes, or high thresholds),
#' by a prefix filter
#' on their rarest genes (see [kappaLinks()]); the links are the same.
#'
#' @inheritParams setKappa
#' @inheritParams kappaLinks
#' @param kappa A square numeric matrix of kappa values (or of any pairwise
#'   similarity) whose row or column names name the sets. `NA` cells never
#'   link two sets.
#' @param kappaThreshold A single number: two sets are linked when their kappa
#'   is at least this value. For `clusterSets()` a number in kappa's range,
#'   from -1 (every pair links) to 1 (only sets of the same genes link); for
#'   `clusterKappa()` any number, since `kappa` may hold any similarity.
#' @param minSeedSize A single whole number >= 0: the least number of sets in a
#'   seed group, the proposing set included.
#' @param mergeThreshold A single number from 0 to 1, the fraction `x` of the
#'   merge tests (0 merges every group with every other).
#' @param mergeRule The merge test, one of `r merge_rule_choices()` (1 is
#'   DAVID's). With `k` the number of sets two groups have in common, `a`
#'   and `b` their sizes and `u` the size of their union, the groups merge
#'   when
#'
#'   `r merge_rules_doc()`
#' @param finalGroupMembership A single whole number >= 0: clusters of fewer
#'   sets after merging are dropped (DAVID's "final group membership"). The
#'   default, `minSeedSize`, drops nothing.
#' @param seedRule `"pairs"` (the default) or DAVID's `"members"`: which
#'   partners of a set stay in its seed group; see the section "Seed rules".
#' @param kappaDigits `NULL` (the default), or a whole number from 0 to 15:
#'   kappa is rounded half up to that many decimals before it is compared
#'   with `kappaThreshold` (DAVID: 2).
#' @param route `"auto"` (the default), `"dense"` or `"links"`: the route to
#'   the clusters, see Details. The clusters do not depend on it.
#' @param cl `NULL`, or a cluster of R's \pkg{parallel} package whose
#'   workers find the linked pairs in blocks (the links route); see
#'   [kappaLinks()]. The clustering itself runs on the caller. `cl` serves
#'   only the links route: with `route = "dense"`, or with a `kappaThreshold`
#'   of 0 or less, giving it is an error.
#' @param BPPARAM `NULL`, or a back-end of \pkg{BiocParallel} whose workers
#'   find the linked pairs instead of those of `cl` (see [kappaLinks()]), on
#'   the same terms as `cl`; give one or the other.
#' @return A list of character vectors, one per cluster, named `"cluster1"`,
#'   `"cluster2"`, ...; each holds the names of its member sets in the order
#'   of the kappa matrix. The clusters come in the order of their lowest
#'   member after sorting (a merged cluster keeps the place of the earlier of
#'   its parts); a set may belong to several clusters. An empty list when no
#'   set proposes a group.
#' @section Errors:
#' Errors of class `"velloria_error"`, with the call of the function the user
#' called and a message naming the argument, when `kappa` is not a square
#' numeric matrix with a name for every set and no name twice (row and column
#' names, where both are given, must agree), when `kappaThreshold` is not a
#' single number (from -1 to 1 for `clusterSets()`), when `mergeThreshold` is
#' not a single number from 0 to 1, when `minSeedSize` or
#' `finalGroupMembership` is not a single whole number >= 0, when
#' `mergeRule` is not one of
#' `r merge_rule_choices()`, when `seedRule` is not `"pairs"` or `"members"`
#' or `kappaDigits` not `NULL` or a whole number from 0 to 15, and, for `clusterSets()`, the errors of
#' [setKappa()], an error when `route` is not one of its values, `cl` not
#' a cluster or `BPPARAM` not a back-end of BiocParallel (or both given),
#' or either given where the dense route is taken (`route =
#' "dense"`, or `kappaThreshold <= 0`), the errors of the workers (see
#' [kappaLinks()]), and an error naming `sets` when a set has no name or two sets
#' have the same name. The arguments are checked before any kappa is
#' computed.
#' @inheritSection setKappa Interrupts and progress
#' @references Huang DW, Sherman BT, Tan Q, et al. (2007) The DAVID Gene
#'   Functional Classification Tool: a novel biological module-centric
#'   algorithm to functionally analyze large gene lists. Genome Biology
#'   8:R183.
#' @seealso [clusterTable()] to tabulate the result, [plotKappaClusters()] to
#'   draw it, [annotationClusters()] for ranked clusters of an enrichment
#'   result, `davidClustering_kappa()` for the underlying routine (item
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
#' # DAVID's annotation clustering settings
#' clusterSets(sets, kappaThreshold = 0.5, minOverlap = 3,
#'             finalGroupMembership = 3)
#'
#' # the bundled enrichment example
#' cl <- clusterSets(goGenes)
#' lengths(cl)
#'
#' # the linked pairs found by the workers of a BiocParallel back-end
#' if (requireNamespace("BiocParallel", quietly = TRUE)) {
#'   identical(clusterSets(goGenes, BPPARAM = BiocParallel::SerialParam()), cl)
#' }
#' @export
clusterSets <- function(sets, kappaThreshold = 0.35, minSeedSize = 3,
                        mergeThreshold = 0.5, mergeRule = 1, minOverlap = 0L,
                        universe = NULL, finalGroupMembership = minSeedSize,
                        seedRule = c("pairs", "members"), kappaDigits = NULL,
                        route = c("auto", "dense", "links"), threads = NULL,
                        cl = NULL, BPPARAM = NULL) {
  env <- environment()
  settings <- clustering_settings(kappaThreshold, minSeedSize, mergeThreshold,
                                  mergeRule, finalGroupMembership, seedRule,
                                  kappaDigits, env)
  minOverlap <- check_count(minOverlap, "minOverlap")
  plan <- clustering_plan(route, threads, cl, settings$linkThreshold, env, BPPARAM)
  found <- cluster_gene_sets(sets, universe, minOverlap, settings, plan, env = env)
  name_clusters(found$clusters, found$names)
}

# How a clustering of gene sets runs, from the arguments `route`, `threads`,
# `cl` and `BPPARAM` of the user's call, checked (errors name the call whose
# frame is `env`): list(route, threads, backend (check_backend()), env). `route` is still "auto" when it depends
# on the number of sets, which choose_route() settles once they are read.
# The links route needs a positive `threshold` (the call's `kappaThreshold`
# as the values are compared with it, on whatever measure; at 0 or below,
# sets that share no gene can link), so it falls back to the dense route
# otherwise;
# `cl` and `BPPARAM` serve only the links route, so with the dense route
# they are an error.
clustering_plan <- function(route, threads, cl, threshold, env, BPPARAM = NULL) {
  route <- check_route(route, env)
  threads <- check_threads(threads, env)
  backend <- check_backend(cl, BPPARAM, env)
  if (!(threshold > 0)) {
    if (!is.null(backend)) {
      abort(paste0("%s spreads the search for linked pairs over workers, which ",
                   "needs `kappaThreshold` > 0, not %s."), backend$arg, describe(threshold),
            env = env)
    }
    route <- "dense"
  }
  if (!is.null(backend)) {
    if (route == "dense") {
      abort("%s serves the links route only: give `route = \"links\"` or \"auto\" with %s, or leave %s NULL.",
            backend$arg, backend$arg, backend$arg, env = env)
    }
    route <- "links"
  }
  list(route = route, threads = threads, backend = backend, env = env)
}

# The route for `n_sets` sets: "auto" takes the links route past 1,000 sets,
# where the dense kappa matrix would exceed 8 MB.
choose_route <- function(plan, n_sets) {
  if (plan$route == "auto") plan$route <- if (n_sets > 1000L) "links" else "dense"
  plan
}

check_route <- function(route, env = parent.frame()) {
  check_choice(route, "route", c("auto", "dense", "links"), env)
}

# Says which sets, found by empty_sets(), the clustering leaves out.
inform_left_out <- function(left_out) {
  one <- length(left_out) == 1L
  inform("%d %s no gene of the universe and %s left out of the clustering: %s.",
         length(left_out), if (one) "set holds" else "sets hold",
         if (one) "is" else "are", name_list(left_out))
}

# A `universe` that meets none of the genes of the sets leaves nothing to
# cluster: most often the sets and the universe are written in different
# kinds of gene identifier, which the error names.
check_universe_meets <- function(sets, universe, env) {
  genes <- sparse_sets(sets, NULL, env, gene_names = TRUE)$genes
  if (!length(genes)) return(invisible())
  label <- function(g) identifier_kinds[[main_kind(identifier_census(g))]]$label
  abort(paste("No set holds a gene of `universe` (%s): the sets' genes look like %s, those of",
              "`universe` like %s. Give `universe` in the sets' kind of identifier (or map",
              "one to the other, for example with AnnotationDbi::mapIds())."),
        count_of(length(universe), "gene"), label(genes), label(check_universe(universe, env)),
        env = env)
}

#' @rdname clusterSets
#' @export
clusterKappa <- function(kappa, kappaThreshold = 0.35, minSeedSize = 3,
                         mergeThreshold = 0.5, mergeRule = 1,
                         finalGroupMembership = minSeedSize,
                         seedRule = c("pairs", "members"), kappaDigits = NULL,
                         threads = NULL) {
  env <- environment()
  set_names <- kappa_names(kappa, env)
  settings <- clustering_settings(kappaThreshold, minSeedSize, mergeThreshold,
                                  mergeRule, finalGroupMembership, seedRule,
                                  kappaDigits, env, threshold_measure = NULL)
  threads <- check_threads(threads, env)
  name_clusters(matrix_clusters(kappa, settings, threads), set_names)
}

# The clustering arguments, checked; errors name the call whose frame is
# `env`. `seedRule` is the function's vector of choices when the user gave
# none, its first element being the default. `kappaThreshold` must lie in
# the range of `threshold_measure` (a name of similarity_measures), or be
# any number when that is NULL (the matrix of clusterKappa() may hold any
# similarity). `linkThreshold` is what kappa values are compared with:
# `kappaThreshold`, or with `kappaDigits` the threshold that rounding kappa
# to that many decimals amounts to.
clustering_settings <- function(kappaThreshold, minSeedSize, mergeThreshold,
                                mergeRule, finalGroupMembership, seedRule,
                                kappaDigits, env, similarity = "kappa", combinedK = 0.5,
                                threshold_measure = similarity) {
  settings <- list(
    kappaThreshold = check_threshold(kappaThreshold, "kappaThreshold", threshold_measure, env),
    minSeedSize = check_count(minSeedSize, "minSeedSize", env = env),
    # the share of a group's members that the merge tests ask for
    mergeThreshold = check_number(mergeThreshold, "mergeThreshold", 0, 1, env = env,
                                  about = "a fraction"),
    mergeRule = check_merge_rule(mergeRule, env = env),
    finalGroupMembership = check_count(finalGroupMembership,
                                       "finalGroupMembership", env = env),
    seedRule = check_seed_rule(seedRule, env = env),
    kappaDigits = check_kappa_digits(kappaDigits, env = env))
  settings$linkThreshold <- link_threshold(settings$kappaThreshold, settings$kappaDigits)
  # how the sets are compared: kappa, or one of EnrichmentMap's similarities
  settings$similarity <- similarity
  settings$combinedK <- combinedK
  settings
}

# Every clustering of gene sets goes through here: the sets are compared by
# kappa over `universe` (pairs sharing fewer than `minOverlap` genes never
# link) and clustered under the checked `settings`, on the route of `plan`
# (from clustering_plan()). Sets without a gene of the universe are left
# out, with a message. The result holds the clusters as item numbers of
# `sets` (increasing within a cluster, clusters in the clustering's order),
# the set names, and with `want_edges = TRUE` the genes the kappa counted
# over and the edges: the pairs of sets whose kappa reaches the threshold
# (item numbers `from < to`, and their `kappa`). Callers need nothing else
# from the kappa values: the dense route computes the whole kappa matrix,
# the links route (large collections, see clusterSets()) only the linked
# pairs.
cluster_gene_sets <- function(sets, universe, minOverlap, settings, plan,
                              want_edges = FALSE, env = parent.frame()) {
  collection <- sparse_sets(sets, universe, env)
  set_names <- check_set_names(collection$names, n_sets_of(collection), "sets",
                               "list names, or column names of a matrix", env)
  kept <- seq_len(n_sets_of(collection))
  empty <- diff(collection$p) == 0L
  if (any(empty)) {
    if (all(empty) && !is.null(universe)) check_universe_meets(sets, universe, env)
    inform_left_out(set_names[empty])
    kept <- which(!empty)
    collection <- keep_sets(collection, kept)
  }
  plan <- choose_route(plan, length(kept))
  run <- switch(plan$route, dense = cluster_dense, links = cluster_linked)
  found <- run(collection, minOverlap, settings, plan, want_edges)
  clusters <- lapply(found$items, function(members) kept[members])
  edges <- found$edges
  if (want_edges) {
    edges$from <- kept[edges$from]
    edges$to <- kept[edges$to]
  }
  list(clusters = clusters, names = set_names,
       universe = if (want_edges) gene_universe(sets, universe, env),
       edges = edges)
}

# The dense route: the whole similarity matrix (kappa, or the measure of
# `settings$similarity`), clustered; the edges read from it.
# Both routes return list(items, edges): the clusters as item numbers of
# `collection`, the small ones dropped, and the edges (NULL unless wanted).
cluster_dense <- function(collection, minOverlap, settings, plan, want_edges) {
  similarity <- similarity_matrix(collection, settings$similarity %||% "kappa",
                                  settings$combinedK %||% 0.5, minOverlap, plan$threads)
  list(items = matrix_clusters(similarity, settings, plan$threads),
       edges = if (want_edges) matrix_edges(similarity, settings$linkThreshold))
}

# The links route: only the linked pairs, found and clustered in one compiled
# call; or, when the edges are wanted or the pairs are found on the workers
# of `plan$backend`, found first and then clustered.
cluster_linked <- function(collection, minOverlap, settings, plan, want_edges) {
  threshold <- settings$linkThreshold
  similarity <- settings$similarity %||% "kappa"
  if (!want_edges && is.null(plan$backend) && similarity == "kappa") {
    items <- .Call(`_velloria_clusterSets`, collection, threshold, minOverlap,
                   settings$minSeedSize, settings$mergeThreshold, settings$mergeRule,
                   settings$seedRule, link_search_choice(), plan$threads, show_progress())
    return(list(items = items[lengths(items) >= settings$finalGroupMembership],
                edges = NULL))
  }
  found <- find_similarity_links(collection, similarity, threshold,
                                 settings$combinedK %||% 0.5, minOverlap, plan$threads,
                                 plan$backend, plan$env)
  items <- .Call(`_velloria_clusterLinks`, n_sets_of(collection), found$from,
                 found$to, settings$minSeedSize, settings$mergeThreshold,
                 settings$mergeRule, settings$seedRule, plan$threads, show_progress())
  edges <- NULL
  if (want_edges) {
    # in the dense route's order (by `to`, then `from`), so that the result
    # and the pictures drawn from it do not depend on the route
    order <- order(found$to, found$from, method = "radix")
    edges <- data.frame(from = found$from[order], to = found$to[order],
                        kappa = found$similarity[order])
  }
  list(items = items[lengths(items) >= settings$finalGroupMembership], edges = edges)
}

# The genes that kappa counts over: `universe` when given, else every gene
# of the sets.
gene_universe <- function(sets, universe, env) {
  if (!is.null(universe)) return(check_universe(universe, env))
  cells <- incidence_cells(sets, NULL, env)
  cells$genes
}

# Clusters of a similarity matrix (kappa, or another measure) as item
# numbers, the small ones dropped.
matrix_clusters <- function(similarity, settings, threads = 1L) {
  clusters <- .Call(`_velloria_clusterKappa`, similarity,
                    settings$linkThreshold, settings$minSeedSize,
                    settings$mergeThreshold, settings$mergeRule,
                    settings$seedRule, threads, show_progress())
  clusters[lengths(clusters) >= settings$finalGroupMembership]
}

# The edges of a similarity matrix: the pairs of rows whose value reaches
# `threshold`, each once (from < to), as data.frame(from, to, kappa) (the
# column named `kappa` whatever the measure, as the links route names it;
# name_link_values() names it for the measure), in the order of the
# matrix's cells (by `to`, then `from`).
matrix_edges <- function(similarity, threshold) {
  n <- nrow(similarity)
  cells <- which(similarity >= threshold) - 1
  from <- as.integer(cells %% n) + 1L
  to <- as.integer(cells %/% n) + 1L
  upper <- from < to
  data.frame(from = from[upper], to = to[upper], kappa = similarity[cells[upper] + 1])
}

# Clusters of item numbers as vectors of set names, named "cluster1", ...
name_clusters <- function(clusters, set_names) {
  clusters <- lapply(clusters, function(members) set_names[members])
  names(clusters) <- sprintf("cluster%d", seq_along(clusters))
  clusters
}

# The set names of a kappa matrix, after checking that it is one.
kappa_names <- function(kappa, env) {
  if (!is.matrix(kappa) || !(is.numeric(kappa) || is.logical(kappa))) {
    abort("`kappa` must be a numeric matrix, not %s.", describe(kappa), env = env)
  }
  if (nrow(kappa) != ncol(kappa)) {
    abort("`kappa` must be square, not %d x %d.", nrow(kappa), ncol(kappa), env = env)
  }
  row_names <- rownames(kappa)
  col_names <- colnames(kappa)
  if (!is.null(row_names) && !is.null(col_names) && !identical(row_names, col_names)) {
    abort("`kappa` must have the same row and column names.", env = env)
  }
  check_set_names(if (is.null(col_names)) row_names else col_names, nrow(kappa),
                  "kappa", "row or column names", env)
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
#' An error of class `"velloria_error"` naming the argument when `clusters` is
#' not a list of character vectors or `labels` is not a named character
#' vector.
#' @examples
#' cl <- clusterSets(goGenes)
#' tab <- clusterTable(cl, labels = setNames(goEnrichment$name, goEnrichment$id))
#' head(tab)
#' table(tab$cluster)
#' @export
clusterTable <- function(clusters, labels = NULL) {
  if (!is.list(clusters) || !all(vapply(clusters, is.character, TRUE))) {
    abort("`clusters` must be a list of character vectors of set names.")
  }
  if (!is.null(labels) && (!is.character(labels) || is.null(names(labels)))) {
    abort("`labels` must be a character vector named by the sets.")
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
