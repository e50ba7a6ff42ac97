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
  # Ten blocks of over a second each on two workers: the interrupt comes
  # while both workers still compute, so their results arrive after the
  # call has gone. The next call must not take them for its own.
  setup <- c(
    "library(parallel)",
    "cl <- makePSOCKcluster(2)",
    sprintf("invisible(clusterCall(cl, .libPaths, %s))",
            paste(deparse(.libPaths()), collapse = "")),
    "sets <- as.list(setNames(paste0('g', 1:1e5), paste0('s', 1:1e5)))",
    "small <- list(a = c('x', 'y', 'z'), b = c('x', 'y'), c = c('y', 'z'), d = c('w', 'v'), e = c('w', 'v', 'x'))"
  )
  after <- paste("identical(kappaLinks(small, 0, cl = cl), kappaLinks(small, 0, threads = 1)) &&",
                 "identical(kappaLinks(sets[1:300], 0.5, cl = cl), kappaLinks(sets[1:300], 0.5, threads = 1))")
  expect_identical(interrupt_child(setup, "kappaLinks(sets, 1e-300, cl = cl)", patience = 60,
                                   after = after),
                   "interrupted TRUE")
})

test_that("an interrupt while a task is being serialised leaves the cluster usable", {
  skip_on_os("windows")
  skip_on_cran()
  # parallel's sendData() serialises a task into the worker's connection
  # piece by piece, and an interrupt between two pieces left half a task in
  # the worker's stream: the next call on the cluster waited for ever. Here
  # the first task that goes through sendData() is written in two halves,
  # with an interrupt between them; a task written whole never gets there.
  # The time limit ends a wait on half a message.
  out <- run_in_fresh_r(c(
    "library(parallel)",
    "cl <- makePSOCKcluster(1)",
    sprintf("invisible(clusterCall(cl, .libPaths, %s))", paste(deparse(.libPaths()), collapse = "")),
    "class(cl[[1]]) <- c('split_node', class(cl[[1]]))",
    "armed <- TRUE",
    "registerS3method('sendData', 'split_node', envir = asNamespace('parallel'), function(node, data) {",
    "  if (!armed || !identical(data$type, 'EXEC')) return(NextMethod())",
    "  armed <<- FALSE",
    "  bytes <- serialize(data, NULL)",
    "  half <- length(bytes) %/% 2",
    "  writeBin(bytes[seq_len(half)], node$con)",
    "  tools::pskill(Sys.getpid(), tools::SIGINT)",
    "  Sys.sleep(0.5)",
    "  writeBin(bytes[-seq_len(half)], node$con)",
    "})",
    "sets <- list(a = c('x', 'y', 'z'), b = c('x', 'y'), c = c('y', 'z'), d = c('w', 'v'))",
    "first <- tryCatch({ kappaLinks(sets, 0, cl = cl); 'finished' }, interrupt = function(e) 'interrupted')",
    "setTimeLimit(elapsed = 30)",
    "cat(identical(kappaLinks(sets, 0, cl = cl), kappaLinks(sets, 0, threads = 1)), '\\n')"))
  expect_identical(trimws(utils::tail(out$output, 1)), "TRUE")
})

test_that("an interrupt on a BiocParallel back-end ends the call with an error, and the back-end is ready again", {
  skip_on_os("windows")
  skip_on_cran()
  skip_if_not_installed("BiocParallel")
  # as on a parallel cluster, the workers are busy with blocks of over a
  # second when the interrupt comes; the back-end, started by the user,
  # must be up after the call and give the next call its own results
  setup <- c(
    "p <- BiocParallel::bpstart(BiocParallel::SnowParam(2))",
    "sets <- as.list(setNames(paste0('g', 1:1e5), paste0('s', 1:1e5)))",
    "small <- list(a = c('x', 'y', 'z'), b = c('x', 'y'), c = c('y', 'z'), d = c('w', 'v'), e = c('w', 'v', 'x'))"
  )
  call <- paste("e <- tryCatch(kappaLinks(sets, 1e-300, BPPARAM = p), velloria_error = identity);",
                "stopifnot(grepl('^Interrupted while `BPPARAM` \\\\(SnowParam\\\\) computed 10 blocks of pairs',",
                "conditionMessage(e)))")
  after <- paste("BiocParallel::bpisup(p) &&",
                 "identical(kappaLinks(small, 0, BPPARAM = p), kappaLinks(small, 0, threads = 1)) &&",
                 "identical(kappaLinks(sets[1:300], 0.5, BPPARAM = p), kappaLinks(sets[1:300], 0.5, threads = 1))")
  expect_identical(interrupt_child(setup, call, patience = 60, after = after), "finished TRUE")
})
