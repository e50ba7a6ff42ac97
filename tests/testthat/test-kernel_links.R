# The linked pairs of gene sets, found from shared genes, against the dense
# kappa matrix.

test_that("the links are exactly the cells of setKappa that reach the threshold", {
  set.seed(11)
  for (trial in 1:12) {
    sets <- random_gene_sets(sample(c(2, 10, 40, 150), 1), sample(c(5, 30, 200), 1),
                             max_size = sample(c(3, 12, 40), 1), empty = 0.1)
    universe <- if (trial %% 3 == 0) c(paste0("g", 1:20), "absent") else NULL
    minOverlap <- sample(c(0L, 0L, 1L, 2L), 1)
    threshold <- sample(c(0.35, 0.1, 0.6, 1, 1e-300, 0, -0.2), 1)
    k <- setKappa(sets, minOverlap, universe)
    links <- kappaLinks(sets, threshold, minOverlap, universe, threads = sample(1:3, 1))
    info <- sprintf("trial %d, threshold %g, minOverlap %d", trial, threshold, minOverlap)
    expect_identical(links[c("from", "to", "kappa")], links_of_matrix(k, threshold), info = info)
    # the overlap is the number of genes the two sets share
    within <- function(s) if (is.null(universe)) s else intersect(s, universe)
    shared <- mapply(function(a, b) length(intersect(within(sets[[a]]), sets[[b]])),
                     links$from, links$to, USE.NAMES = FALSE)
    expect_identical(links$overlap, as.integer(shared), info = info)
  }
})

test_that("sets without genes link with kappa 1, as the dense matrix has them", {
  sets <- list(a = character(0), b = c("x", "y"), c = character(0), d = "z",
               e = c("x", "y"))
  links <- kappaLinks(sets, 0.35)
  expect_identical(links, data.frame(from = c("a", "b"), to = c("c", "e"),
                                     kappa = c(1, 1), overlap = c(0L, 2L)))
  expect_identical(links[c("from", "to", "kappa")], links_of_matrix(setKappa(sets), 0.35))
  # blanked by minOverlap, as their cell is NA
  expect_identical(kappaLinks(sets, 0.35, minOverlap = 1)$from, "b")
  # a universe that holds none of the genes: every pair is undefined
  none <- kappaLinks(sets, 0.9, universe = "w")
  expect_identical(nrow(none), 10L)
  expect_identical(unique(none$kappa), 1)
})

test_that("the links of every input form agree, and suit a network table", {
  skip_if_not_installed("Matrix")
  sets <- readRDS(test_path("fixture-go-gene-sets.rds"))
  links <- kappaLinks(sets)
  expect_identical(links[c("from", "to", "kappa")], links_of_matrix(setKappa(sets), 0.35))
  expect_gt(nrow(links), 20)
  pairs <- data.frame(set = rep(names(sets), lengths(sets)), gene = unlist(sets))
  incidence <- incidenceMatrix(sets)
  sparse <- Matrix::Matrix(incidence, sparse = TRUE)
  expect_identical(kappaLinks(pairs), links)
  expect_identical(kappaLinks(incidence), links)
  expect_identical(kappaLinks(sparse), links)
  expect_identical(kappaLinks(methods::as(sparse, "nMatrix")), links)
  expect_identical(vapply(links, typeof, ""),
                   c(from = "character", to = "character", kappa = "double", overlap = "integer"))
  expect_identical(nrow(kappaLinks(sets[1:2], 1)), 0L)
  expect_identical(kappaLinks(list()), data.frame(from = character(0), to = character(0),
                                                  kappa = double(0), overlap = integer(0)))
})

test_that("bad arguments stop with a message naming them", {
  sets <- list(a = "x", b = "x")
  cases <- list(
    list(list(sets, kappaThreshold = NA), "`kappaThreshold` must be a single number"),
    list(list(sets, minOverlap = -1), "`minOverlap` must be a single whole number"),
    list(list(sets, threads = 0), "`threads` must be a single whole number from 1 to 1024"),
    list(list(sets, threads = 2.5), "`threads`"),
    list(list(sets, cl = "local"), "`cl` must be NULL or a cluster"),
    list(list(sets, cl = structure(list(), class = c("SOCKcluster", "cluster"))), "`cl` has no workers."),
    list(list(unname(incidenceMatrix(sets))), "`sets` must name its sets"),
    list(list(`colnames<-`(incidenceMatrix(sets), c("a", "a"))), "duplicated set names: \"a\"")
  )
  for (case in cases) {
    e <- expect_error(do.call("kappaLinks", case[[1]]), case[[2]], class = "velloria_error")
    expect_identical(e$call[[1]], quote(kappaLinks))
  }
})
