# The routes to the same results: the compressed sets against the dense
# incidence matrix, the links route against the dense clustering, any thread
# count, and the workers of a cluster.

test_that("setKappa from compressed sets is colKappa of the incidence, bit for bit", {
  skip_if_not_installed("Matrix")
  set.seed(5)
  for (trial in 1:15) {
    sets <- random_gene_sets(sample(c(1, 3, 25, 120, 600), 1), sample(c(4, 40, 400), 1),
                             max_size = sample(c(2, 15, 60), 1), empty = 0.05)
    universe <- if (trial %% 4 == 0) sample(c(paste0("g", 1:30), "x")) else NULL
    minOverlap <- sample(c(0L, 1L, 3L), 1)
    dense <- colKappa(incidenceMatrix(sets, universe), minOverlap)
    info <- sprintf("trial %d: %d sets", trial, length(sets))
    expect_identical(setKappa(sets, minOverlap, universe, threads = 1), dense, info = info)
    expect_identical(setKappa(sets, minOverlap, universe, threads = 3), dense, info = info)
    pairs <- data.frame(set = rep(names(sets), lengths(sets)), gene = unlist(sets))
    expect_identical(setKappa(pairs, minOverlap, universe)[names(sets)[lengths(sets) > 0],
                                                           names(sets)[lengths(sets) > 0]],
                     dense[lengths(sets) > 0, lengths(sets) > 0], info = info)
    sparse <- Matrix::Matrix(incidenceMatrix(sets), sparse = TRUE)
    expect_identical(setKappa(sparse, minOverlap, universe), dense, info = info)
  }
})

test_that("set kappa edge cases match the dense route, names included", {
  cases <- list(
    list(),
    list(a = character(0)),
    list(a = character(0), b = character(0)),
    list(a = c("x", "x", "y"), b = "y"),           # a gene listed twice counts once
    list(a = c("x", NA), b = c(NA, "y")),           # NA genes are dropped
    list(a = letters, b = letters, c = "a"),        # sets holding every gene
    list(a = NULL, b = factor(c("x", "y")), c = "x"),  # factors, NULL
    # the same gene in two encodings is one gene
    list(a = c("caf\u00e9", "x"), b = iconv("caf\u00e9", "UTF-8", "latin1"), c = "x")
  )
  for (sets in cases) {
    for (mo in c(0L, 1L)) {
      info <- paste(deparse(sets), mo)
      expect_identical(setKappa(sets, mo), colKappa(incidenceMatrix(sets), mo), info = info)
      expect_identical(setKappa(sets, mo, universe = c("q", "x")),
                       colKappa(incidenceMatrix(sets, universe = c("q", "x")), mo), info = info)
    }
  }
  # dense sets take the bit route
  set.seed(2)
  dense <- lapply(setNames(nm = paste0("s", 1:80)), function(s) sample(letters, 20))
  expect_identical(setKappa(dense, threads = 2), colKappa(incidenceMatrix(dense)))
})

test_that("the kappa matrices do not depend on the thread count", {
  set.seed(8)
  x <- matrix(as.double(runif(300 * 700) < 0.05), 300, 700)
  dense <- matrix(as.double(runif(200 * 700) < 0.5), 200, 700)
  general <- x
  general[sample(length(general), 50)] <- 0.5
  for (m in list(x, dense, general)) {
    one <- colKappa(m, 2L, threads = 1)
    expect_identical(colKappa(m, 2L, threads = 2), one)
    expect_identical(colKappa(m, 2L, threads = 3), one)
    expect_identical(rowKappa(t(m), 2L, threads = 3), one)
    simple <- colKappaSimp(m, 1L, threads = 1)
    expect_identical(colKappaSimp(m, 1L, threads = 2), simple)
    expect_identical(colKappaSimp(m, 1L, threads = 3), simple)
  }
  expect_identical(colKappa(x, threads = 2), .Call(velloria:::`_velloria_colKappa`, x, 0L))
  # the seeds of the dense clustering
  k <- setKappa(random_gene_sets(700, 400))
  one <- clusterKappa(k, threads = 1)
  expect_gt(length(one), 10)
  for (threads in 2:3) expect_identical(clusterKappa(k, threads = threads), one)
  expect_identical(unname(lapply(one, match, rownames(k))), davidClustering_kappa(k))
  # general values go through the products, here in slices of the result
  expect_equal(colKappa(general, 2L), kappa_algebra_cols(general, 2L))
  expect_identical(colKappa(general), t(colKappa(general)))
})

test_that("the links route gives the dense route's clusters", {
  set.seed(21)
  grid <- expand.grid(threshold = c(0.35, 0.2, 0.6), seed = c(1, 2, 3), mergeRule = 1:5,
                      mergeThreshold = c(0.5, 0.2, 1))
  grid <- grid[sample(nrow(grid), 40), ]
  sets <- random_gene_sets(500, 300, max_size = 25, empty = 0.02)
  most <- 0
  for (r in seq_len(nrow(grid))) {
    g <- grid[r, ]
    args <- list(sets, kappaThreshold = g$threshold, minSeedSize = g$seed,
                 mergeThreshold = g$mergeThreshold, mergeRule = g$mergeRule)
    dense <- do.call(clusterSets, c(args, route = "dense"))
    info <- paste(names(g), g, collapse = " ")
    expect_identical(do.call(clusterSets, c(args, route = "links", threads = 1)), dense, info = info)
    expect_identical(do.call(clusterSets, c(args, route = "links", threads = 3)), dense, info = info)
    # clusterSets() leaves the empty sets out; they link nothing else
    expect_identical(dense, do.call(clusterKappa, c(list(setKappa(sets[lengths(sets) > 0])),
                                                    args[-1])), info = info)
    most <- max(most, length(dense))
  }
  expect_gt(most, 10)
})

test_that("the links route agrees on GO data, odd thresholds and empty sets", {
  go <- readRDS(test_path("fixture-go-gene-sets.rds"))
  for (args in list(list(), list(minSeedSize = 2), list(kappaThreshold = 0.5, mergeRule = 3),
                    list(minOverlap = 10), list(universe = unique(unlist(go))[1:400]))) {
    expect_identical(do.call(clusterSets, c(list(go, route = "links"), args)),
                     do.call(clusterSets, c(list(go, route = "dense"), args)),
                     info = deparse(args))
  }
  expect_identical(clusterSets(goGenes, route = "links"), clusterKappa(setKappa(goGenes)))
  # thresholds <= 0 and tiny ones link sets that share no gene
  sets <- c(random_gene_sets(60, 40, max_size = 6), list(e1 = character(0), e2 = character(0)))
  for (threshold in c(0, -0.05, 1e-300, 1)) {
    for (seed in 1:3) {
      expect_identical(clusterSets(sets, threshold, seed, route = "links"),
                       clusterSets(sets, threshold, seed, route = "dense"),
                       info = paste(threshold, seed))
    }
  }
  expect_identical(clusterSets(list(), route = "links"), setNames(list(), character(0)))
})

test_that("the links route works from links gathered elsewhere", {
  sets <- random_gene_sets(300, 200)
  links <- velloria:::find_links(velloria:::sparse_sets(sets), 0.35, 0L, 1L)
  shuffled <- sample(length(links$from))
  from <- links$from[shuffled]
  to <- links$to[shuffled]
  swap <- runif(length(from)) < 0.5
  clusters <- .Call(velloria:::`_velloria_clusterLinks`, length(sets),
                    ifelse(swap, to, from), ifelse(swap, from, to), 3, 0.5, 1L, "pairs", 2L, FALSE)
  expect_identical(clusters, davidClustering_kappa(setKappa(sets)))
  # a link given twice is one link
  twice <- .Call(velloria:::`_velloria_clusterLinks`, length(sets), c(from, to),
                 c(to, from), 3, 0.5, 1L, "pairs", 1L, FALSE)
  expect_identical(twice, clusters)
  for (bad in list(list(0L, 1L), list(1L, 1L), list(1L, 301L), list(NA_integer_, 2L))) {
    expect_error(.Call(velloria:::`_velloria_clusterLinks`, 300L, bad[[1]], bad[[2]],
                       3, 0.5, 1L, "pairs", 1L, FALSE), "link")
  }
})

test_that("a two-worker cluster gives the same links and clusters", {
  skip_on_cran()
  skip_on_os("windows")
  cl <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  sets <- random_gene_sets(700, 400, max_size = 30)
  expect_identical(kappaLinks(sets, cl = cl), kappaLinks(sets))
  expect_identical(kappaLinks(sets, 0.1, minOverlap = 2, cl = cl), kappaLinks(sets, 0.1, minOverlap = 2))
  for (measure in c("jaccard", "overlap")) {
    expect_identical(similarityLinks(sets, measure, cl = cl), similarityLinks(sets, measure))
  }
  expect_identical(similarityLinks(sets, "combined", 0.1, 0.3, minOverlap = 2, cl = cl),
                   similarityLinks(sets, "combined", 0.1, 0.3, minOverlap = 2))
  expect_identical(clusterSets(sets, cl = cl), clusterSets(sets, route = "dense"))
  expect_identical(clusterSets(sets, seedRule = "members", cl = cl),
                   clusterSets(sets, seedRule = "members", route = "dense"))
  go <- readRDS(test_path("fixture-go-gene-sets.rds"))
  expect_identical(clusterSets(go, minSeedSize = 2, cl = cl), clusterSets(go, minSeedSize = 2))
  res <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  expect_identical(annotationClusters(res, cl = cl), annotationClusters(res))
})

test_that("workers that cannot load velloria are named as such, and the cluster stays usable", {
  skip_on_cran()
  skip_on_os("windows")
  cl <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(cl))
  # the workers see R's base library only (.libPaths() would keep the site
  # libraries), where velloria is not installed; the function goes out with
  # the base environment, as the test's environment would load velloria
  only_base <- evalq(function(lib) assign(".lib.loc", lib, envir = environment(.libPaths)),
                     baseenv())
  parallel::clusterCall(cl, only_base, .Library)
  skip_if(any(unlist(parallel::clusterCall(cl, requireNamespace, "velloria", quietly = TRUE))),
          "velloria is installed in R's own library")
  sets <- random_gene_sets(60, 100, max_size = 20)
  for (call in list(quote(kappaLinks(sets, cl = cl)), quote(clusterSets(sets, cl = cl)))) {
    e <- expect_error(eval(call), class = "velloria_error")
    expect_match(conditionMessage(e), "workers of `cl` cannot load velloria", fixed = TRUE)
    expect_match(conditionMessage(e), "clusterEvalQ(cl, library(velloria))", fixed = TRUE)
    expect_no_match(conditionMessage(e), "_velloria_")
    expect_identical(e$call[[1]], call[[1]])
  }
  # once the workers find it, the same cluster gives the serial links
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  expect_identical(kappaLinks(sets, cl = cl), kappaLinks(sets))
})

test_that("each route runs its own function, annotationClusters passes route, threads and cl on", {
  ns <- asNamespace("velloria")
  seen <- new.env()
  for (route in c("cluster_dense", "cluster_linked")) {
    suppressMessages(trace(route, tracer = bquote(assign("taken", c(.(seen)$taken, .(route)), envir = .(seen))),
                           where = ns, print = FALSE))
  }
  on.exit(suppressMessages(untrace(c("cluster_dense", "cluster_linked"), where = ns)))
  res <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  dense <- annotationClusters(res)
  cases <- list(
    list(args = list(), routes = "cluster_dense"),  # 200 terms: auto is dense
    list(args = list(route = "links", threads = 1), routes = "cluster_linked"),
    list(args = list(route = "links", kappaThreshold = 0), routes = "cluster_dense")
  )
  for (case in cases) {
    seen$taken <- character()
    found <- do.call(annotationClusters, c(list(res), case$args))
    expect_identical(seen$taken, case$routes, info = deparse(case$args))
    # the result, links included, does not depend on the route
    if (is.null(case$args$kappaThreshold)) expect_identical(found, dense)
  }
  seen$taken <- character()
  sets <- random_gene_sets(1200, 300, max_size = 10)
  expect_identical(suppressMessages(clusterSets(sets, minSeedSize = 2)),
                   suppressMessages(clusterSets(sets, minSeedSize = 2, route = "dense")))
  expect_identical(seen$taken, c("cluster_linked", "cluster_dense"))  # auto: links past 1,000 sets
  fake_cl <- structure(list(), class = c("SOCKcluster", "cluster"))
  expect_error(annotationClusters(res, route = "dense", cl = fake_cl), "`cl`", class = "velloria_error")
  expect_error(annotationClusters(res, threads = 0), "`threads`", class = "velloria_error")
  expect_error(annotationClusters(res, route = "fast"), "`route` must be one of", class = "velloria_error")
})

test_that("route, threads and cl are checked", {
  sets <- list(a = "x", b = "x")
  expect_error(clusterSets(sets, route = "fast"), "`route` must be one of \"auto\", \"dense\" or \"links\"",
               class = "velloria_error")
  expect_error(clusterSets(sets, threads = NA), "`threads`", class = "velloria_error")
  expect_error(clusterSets(sets, cl = list()), "`cl` must be NULL or a cluster", class = "velloria_error")
  # `cl` serves only the links route: where the dense route is taken, it is an error
  fake_cl <- structure(list(), class = c("SOCKcluster", "cluster"))
  for (args in list(list(route = "dense"), list(kappaThreshold = 0), list(route = "links", kappaThreshold = -1))) {
    e <- tryCatch(do.call("clusterSets", c(list(sets, cl = fake_cl), args)), error = identity)
    expect_s3_class(e, "velloria_error")
    expect_match(conditionMessage(e), "`cl`", info = deparse(args))
    expect_identical(conditionCall(e)[[1]], as.name("clusterSets"))
  }
  expect_error(setKappa(sets, threads = 1025), "`threads`", class = "velloria_error")
  expect_error(colKappa(diag(2), threads = -1), "`threads`", class = "velloria_error")
  withr_options <- options(velloria.threads = "many")
  on.exit(options(withr_options))
  # a bad option is named as the fault, not the argument the user never gave
  for (call in list(quote(setKappa(sets)), quote(kappaLinks(sets)), quote(clusterSets(sets)),
                    quote(annotationClusters(hand_result())))) {
    e <- expect_error(eval(call), class = "velloria_error")
    expect_match(conditionMessage(e),
                 "The option velloria.threads must be a single whole number from 1 to 1024, not \"many\"",
                 fixed = TRUE)
    expect_no_match(conditionMessage(e), "`threads` must")
    expect_identical(conditionCall(e)[[1]], call[[1]])
  }
  expect_identical(setKappa(sets, threads = 1), colKappa(incidenceMatrix(sets), threads = 1))
  options(velloria.threads = 1)
  expect_identical(setKappa(sets), colKappa(incidenceMatrix(sets)))
})
