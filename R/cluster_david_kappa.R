#' Overlapping clusters of a kappa matrix, in the manner of DAVID
#'
#' Gathers the items of a kappa matrix (for instance gene sets, compared by
#' [colKappa()]) into clusters that may overlap, following the functional
#' annotation clustering of DAVID. Every row proposes one seed group: the
#' items whose kappa with it reaches `kappaThreshold`, together with the row
#' itself, kept when it has at least `minSeedSize` members and at least half
#' of its other members are linked with one another. Duplicate seed groups
#' are removed, and then pairs of groups that overlap enough under
#' `mergeRule` are united, one pair at a time, until no pair does.
#'
#' The work grows with the links and overlaps rather than with the square of
#' the number of groups: when `mergeThreshold` is positive only groups that
#' share a member can merge, and only those are compared. Clustering the
#' kappa matrix of all 6,482 human GO biological-process terms takes a small
#' fraction of the time that computing that matrix takes.
#'
#' The merge tests, for two groups of sizes `a` and `b` that share `k`
#' members and whose union has `u` members, with `x = mergeThreshold`:
#'
#' `r merge_rules_doc()`
#'
#' The defaults (kappa threshold 0.35, seed groups of at least 3 items,
#' merge test 1 at 0.5) are those of [clusterSets()], not DAVID's annotation
#' clustering defaults of [annotationClusters()]; the section "Two kappa
#' thresholds, 0.35 and 0.50" of [velloria-package] says why.
#' [clusterSets()] also offers the blanking of small overlaps and the least
#' final cluster size.
#'
#' @param kappaMatrix A square numeric matrix of pairwise kappa values; only
#'   its values are read. `NA` and `NaN` values never link two items.
#' @param kappaThreshold A single number: the least kappa at which two items
#'   count as linked. `NaN` links nothing.
#' @param minSeedSize A single whole number from 0 to 4294967295 (fractions
#'   are truncated): the least size of a seed group, the row itself included.
#' @param mergeThreshold A single number: the fraction `x` of the merge
#'   tests.
#' @param mergeRule A single integer that selects the merge test: one of
#'   `r merge_rule_choices()`. Any other value is an error once two groups
#'   are compared.
#' @return An unnamed list with one integer vector per cluster, holding the
#'   cluster's row (= column) numbers of `kappaMatrix` in increasing order.
#'   The clusters stand in lexicographic order of the seed groups, each merged
#'   cluster at the place of its earlier part. An empty list when no row
#'   yields a seed group.
#' @examples
#' # Six gene sets over twelve genes: a, b and c share most of their genes,
#' # and so do d, e and f.
#' sets <- list(a = 1:6, b = 2:7, c = c(1:5, 7), d = 8:12, e = 9:12,
#'              f = c(1, 8:11))
#' incidence <- sapply(sets, function(s) as.numeric(1:12 %in% s))
#' k <- colKappa(incidence)
#' davidClustering_kappa(k)
#' # Only d and e agree with a kappa of 0.7 or more.
#' davidClustering_kappa(k, kappaThreshold = 0.7, minSeedSize = 2)
#' @md
#' @export
davidClustering_kappa <- function(kappaMatrix, kappaThreshold = 0.35,
                                  minSeedSize = 3, mergeThreshold = 0.5,
                                  mergeRule = 1) {
  .Call(`_velloria_davidClustering_kappa`, kappaMatrix, kappaThreshold,
        minSeedSize, mergeThreshold, mergeRule)
}
