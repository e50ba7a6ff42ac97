# The two seed rules: "pairs" judges the partners of a term as a whole,
# DAVID's "members" judges each partner. Small link patterns where they
# differ, with the clusters derived by hand, then the rule against a literal
# R transcription and across routes.

# A 0/1 "kappa" matrix on n items linking the given pairs (and each item to
# itself, which no rule reads).
link_matrix <- function(n, ...) {
  k <- diag(n)
  for (pair in list(...)) k[pair[1], pair[2]] <- k[pair[2], pair[1]] <- 1
  dimnames(k) <- list(letters[seq_len(n)], letters[seq_len(n)])
  k
}
clique <- function(items) utils::combn(items, 2L, simplify = FALSE)

# Core a-e fully linked; f linked to a alone. Row a's partners b-f: 6 of
# their 10 pairs link, so the pairs rule seeds a-f, which absorbs b's seed
# a-e; under the members rule f links to none of a's other partners and
# leaves, so every seed is a-e.
weak_partner <- do.call(link_matrix, c(list(6), clique(1:5), list(c(1, 6))))

# Two themes a-d and e-h, bridged by d-f, d-g and c-h. Pairs rule: row c
# seeds a-d + h (3 of 6 pairs of a, b, d, h link), rows f and g seed d-h,
# row h seeds c + e-h; merging chains them into one cluster. Members rule:
# d, h and the other bridge ends each link to too few of the row's other
# partners and leave: the seeds are the two themes, which stay apart.
two_themes <- do.call(link_matrix, c(list(8), clique(1:4), clique(5:8),
                                     list(c(4, 6), c(4, 7), c(3, 8))))

seed_rule_cases <- list(
  list(kappa = weak_partner, pairs = list(letters[1:6]), members = list(letters[1:5])),
  list(kappa = two_themes, pairs = list(letters[1:8]),
       members = list(letters[1:4], letters[5:8]))
)

test_that("the seed rules give the hand-derived clusters", {
  for (case in seed_rule_cases) {
    for (rule in c("pairs", "members")) {
      got <- clusterKappa(case$kappa, kappaThreshold = 0.5, minSeedSize = 3,
                          seedRule = rule)
      expect_identical(unname(got), case[[rule]], label = rule)
    }
    # the pairs rule is the public clustering's
    expect_identical(
      unname(clusterKappa(case$kappa, 0.5, 3)),
      lapply(davidClustering_kappa(case$kappa, 0.5, 3, 0.5, 1), function(m) letters[m])
    )
  }
})

# The members rule in plain R: seeds, then the package's own deduplication
# and merging (tested elsewhere against their own transcription).
members_clusters <- function(k, threshold, min_seed_size, merge_threshold, merge_rule) {
  n <- nrow(k)
  linked <- !is.na(k) & k >= threshold
  seeds <- list()
  for (i in seq_len(n)) {
    partners <- which(linked[i, ] & seq_len(n) != i)
    p <- length(partners)
    stays <- vapply(partners, function(j) sum(linked[j, setdiff(partners, j)]) >= 0.5 * (p - 1), TRUE)
    group <- c(partners[stays], i)
    if (length(group) >= min_seed_size) seeds[[length(seeds) + 1L]] <- as.integer(group - 1L)
  }
  velloria:::merge_seeds(velloria:::unique_seeds(seeds), merge_threshold, merge_rule)
}

test_that("the members rule matches its transcription on random kappa matrices", {
  set.seed(20261217)
  for (trial in 1:60) {
    n_sets <- sample(2:50, 1)
    incidence <- matrix(rbinom(40 * n_sets, 1, runif(1, 0.05, 0.5)), 40, n_sets)
    colnames(incidence) <- paste0("s", seq_len(n_sets))
    k <- colKappa(incidence, sample(0:2, 1))
    threshold <- sample(c(0.1, 0.35, 0.5), 1)
    size <- sample(1:4, 1)
    rule <- sample(1:5, 1)
    expect_identical(
      unname(clusterKappa(k, threshold, size, 0.5, rule, finalGroupMembership = 0,
                          seedRule = "members", threads = sample(1:3, 1))),
      lapply(members_clusters(k, threshold, size, 0.5, rule), function(m) colnames(k)[m])
    )
  }
})

test_that("both routes give the same clusters under either rule", {
  set.seed(7)
  go_sets <- readRDS(test_path("fixture-go-gene-sets.rds"))
  collections <- c(lapply(1:6, function(i) random_gene_sets(sample(20:150, 1), 120, empty = 0)),
                   list(go_sets))
  for (sets in collections) {
    for (rule in c("pairs", "members")) {
      threshold <- sample(c(0.2, 0.35, 0.5), 1)
      dense <- clusterSets(sets, threshold, seedRule = rule, route = "dense")
      expect_identical(clusterSets(sets, threshold, seedRule = rule, route = "links"), dense)
      expect_identical(clusterSets(sets, threshold, seedRule = rule, route = "links",
                                   threads = 3), dense)
      expect_identical(clusterKappa(setKappa(sets), threshold, seedRule = rule), dense)
    }
  }
})

test_that("kappaDigits compares kappa rounded half up", {
  # kappa exactly 0.345 (as computed, a hair below) and 0.3449
  expect_equal(velloria:::link_threshold(0.35, 2L), 0.345, tolerance = 1e-10)
  expect_true(0.345 >= velloria:::link_threshold(0.35, 2L))
  expect_true(0.34499999999999997 >= velloria:::link_threshold(0.35, 2L))
  expect_false(0.3449 >= velloria:::link_threshold(0.35, 2L))
  expect_equal(velloria:::link_threshold(0.355, 2L), 0.355, tolerance = 1e-10)
  expect_identical(velloria:::link_threshold(0.35, NULL), 0.35)
  k <- matrix(c(1, 0.345, 0.345, 1), 2, dimnames = list(c("a", "b"), c("a", "b")))
  expect_length(clusterKappa(k, 0.35, 2), 0L)
  expect_identical(unname(clusterKappa(k, 0.35, 2, kappaDigits = 2)), list(c("a", "b")))
})

test_that("seedRule and kappaDigits are checked", {
  k <- matrix(c(1, 0, 0, 1), 2, dimnames = list(c("a", "b"), c("a", "b")))
  expect_error(clusterKappa(k, seedRule = "all"), "`seedRule` must be", class = "velloria_error")
  expect_error(clusterKappa(k, kappaDigits = 2.5), "`kappaDigits` must be",
               class = "velloria_error")
  expect_error(clusterSets(list(a = "x"), kappaDigits = -1), "`kappaDigits` must be",
               class = "velloria_error")
})

# What a report says, by term id: the clusters in rank order with their
# terms in order, representatives, scores and links.
report <- function(ac) {
  id <- ac$terms$id
  pairs <- mapply(function(a, b) paste(sort(c(a, b), method = "radix"), collapse = " "),
                  id[ac$links$from], id[ac$links$to], USE.NAMES = FALSE)
  list(clusters = lapply(ac$clusters, function(rows) id[rows]),
       representative = id[ac$representative], score = ac$score, scores = ac$scores,
       links = sort(pairs, method = "radix"), parameters = ac$parameters)
}

test_that("annotationClusters() does not depend on the order of the rows", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name",
                        pValue = "pValue", genes = goGenes)
  for (rule in c("members", "pairs")) {
    reference <- report(annotationClusters(res, seedRule = rule))
    expect_gt(length(reference$clusters), 3L)
    set.seed(11)
    for (shuffle in 1:4) {
      expect_identical(report(annotationClusters(res[sample(nrow(res)), ], seedRule = rule)),
                       reference)
    }
    expect_identical(report(annotationClusters(res[rev(seq_len(nrow(res))), ],
                                               seedRule = rule, route = "links")),
                     reference)
  }
  # two results, each shuffled
  up <- res[res$pValue < 1e-20, ]
  down <- res[res$pValue >= 1e-20, ]
  both <- report(annotationClusters(list(up = up, down = down)))
  expect_identical(report(annotationClusters(list(up = up[sample(nrow(up)), ],
                                                  down = down[sample(nrow(down)), ]))),
                   both)
})

test_that("annotationClusters() uses DAVID's seed rule and rounding by default", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name",
                        pValue = "pValue", genes = goGenes)
  ac <- annotationClusters(res)
  expect_identical(ac$parameters[c("seedRule", "kappaDigits")],
                   list(seedRule = "members", kappaDigits = 2L))
  pairs <- annotationClusters(res, seedRule = "pairs", kappaDigits = NULL)
  expect_identical(pairs$parameters$seedRule, "pairs")
  # the clusters are those of the clustering of the same term sets
  sets <- velloria:::term_sets(ac$terms)
  expect_setequal(lapply(ac$clusters, function(rows) sort(ac$terms$id[rows])),
                  lapply(clusterSets(sets, 0.5 - 0.005 - 1e-12, minOverlap = 3,
                                     seedRule = "members"), sort))
})
