# A user interrupt (Ctrl-C: SIGINT) stops a long compiled call within a
# fraction of a second, and the session goes on: the interrupt reaches R's
# handlers, and the package works afterwards.  Each case runs in a child R
# process that the test interrupts.

# Runs `setup` and then `call` in a child R; interrupts the call half a
# second after it starts; then evaluates `after` in the child; returns what
# the child reported ("interrupted" or "finished", and the value of `after`),
# or "no answer" when it did not answer within `patience` seconds (the call
# was not stopped, or `after` hung).
interrupt_child <- function(setup, call, patience = 20,
                            after = "setKappa(list(a = c('x', 'y'), b = c('x', 'y')), threads = 2)[1, 2]") {
  dir <- tempfile("interrupt")
  dir.create(dir)
  status <- file.path(dir, "status")
  script <- file.path(dir, "child.R")
  writeLines(c(
    sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")),
    "suppressPackageStartupMessages(library(velloria))",
    setup,
    sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(status)),
    sprintf("outcome <- tryCatch({ %s; 'finished' }, interrupt = function(e) 'interrupted')", call),
    sprintf("after <- { %s }", after),
    sprintf("cat(outcome, after, '\\n', file = %s, append = TRUE)", deparse(status))
  ), script)
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
          wait = FALSE, stdout = FALSE, stderr = FALSE)
  read_status <- function() if (file.exists(status)) readLines(status, warn = FALSE) else character(0)
  wait_for <- function(lines, seconds) {
    deadline <- Sys.time() + seconds
    while (length(read_status()) < lines && Sys.time() < deadline) Sys.sleep(0.05)
    read_status()
  }
  started <- wait_for(1, 120)
  if (length(started) < 1) return("did not start")
  pid <- as.integer(started[[1]])
  on.exit(tools::pskill(pid, tools::SIGKILL), add = TRUE)
  Sys.sleep(0.5)
  tools::pskill(pid, tools::SIGINT)
  answer <- wait_for(2, patience)
  if (length(answer) < 2) "no answer" else trimws(answer[[2]])
}

test_that("an interrupt stops a long call on one thread or several, and the session goes on", {
  skip_on_os("windows")
  skip_on_cran()
  # Every pair of 200,000 one-gene sets is examined at a threshold this
  # small: minutes of work.
  setup <- "sets <- as.list(setNames(paste0('g', 1:2e5), paste0('s', 1:2e5)))"
  expect_identical(interrupt_child(setup, "kappaLinks(sets, 1e-300, threads = 1)"), "interrupted 1")
  expect_identical(interrupt_child(setup, "kappaLinks(sets, 1e-300, threads = 2)"), "interrupted 1")
  # The products route of a large general matrix: BLAS in slices.
  setup <- "x <- matrix(runif(2500 * 2500), 2500, 2500)"
  expect_identical(interrupt_child(setup, "for (i in 1:20) rowKappa(x)"), "interrupted 1")
})

test_that("after an interrupt on a parallel cluster, the next call on that cluster is right", {
  skip_on_os("windows")
  skip_on_cran()
  # Ten blocks of about two seconds each on two workers: the interrupt comes
  # while both workers still compute, so their results arrive after the
  # call has gone. The next call must not take them for its own.
  setup <- c(
    "library(parallel)",
    "cl <- makePSOCKcluster(2)",
    sprintf("invisible(clusterCall(cl, .libPaths, %s))",
            paste(deparse(.libPaths()), collapse = "")),
    "sets <- as.list(setNames(paste0('g', 1:5e4), paste0('s', 1:5e4)))",
    "small <- list(a = c('x', 'y', 'z'), b = c('x', 'y'), c = c('y', 'z'), d = c('w', 'v'), e = c('w', 'v', 'x'))"
  )
  after <- paste("identical(kappaLinks(small, 0, cl = cl), kappaLinks(small, 0, threads = 1)) &&",
                 "identical(kappaLinks(sets[1:300], 0.5, cl = cl), kappaLinks(sets[1:300], 0.5, threads = 1))")
  expect_identical(interrupt_child(setup, "kappaLinks(sets, 1e-300, cl = cl)", patience = 60,
                                   after = after),
                   "interrupted TRUE")
})
