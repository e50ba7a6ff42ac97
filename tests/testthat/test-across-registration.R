# The routine table as R sees it, against the list that declares the
# routines (installed with the package) and against the package's own calls.

declared_routines <- function() {
  path <- system.file("include", "velloria_routines.h", package = "velloria")
  text <- paste(readLines(path), collapse = " ")
  text <- sub(".*#define VELLORIA_ROUTINES\\(X\\)", "", text)
  text <- gsub("/\\*.*?\\*/", " ", gsub("\\\\", " ", text), perl = TRUE)
  rows <- regmatches(text, gregexpr("X\\(\\s*\\w+\\s*,\\s*\\([^)]*\\)\\s*\\)", text))[[1]]
  name <- sub("X\\(\\s*(\\w+).*", "\\1", rows)
  parameters <- lapply(sub(".*\\(([^)]*)\\)\\s*\\)$", "\\1", rows), function(p) {
    sub("^\\s*SEXP\\s+", "", trimws(strsplit(p, ",")[[1]]))
  })
  stats::setNames(parameters, paste0("_velloria_", name))
}

test_that("the registered table is the declared list, in order, with its arities", {
  declared <- declared_routines()
  routines <- getDLLRegisteredRoutines("velloria")$.Call
  expect_identical(names(routines), names(declared))
  expect_identical(vapply(routines, function(r) r$numParameters, 0L),
                   lengths(declared))
  # the six public routines head the table, in their fixed order and arity
  expect_identical(head(lengths(declared), 6L), c(
    `_velloria_cossimVec` = 3L,
    `_velloria_davidClustering_kappa` = 5L,
    `_velloria_empval` = 2L,
    `_velloria_colKappa` = 2L,
    `_velloria_colKappaSimp` = 2L,
    `_velloria_rowKappa` = 2L
  ))
})

# Every .Call of the package's R code, as (routine, number of arguments).
package_calls <- function() {
  ns <- asNamespace("velloria")
  found <- list()
  walk <- function(e) {
    if (is.call(e)) {
      if (identical(e[[1L]], as.name(".Call")) && is.name(e[[2L]])) {
        found[[length(found) + 1L]] <<- list(name = as.character(e[[2L]]),
                                            n_args = length(e) - 2L)
      }
      for (part in as.list(e)[-1L]) if (!missing(part)) walk(part)
    } else if (is.function(e)) {
      walk(body(e))
    }
  }
  for (name in ls(ns, all.names = TRUE)) {
    object <- get(name, envir = ns)
    if (is.function(object)) walk(body(object))
  }
  found
}

test_that("the package calls every routine it registers, with its arity", {
  calls <- package_calls()
  called <- vapply(calls, `[[`, "", "name")
  routines <- getDLLRegisteredRoutines("velloria")$.Call
  arity <- vapply(routines, function(r) r$numParameters, 0L)
  expect_true(all(called %in% names(arity)), label = paste(setdiff(called, names(arity)), collapse = ", "))
  for (call in calls) {
    expect_identical(call$n_args, arity[[call$name]], label = call$name)
  }
  # the six public routines are registered whatever calls them; every
  # internal one has a caller
  public <- names(arity)[1:6]
  expect_setequal(setdiff(names(arity), c(public, called)), character(0))
})
