# Runs the testthat suite against the installed package, then the tests of
# the report's script under node (tests/node) and the core's own tests
# (tests/core), and ends with one line "N passed, N failed" that counts
# them all; exits non-zero on any failure or error.
#
#   Rscript tools/checks/run-tests.R                  every test file
#   Rscript tools/checks/run-tests.R --tests=compiled all but the pure-R ones
#                                                     and the node tests
#   Rscript tools/checks/run-tests.R --core=PROGRAM   and the core's tests,
#                                                     a program that
#                                                     `make test` builds
#
# The core's program prints its failures and ends with its own "N passed,
# N failed" (it counts its checks); the line before the last gives them,
# and a program that is missing, or ends otherwise, counts as one failure.
# The node tests (tests/node/*.test.js) run under node's own test runner
# (node --test), which node 18 and later have; they reach no R code, and
# the compiled runs leave them out. Where node is missing, or older, the
# line before the last says that they were skipped, and the run goes on.
# The pure-R test files, listed in tools/checks/pure-r-tests.txt, reach no compiled
# code of the package; the sanitizer, clang and valgrind runs leave them out
# (--tests=compiled). A file not listed there runs in every build. When the
# whole suite runs, each listed file is watched: if it calls a function of
# the package that holds a .Call, the run fails and names the file, so that
# the list cannot go on leaving out a file that has come to reach the
# compiled code.
#
# VELLORIA_TESTS_EXCLUDE, a regular expression, leaves out the test files
# whose names (without "test-" and ".R") it matches: the valgrind run leaves
# out the argument fuzzing and goSets(), to stay within CI's time (the
# sanitizer run covers their compiled calls; under valgrind, goSets()
# spends minutes in the annotation packages' databases).
Sys.setenv(NOT_CRAN = "true")  # run the whole suite, as devtools::test() does
suppressPackageStartupMessages({
  library(testthat)
  library(velloria)
})

core <- sub("^--core=", "", grep("^--core=", commandArgs(TRUE), value = TRUE))
tests <- sub("^--tests=", "", grep("^--tests=", commandArgs(TRUE), value = TRUE))
tests <- if (length(tests) > 0L) tests[[length(tests)]] else "all"
if (!tests %in% c("all", "compiled")) {
  cat("--tests must be \"all\" or \"compiled\", not \"", tests, "\"\n", sep = "")
  quit(status = 2)
}

dir <- "tests/testthat"
list_file <- "tools/checks/pure-r-tests.txt"
pure <- trimws(sub("#.*", "", readLines(list_file)))
pure <- pure[nzchar(pure)]
stale <- setdiff(pure, list.files(dir, "^test.*\\.[rR]$"))
if (length(stale) > 0L) {
  cat(list_file, " names test files that ", dir, " does not have: ",
      paste(stale, collapse = ", "), "\n", sep = "")
  quit(status = 2)
}

# test_dir() matches its filter against the file names without "test-" and ".R".
context_of <- function(file) sub("^test[-_]?", "", sub("\\.[rR]$", "", file))
as_regex <- function(names) {
  sprintf("^(%s)$", paste(gsub("([][{}()*+?.^$|\\\\])", "\\\\\\1", names), collapse = "|"))
}
exclude <- Sys.getenv("VELLORIA_TESTS_EXCLUDE")
exclude <- c(if (nzchar(exclude)) exclude,
             if (tests == "compiled" && length(pure) > 0L) as_regex(context_of(pure)))
exclude <- if (length(exclude) > 0L) paste(exclude, collapse = "|")

# The package's functions that call into its compiled library.
ns <- asNamespace("velloria")
callers <- Filter(function(name) {
  f <- get(name, envir = ns)
  is.function(f) && ".Call" %in% all.names(body(f))
}, ls(ns, all.names = TRUE))
reached <- new.env()  # file name -> the callers it reached
note_call <- function(file, name) reached[[file]] <- union(reached[[file]], name)

# The tests run in a copy of the namespace (the one test_dir() would make),
# so the callers are traced there and in the namespace itself.
env <- testthat::test_env("velloria")

# Progress as usual, one line a file when the output is no terminal (a CI
# log); while a pure-R file runs, the callers are traced.
Reporter <- R6::R6Class("VelloriaReporter", inherit = testthat::ProgressReporter,
  public = list(
    watched = FALSE,
    start_file = function(file) {
      super$start_file(file)
      self$watched <- basename(file) %in% pure
      if (self$watched) {
        for (where in list(ns, env)) for (name in callers) {
          suppressMessages(trace(name, tracer = as.call(list(note_call, basename(file), name)),
                                 where = where, print = FALSE))
        }
      }
    },
    end_file = function() {
      if (self$watched) for (where in list(ns, env)) suppressMessages(untrace(callers, where = where))
      self$watched <- FALSE
      super$end_file()
    }
  )
)
reporter <- Reporter$new(show_praise = FALSE,
                         update_interval = if (cli::is_dynamic_tty()) 0.1 else Inf)

run <- testthat::test_dir(
  dir, package = "velloria", load_package = "installed", env = env,
  filter = exclude, invert = !is.null(exclude), reporter = reporter,
  stop_on_failure = FALSE, stop_on_warning = FALSE
)
results <- as.data.frame(run)
failed <- sum(results$failed) + sum(results$error)

# Each failure again, briefly, just above the last line: a CI log shown
# only in part still shows which test failed and why.
for (test in run) {
  for (result in test$results) {
    if (!inherits(result, c("expectation_failure", "expectation_error"))) next
    where <- if (!is.null(result$srcref)) sprintf("%s:%d", test$file, result$srcref[[1L]]) else test$file
    lines <- strsplit(conditionMessage(result), "\n")[[1L]]
    cat(sprintf("%s %s (%s): %s\n", if (inherits(result, "expectation_error")) "Error" else "Failure",
                where, test$test, paste(utils::head(lines, 6L), collapse = "\n  ")))
  }
}

# A listed file that reached compiled code, or that calls .Call or starts
# other R processes itself, counts as a failure.
for (file in intersect(pure, results$file)) {
  text <- sub("#.*", "", readLines(file.path(dir, file), warn = FALSE))  # code, not comments
  why <- c(if (length(reached[[file]]) > 0L)
             paste0("it ran ", paste0(reached[[file]], "()", collapse = ", "), ", which call the compiled code"),
           if (any(grepl("\\.Call\\b|Rscript|system2?\\(|makePSOCKcluster|makeCluster|callr::", text)))
             "it calls .Call or starts other R processes")
  if (length(why) > 0L) {
    failed <- failed + 1L
    cat(dir, "/", file, " is listed in ", list_file, " as reaching no compiled code, but ",
        paste(why, collapse = ", and "), ": take it off the list, so that the sanitizer, ",
        "clang and valgrind runs test it.\n", sep = "")
  }
}

# The tests of the report's script, under node's test runner: its TAP
# output's counts, each failing test in full, and a line of counts.
run_node_tests <- function(files) {
  none <- c(passed = 0L, failed = 0L)
  node <- Sys.which("node")
  if (!nzchar(node)) {
    cat("node tests (tests/node) skipped: node is not installed\n")
    return(none)
  }
  version <- suppressWarnings(system2(node, "--version", stdout = TRUE, stderr = TRUE))[1L]
  major <- suppressWarnings(as.integer(sub("^v([0-9]+)\\..*$", "\\1", version)))
  if (is.na(major) || major < 18L) {
    cat("node tests (tests/node) skipped: node ", version, " has no test runner (node 18 or later has)\n",
        sep = "")
    return(none)
  }
  out <- suppressWarnings(system2(node, c("--test", "--test-reporter=tap", shQuote(files)),
                                  stdout = TRUE, stderr = TRUE))
  status <- attr(out, "status")
  if (is.null(status)) status <- 0L
  count <- function(key) {
    line <- grep(sprintf("^# %s [0-9]+$", key), out, value = TRUE)
    if (length(line)) as.integer(sub("^.* ", "", line[[length(line)]])) else NA_integer_
  }
  counts <- c(passed = count("pass"), failed = count("fail") + count("cancelled"))
  if (anyNA(counts) || (status != 0L && counts[["failed"]] == 0L)) {
    # no counts, or a failure they do not show: node's output says why
    cat(utils::tail(out, 40L), sep = "\n")
    counts <- c(passed = if (is.na(counts[["passed"]])) 0L else counts[["passed"]], failed = 1L)
  } else if (counts[["failed"]] > 0L) {
    # what the test files wrote (a file that does not load says why there),
    # then each failing test with its report, up to the end of that report
    said <- grepl("^# ", out) & !grepl("^# (Subtest: |(tests|suites|pass|fail|cancelled|skipped|todo|duration_ms) )", out)
    cat(out[said], sep = "\n")
    failing <- grep("^ *not ok ", out)
    ends <- grep("^ *\\.\\.\\.$", out)
    for (start in failing) {
      end <- c(ends[ends > start], length(out))[[1L]]
      cat(out[start:end], sep = "\n")
    }
  }
  cat(sprintf("node --test (tests/node, node %s): %d passed, %d failed\n", version,
              counts[["passed"]], counts[["failed"]]))
  counts
}
node_files <- list.files("tests/node", "\\.test\\.js$", full.names = TRUE)
node <- if (tests == "all" && length(node_files)) run_node_tests(node_files) else c(passed = 0L, failed = 0L)
failed <- failed + node[["failed"]]

# The core's own tests, built without R.
run_core_tests <- function(program) {
  out <- if (file.exists(program)) {
    suppressWarnings(system2(program, stdout = TRUE, stderr = TRUE))
  } else {
    structure(sprintf("%s not found: `make test` builds it", program), status = 127L)
  }
  status <- attr(out, "status")
  if (is.null(status)) status <- 0L
  last <- if (length(out)) out[[length(out)]] else ""
  found <- regmatches(last, regexec("^([0-9]+) passed, ([0-9]+) failed$", last))[[1L]]
  if (length(found) == 3L) {
    counts <- c(passed = as.integer(found[[2L]]), failed = as.integer(found[[3L]]))
    cat(utils::head(out, -1L), sep = "\n")
  } else {
    counts <- c(passed = 0L, failed = 0L)
    cat(utils::tail(out, 40L), sep = "\n")
  }
  # a program that stopped early, or failed without saying so, fails
  if (counts[["failed"]] == 0L && (status != 0L || length(found) != 3L)) counts[["failed"]] <- 1L
  cat(sprintf("core tests (tests/core): %d passed, %d failed%s\n", counts[["passed"]],
              counts[["failed"]], if (status != 0L && length(found) != 3L)
                sprintf(" (the program ended with status %d)", status) else ""))
  counts
}
core <- if (length(core)) run_core_tests(core[[length(core)]]) else c(passed = 0L, failed = 0L)
failed <- failed + core[["failed"]]

passed <- sum(results$nb) - sum(results$failed) - sum(results$skipped) -
  sum(results$warning) + node[["passed"]] + core[["passed"]]
skipped <- sum(results$skipped)
line <- sprintf("%d passed, %d failed", passed, failed)
if (skipped > 0) line <- paste0(line, sprintf(", %d skipped", skipped))
cat(line, "\n", sep = "")
quit(status = if (failed > 0) 1 else 0)
