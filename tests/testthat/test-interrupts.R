# A user interrupt (Ctrl-C: SIGINT) stops a long compiled call within a
# fraction of a second, and the session goes on: the interrupt reaches R's
# handlers, and the package works afterwards.  Each case runs in a child R
# process that the test interrupts.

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
