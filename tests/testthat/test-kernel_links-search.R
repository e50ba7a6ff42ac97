# The two searches for linked pairs, the scan of whole sets and the prefix
# filter, forced in turn through the option velloria.linkSearch: the same
# links (pairs, kappa to the bit, overlaps) and the same clusters.

with_search <- function(how, code) {
  old <- options(velloria.linkSearch = how)
  on.exit(options(old))
  code
}

# Sets drawn with every gene equally likely, none nested.
flat_gene_sets <- function(n_sets, n_genes, max_size) {
  genes <- paste0("g", seq_len(n_genes))
  sets <- lapply(seq_len(n_sets), function(s) sample(genes, sample.int(min(max_size, n_genes), 1)))
  names(sets) <- paste0("s", seq_len(n_sets))
  sets
}

expect_same_links <- function(sets, threshold, minOverlap, threads, info, universe = NULL) {
  scan <- with_search("scan", kappaLinks(sets, threshold, minOverlap, universe, threads = threads))
  prefix <- with_search("prefix", kappaLinks(sets, threshold, minOverlap, universe, threads = threads))
  expect_identical(prefix, scan, info = info)
  invisible(scan)
}

test_that("the prefix filter finds the scan's links on flat and skewed, nested collections", {
  set.seed(7)
  collections <- list(
    flat = flat_gene_sets(300, 60, 25),
    skewed = random_gene_sets(300, 200, max_size = 40, empty = 0.03),
    large_sets = random_gene_sets(120, 40, max_size = 40)
  )
  cases <- expand.grid(threshold = c(0.35, 0.5, 0.9, 1e-3), minOverlap = c(0L, 3L),
                       threads = 1:2, stringsAsFactors = FALSE)
  for (kind in names(collections)) {
    for (r in seq_len(nrow(cases))) {
      with(cases[r, ], {
        info <- sprintf("%s, threshold %g, minOverlap %d, threads %d", kind, threshold,
                        minOverlap, threads)
        links <- expect_same_links(collections[[kind]], threshold, minOverlap, threads, info)
        if (threshold == 0.35 && minOverlap == 0L) expect_gt(nrow(links), 10)
      })
    }
  }
})

test_that("the prefix filter keeps every pair whose computed kappa reaches the threshold", {
  # Thresholds at the very kappa of linked pairs: a pair on the boundary
  # stays, whatever the rounding of the least overlap.
  set.seed(3)
  sets <- random_gene_sets(150, 80, max_size = 30)
  all <- with_search("scan", kappaLinks(sets, 0.05))
  for (threshold in sample(unique(all$kappa), 12)) {
    expect_same_links(sets, threshold, 0L, 1L, info = sprintf("threshold %.17g", threshold))
    expect_true(threshold %in% with_search("prefix", kappaLinks(sets, threshold))$kappa)
  }
})

test_that("the prefix filter handles empty sets, the whole universe, single genes and duplicates", {
  sets <- list(e1 = character(0), all1 = paste0("g", 1:6), one1 = "g1", one2 = "g1",
               e2 = character(0), dup1 = c("g2", "g3", "g4"), dup2 = c("g4", "g3", "g2"),
               all2 = paste0("g", 6:1), near = paste0("g", 1:5), one3 = "g6", e3 = character(0))
  cases <- expand.grid(threshold = c(0.35, 0.9, 1, 1e-6), minOverlap = c(0L, 1L, 3L))
  for (r in seq_len(nrow(cases))) {
    with(cases[r, ], {
      info <- sprintf("threshold %g, minOverlap %d", threshold, minOverlap)
      links <- expect_same_links(sets, threshold, minOverlap, 2L, info)
      expect_identical(links[c("from", "to", "kappa")],
                       links_of_matrix(setKappa(sets, minOverlap), threshold), info = info)
    })
  }
  # two empty sets have kappa 1; so have two sets equal to the universe
  links <- with_search("prefix", kappaLinks(sets, 1))
  expect_true(all(c("e1 e2", "all1 all2", "dup1 dup2", "one1 one2") %in%
                  paste(links$from, links$to)))
  # a universe wider than the sets, and one that leaves some sets empty
  expect_same_links(sets, 0.35, 0L, 1L, "wide universe", universe = paste0("g", 1:50))
  expect_same_links(sets, 0.35, 0L, 1L, "narrow universe", universe = paste0("g", 2:4))
})

test_that("clusterSets() gives the same clusters on either search", {
  set.seed(5)
  sets <- random_gene_sets(400, 150, max_size = 35, empty = 0)
  for (threshold in c(0.35, 0.5)) {
    for (threads in 1:2) {
      scan <- with_search("scan", clusterSets(sets, threshold, route = "links", threads = threads))
      prefix <- with_search("prefix", clusterSets(sets, threshold, route = "links", threads = threads))
      expect_identical(prefix, scan)
      expect_gt(length(scan), 0)
    }
  }
})

test_that("the prefix filter finds the scan's links past one block of partners", {
  # The prefix search counts a set's partners in blocks of 16,384 ranks;
  # 40,000 sets of 1 to 12 genes give the larger sets windows of partners
  # wider than one block of ranks.
  set.seed(11)
  sets <- flat_gene_sets(40000, 300, 12)
  links <- expect_same_links(sets, 0.35, 0L, 2L, "40,000 sets")
  expect_gt(nrow(links), 1000)
})
