#' Kappa matrix between gene sets
#'
#' Computes Cohen's kappa between every pair of gene sets, from the sets in
#' any form that [incidenceMatrix()] reads. The result is [colKappa()] of
#' the incidence matrix, bit for bit, but sets given as a list, a data frame
#' or a sparse matrix are counted from their genes directly, without
#' building the dense genes x sets matrix.
#'
#' @inheritParams incidenceMatrix
#' @param minOverlap A single whole number >= 0. When positive, pairs of sets
#'   that share fewer than `minOverlap` genes get `NA`, and so does the
#'   diagonal cell of a set with fewer than `minOverlap` genes. The default 0
#'   keeps every value.
#' @param threads `NULL` or a single whole number from 1 to 1024: the threads
#'   that count the shared genes and fill the result. `NULL` (the default)
#'   takes the option `velloria.threads` when it is set, else 2 (or 1 on a
#'   single core); the environment variable `OMP_THREAD_LIMIT`, when set,
#'   caps any count. The result does not depend on it.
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
#' The errors of [incidenceMatrix()], and an error naming the argument when
#' `minOverlap` is not a single whole number >= 0 or `threads` is not a
#' whole number from 1 to 1024. A dense matrix is refused as [colKappa()]
#' refuses it (more than 65535 sets); sets in other forms have no limit but
#' the memory of the k x k result. All are of class `"velloria_error"`, with
#' the call of `setKappa()`.
#' @section Interrupts and progress:
#' Ctrl-C (or Esc) stops the computation within a fraction of a second and
#' leaves the session as it was. In an interactive session a call that runs
#' for more than a second shows its progress on the console; set
#' `options(velloria.progress = FALSE)` to silence it.
#' @seealso [clusterSets()] to cluster the sets by these values,
#'   [kappaLinks()] for the linked pairs alone.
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
#' k <- setKappa(goGenes, threads = 1)
#' dim(k)
#' @export
setKappa <- function(sets, minOverlap = 0L, universe = NULL, threads = NULL) {
  minOverlap <- check_count(minOverlap, "minOverlap")
  threads <- check_threads(threads)
  env <- environment()
  if (is_dense_input(sets)) {
    return(.Call(`_velloria_kappaMatrix`, incidence_matrix(sets, universe, env),
                 minOverlap, FALSE, threads, show_progress()))
  }
  .Call(`_velloria_setKappa`, sparse_sets(sets, universe, env), minOverlap,
        threads, show_progress())
}
