#' Kappa matrix between gene sets
#'
#' Computes Cohen's kappa between every pair of gene sets, from the sets in
#' any form that [incidenceMatrix()] reads. It is [colKappa()] applied to the
#' incidence matrix, with the arguments checked first.
#'
#' @inheritParams incidenceMatrix
#' @param minOverlap A single whole number >= 0. When positive, pairs of sets
#'   that share fewer than `minOverlap` genes get `NA`, and so does the
#'   diagonal cell of a set with fewer than `minOverlap` genes. The default 0
#'   keeps every value.
#' @return A square, symmetric double matrix with one row and one column per
#'   set, named by the sets (when they have names). Cells are kappa values
#'   between -1 and 1; `NA` where `minOverlap` applies; 1 where kappa is
#'   undefined (two sets that both hold every gene, or both none).
#'
#'   Sets that hold no gene of the universe are kept: such a set has kappa 1
#'   with itself and with every other such set (undefined, as above), 0 with
#'   every set that holds some gene, and `NA` in its whole row and column
#'   when `minOverlap` is positive. [clusterSets()] leaves them out.
#' @section Errors:
#' The errors of [incidenceMatrix()], and an error naming `minOverlap` when it
#' is not a single whole number >= 0; all of class `"velloria_error"`, with
#' the call of `setKappa()`.
#' @seealso [clusterSets()] to cluster the sets by these values.
#' @examples
#' sets <- list(
#'   apoptosis  = c("CASP3", "CASP8", "BAX", "BCL2"),
#'   cell_death = c("CASP3", "CASP8", "BAX", "FAS"),
#'   ribosome   = c("RPL3", "RPL4", "RPS6"),
#'   translation = c("RPL3", "RPL4", "RPS6", "EEF2")
#' )
#' round(setKappa(sets), 2)
#' setKappa(sets, minOverlap = 1)  # pairs with no common gene become NA
#'
#' # the bundled enrichment example
#' k <- setKappa(goGenes)
#' dim(k)
#' @export
setKappa <- function(sets, minOverlap = 0L, universe = NULL) {
  minOverlap <- check_count(minOverlap, "minOverlap")
  colKappa(incidence_matrix(sets, universe, environment()), minOverlap)
}
