#' Similarity matrix between gene sets, as EnrichmentMap measures it
#'
#' Computes the similarity of every pair of gene sets under one of the
#' measures of Cytoscape's EnrichmentMap (Merico et al. 2010), or kappa,
#' from the sets in any form that [incidenceMatrix()] reads. The sets are
#' counted from their genes, without the dense genes x sets matrix.
#'
#' With A and B two sets (their genes within the universe):
#' `r measure_definitions_doc()`
#'
#' Each value is computed by one fixed expression, the same in
#' [similarityLinks()], so a linked pair's value is the very double of its
#' cell here.
#'
#' @inheritParams setKappa
#' @param measure One of `r measure_names_doc(default = TRUE)` (whole
#'   names).
#' @param combinedK A single number from 0 to 1: the weight of the overlap
#'   in the `"combined"` measure (EnrichmentMap's default, 0.5). The other
#'   measures ignore it.
#' @return A square, symmetric double matrix with one row and one column per
#'   set, in the order of the sets, named by them (when they have names).
#'   For the EnrichmentMap measures, cells lie between 0 and 1, and a set
#'   with genes has 1 with itself. Sets without any gene of the universe are
#'   kept: their overlap, combined and Dice values are undefined (`NA`), and
#'   so is their Jaccard with one another; their Jaccard with a set that has
#'   genes is 0. `NA` also where `minOverlap` applies. For `"kappa"`, the
#'   cells of [setKappa()].
#' @section Errors:
#' The errors of [incidenceMatrix()], and an error naming the argument when
#' `measure` is not one of these names, `combinedK` is not a single
#' number from 0 to 1, `minOverlap` is not a single whole number >= 0 or
#' `threads` is not a whole number from 1 to 1024. All are of class
#' `"velloria_error"`, with the call of `setSimilarity()`.
#' @inheritSection setKappa Interrupts and progress
#' @references Merico D, Isserlin R, Stueker O, Emili A, Bader GD (2010)
#'   Enrichment Map: a network-based method for gene-set enrichment
#'   visualization and interpretation. PLoS One 5(11):e13984.
#' @seealso [similarityLinks()] for the pairs at or above a cut-off alone,
#'   [setKappa()].
#' @examples
#' sets <- list(
#'   apoptosis  = c("CASP3", "CASP8", "BAX", "BCL2"),
#'   cell_death = c("CASP3", "CASP8", "BAX", "FAS"),
#'   caspases   = c("CASP3", "CASP8"),
#'   ribosome   = c("RPL3", "RPL4", "RPS6")
#' )
#' setSimilarity(sets, "jaccard")
#' setSimilarity(sets, "overlap")   # caspases lies within apoptosis: 1
#' setSimilarity(sets, "combined", combinedK = 0.3)
#'
#' # the bundled enrichment example
#' s <- setSimilarity(goGenes, "dice", threads = 1)
#' dim(s)
#' @export
setSimilarity <- function(sets, measure = similarity_measures,
                          combinedK = 0.5, minOverlap = 0L, universe = NULL,
                          threads = NULL) {
  measure <- check_measure(measure)
  combinedK <- check_weight(combinedK, "combinedK")
  minOverlap <- check_count(minOverlap, "minOverlap")
  threads <- check_threads(threads)
  env <- environment()
  if (measure == "kappa" && is_dense_input(sets)) {
    # setKappa()'s route for a dense incidence
    return(.Call(`_velloria_kappaMatrix`, incidence_matrix(sets, universe, env),
                 minOverlap, FALSE, threads, show_progress()))
  }
  similarity_matrix(sparse_sets(sets, universe, env), measure, combinedK, minOverlap,
                    threads)
}

#' Linked pairs of gene sets, as EnrichmentMap links them
#'
#' The pairs of gene sets whose similarity ([setSimilarity()]) reaches
#' `cutoff`, with their similarity and the number of genes they share: the
#' edges of an enrichment map, as a table that igraph
#' (`igraph::graph_from_data_frame(links, directed = FALSE)`) and Cytoscape
#' (import as a network table: source `from`, target `to`) read as it is.
#'
#' As in [kappaLinks()], the pairs are found from the genes the sets share,
#' without the similarity matrix: for a positive cut-off two sets that
#' share no gene never link (every measure gives them 0), and for Jaccard,
#' Dice and the combined measure (when `cutoff` exceeds `combinedK`) a set
#' is compared only with sets of sizes that can reach the cut-off (Jaccard
#' is at most min/max of the two sizes). The overlap has no such bound: a
#' small set within a large one has overlap 1. Every `similarity` is the
#' very value of the corresponding cell of [setSimilarity()], and a pair
#' links when it is at least `cutoff`; pairs whose value is undefined (`NA`
#' there) never link. The lowest cut-off of the measure's range (0, or -1
#' for kappa) lists every pair whose value is defined.
#'
#' @inheritParams setSimilarity
#' @inheritParams kappaLinks
#' @param cutoff `NULL`, or a single number in the range of the measure
#'   (`r measure_ranges_doc()`): two sets are linked when their similarity
#'   is at least this value. `NULL` takes the measure's default:
#'   `r measure_cutoffs_doc()`.
#' @return A data frame with one row per linked pair and the columns `from`
#'   and `to` (character: the set names, `from` before `to` in the order of
#'   the sets), `similarity` (double) and `overlap` (integer: the genes the
#'   two sets share), in the order of `from`, then `to`. For `"kappa"`, the
#'   rows of [kappaLinks()].
#' @inheritSection kappaLinks Beyond one machine
#' @section Errors:
#' The errors of [incidenceMatrix()]; an error naming the argument when
#' `measure` is not one of these names, `cutoff` is neither `NULL` nor a
#' single number in the measure's range, `combinedK` is not a single number
#' from 0 to 1,
#' `minOverlap` is not a whole number of at least 0, `threads` is not a
#' whole number from 1 to 1024, `cl` is not a cluster, `BPPARAM` not a
#' back-end of BiocParallel, or both are given; an error when the sets have
#' no names; and an error when the workers of `cl` or `BPPARAM` cannot load
#' velloria or a worker fails. All are of class `"velloria_error"`, with the
#' call of `similarityLinks()`.
#' @inheritSection setKappa Interrupts and progress
#' @references Merico D, Isserlin R, Stueker O, Emili A, Bader GD (2010)
#'   Enrichment Map: a network-based method for gene-set enrichment
#'   visualization and interpretation. PLoS One 5(11):e13984.
#' @seealso [setSimilarity()], [kappaLinks()].
#' @examples
#' sets <- list(
#'   casp1 = c("CASP3", "CASP8", "BAX", "BCL2", "FAS"),
#'   casp2 = c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
#'   casp3 = c("CASP3", "CASP8"),
#'   ribo1 = c("RPL3", "RPL4", "RPS6", "RPS3"),
#'   ribo2 = c("RPL3", "RPL4", "RPS6", "EEF2")
#' )
#' similarityLinks(sets, "jaccard")
#' similarityLinks(sets, "overlap", cutoff = 0.8)
#'
#' # the bundled enrichment example: an enrichment map of 200 GO terms
#' links <- similarityLinks(goGenes, "combined", threads = 1)
#' head(links)
#' @export
similarityLinks <- function(sets, measure = similarity_measures,
                            cutoff = NULL, combinedK = 0.5, minOverlap = 0L,
                            universe = NULL, threads = NULL, cl = NULL, BPPARAM = NULL) {
  measure <- check_measure(measure)
  cutoff <- if (is.null(cutoff)) default_cutoff(measure)
            else check_threshold(cutoff, "cutoff", measure)
  combinedK <- check_weight(combinedK, "combinedK")
  minOverlap <- check_count(minOverlap, "minOverlap")
  threads <- check_threads(threads)
  backend <- check_backend(cl, BPPARAM)
  collection <- sparse_sets(sets, universe)
  set_names <- collection_names(collection)
  links_table(find_similarity_links(collection, measure, cutoff, combinedK, minOverlap,
                                    threads, backend), set_names)
}

# The pairs of a collection whose similarity reaches `cutoff`, as
# list(from, to, similarity, overlap), set numbers from 1, from < to, in
# order of (from, to): on this machine's threads, or in blocks on the
# workers of `backend` (as find_links()).
find_similarity_links <- function(collection, measure, cutoff, combinedK, minOverlap,
                                  threads, backend = NULL, env = parent.frame()) {
  if (measure == "kappa") {
    links <- find_links(collection, cutoff, minOverlap, threads, backend, env)
    names(links)[[3L]] <- "similarity"
    return(links)
  }
  if (is.null(backend)) {
    return(.Call(`_velloria_similarityLinks`, collection, NULL, 0L, 0L, measure, cutoff,
                 combinedK, minOverlap, threads, show_progress()))
  }
  links_on_workers(collection, link_query(measure, cutoff, combinedK, minOverlap), backend, env)
}

# The similarity matrix of a collection (setKappa()'s for "kappa").
similarity_matrix <- function(collection, measure, combinedK, minOverlap, threads) {
  if (measure == "kappa") {
    return(.Call(`_velloria_setKappa`, collection, minOverlap, threads, show_progress()))
  }
  .Call(`_velloria_setSimilarity`, collection, measure, combinedK, minOverlap, threads,
        show_progress())
}
