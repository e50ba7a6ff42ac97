# The three stages of davidClustering_kappa() one at a time, through internal
# routines, for the package's tests.  A seed list is a list of integer
# vectors: 0-based item numbers from kappa_row_seeds(), numbered from 1 and
# sorted from unique_seeds() on.
kappa_row_seeds <- function(kappaMatrix, kappaThreshold, minSeedSize) {
  .Call(`_velloria_dc_kappaRowSeeds`, kappaMatrix, kappaThreshold, minSeedSize)
}

unique_seeds <- function(seeds) {
  .Call(`_velloria_dc_uniqueSeeds`, seeds)
}

merge_seeds <- function(seeds, mergeThreshold, mergeRule) {
  .Call(`_velloria_dc_mergeSeeds`, seeds, mergeThreshold, mergeRule)
}
