# Hooks for the package's tests only: internal steps of the compiled
# routines, reached one at a time so that each can be checked on inputs
# chosen by hand. Nothing of the package calls them.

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

# The average-linkage tree of the distances `d` (a "dist" object, or its
# values in that order) and each item's flat cluster at `height`, as
# metascape_annotation() builds them from terms: list(merges = list(a, b,
# height), cluster), items numbered from 1. For checking the tree on
# distances chosen by hand.
average_linkage <- function(d, height) {
  n <- attr(d, "Size") %||% ((1 + sqrt(1 + 8 * length(d))) / 2)
  .Call(`_velloria_averageLinkage`, as.double(d), as.integer(n), height, FALSE)[1:2]
}

# A task for run_tasks() that does what `task$act` says on the worker:
# "value" returns `task$value`, "stop" fails with an error, "die" ends the
# worker's process at once (as a worker killed by the system, or a job by
# its scheduler). For checking how a back-end's failures are reported.
test_task <- function(task) {
  switch(task$act,
         value = task$value,
         stop = stop("task ", task$value, " stopped on purpose"),
         die = tools::pskill(Sys.getpid(), tools::SIGKILL))
}
