# Clusters of gene sets by name, on top of the clustering routine.

# Two families of three overlapping sets and a loner.
family_sets <- list(
  casp1 = c("CASP3", "CASP8", "BAX", "BCL2", "FAS"),
  casp2 = c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
  casp3 = c("CASP3", "CASP8", "CASP9", "BAX", "FAS"),
  ribo1 = c("RPL3", "RPL4", "RPS6", "RPS3"),
  ribo2 = c("RPL3", "RPL4", "RPS6", "EEF2"),
  ribo3 = c("RPL3", "RPL4", "RPS3", "EEF2"),
  glyco = c("HK1", "PFKM", "PKM")
)

test_that("clusters come back as named vectors of set names", {
  skip_if_not(exists("davidClustering_kappa", asNamespace("velloria")))
  expect_identical(clusterSets(family_sets), list(
    cluster1 = c("casp1", "casp2", "casp3"),
    cluster2 = c("ribo1", "ribo2", "ribo3")
  ))
  # the names are those of the routine's item numbers, whatever the parameters
  k <- setKappa(family_sets)
  for (args in list(list(0.35, 3, 0.5, 1), list(0.1, 2, 0.3, 3), list(-1, 1, 1, 2))) {
    items <- do.call(velloria:::davidClustering_kappa, c(list(k), args))
    named <- do.call(clusterKappa, c(list(k), args))
    expect_identical(unname(named), lapply(items, function(i) colnames(k)[i]))
    expect_identical(names(named), paste0("cluster", seq_along(items)))
  }
  # clusterSets passes minOverlap and universe on to the kappa
  expect_identical(clusterSets(family_sets, minSeedSize = 2, minOverlap = 4, universe = unlist(family_sets)),
                   clusterKappa(setKappa(family_sets, 4, unlist(family_sets)), minSeedSize = 2))
  # row names alone name the sets; no seed gives an empty named list
  k_rows <- k
  colnames(k_rows) <- NULL
  expect_identical(clusterKappa(k_rows), clusterKappa(k))
  expect_identical(clusterKappa(k, kappaThreshold = 2), setNames(list(), character(0)))
})

test_that("bad arguments stop with a message naming them, before any clustering", {
  k <- diag(2)
  dimnames(k) <- list(c("a", "b"), c("a", "b"))
  cases <- list(
    list(list(kappa = "x"), "`kappa` must be a numeric matrix"),
    list(list(kappa = k[1, , drop = FALSE]), "`kappa` must be square, not 1 x 2"),
    list(list(kappa = diag(2)), "`kappa` must name the sets"),
    list(list(kappa = `dimnames<-`(k, list(c("a", "b"), c("b", "a")))), "same row and column names"),
    list(list(kappa = `dimnames<-`(k, list(NULL, c("a", "a")))), "duplicated set names: \"a\""),
    list(list(kappa = k, kappaThreshold = NA), "`kappaThreshold` must be a single number"),
    list(list(kappa = k, kappaThreshold = "0.3"), "`kappaThreshold` must be a single number"),
    list(list(kappa = k, minSeedSize = -1), "`minSeedSize` must be a single whole number >= 0"),
    list(list(kappa = k, minSeedSize = 2.5), "`minSeedSize` must be a single whole number >= 0"),
    list(list(kappa = k, mergeThreshold = c(0.1, 0.2)), "`mergeThreshold` must be a single number"),
    list(list(kappa = k, mergeRule = 0),
         paste0("`mergeRule` must be one of ", merge_rule_choices(), ", not 0")),
    list(list(kappa = k, mergeRule = max(merge_rules$rule) + 1), "`mergeRule` must be one of")
  )
  for (case in cases) expect_error(do.call(clusterKappa, case[[1]]), case[[2]])
  expect_error(clusterSets(cbind(c(1, 0), c(1, 1))), "`sets` must name its sets")
  expect_error(clusterSets(family_sets, minOverlap = -2), "`minOverlap`")
})

test_that("the cluster table has a row per member, with optional labels", {
  clusters <- list(cluster1 = c("a", "b"), cluster2 = c("b", "c", "d"))
  tab <- clusterTable(clusters, labels = c(a = "A", b = "B", c = "C"))
  expect_identical(tab, data.frame(
    cluster = c(1L, 1L, 2L, 2L, 2L), size = c(2L, 2L, 3L, 3L, 3L),
    set = c("a", "b", "b", "c", "d"), label = c("A", "B", "B", "C", NA),
    stringsAsFactors = FALSE))
  expect_identical(names(clusterTable(clusters)), c("cluster", "size", "set"))
  expect_identical(nrow(clusterTable(list())), 0L)
  expect_error(clusterTable(list(1:3)), "`clusters` must be a list of character vectors")
  expect_error(clusterTable(clusters, labels = c("A", "B")), "`labels` must be a character vector named")
})
