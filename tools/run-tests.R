# Runs the whole testthat suite against the installed package and ends with
# one line "N passed, N failed"; exits non-zero on any failure or error.
Sys.setenv(NOT_CRAN = "true")  # run the whole suite, as devtools::test() does
suppressPackageStartupMessages({
  library(testthat)
  library(velloria)
})
# VELLORIA_TESTS_EXCLUDE, a regular expression, leaves out the test files it
# matches (the valgrind run leaves out the argument fuzzing, which the
# sanitizer run covers, and goSets(), whose time under valgrind goes to the
# annotation packages' databases, to stay within CI's time).
exclude <- Sys.getenv("VELLORIA_TESTS_EXCLUDE")
results <- as.data.frame(testthat::test_dir(
  "tests/testthat", package = "velloria", load_package = "installed",
  filter = if (nzchar(exclude)) exclude, invert = nzchar(exclude),
  reporter = testthat::ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE, stop_on_warning = FALSE
))
failed <- sum(results$failed) + sum(results$error)
passed <- sum(results$nb) - sum(results$failed) - sum(results$skipped) -
  sum(results$warning)
skipped <- sum(results$skipped)
line <- sprintf("%d passed, %d failed", passed, failed)
if (skipped > 0) line <- paste0(line, sprintf(", %d skipped", skipped))
cat(line, "\n", sep = "")
quit(status = if (failed > 0) 1 else 0)
