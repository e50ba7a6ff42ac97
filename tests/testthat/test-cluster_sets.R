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
    list(list(kappa = diag(2)), "`kappa` must name every set \\(row or column names\\)"),
    list(list(kappa = `dimnames<-`(k, list(NULL, c("a", NA)))), "`kappa` must name every set"),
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
  expect_error(clusterSets(cbind(c(1, 0), c(1, 1))), "`sets` must name every set")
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

test_that("set names are checked as the argument the user passed", {
  one <- cbind(c(1, 0), c(1, 1))
  sparse_dup <- if (requireNamespace("Matrix", quietly = TRUE)) {
    methods::as(`colnames<-`(one, c("a", "a")), "CsparseMatrix")
  }
  cases <- list(
    list(`colnames<-`(one, c("a", "a")), "`sets` has duplicated set names: \"a\"."),
    list(`colnames<-`(one, c("a", NA)), "`sets` must name every set (list names, or column names of a matrix)."),
    list(list(a = "x", b = "y", a = "z"), "`sets` has duplicated set names: \"a\"."),
    list(data.frame(set = c("a", "a"), genes = I(list("x", "y"))), "`sets` has duplicated set names: \"a\".")
  )
  if (!is.null(sparse_dup)) cases <- c(cases, list(list(sparse_dup, "`sets` has duplicated set names: \"a\".")))
  for (case in cases) {
    expect_identical(conditionMessage(expect_error(clusterSets(case[[1]]), class = "velloria_error")),
                     case[[2]])
  }
  # the kappa matrix of such sets is fine for setKappa, and named after `kappa` in clusterKappa
  expect_error(clusterKappa(setKappa(`colnames<-`(one, c("a", "a")))), "`kappa` has duplicated")
})

test_that("sets that hold no gene of the universe are left out of clustering, with a message", {
  empty <- c(list(none = character(0), na_only = NA, gone = "NOT_IN_UNIVERSE"),
             setNames(rep(list(character(0)), 4), paste0("void", 1:4)))
  sets <- c(family_sets[1:3], empty, family_sets[4:7])
  universe <- unique(unlist(family_sets))
  expect_message(
    clusters <- clusterSets(sets, universe = universe),
    paste0("^7 sets hold no gene of the universe and are left out of the clustering: ",
           "\"none\", \"na_only\", \"gone\", \"void1\", \"void2\", and 2 more.\n$"),
    class = "velloria_message")
  expect_identical(clusters, clusterSets(family_sets, universe = universe))
  # a matrix with an empty column; one set takes the singular
  m <- cbind(incidenceMatrix(family_sets), blank = 0)
  expect_message(clusters <- clusterSets(m, minSeedSize = 2),
                 "^1 set holds no gene of the universe and is left out of the clustering: \"blank\".\n$")
  expect_identical(clusters, clusterSets(family_sets, minSeedSize = 2))
  # without empty sets, no message
  expect_silent(clusterSets(family_sets))
  # everything empty: nothing to cluster
  expect_message(expect_identical(clusterSets(empty), setNames(list(), character(0))), "^6 sets")
})

test_that("setKappa keeps empty sets: 1 with themselves and each other, 0 with the rest", {
  sets <- list(a = c("x", "y"), none = character(0), b = c("y", "z"), also_none = "w")
  k <- setKappa(sets, universe = c("x", "y", "z"))
  expect_identical(k[c("none", "also_none"), ], matrix(c(0, 0, 1, 1, 0, 0, 1, 1), 2,
                   dimnames = list(c("none", "also_none"), names(sets))))
  # minOverlap blanks every cell of a set that shares no gene, its diagonal too
  k1 <- setKappa(sets, minOverlap = 1, universe = c("x", "y", "z"))
  expect_true(all(is.na(k1["none", ])))
  expect_identical(k1["a", "b"], k["a", "b"])
})
