# Argument conversion, error translation and registration, seen from R.

test_that("conversion failures give the documented messages and classes", {
  chr <- matrix("a", 2, 2)
  ok <- diag(2)
  cases <- list(
    list(chr, 1L, "Not compatible with requested type: [type=character; target=double].", "Rcpp::not_compatible"),
    list(1:3, 1L, "Not a matrix.", "Rcpp::not_a_matrix"),
    list(data.frame(a = 1:2, b = 2:3), 0L, "Not compatible with requested type: [type=list; target=double].", "Rcpp::not_compatible"),
    list(NULL, 0L, "Not compatible with requested type: [type=NULL; target=double].", "Rcpp::not_compatible"),
    list(ok, NULL, "Expecting a single value: [extent=0].", "Rcpp::not_compatible"),
    list(ok, "5", "Not compatible with requested type: [type=character; target=integer].", "Rcpp::not_compatible"),
    list(ok, list(1), "Not compatible with requested type: [type=list; target=integer].", "Rcpp::not_compatible"),
    # the second argument is converted first, so its error wins
    list(chr, c(1, 2), "Expecting a single value: [extent=2].", "Rcpp::not_compatible"),
    list(1:3, "5", "Not compatible with requested type: [type=character; target=integer].", "Rcpp::not_compatible")
  )
  for (case in cases) {
    e <- condition_of(colKappa(case[[1]], case[[2]]))
    expect_identical(conditionMessage(e), case[[3]])
    expect_identical(class(e), c(case[[4]], "C++Error", "error", "condition"))
    expect_named(unclass(e), c("message", "call", "cppstack"))
    expect_null(e$cppstack)
  }
})

test_that("scalar conversion truncates, coerces and passes NA through", {
  x <- cbind(c(1, 1, 1, 0, 0), c(1, 1, 0, 0, 0))
  expect_identical(colKappa(x, 2.9), colKappa(x, 2L))
  expect_identical(colKappa(x, TRUE), colKappa(x, 1L))
  expect_identical(colKappa(x, as.raw(3)), colKappa(x, 3L))
  expect_identical(colKappa(x, NA), colKappa(x, 0L))
  expect_identical(colKappa(x, NA_integer_), colKappa(x, 0L))
})

test_that("only the registered names can be called", {
  expect_error(.Call("colKappa", diag(2), 0L, PACKAGE = "velloria"),
               "not available")
  routines <- getDLLRegisteredRoutines("velloria")$.Call
  expect_true("_velloria_colKappa" %in% names(routines))
  expect_identical(routines[["_velloria_colKappa"]]$numParameters, 2L)
  expect_error(.Call(velloria:::`_velloria_colKappa`, diag(2)), "2")
})

test_that("a failed call leaves the random-number state and the stack sound", {
  set.seed(1)
  before <- .Random.seed
  for (i in 1:50) condition_of(colKappa(matrix("a", 2, 2)))
  expect_identical(.Random.seed, before)
  expect_identical(colKappa(diag(2)), colKappa(diag(2)))
})

test_that("a failure while the condition is built never takes R down", {
  # The condition's call comes from sys.calls() as the global environment
  # sees it, where the user's own sys.calls() may fail or return anything.
  # Run apart: before this was mended, R aborted or crashed here.
  out <- run_in_fresh_r(c(
    "show <- function(expr) {",
    "  e <- tryCatch({ expr; NULL }, error = identity)",
    "  cat(class(e)[1], conditionMessage(e), deparse(e$call), sep = ' | ')",
    "  cat('\\n')",
    "}",
    "bodies <- list(quote(stop('x')), 42, NULL, quote(quote(f(x))),",
    "               quote(list(quote(f(1)), quote(g(2)))),",
    "               quote(as.pairlist(list(quote(f(1)), quote(g(2))))),",
    "               quote(list(42, quote(g(2)))))",
    "for (b in bodies) {",
    "  sys.calls <- eval(call('function', NULL, b))",
    "  show(colKappa('a'))",
    "  show(davidClustering_kappa(matrix(0, 2, 3)))",
    "}",
    "rm(sys.calls)",
    "show(colKappa('a'))",
    "cat(colKappa(diag(2))[1, 2], '\\n')"
  ))
  expect_identical(out$status, 0L)
  type <- "Rcpp::not_compatible | Not compatible with requested type: [type=character; target=double]."
  square <- "Rcpp::exception | The input matrix must be a square matrix, i.e. row numbers must equal to column numbers"
  # the user's R error goes on; a result that is no list of calls gives no call
  expected <- c(
    rep("simpleError | x | sys.calls()", 2),
    rep(c(paste(type, "NULL", sep = " | "), paste(square, "NULL", sep = " | ")), 3),
    rep(c(paste(type, "f(1)", sep = " | "), paste(square, "f(1)", sep = " | ")), 2),
    paste(type, "NULL", sep = " | "), paste(square, "NULL", sep = " | "),
    paste(type, "NULL", sep = " | "),
    "-1 "
  )
  expect_identical(out$output, expected)
})
