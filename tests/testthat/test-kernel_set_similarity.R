# EnrichmentMap's set similarities: the dense matrix against a plain
# computation, and the linked pairs against the matrix.

measures <- c("jaccard", "overlap", "combined", "dice")

# The similarity of two gene vectors as EnrichmentMap defines it, NA where
# it is undefined.
plain_similarity <- function(x, y, measure, k = 0.5) {
  a <- length(intersect(x, y))
  rx <- length(x)
  ry <- length(y)
  if (rx == 0 || ry == 0) return(if (measure == "jaccard" && rx + ry > 0) 0 else NA_real_)
  jaccard <- a / length(union(x, y))
  overlap <- a / min(rx, ry)
  switch(measure, jaccard = jaccard, overlap = overlap, dice = 2 * a / (rx + ry),
         combined = k * overlap + (1 - k) * jaccard)
}

plain_matrix <- function(sets, measure, k = 0.5, minOverlap = 0, universe = NULL) {
  sets <- lapply(sets, function(s) unique(if (is.null(universe)) s else intersect(s, universe)))
  m <- outer(seq_along(sets), seq_along(sets), Vectorize(function(i, j) {
    shared <- length(intersect(sets[[i]], sets[[j]]))
    if (shared < minOverlap) NA_real_ else plain_similarity(sets[[i]], sets[[j]], measure, k)
  }))
  dimnames(m) <- list(names(sets), names(sets))
  m
}

# The links that a similarity matrix implies, named as similarityLinks() names them.
links_of_similarity <- function(s, cutoff) {
  links <- links_of_matrix(s, cutoff)
  names(links)[[3L]] <- "similarity"
  links
}

test_that("each measure gives EnrichmentMap's values", {
  # (x, y, Jaccard, overlap, combined with k = 0.5, Dice), by hand
  cases <- list(
    list(c("a", "b", "c", "d"), c("a", "b"), 2 / 4, 1, 0.75, 4 / 6),
    list(c("a", "b", "c"), c("c", "d", "e", "f", "g"), 1 / 7, 1 / 3, (1 / 3 + 1 / 7) / 2, 2 / 8),
    list(c("a", "b"), c("c", "d"), 0, 0, 0, 0),
    list(c("a", "b", "c"), c("c", "b", "a"), 1, 1, 1, 1)
  )
  for (case in cases) {
    sets <- list(x = case[[1]], y = case[[2]])
    for (m in seq_along(measures)) {
      s <- setSimilarity(sets, measures[[m]])
      expect_equal(s[["x", "y"]], case[[m + 2]], info = measures[[m]])
      expect_identical(s[["x", "y"]], s[["y", "x"]])
      expect_identical(diag(s), c(x = 1, y = 1))
    }
  }
  # random collections with repeated genes, empty sets, a universe, minOverlap
  set.seed(3)
  for (trial in 1:6) {
    sets <- random_gene_sets(sample(c(5, 30), 1), 25, max_size = sample(c(4, 15), 1), empty = 0.15)
    universe <- if (trial %% 2 == 0) c(paste0("g", 1:15), "absent") else NULL
    k <- sample(c(0.5, 0.2, 0.9), 1)
    minOverlap <- sample(c(0L, 2L), 1)
    for (measure in measures) {
      expect_equal(setSimilarity(sets, measure, k, minOverlap, universe),
                   plain_matrix(sets, measure, k, minOverlap, universe),
                   info = sprintf("trial %d, %s", trial, measure))
    }
  }
})

test_that("kappa is setKappa() and kappaLinks() exactly, whatever the input form", {
  sets <- random_gene_sets(60, 40, max_size = 12, empty = 0.05)
  expect_identical(setSimilarity(sets), setKappa(sets))
  expect_identical(setSimilarity(sets, "kappa", minOverlap = 2), setKappa(sets, 2))
  incidence <- incidenceMatrix(sets)
  expect_identical(setSimilarity(incidence), setKappa(incidence))
  for (cutoff in list(NULL, 0.1, 1e-300)) {
    kappa <- kappaLinks(sets, cutoff %||% 0.35, minOverlap = 1)
    names(kappa)[[3L]] <- "similarity"
    expect_identical(similarityLinks(sets, cutoff = cutoff, minOverlap = 1), kappa)
  }
  # the helpers of the clustering
  ns <- asNamespace("velloria")
  collection <- ns$sparse_sets(sets)
  links <- ns$find_similarity_links(collection, "kappa", 0.35, 0.5, 0L, 1L)
  expect_identical(names(links), c("from", "to", "similarity", "overlap"))
  expect_identical(links$similarity, kappaLinks(sets)$kappa)
})

test_that("sets without genes: undefined but for Jaccard with a set of genes", {
  sets <- list(e1 = character(0), a = c("x", "y"), e2 = character(0), b = c("x", "z"))
  for (measure in measures) {
    s <- setSimilarity(sets, measure)
    # two empty sets: undefined for every measure, the diagonal included
    expect_true(all(is.na(s[c("e1", "e2"), c("e1", "e2")])), info = measure)
    expect_identical(diag(s)[c("a", "b")], c(a = 1, b = 1))
    expect_identical(all(s[c("e1", "e2"), c("a", "b")] == 0), if (measure == "jaccard") TRUE else NA)
    # a cut-off of 0 lists every defined pair, no less and no more
    links <- similarityLinks(sets, measure, cutoff = 0)
    expect_identical(links, cbind(links_of_similarity(s, 0), overlap = links$overlap),
                     info = measure)
    expect_identical(nrow(links), if (measure == "jaccard") 5L else 1L)
    # below the measure's range is no cut-off at all
    expect_error(similarityLinks(sets, measure, cutoff = -1), "from 0 to 1", class = "velloria_error")
    expect_identical(nrow(similarityLinks(sets, measure, cutoff = 1e-300)), 1L)
  }
  # no gene in the universe: every value undefined, or 0 nowhere
  expect_true(all(is.na(setSimilarity(sets, "jaccard", universe = "w"))))
  expect_identical(nrow(similarityLinks(sets, "jaccard", cutoff = 0, universe = "w")), 0L)
})

test_that("cut-offs are inclusive, and NA and disjoint pairs never link", {
  # b and c: Jaccard 1/4, overlap 1/2, combined 3/8 (exact doubles) and
  # Dice 2/5 (its default, 0.4); a and b are above every one of them
  sets <- list(a = c("g1", "g2"), b = c("g1", "g2", "g3"), c = c("g3", "g4"),
               d = c("g6", "g7"))
  expected <- c(jaccard = 0.25, overlap = 0.5, combined = 0.375, dice = 0.4)
  for (measure in measures) {
    at <- expected[[measure]]
    expect_identical(setSimilarity(sets, measure)[["b", "c"]], at)
    links <- similarityLinks(sets, measure, cutoff = at)
    expect_identical(links$from, c("a", "b"), info = measure)
    expect_identical(links$to, c("b", "c"))
    expect_identical(links$overlap, c(2L, 1L))
    above <- similarityLinks(sets, measure, cutoff = at * (1 + 2^-52))
    expect_identical(above$to, "b", info = measure)
    # at the top of the range only the pairs of value 1 link: a lies within b
    expect_identical(nrow(similarityLinks(sets, measure, cutoff = 1)),
                     if (measure == "overlap") 1L else 0L, info = measure)
  }
  # the defaults: kappaLinks()'s for kappa, EnrichmentMap's and Dice's
  defaults <- c(kappa = 0.35, jaccard = 0.25, overlap = 0.5, combined = 0.375, dice = 0.4)
  for (measure in names(defaults)) {
    expect_identical(similarityLinks(sets, measure),
                     similarityLinks(sets, measure, cutoff = defaults[[measure]]))
  }
  # Dice's 0.4 links the pairs that Jaccard's 0.25 links
  sets <- random_gene_sets(200, 60, max_size = 20)
  expect_identical(similarityLinks(sets, "dice")[c("from", "to")],
                   similarityLinks(sets, "jaccard")[c("from", "to")])
})

test_that("combinedK weighs the overlap, and minOverlap blanks pairs sharing fewer genes", {
  sets <- random_gene_sets(40, 30, max_size = 10, empty = 0)
  jaccard <- setSimilarity(sets, "jaccard")
  overlap <- setSimilarity(sets, "overlap")
  expect_identical(setSimilarity(sets, "combined", combinedK = 0), jaccard)
  expect_identical(setSimilarity(sets, "combined", combinedK = 1), overlap)
  expect_equal(setSimilarity(sets, "combined", combinedK = 0.2), 0.2 * overlap + 0.8 * jaccard)
  # the combined measure links pairs below its Jaccard bound when k is high
  links <- similarityLinks(sets, "combined", cutoff = 0.6, combinedK = 0.9)
  expect_identical(links[1:3], links_of_similarity(setSimilarity(sets, "combined", 0.9), 0.6))

  shared <- crossprod(incidenceMatrix(sets))
  for (measure in measures) {
    s <- setSimilarity(sets, measure, minOverlap = 3)
    expect_identical(is.na(s), shared < 3, info = measure)
    links <- similarityLinks(sets, measure, cutoff = 0, minOverlap = 3)
    expect_true(all(links$overlap >= 3))
    expect_identical(links[1:3], links_of_similarity(s, 0))
  }
})

test_that("the links are exactly the matrix's cells at or above the cut-off, on any thread count", {
  go <- goGenes
  set.seed(5)
  random <- random_gene_sets(400, 300, max_size = 40, empty = 0.03)
  for (sets in list(go, random)) {
    for (measure in measures) {
      s <- setSimilarity(sets, measure)
      for (cutoff in c(velloria:::default_cutoff(measure), 0.1, 0.7, 1, 1e-300, 0)) {
        info <- sprintf("%s, cut-off %g", measure, cutoff)
        links <- similarityLinks(sets, measure, cutoff, threads = 1)
        expect_identical(links[1:3], links_of_similarity(s, cutoff), info = info)
        expect_identical(similarityLinks(sets, measure, cutoff, threads = 3), links, info = info)
      }
      shared <- crossprod(incidenceMatrix(sets))
      expect_identical(links$overlap, as.integer(shared[cbind(links$from, links$to)]))
      expect_identical(setSimilarity(sets, measure, threads = 3), s)
    }
  }
  # the matrix from every input form
  expect_identical(setSimilarity(incidenceMatrix(random), "combined"), setSimilarity(random, "combined"))
})

test_that("bad arguments stop with a message naming them", {
  sets <- list(a = "x", b = "x")
  cases <- list(
    list(list(sets, "cosine"), "`measure` must be one of \"kappa\", \"jaccard\""),
    list(list(sets, c("jaccard", "dice")), "`measure` must be one of"),
    list(list(sets, NA_character_), "`measure` must be one of"),
    list(list(sets, "jaccard", combinedK = 1.5), "`combinedK` must be a single number from 0 to 1"),
    list(list(sets, "combined", combinedK = NA), "`combinedK`"),
    list(list(sets, minOverlap = -1), "`minOverlap` must be a single whole number"),
    list(list(sets, threads = 0), "`threads` must be a single whole number from 1 to 1024")
  )
  for (case in cases) {
    e <- expect_error(do.call("setSimilarity", case[[1]]), case[[2]], class = "velloria_error")
    expect_identical(e$call[[1]], quote(setSimilarity))
    e <- expect_error(do.call("similarityLinks", case[[1]]), case[[2]], class = "velloria_error")
    expect_identical(e$call[[1]], quote(similarityLinks))
  }
  links_only <- list(
    list(list(sets, "jaccard", cutoff = "high"), "`cutoff` must be a single number"),
    list(list(sets, cl = "local"), "`cl` must be NULL or a cluster"),
    list(list(unname(incidenceMatrix(sets)), "dice"), "`sets` must name its sets")
  )
  for (case in links_only) {
    e <- expect_error(do.call("similarityLinks", case[[1]]), case[[2]], class = "velloria_error")
    expect_identical(e$call[[1]], quote(similarityLinks))
  }
})
