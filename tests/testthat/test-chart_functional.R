# DAVID's functional annotation chart of a gene list: its columns against
# DAVID's own example and against categories worked out by hand.

test_that("DAVID's help example: 3 of 300 list genes in a term of 40 among 30,000", {
  universe <- sprintf("g%05d", 1:30000)
  # a second term annotates every other gene, so that the category's
  # population is the whole universe and every list gene is annotated
  sets <- list(term = universe[1:40], rest = universe[-(1:40)])
  genes <- c(universe[1:3], universe[1001:1297])
  chart <- functionalChart(genes, sets, minCount = 3, easeThreshold = 1)
  row <- chart[chart$id == "term", ]
  expect_identical(c(row$count, row$listTotal, row$popHits, row$popTotal), c(3L, 300L, 40L, 30000L))
  expect_identical(round(row$fisher, 3), 0.007)
  expect_identical(round(row$pValue, 2), 0.06)
  expect_equal(row$pValue, phyper(1, 40, 29960, 299, lower.tail = FALSE))
  expect_equal(row$fisher, phyper(2, 40, 29960, 300, lower.tail = FALSE))
  expect_equal(row$foldEnrichment, (3 / 300) / (40 / 30000))
  expect_equal(row$percent, 1)
})

# Two categories with their own populations over a universe of 20 genes,
# g16 to g20 annotated by no term:
#   A: a1 = g1-g5, a2 = g4-g10            (annotated: g1-g10, N = 10)
#   B: b1 = g11-g14, b2 = g1 g2, b3 = g15 (annotated: g1 g2 g11-g15, N = 7)
# The list g4 g3 g2 g1 g11 g16 (and the unknown zz) has n = 4 in A, 3 in B,
# and 6 genes in the universe. a2 (k = 1) and b1 (k = 1) are tested but
# hidden by minCount; b3 holds no list gene and is not tested.
hand_sets <- list(a1 = paste0("g", 1:5), a2 = paste0("g", 4:10), b1 = paste0("g", 11:14),
                  b2 = c("g1", "g2"), b3 = "g15")
hand_categories <- c(a1 = "A", a2 = "A", b1 = "B", b2 = "B", b3 = "B")
hand_universe <- paste0("g", 1:20)
hand_list <- c("g4", "g3", "g2", "g1", "g11", "g16", "zz")

hand_chart <- function(sets = hand_sets, categories = hand_categories, ...) {
  suppressMessages(functionalChart(hand_list, sets, universe = hand_universe,
                                   categories = categories, minCount = 2, easeThreshold = 1, ...))
}

test_that("hand-built categories give DAVID's columns with their own N and n", {
  chart <- hand_chart()
  expect_s3_class(chart, c("velloria_chart", "data.frame"), exact = TRUE)
  expect_identical(names(chart), c("category", "id", "count", "percent", "pValue", "fisher",
                                   "genes", "listTotal", "popHits", "popTotal",
                                   "foldEnrichment", "bonferroni", "benjamini", "fdr"))
  expect_identical(chart$id, c("a1", "b2"))
  expect_identical(chart$category, c("A", "B"))
  expect_identical(chart$count, c(4L, 2L))
  expect_identical(chart$genes, list(c("g4", "g3", "g2", "g1"), c("g2", "g1")))
  expect_identical(chart$listTotal, c(4L, 3L))
  expect_identical(chart$popHits, c(5L, 2L))
  expect_identical(chart$popTotal, c(10L, 7L))
  expect_equal(chart$percent, 100 * c(4, 2) / 6)
  # EASE: a1, 3 of 3 draws from 10 holding 5; b2, 1 of 2 draws from 7 holding 2
  expect_equal(chart$pValue, c(10 / 120, 1 - 10 / 21))
  # Fisher: a1, 4 of 4 draws; b2, 2 of 3 draws
  expect_equal(chart$fisher, c(5 / 210, 5 / 35))
  expect_equal(chart$foldEnrichment, c(2, 7 / 3))
  # m = 2 in both categories, the hidden k = 1 terms counted
  expect_equal(chart$bonferroni, c(1 - (11 / 12)^2, 1 - (10 / 21)^2))
  expect_equal(chart$benjamini, c(1 / 6, 1))
  expect_equal(chart$fdr, 100 * chart$benjamini)

  terms <- attr(chart, "terms")
  expect_identical(terms$id, c("a1", "b2", "a2", "b1"))
  expect_identical(terms$pValue[3:4], c(1, 1))
  expect_equal(terms$fisher[3:4], c(1, 1 - 1 / 35))
  expect_identical(attr(chart, "list"), c("g4", "g3", "g2", "g1", "g11", "g16"))
  expect_identical(attr(chart, "unknown"), "zz")
})

test_that("m counts every term holding a list gene, not the terms shown", {
  # ten more B terms with k = 1 make m = 12 in B; A keeps m = 2
  extra <- stats::setNames(rep(list("g11"), 10), paste0("x", 1:10))
  chart <- hand_chart(c(hand_sets, extra), c(hand_categories, stats::setNames(rep("B", 10), names(extra))))
  p <- 1 - 10 / 21
  expect_equal(chart$bonferroni, c(1 - (11 / 12)^2, 1 - (1 - p)^12))
  expect_equal(chart$benjamini, c(1 / 6, min(1, p * 12)))
  expect_identical(nrow(chart), 2L)
  expect_identical(nrow(attr(chart, "terms")), 14L)
})

test_that("the collection reads alike as a list, data frame, sparse matrix or GMT file", {
  want <- hand_chart()
  pairs <- data.frame(set = rep(names(hand_sets), lengths(hand_sets)),
                      gene = unlist(hand_sets, use.names = FALSE))
  pairs$category <- hand_categories[pairs$set]
  with_attr <- structure(hand_sets, category = hand_categories)
  # the same chart, but for the record of the collection's kind
  expect_equal(hand_chart(pairs, NULL), want, ignore_attr = "provenance")
  expect_equal(hand_chart(with_attr, NULL), want)
  skip_if_not_installed("Matrix")
  m <- Matrix::sparseMatrix(i = match(pairs$gene, hand_universe), j = match(pairs$set, names(hand_sets)),
                            x = 1, dims = c(20, 5), dimnames = list(hand_universe, names(hand_sets)))
  expect_equal(hand_chart(m), want, ignore_attr = "provenance")
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  writeGMT(structure(hand_sets, description = c("first", "second", "third", "fourth", "fifth")), file)
  from_file <- hand_chart(file)
  expect_identical(from_file$description, c("first", "fourth"))
  expect_equal(from_file[names(want)], want, ignore_attr = TRUE)
})

test_that("counts, population hits and genes agree with a term-by-term count", {
  genes <- c(goGenes[[3]], goGenes[[40]], goGenes[[120]])
  chart <- functionalChart(genes, goGenes, minCount = 1, easeThreshold = 1)
  terms <- attr(chart, "terms")
  overlap <- lapply(goGenes[terms$id], function(set) intersect(unique(genes), set))
  expect_identical(terms$count, lengths(overlap, use.names = FALSE))
  expect_identical(lapply(terms$genes, sort), unname(lapply(overlap, sort)))
  expect_identical(terms$popHits, lengths(goGenes[terms$id], use.names = FALSE))
  expect_identical(sum(lengths(lapply(goGenes, intersect, genes)) > 0), nrow(terms))
  expect_identical(unique(terms$popTotal), length(unique(unlist(goGenes))))
  expect_false(is.unsorted(terms$pValue))
})

test_that("unknown genes are named in a message and kept; several lists give several charts", {
  expect_message(chart <- functionalChart(c("g1", "g2", "zz", "yy"), hand_sets),
                 "^2 of the 4 genes of the list are not in the universe and were left out: \"zz\", \"yy\"\\.",
                 class = "velloria_message")
  expect_identical(attr(chart, "unknown"), c("zz", "yy"))
  # by default the universe is the genes of the collection: g16 is unknown too
  expect_identical(attr(suppressMessages(functionalChart(hand_list, hand_sets)), "unknown"),
                   c("g16", "zz"))
  expect_identical(attr(functionalChart(c(1, 2), list(s = c(1, 2))), "list"), c("1", "2"))

  lists <- list(first = hand_list, second = c("g11", "g12", "g13", "g1"))
  expect_message(charts <- functionalChart(lists, hand_sets, universe = hand_universe,
                                           categories = hand_categories, easeThreshold = 1),
                 "list \"first\" is not", class = "velloria_message")
  expect_named(charts, c("first", "second"))
  expect_equal(charts$first, hand_chart())
  expect_equal(charts$second, functionalChart(lists$second, hand_sets, universe = hand_universe,
                                              categories = hand_categories, easeThreshold = 1))
  expect_identical(charts$second$id, "b1")
})

test_that("the chart prints its terms and what it left out", {
  out <- capture.output(print(hand_chart()))
  expect_match(out[[1]], "2 of 4 tested terms shown; 6 list genes in the universe, 1 not")
  expect_true(any(grepl("a1", out)))
  expect_false(any(grepl("chart", capture.output(print(hand_chart()[, c("id", "count")])))))
  expect_identical(utils::tail(capture.output(x <- print(hand_chart(), n = 1)), 2),
                   c("... and 1 more", "(columns not shown: fisher, genes, listTotal, popHits, popTotal, bonferroni, fdr)"))
  expect_identical(capture.output(print(hand_chart(), n = Inf)), out)
  expect_identical(capture.output(print(hand_chart(), n = 0))[[2]], "... and 2 more")
  chart <- hand_chart()
  for (n in list(NA, 2.5, "3", c(1, 2), NULL, -1)) {
    expect_error(print(chart, n = n), "^`n` must be a single whole number >= 0, or Inf",
                 class = "velloria_error")
  }
})

test_that("a gene on several rows of a matrix counts once, with or without a universe", {
  # probes mapped to genes: "g1" on two rows, one of which alone is in b2
  rows <- c(hand_universe, "g1", "g9")
  m <- sapply(hand_sets, function(s) as.numeric(rows %in% s))
  rownames(m) <- rows
  m[21, "b1"] <- 1 # the second row of g1 puts it in b1 too
  sets <- hand_sets
  sets$b1 <- c(sets$b1, "g1")
  want <- hand_chart(sets)
  messages <- capture_messages(by_rows <- functionalChart(
    hand_list, m, universe = hand_universe, categories = hand_categories, easeThreshold = 1))
  expect_match(messages, "^`sets` has 2 rows whose gene is on an earlier row too", all = FALSE)
  expect_equal(by_rows, want, ignore_attr = "provenance")
  # without a universe, the rows' genes are the universe: each once
  single <- m[1:20, ]
  single["g1", "b1"] <- 1
  chart_of <- function(x) {
    suppressMessages(functionalChart(hand_list, x, categories = hand_categories, minCount = 2,
                                     easeThreshold = 1))
  }
  expect_equal(chart_of(m), chart_of(single))
  terms <- attr(chart_of(m), "terms")
  expect_setequal(paste(terms$category, terms$popTotal), c("A 10", "B 7"))
})

test_that("charting and clustering a chart leave the random-number state as they found it", {
  out <- run_in_fresh_r(c(
    "had <- exists('.Random.seed', globalenv())",
    "chart <- suppressMessages(functionalChart(goList, goGenes))",
    "ac <- annotationClusters(chart)",
    "s <- readGMT(system.file('extdata', 'go_bp_human.gmt.gz', package = 'velloria'))",
    "cat(had, exists('.Random.seed', globalenv()), '\\n')"))
  expect_identical(out$status, 0L)
  expect_identical(trimws(utils::tail(out$output, 1)), "FALSE FALSE")
  # with a seed set, it is left unchanged
  set.seed(7)
  before <- .Random.seed
  chart <- suppressMessages(functionalChart(goList, goGenes))
  ac <- annotationClusters(chart)
  expect_identical(.Random.seed, before)
})

test_that("argument errors carry the class velloria_error and the user's call", {
  bad_gmt <- tempfile(fileext = ".gmt")
  on.exit(unlink(bad_gmt))
  writeLines(c("s1\td\tA", "", "no tab here"), bad_gmt)
  cases <- list(
    list(quote(functionalChart(data.frame(g = "a"), hand_sets)), "^`genes` must be a vector of gene identifiers"),
    list(quote(functionalChart(list("a", "b"), hand_sets)), "^`genes` as a list of gene lists needs a distinct"),
    list(quote(functionalChart(list(x = "a", y = list("b")), hand_sets)), "^`genes` must hold vectors"),
    list(quote(functionalChart("a", "no-such-file.gmt")), "^`sets` as a single string must name a GMT file"),
    list(quote(functionalChart("a", tempdir())), "^`sets` \\(file \".*\"\\) is a folder, not a file"),
    list(quote(functionalChart("a", bad_gmt)),
         "^`sets` \\(file \".*\"\\) is not a GMT file: line 3 has no tab-separated description"),
    list(quote(functionalChart("a", 1:3)), "^`sets` must be a named list of gene vectors"),
    list(quote(functionalChart("a", matrix(1, 2, 2))), "^`sets` as a matrix needs row names"),
    list(quote(functionalChart("a", hand_sets, categories = c(a1 = "A"))),
         "^`categories` names no category for 4 terms of `sets`: \"a2\""),
    list(quote(functionalChart("a", hand_sets, categories = "A")), "^`categories` must be a character vector"),
    list(quote(functionalChart("a", hand_sets, universe = list())), "^`universe` must be a vector"),
    list(quote(functionalChart("a", hand_sets, minCount = 1.5)), "^`minCount` must be a single whole number"),
    list(quote(functionalChart("a", hand_sets, easeThreshold = NA)), "^`easeThreshold` must be a single number")
  )
  expect_user_errors(cases)
})
