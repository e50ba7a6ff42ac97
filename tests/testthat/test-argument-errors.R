# Argument errors of the R functions: class "velloria_error" and, as call,
# the call the user wrote, even when an inner step finds the fault.

test_that("argument errors carry the class velloria_error and the user's call", {
  k <- diag(2)
  dimnames(k) <- list(c("a", "b"), c("a", "b"))
  m <- cbind(c(1, 0), c(1, 1))
  cases <- list(
    # the incidence reading, reached from each function that reads sets
    list(quote(incidenceMatrix("x")), "^`sets` must be a named list of gene vectors"),
    list(quote(incidenceMatrix(list(a = "x"), universe = list())), "^`universe` must be a vector"),
    list(quote(incidenceMatrix(m, universe = "g")), "^`universe` needs gene names"),
    list(quote(incidenceMatrix(matrix("1", 1))), "^`sets` as a matrix must be numeric"),
    list(quote(incidenceMatrix(data.frame(set = "a"))), "^`sets` as a data frame needs two columns"),
    list(quote(setKappa(list("x"))), "^`sets` must be a named list"),
    list(quote(setKappa(matrix(2, 1))), "^`sets` as a matrix must hold only 0 and 1"),
    list(quote(setKappa(list(a = "x"), minOverlap = -1)), "^`minOverlap` must be a single whole number"),
    list(quote(clusterSets(list(a = "x", b = list("y")))), "^`sets` must hold vectors of gene names"),
    list(quote(clusterSets(data.frame(set = NA, gene = "x"))), "^`sets` has NA in its first column"),
    list(quote(clusterSets(m)), "^`sets` must name every set"),
    list(quote(clusterSets(list(a = "x"), kappaThreshold = "1")), "^`kappaThreshold` must be a single number"),
    list(quote(clusterSets(list(a = "x"), minOverlap = 0.5)), "^`minOverlap` must be a single whole number"),
    list(quote(clusterKappa("k")), "^`kappa` must be a numeric matrix"),
    list(quote(clusterKappa(k[1, , drop = FALSE])), "^`kappa` must be square"),
    list(quote(clusterKappa(k, minSeedSize = -1)), "^`minSeedSize` must be a single whole number"),
    list(quote(clusterKappa(k, mergeThreshold = NA)), "^`mergeThreshold` must be a single number"),
    list(quote(clusterTable(list(1))), "^`clusters` must be a list of character vectors"),
    list(quote(clusterTable(list("a"), labels = "A")), "^`labels` must be a character vector named"),
    list(quote(plotKappaClusters(k[1, , drop = FALSE], list())), "^`kappa` must be a square numeric matrix"),
    list(quote(plotKappaClusters(k, list(c("a", "z")))), "^`clusters` holds sets that `kappa` does not have"),
    list(quote(plotKappaClusters(k, list(TRUE))), "^`clusters` must be a list of set names"),
    list(quote(plotKappaClusters(k, list(), labels = 1:2)), "^`labels` must be a character vector"),
    list(quote(plotKappaClusters(k, list(), showLabels = NA)), "^`showLabels` must be TRUE, FALSE or NULL"),
    list(quote(plotKappaClusters(k, list(), file = tempfile(fileext = ".png"), res = 0)),
         "^`res` must be a single number >= 1")
  )
  expect_user_errors(cases)
  # called from a function of the user's: still the package function's call
  wrapper <- function(sets) clusterSets(sets, minSeedSize = 2)
  e <- tryCatch(wrapper(list(a = "x", a = "y")), error = identity)
  expect_identical(conditionCall(e), quote(clusterSets(sets, minSeedSize = 2)))
})
