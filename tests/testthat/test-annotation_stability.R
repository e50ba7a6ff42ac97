# clusterStability(): bootstrap resamples of the list genes, reclustered with
# the result's parameters, and each cluster's best Jaccard similarity to the
# clusters of the resamples.

go_result <- function() {
  readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                 genes = goGenes)
}

# A collection with four planted themes (six sets each drawn around a module
# of 50 genes, plus a few other genes) and 80 random sets; the gene list
# takes 30 genes of each of the first two modules and 60 others, 30 of which
# the random sets share, so that some of them overlap by chance. The
# enrichment result holds the sets with at least 3 list genes, with their
# hypergeometric p-values.
planted_result <- function() {
  set.seed(42)
  genes <- sprintf("G%04d", 1:2000)
  modules <- split(genes[1:200], rep(1:4, each = 50))
  rest <- genes[-(1:200)]
  themes <- unlist(lapply(1:4, function(m) lapply(1:6, function(j)
    c(sample(modules[[m]], 35), sample(rest, 5)))), recursive = FALSE)
  names(themes) <- sprintf("T%d.%d", rep(1:4, each = 6), rep(1:6, 4))
  list_genes <- c(sample(modules[[1]], 30), sample(modules[[2]], 30), sample(rest, 60))
  pool <- setdiff(list_genes, unlist(modules))[1:30]
  random <- lapply(1:80, function(j) c(sample(pool, 7), sample(setdiff(rest, list_genes), 30)))
  names(random) <- sprintf("R%02d", 1:80)
  sets <- c(themes, random)
  hits <- lapply(sets, intersect, list_genes)
  keep <- lengths(hits) >= 3
  p <- mapply(function(set, hit) {
    stats::phyper(length(hit) - 1, length(set), 2000 - length(set), length(list_genes),
                  lower.tail = FALSE)
  }, sets[keep], hits[keep])
  table <- data.frame(id = names(sets)[keep], description = names(sets)[keep], pValue = p)
  table$genes <- unname(hits[keep])
  readEnrichment(table, id = "id", description = "description", pValue = "pValue",
                 genes = "genes")
}

# Seven copies of the bundled result's 200 terms, each copy without a tenth
# of each term's genes: 1,400 terms, which annotationClusters() clusters on
# the linked-pairs route.
large_result <- function() {
  res <- go_result()
  set.seed(8)
  copies <- lapply(1:7, function(k) {
    copy <- res
    copy$id <- paste0(res$id, ".", k)
    copy$genes <- lapply(res$genes, function(g) g[stats::runif(length(g)) > 0.1])
    copy
  })
  table <- do.call(rbind, copies)
  table <- data.frame(id = table$id, description = table$description, pValue = table$pValue,
                      genes = I(table$genes))
  readEnrichment(table, id = "id", description = "description", pValue = "pValue",
                 genes = "genes")
}

# The best Jaccard similarity between each cluster of `x` and any cluster of
# `other` (both annotation results over terms with the same ids).
best_jaccard_by_id <- function(x, other) {
  found <- lapply(other$clusters, function(rows) other$terms$id[rows])
  vapply(x$clusters, function(rows) {
    ids <- x$terms$id[rows]
    max(0, vapply(found, function(f) length(intersect(ids, f)) / length(union(ids, f)), 0))
  }, 0)
}

# The bootstrap resample of clusterStability(seed = seed, resamples = 1) as
# an enrichment result of its own: every drawn copy of a gene is a gene
# named "<gene>#<copy>", in the terms of its gene; the universe is the
# copies drawn. The draws are R's defaults' (Mersenne-Twister, rejection
# sampling).
resampled_by_hand <- function(x, seed) {
  set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion", sample.kind = "Rejection")
  n <- length(x$universe)
  counts <- tabulate(sample.int(n, n, replace = TRUE), n)
  names(counts) <- x$universe
  copies <- function(genes) {
    genes <- genes[genes %in% x$universe]
    paste0(rep.int(genes, counts[genes]), "#", sequence(counts[genes]))
  }
  terms <- x$terms
  terms$genes <- lapply(terms$genes, function(g) if (length(g)) copies(g) else character(0))
  keep <- lengths(terms$genes) > 0
  table <- data.frame(id = terms$id, description = terms$description, pValue = terms$pValue)[keep, ]
  if (!is.null(x$nes)) table$NES <- x$nes[keep]
  table$genes <- terms$genes[keep]
  list(result = readEnrichment(table, id = "id", description = "description",
                               pValue = "pValue", genes = "genes"),
       universe = copies(x$universe))
}

test_that("planted themes are recovered in at least 90% of resamples, chance clusters far less", {
  ac <- annotationClusters(planted_result())
  stable <- clusterStability(ac, resamples = 200, seed = 1)
  members <- lapply(stable$clusters, function(rows) substr(stable$terms$id[rows], 1, 2))
  planted <- vapply(members, function(m) all(m == "T1") || all(m == "T2"), TRUE)
  chance <- vapply(members, function(m) all(substr(m, 1, 1) == "R"), TRUE)
  # both planted themes come out as clusters, and so do a few chance overlaps
  expect_identical(sum(planted), 2L)
  expect_gte(sum(chance), 2L)
  expect_identical(sum(planted) + sum(chance), length(stable$clusters))
  expect_true(all(stable$recovered[planted] >= 0.9))
  expect_true(all(stable$stability[planted] >= 0.85))
  expect_true(all(stable$recovered[chance] <= 0.3))
  expect_true(all(stable$stability[chance] < 0.5))
})

test_that("a resample is clustered exactly as annotationClusters() clusters the drawn copies", {
  res <- go_result()
  gsea <- res
  gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
  cases <- list(
    together = list(result = res, args = list()),
    # DAVID's settings changed, so that the parameters of x are seen to be taken
    loose = list(result = res, args = list(kappaThreshold = 0.35, minOverlap = 2,
                                           seedRule = "pairs", mergeRule = 3,
                                           kappaDigits = NULL, finalGroupMembership = 4)),
    split = list(result = gsea, args = list(direction = "split")),
    # more than 1,000 terms: the linked-pairs route
    links = list(result = large_result(), args = list()))
  for (name in names(cases)) {
    case <- cases[[name]]
    x <- do.call(annotationClusters, c(list(case$result), case$args))
    for (seed in c(3L, 11L)) {
      drawn <- resampled_by_hand(x, seed)
      again <- suppressMessages(do.call(annotationClusters,
        c(list(drawn$result, universe = drawn$universe), case$args)))
      best <- best_jaccard_by_id(x, again)
      stable <- clusterStability(x, resamples = 1, seed = seed)
      expect_equal(stable$stability, best, info = paste(name, seed))
      expect_identical(stable$recovered, as.numeric(best >= 0.5), info = paste(name, seed))
    }
  }
})

test_that("the same seed gives the same result for any thread count, and the caller's stream stays", {
  x <- annotationClusters(go_result())
  # a caller's generator of another kind is left as it was too
  suppressWarnings(set.seed(99, kind = "Wichmann-Hill", sample.kind = "Rounding"))
  before <- .Random.seed
  kind <- RNGkind()
  one <- clusterStability(x, resamples = 30, seed = 7, threads = 1)
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind(), kind)
  suppressWarnings(set.seed(99, kind = "default", sample.kind = "default"))
  before <- .Random.seed
  two <- clusterStability(x, resamples = 30, seed = 7, threads = 2)
  expect_identical(two, one)
  expect_identical(one$resampling,
                   list(scheme = "bootstrap", resamples = 30L, seed = 7L, recoveredAt = 0.5))
  # other seeds draw other resamples
  other <- clusterStability(x, resamples = 30, seed = 8)
  expect_false(identical(other$stability, one$stability))
  # seed = NULL draws a seed, reported so that the run can be repeated, and
  # leaves the stream alone
  drawn <- clusterStability(x, resamples = 5)
  expect_identical(.Random.seed, before)
  expect_identical(clusterStability(x, resamples = 5, seed = drawn$resampling$seed), drawn)
})

test_that("a session without a random-number stream still has none afterwards", {
  file <- tempfile(fileext = ".rds")
  on.exit(unlink(file))
  saveRDS(annotationClusters(go_result()), file)
  code <- sprintf(paste0(
    ".libPaths(%s); suppressPackageStartupMessages(library(velloria)); x <- readRDS(%s); ",
    "had <- exists('.Random.seed', globalenv()); s <- clusterStability(x, resamples = 3, seed = 1); ",
    "cat(had, exists('.Random.seed', globalenv()), RNGkind(), length(s$stability) > 0, '\\n')"),
    paste(deparse(.libPaths()), collapse = ""), deparse(file))
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", "-e", shQuote(code)),
                 stdout = TRUE, stderr = FALSE)
  expect_identical(trimws(out[length(out)]),
                   "FALSE FALSE Mersenne-Twister Inversion Rejection TRUE")
})

test_that("stability shows in print(), summary(), as.data.frame() and the cluster labels", {
  x <- clusterStability(annotationClusters(go_result()), resamples = 20, seed = 1)
  expect_identical(length(x$stability), length(x$clusters))
  expect_true(all(x$stability >= 0 & x$stability <= 1))
  expect_true(all(x$recovered * 20 == round(x$recovered * 20)))
  out <- capture.output(print(x, clusters = 2, terms = 0))
  expect_match(out[3], "^\\(stability: mean best Jaccard similarity over 20 bootstrap resamples of the 200 genes, seed 1;")
  expect_identical(grep("^Annotation Cluster", out, value = TRUE),
                   sprintf("Annotation Cluster %d   Enrichment Score: %.2f   Stability: %.2f (recovered in %.0f%%)",
                           1:2, x$score[1:2], x$stability[1:2], 100 * x$recovered[1:2]))
  table <- summary(x)
  expect_identical(names(table)[1:5], c("cluster", "score", "stability", "recovered", "size"))
  expect_identical(table$stability, x$stability)
  long <- as.data.frame(x)
  expect_identical(names(long)[1:5], c("cluster", "score", "stability", "recovered", "representative"))
  expect_identical(long$recovered, x$recovered[long$cluster])
  expect_match(velloria:::cluster_labels(x, 1:2), "\\[stability 0\\.[0-9]{2}\\]$")
  expect_false(any(grepl("stability", velloria:::cluster_labels(annotationClusters(go_result()), 1:2))))
  # a second call replaces the first
  again <- clusterStability(x, resamples = 10, seed = 2)
  expect_identical(again$resampling$resamples, 10L)
  expect_identical(again$stability, clusterStability(annotationClusters(go_result()),
                                                     resamples = 10, seed = 2)$stability)
})

test_that("a result without clusters, and resamples without clusters", {
  # two terms cannot make a cluster of three
  table <- data.frame(id = c("a", "b"), description = c("A", "B"), pValue = c(0.01, 0.02))
  table$genes <- list(c("g1", "g2", "g3"), c("g1", "g2", "g4"))
  none <- clusterStability(annotationClusters(readEnrichment(
    table, id = "id", description = "description", pValue = "pValue", genes = "genes")),
    resamples = 5, seed = 1)
  expect_identical(none$stability, numeric(0))
  expect_identical(none$recovered, numeric(0))
  expect_identical(nrow(summary(none)), 0L)
  expect_true(all(c("stability", "recovered") %in% names(as.data.frame(none))))
  expect_output(print(none), "0 clusters")
  # Three terms share g1, g2 and g3 and have one gene of their own; a fourth
  # stands apart. With minOverlap = 3 they cluster in a resample only when
  # the copies of g1 to g3 drawn are three or more, and then as the same
  # three terms: each resample's best Jaccard is 1 or 0 (no cluster at all).
  table <- data.frame(id = c("a", "b", "c", "d"), description = c("A", "B", "C", "D"),
                      pValue = 0.01)
  table$genes <- list(c("g1", "g2", "g3", "a1"), c("g1", "g2", "g3", "b1"),
                      c("g1", "g2", "g3", "c1"), paste0("d", 1:8))
  x <- annotationClusters(readEnrichment(table, id = "id", description = "description",
                                         pValue = "pValue", genes = "genes"))
  expect_identical(lapply(x$clusters, sort), list(1:3))
  stable <- clusterStability(x, resamples = 200, seed = 1)
  expect_identical(stable$stability, stable$recovered)
  expect_gt(stable$stability, 0.2)
  expect_lt(stable$stability, 0.8)
})

test_that("several results clustered together resample their combined terms", {
  both <- annotationClusters(goConditions)
  terms <- both$terms[c("id", "description", "pValue", "genes")]
  single <- annotationClusters(readEnrichment(terms, id = "id", description = "description",
                                              pValue = "pValue", genes = "genes"),
                               universe = both$universe)
  expect_identical(lapply(single$clusters, function(r) single$terms$id[r]),
                   lapply(both$clusters, function(r) both$terms$id[r]))
  a <- clusterStability(both, resamples = 20, seed = 5)
  b <- clusterStability(single, resamples = 20, seed = 5)
  expect_identical(a$stability, b$stability)
  expect_identical(a$recovered, b$recovered)
  expect_identical(names(summary(a))[3:4], c("stability", "recovered"))
})

test_that("argument errors name the argument and the user's call", {
  x <- annotationClusters(go_result())
  expect_user_errors(list(
    list(quote(clusterStability(go_result())), "^`x` must be a result of annotationClusters\\(\\)"),
    list(quote(clusterStability(x, resamples = 0)), "^`resamples` must be a single whole number >= 1, not 0\\.$"),
    list(quote(clusterStability(x, resamples = 2.5)), "^`resamples` must be"),
    list(quote(clusterStability(x, resamples = NA)), "^`resamples` must be"),
    list(quote(clusterStability(x, resamples = "10")), "^`resamples` must be"),
    list(quote(clusterStability(x, resamples = c(10, 20))), "^`resamples` must be"),
    list(quote(clusterStability(x, seed = 1.5)), "^`seed` must be NULL or a single whole number"),
    list(quote(clusterStability(x, seed = NA)), "^`seed` must be"),
    list(quote(clusterStability(x, seed = 2^31)), "^`seed` must be"),
    list(quote(clusterStability(x, seed = "1")), "^`seed` must be"),
    list(quote(clusterStability(x, seed = 1:2)), "^`seed` must be"),
    list(quote(clusterStability(x, threads = 0)), "^`threads` must be"),
    list(quote(clusterStability(x, kappaThreshold = 0.35)), "^`\\.\\.\\.` must be empty"),
    list(quote(clusterStability(x, 10, 1, 1, 0, 2)), "^`\\.\\.\\.` must be empty")
  ))
})

test_that("an interrupt stops the resampling and leaves the caller's stream and options", {
  skip_on_os("windows")
  skip_on_cran()
  setup <- c(
    "x <- annotationClusters(readEnrichment(goEnrichment, id = 'id', description = 'name', pValue = 'pValue', genes = goGenes))",
    "set.seed(3); before <- .Random.seed")
  expect_identical(
    interrupt_child(setup, "clusterStability(x, resamples = 1e6, seed = 1)",
                    after = "identical(before, .Random.seed) && is.null(getOption('velloria.progress'))"),
    "interrupted TRUE")
})
