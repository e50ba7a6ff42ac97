# Incidence matrices from the forms in which users hold gene sets.

test_that("a named list gives genes in order of first appearance, sets in order given", {
  sets <- list(
    a = c("x", "y", "y", NA),      # a repeated gene counts once, NA is dropped
    b = factor(c("z", "y")),       # factors are read by their labels
    c = c(7, 9),                   # numeric IDs become names
    empty = character(0),
    none = NULL
  )
  expected <- matrix(0, 5, 5, dimnames = list(c("x", "y", "z", "7", "9"), names(sets)))
  expected[c("x", "y"), "a"] <- 1
  expected[c("z", "y"), "b"] <- 1
  expected[c("7", "9"), "c"] <- 1
  expect_identical(incidenceMatrix(sets), expected)
  expect_identical(incidenceMatrix(list()), matrix(0, 0, 0, dimnames = list(character(0), character(0))))
})

test_that("lists, data frames, dense and sparse matrices give the same incidence", {
  sets <- list(s1 = c("g1", "g2"), s2 = c("g2", "g3", "g4"), s3 = character(0), s4 = "g4")
  expected <- incidenceMatrix(sets)
  pairs <- data.frame(set = factor(c("s1", "s1", "s2", "s2", "s2", "s3", "s4")),
                      gene = c("g1", "g2", "g2", "g3", "g4", NA, "g4"), score = 1)
  universe <- c("g4", "g9", "g1")
  expected_universe <- matrix(0, 3, 4, dimnames = list(universe, names(sets)))
  expected_universe[c("g4", "g1"), ] <- expected[c("g4", "g1"), ]
  dense <- expected
  storage.mode(dense) <- "integer"
  forms <- list(data_frame = pairs, integer = dense, logical = dense == 1, double = expected)
  if (requireNamespace("Matrix", quietly = TRUE)) {
    triangular <- methods::as(expected, "CsparseMatrix") # lower triangular here: a dtCMatrix
    d <- methods::as(triangular, "generalMatrix")
    zero_stored <- d
    zero_stored@x[1] <- 0 # an explicit zero is not a member
    expected_zero <- expected
    expected_zero[which(expected == 1)[1]] <- 0
    expect_identical(incidenceMatrix(zero_stored), expected_zero)
    forms <- c(forms, list(dgC = d, lgC = d > 0, dtC = triangular,
                           dgT = methods::as(d, "TsparseMatrix"),
                           ngC = methods::as(d > 0, "nsparseMatrix")))
  }
  for (form in names(forms)) {
    input <- forms[[form]]
    before <- input
    expect_identical(incidenceMatrix(input), expected, label = form)
    expect_identical(incidenceMatrix(input, universe), expected_universe,
                     label = paste(form, "with universe"))
    expect_identical(input, before, label = form)
  }
})

test_that("the universe fixes the rows; genes outside it are ignored", {
  sets <- list(a = c("x", "y"), b = c("y", "q"))
  x <- incidenceMatrix(sets, universe = factor(c("w", "y", "x", "y", NA)))
  expect_identical(x, matrix(c(0, 1, 1, 0, 1, 0), 3, dimnames = list(c("w", "y", "x"), c("a", "b"))))
  # matrices without names keep none, and cannot be matched to a universe
  m <- cbind(c(1, 0), c(1, 1))
  expect_identical(incidenceMatrix(m), m)
  expect_error(incidenceMatrix(m, universe = "g1"), "`universe` needs gene names")
})

test_that("bad input stops with a message naming the argument", {
  cases <- list(
    list(list(c("x"), c("y")), "`sets` must be a named list"),
    list(list(a = "x", "y"), "every set needs a non-empty name"),
    list(list(a = "x", b = "y", a = "z"), "duplicated set names: \"a\""),
    list(list(a = "x", b = list("y")), "vectors of gene names; not so for \"b\""),
    list(list(a = "x", b = matrix("y")), "not so for \"b\""),
    list(data.frame(set = "a"), "needs two columns"),
    list(data.frame(set = c("a", NA), gene = c("x", "y")), "NA in its first column"),
    list(matrix(c(1, 2), 1), "only 0 and 1 .*found 2"),
    list(matrix(c(1, NA), 1), "found NA"),
    list(matrix("1", 1), "numeric or logical, not character"),
    list("x", "`sets` must be a named list of gene vectors, a data frame"),
    list(NULL, "not NULL")
  )
  for (case in cases) expect_error(incidenceMatrix(case[[1]]), case[[2]])
  expect_error(incidenceMatrix(list(a = "x"), universe = list("x")), "`universe` must be a vector of gene names")
  expect_error(incidenceMatrix(list(a = "x"), universe = Sys.Date()), "`universe` must be a vector of gene names")
  skip_if_not_installed("Matrix")
  bad <- Matrix::sparseMatrix(i = 1, j = 1, x = 0.5)
  expect_error(incidenceMatrix(bad), "found 0.5")
  expect_error(incidenceMatrix(methods::as(bad, "TsparseMatrix")), "found 0.5")
})

test_that("numeric gene identifiers are whole numbers in every form, never 1e+05", {
  # Entrez-style IDs as double, integer and text name the same genes
  sets <- list(a = c(100000, 2e6, 7), b = c(100000L, 5L), c = c("2000000", "100000"))
  x <- incidenceMatrix(sets)
  expect_identical(rownames(x), c("100000", "2000000", "7", "5"))
  expect_identical(unname(x["100000", ]), c(1, 1, 1))
  expect_identical(unname(x["2000000", ]), c(1, 0, 1))
  # the same in a data frame of pairs (numeric set names too) and as universe
  pairs <- data.frame(set = rep(c(1e5, 3), c(3, 2)), gene = c(100000, 2e6, 7, 1e5, 5))
  expect_identical(dimnames(incidenceMatrix(pairs)),
                   list(c("100000", "2000000", "7", "5"), c("100000", "3")))
  for (universe in list(c("100000", "5"), c(100000, 5), c(100000L, 5L), factor(c("100000", "5")))) {
    expect_identical(incidenceMatrix(sets, universe = universe),
                     x[c("100000", "5"), ], label = class(universe)[[1]])
  }
  # no sign on zero, no fraction lost; NaN is missing like NA
  odd <- list(a = c(-0, 1.5, -3, 1e15, Inf, NaN, NA))
  expect_identical(rownames(incidenceMatrix(odd)), c("0", "1.5", "-3", "1000000000000000", "Inf"))
})

test_that("a data frame with a list column holds one set per row", {
  sets <- list(a = c("x", "y"), b = "z", c = character(0), d = c(100000, 3))
  want <- incidenceMatrix(sets)
  tidy <- data.frame(set = names(sets), score = c(0.1, 0.2, 0.3, 0.4))
  tidy$genes <- unname(sets)
  before <- tidy
  expect_identical(incidenceMatrix(tidy), want)
  expect_identical(incidenceMatrix(tidy, universe = c("z", "100000", "q")),
                   incidenceMatrix(sets, universe = c("z", "100000", "q")))
  expect_identical(tidy, before)
  # kept as is by I(), before the set column, with factor names and NULL cells
  wrapped <- data.frame(genes = I(unname(sets)), id = factor(names(sets)))
  expect_identical(incidenceMatrix(wrapped), want)
  tidy$genes[3] <- list(NULL)
  expect_identical(incidenceMatrix(tidy), want)
  expect_identical(setKappa(tidy), setKappa(sets))
  skip_if_not_installed("tibble")
  expect_identical(incidenceMatrix(tibble::tibble(set = names(sets), genes = unname(sets))), want)
})

test_that("a data frame whose list column cannot be read as sets is refused", {
  one <- function(...) {
    d <- data.frame(...)
    d$genes <- list(c("x", "y"), "z")
    d
  }
  two_lists <- one(set = c("a", "b"))
  two_lists$more <- list("u", "v")
  nested <- one(set = c("a", "b"))
  nested$genes[[2]] <- list("z")
  no_names <- data.frame(row = 1:2)[, 0]
  no_names$genes <- list("x", "y")
  cases <- list(
    list(two_lists, "`sets` has 2 list columns (\"genes\", \"more\"); a data frame of sets needs exactly one"),
    list(no_names, "`sets` has a list column of genes but no column of set names"),
    list(one(set = c("a", "a")), "`sets` has duplicated set names: \"a\""),
    list(one(set = c("a", NA)), "`sets` must name every set (in the first column that is not a list, one row per set)"),
    list(nested, "`sets` must hold vectors of gene names; not so for \"b\"")
  )
  for (case in cases) expect_error(incidenceMatrix(case[[1]]), case[[2]], fixed = TRUE)
})
