# The routine table as R sees it: the six public routines first, in their
# order, then the internal ones that the package's tests use.

test_that("routines are registered in order with their argument counts", {
  public <- c(
    `_velloria_cossimVec` = 3L,
    `_velloria_davidClustering_kappa` = 5L,
    `_velloria_empval` = 2L,
    `_velloria_colKappa` = 2L,
    `_velloria_colKappaSimp` = 2L,
    `_velloria_rowKappa` = 2L
  )
  internal <- c(
    `_velloria_dc_kappaRowSeeds` = 3L,
    `_velloria_dc_uniqueSeeds` = 1L,
    `_velloria_dc_mergeSeeds` = 3L,
    `_velloria_colKappa_threads` = 4L,
    `_velloria_rowKappa_threads` = 4L,
    `_velloria_colKappaSimp_threads` = 4L,
    `_velloria_compress_sets` = 4L,
    `_velloria_setKappa_sets` = 4L,
    `_velloria_kappaLinks_sets` = 8L,
    `_velloria_clusterSets_links` = 8L,
    `_velloria_cluster_links` = 8L,
    `_velloria_compress_list` = 2L,
    `_velloria_davidClustering_kappa_threads` = 7L
  )
  routines <- getDLLRegisteredRoutines("velloria")$.Call
  got <- vapply(routines, function(r) r$numParameters, 0L)
  expect_identical(got, c(public, internal))
})
