# BiocParallel's back-ends beside parallel's clusters: the results of the
# serial run on every back-end this machine can run, and failures that end
# the call with an error while the session and the back-end stay usable.

# A BatchtoolsParam of two local workers that goes through a registry in a
# temporary directory, as a scheduler's would: the same files, the jobs
# started by batchtools' cluster functions for this machine. The registry
# is polled every 0.1 s and removed at once (batchtools waits 5 s by
# default, BiocParallel 5 s more).
local_batchtools <- function(cluster = "multicore", env = parent.frame()) {
  skip_if_not_installed("batchtools")
  dir <- withr::local_tempdir("registry", .local_envir = env)
  conf <- file.path(dir, "batchtools.conf.R")
  writeLines("sleep <- 0.1", conf)
  withr::local_options(BIOCPARALLEL_BATCHTOOLS_REMOVE_REGISTRY_WAIT = 0, .local_envir = env)
  BiocParallel::BatchtoolsParam(
    2, cluster = cluster,
    registryargs = BiocParallel::batchtoolsRegistryargs(file.dir = file.path(dir, "jobs"),
                                                        conf.file = conf))
}

# Every back-end of the tests, the Snow workers started once for the test.
local_backends <- function(env = parent.frame()) {
  skip_if_not_installed("BiocParallel")
  skip_on_os("windows")
  skip_on_cran()
  snow <- BiocParallel::bpstart(BiocParallel::SnowParam(2))
  withr::defer(BiocParallel::bpstop(snow), envir = env)
  list(serial = BiocParallel::SerialParam(), snow = snow,
       multicore = BiocParallel::MulticoreParam(2), batchtools = local_batchtools(env = env))
}

test_that("every back-end gives the serial links, clusters and stability", {
  backends <- local_backends()
  sets <- random_gene_sets(300, 200, max_size = 20, empty = 0)
  res <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]]))
  chart <- annotationClusters(functionalChart(genes, goGenes))
  expected <- list(
    links = kappaLinks(sets, 0.2, minOverlap = 2),
    similarity = similarityLinks(sets, "combined", 0.1, 0.3),
    clusters = clusterSets(sets, 0.2, route = "dense"),
    annotation = annotationClusters(res),
    stability = clusterStability(chart, resamples = 5, nullLists = 20, seed = 11))
  set.seed(1)
  stream <- .Random.seed
  for (name in names(backends)) {
    p <- backends[[name]]
    expect_identical(kappaLinks(sets, 0.2, minOverlap = 2, BPPARAM = p), expected$links, info = name)
    expect_identical(similarityLinks(sets, "combined", 0.1, 0.3, BPPARAM = p), expected$similarity,
                     info = name)
    expect_identical(clusterSets(sets, 0.2, BPPARAM = p), expected$clusters, info = name)
    expect_identical(annotationClusters(res, BPPARAM = p), expected$annotation, info = name)
    expect_identical(clusterStability(chart, resamples = 5, nullLists = 20, seed = 11, BPPARAM = p),
                     expected$stability, info = name)
    # the caller's random numbers are left as they were
    expect_identical(.Random.seed, stream, info = name)
  }
  # in a session without a stream, none is left behind
  rm(".Random.seed", envir = globalenv())
  kappaLinks(sets, 0.2, minOverlap = 2, BPPARAM = backends$multicore)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  assign(".Random.seed", stream, envir = globalenv())
  expect_false(BiocParallel::bpisup(backends$multicore))  # started and stopped by each call
  expect_true(BiocParallel::bpisup(backends$snow))        # started by the user: left up
  # batchtools' socket cluster functions, and a back-end of three workers
  expect_identical(kappaLinks(sets, 0.2, minOverlap = 2, BPPARAM = local_batchtools("socket")),
                   expected$links)
  expect_identical(kappaLinks(sets, 0.2, minOverlap = 2, BPPARAM = BiocParallel::MulticoreParam(3)),
                   expected$links)
})

test_that("clusterStability gives the serial result on a parallel cluster, for either method and any seed", {
  skip_on_os("windows")
  skip_on_cran()
  cl <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]]))
  chart <- functionalChart(genes, goGenes)
  david <- annotationClusters(chart)
  metascape <- suppressMessages(annotationClusters(chart, method = "metascape"))
  for (seed in c(2L, 40L)) {
    expect_identical(clusterStability(david, resamples = 7, nullLists = 30, seed = seed, cl = cl),
                     clusterStability(david, resamples = 7, nullLists = 30, seed = seed))
  }
  expect_identical(clusterStability(metascape, resamples = 4, nullLists = 10, seed = 5, cl = cl),
                   clusterStability(metascape, resamples = 4, nullLists = 10, seed = 5))
  # fewer resamples than batches: every batch holds one
  expect_identical(clusterStability(david, resamples = 1, nullLists = 0, seed = 3, cl = cl),
                   clusterStability(david, resamples = 1, nullLists = 0, seed = 3))
})

test_that("cl and BPPARAM are checked and exclusive", {
  skip_if_not_installed("BiocParallel")
  sets <- list(a = c("x", "y"), b = c("x", "y", "z"), c = c("y", "z"))
  res <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  genes <- unique(goGenes[["GO:0008203"]])
  fake_cl <- structure(list(), class = c("SOCKcluster", "cluster"))
  serial <- BiocParallel::SerialParam()
  cases <- list(
    list(quote(kappaLinks(sets, cl = fake_cl, BPPARAM = serial)), "Give `cl`.*or `BPPARAM`.*not both"),
    list(quote(similarityLinks(sets, BPPARAM = "snow")), "`BPPARAM` must be NULL or a back-end of BiocParallel"),
    list(quote(clusterSets(sets, route = "dense", BPPARAM = serial)), "`BPPARAM` serves the links route only"),
    list(quote(clusterSets(sets, kappaThreshold = 0, BPPARAM = serial)), "`BPPARAM` spreads.*`kappaThreshold` > 0"),
    list(quote(annotationClusters(res, BPPARAM = list())), "`BPPARAM` must be NULL"),
    list(quote(annotationClusters(res, method = "metascape", BPPARAM = serial)), "`BPPARAM`"),
    list(quote(clusterStability(annotationClusters(res), cl = "local")), "`cl` must be NULL or a cluster"),
    list(quote(clusterStability(annotationClusters(res), cl = fake_cl, BPPARAM = serial)), "not both")
  )
  for (case in cases) {
    e <- expect_error(eval(case[[1]]), class = "velloria_error")
    expect_match(conditionMessage(e), case[[2]], info = deparse(case[[1]]))
    expect_identical(conditionCall(e)[[1]], case[[1]][[1]], info = deparse(case[[1]]))
  }
})

test_that("a task that fails or a worker that dies ends the call with an error, and the back-end stays usable", {
  backends <- local_backends()
  run_tasks <- get("run_tasks", envir = asNamespace("velloria"))
  check_backend <- get("check_backend", envir = asNamespace("velloria"))
  # five tasks, the third of which fails as `act` says (test_task())
  caller <- function(p, act) {
    run_tasks(check_backend(NULL, p), 5, function(t) {
      list(run = "test_task", act = if (t == 3) act else "value", value = t)
    }, noun = "block", nouns = "blocks of pairs")
  }
  sets <- random_gene_sets(200, 150, max_size = 15, empty = 0)
  links <- kappaLinks(sets)
  cases <- list(
    list(backend = "serial", act = "stop", message = "Block 3 of the 5 blocks of pairs failed on `BPPARAM` \\(SerialParam\\): task 3 stopped on purpose\\. The results of all 5 are lost"),
    list(backend = "snow", act = "stop", message = "Block 3 of the 5 blocks of pairs failed on `BPPARAM` \\(SnowParam\\)"),
    list(backend = "snow", act = "die", message = "A worker died.*while `BPPARAM` \\(SnowParam\\) computed 5 blocks of pairs.*Their results are lost"),
    list(backend = "multicore", act = "stop", message = "Block 3 of the 5 blocks of pairs failed on `BPPARAM` \\(MulticoreParam\\)"),
    list(backend = "multicore", act = "die", message = "A worker died.*`BPPARAM` \\(MulticoreParam\\)"),
    list(backend = "batchtools", act = "stop", message = "Block 3 of the 5 blocks of pairs failed on `BPPARAM` \\(BatchtoolsParam\\)"),
    list(backend = "batchtools", act = "die", message = "Jobs? .*3.* failed or expired on the scheduler while `BPPARAM` \\(BatchtoolsParam\\)")
  )
  for (case in cases) {
    p <- backends[[case$backend]]
    up <- BiocParallel::bpisup(p)
    info <- paste(case$backend, case$act)
    e <- expect_error(caller(p, case$act), class = "velloria_error", info = info)
    expect_match(conditionMessage(e), case$message, info = info)
    expect_match(conditionMessage(e), "`BPPARAM` is ready for the next call.", fixed = TRUE, info = info)
    expect_identical(conditionCall(e)[[1]], quote(caller), info = info)
    # the back-end is as the user left it (up or not), and works
    expect_identical(BiocParallel::bpisup(p), up, info = info)
    expect_identical(kappaLinks(sets, BPPARAM = p), links, info = info)
  }
})

test_that("every function that takes cl takes BPPARAM", {
  ns <- asNamespace("velloria")
  takes <- function(argument) {
    Filter(function(name) argument %in% names(formals(get(name, envir = ns))),
           Filter(function(name) is.function(get(name, envir = ns)), getNamespaceExports(ns)))
  }
  expect_setequal(takes("BPPARAM"), takes("cl"))
  expect_true("clusterStability" %in% takes("BPPARAM"))
})
