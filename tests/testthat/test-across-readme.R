# README.md is README.Rmd knitted (`make docs`, tools/build/readme.R): its examples
# show what the code prints. Knitting it again with the installed package
# must give the same file, or the README shows a result the package no
# longer gives. README.Rmd and tools/ are in a checkout of the repository
# only (tools/checks/run-tests.R runs the tests from tests/testthat of it); R CMD
# check's copy of the tests has neither, and skips.

# Knits `rmd` into `output` in a fresh R session, with tools/build/readme.R as
# `make docs` does, against the libraries of this session, its pictures into
# a temporary folder (not over the committed ones); the session's output,
# with its exit status as attribute "status" when it failed.
knit_readme <- function(script, rmd, output) {
  figures <- tempfile("readme-figures")
  dir.create(figures)
  on.exit(unlink(figures, recursive = TRUE), add = TRUE)
  old <- Sys.getenv("R_LIBS", unset = NA)
  on.exit(if (is.na(old)) Sys.unsetenv("R_LIBS") else Sys.setenv(R_LIBS = old), add = TRUE)
  Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
  suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                           c("--vanilla", shQuote(c(script, rmd, output, figures))),
                           stdout = TRUE, stderr = TRUE))
}

# The first lines where `knitted` and `committed` part, for the failure.
readme_difference <- function(committed, knitted, context = 4L) {
  n <- max(length(committed), length(knitted))
  length(committed) <- length(knitted) <- n
  first <- which(is.na(committed) | is.na(knitted) | committed != knitted)[1L]
  shown <- first:min(n, first + context - 1L)
  side <- function(lines) ifelse(is.na(lines[shown]), "(no line)", lines[shown])
  paste0("README.md is not what README.Rmd knits to with the package as it is: ",
         "run make docs.\nFirst difference at line ", first, ".\nREADME.md:\n",
         paste0("  ", side(committed), collapse = "\n"), "\nknitted:\n",
         paste0("  ", side(knitted), collapse = "\n"))
}

test_that("README.md is README.Rmd knitted with the package as it is", {
  root <- test_path("..", "..")
  rmd <- file.path(root, "README.Rmd")
  script <- file.path(root, "tools", "build", "readme.R")
  if (!file.exists(rmd) || !file.exists(script)) {
    skip("README.Rmd and tools/build/readme.R are in a checkout of the repository only")
  }
  skip_if_not_installed("knitr")
  skip_if_not_installed("igraph") # the README draws an enrichment map

  output <- tempfile(fileext = ".md")
  on.exit(unlink(output))
  log <- knit_readme(script, rmd, output)
  if (!is.null(attr(log, "status")) || !file.exists(output)) {
    fail(paste(c("Knitting README.Rmd failed:", log), collapse = "\n"))
    return()
  }
  committed <- readLines(file.path(root, "README.md"), encoding = "UTF-8")
  knitted <- readLines(output, encoding = "UTF-8")
  if (identical(committed, knitted)) succeed() else fail(readme_difference(committed, knitted))
})

test_that("a stale README is reported from its first differing line", {
  committed <- c("# velloria", "```r", "#> 9 clusters", "```")
  # a changed line; a line more; a line fewer
  cases <- list(
    list(knitted = c("# velloria", "```r", "#> 10 clusters", "```"), line = 3L,
         shown = "README.md:\n  #> 9 clusters\n  ```\nknitted:\n  #> 10 clusters\n  ```"),
    list(knitted = c(committed, "extra"), line = 5L,
         shown = "README.md:\n  (no line)\nknitted:\n  extra"),
    list(knitted = committed[1:2], line = 3L,
         shown = "README.md:\n  #> 9 clusters\n  ```\nknitted:\n  (no line)\n  (no line)")
  )
  for (case in cases) {
    message <- readme_difference(committed, case$knitted)
    expect_match(message, "run make docs", fixed = TRUE)
    expect_identical(substring(message, regexpr("First difference", message, fixed = TRUE)),
                     paste0("First difference at line ", case$line, ".\n", case$shown))
  }
})

test_that("the README stays short enough to read through: at most 250 lines", {
  readme <- test_path("..", "..", "README.md")
  if (!file.exists(readme)) skip("README.md is in a checkout of the repository only")
  expect_lte(length(readLines(readme, encoding = "UTF-8")), 250L)
})
