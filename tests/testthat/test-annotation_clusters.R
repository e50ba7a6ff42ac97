# DAVID's annotation clusters: scores, ranks and representatives worked out
# by hand on the terms of helper-enrichment.R.

test_that("the hand-computed kappa values are those the clustering sees", {
  k <- setKappa(setNames(hand_genes, hand_ids))
  expect_equal(k[1, 2], 108 / 124)
  expect_equal(k[1, 3], 68 / 116)
  expect_equal(k[2, 3], 90 / 122)
  expect_equal(k[4, 5], 88 / 104)
  expect_equal(k[4, 6], 78 / 110)
  expect_equal(k[5, 6], 88 / 104)
})

test_that("clusters are ranked by the mean -log10 p, terms by significance", {
  ac <- annotationClusters(hand_result())
  # translation: (9 + 3 + 3) / 3 = 5; apoptosis: (6 + 4 + 2) / 3 = 4
  expect_equal(ac$score, c(5, 4))
  expect_identical(lapply(ac$clusters, function(r) ac$terms$id[r]), list(
    c("GO:0002181", "GO:0006412", "GO:0042254"),   # 1e-9, then 1e-3 with 5 genes by id
    c("GO:0006915", "GO:0008219", "GO:0097190")))
  expect_identical(summary(ac), data.frame(
    cluster = 1:2, score = c(5, 4), size = c(3L, 3L),
    representative = c("GO:0002181", "GO:0006915"),
    description = c("cytoplasmic translation", "apoptotic process"),
    genes = c(6L, 7L), stringsAsFactors = FALSE))
  # the links are the six pairs above, the loner stays among the terms
  expect_equal(ac$links, data.frame(from = c(1L, 1L, 2L, 4L, 4L, 5L), to = c(2L, 3L, 3L, 5L, 6L, 6L),
    kappa = c(108 / 124, 68 / 116, 90 / 122, 88 / 104, 78 / 110, 88 / 104)))
  expect_identical(ac$terms$id, hand_ids)
  # a p-value of 0 counts as the smallest non-zero p-value of its result
  # (1e-6 here), never as the smallest double, and a message says so
  expect_message(zero <- annotationClusters(hand_result(p = replace(hand_p, 5, 0))),
                 "1 term of the result has a p-value of 0: in the scores it counts as 1e-06",
                 class = "velloria_message", fixed = TRUE)
  expect_equal(zero$score, c(4, 4))
  # raising the scores of apoptosis above translation swaps the ranks
  swapped <- annotationClusters(hand_result(p = c(1e-20, 1e-20, 1e-20, hand_p[4:7])))
  expect_equal(swapped$score, c(20, 5))
  expect_identical(swapped$terms$id[swapped$representative], c("GO:0008219", "GO:0002181"))
})

test_that("each representative rule picks the hand-computed term, ties broken as documented", {
  cases <- list(
    # p-values, rule, representatives of the two clusters in rank order
    list(hand_p, "significant", c("GO:0002181", "GO:0006915")),
    # central: mean kappa 0.846 for cytoplasmic translation against 0.778,
    # 0.804 for cell death against 0.729 and 0.662
    list(hand_p, "central", c("GO:0002181", "GO:0008219")),
    # largest: 5 genes twice at the same p-value, so the smaller id; 7 genes
    list(hand_p, "largest", c("GO:0006412", "GO:0008219")),
    # significance ties: more genes, then the smaller id
    list(c(1e-6, 1e-6, 1e-2, 1e-3, 1e-3, 1e-3, 0.02), "significant", c("GO:0008219", "GO:0006412")),
    list(c(1e-6, 1e-6, 1e-2, 1e-3, 1e-3, 1e-3, 0.02), "largest", c("GO:0008219", "GO:0006412"))
  )
  for (case in cases) {
    ac <- annotationClusters(hand_result(case[[1]]), representative = case[[2]])
    expect_identical(ac$terms$id[ac$representative], case[[3]], info = case[[2]])
    table <- as.data.frame(ac)
    expect_identical(table$id[table$representative], case[[3]], info = case[[2]])
  }
})

test_that("the defaults are DAVID's; clusterSets keeps its own and agrees on the same settings", {
  expect_identical(as.list(formals(annotationClusters))[c("minOverlap", "minSeedSize",
                                                 "finalGroupMembership", "mergeThreshold", "mergeRule")],
                   list(minOverlap = 3, minSeedSize = 3,
                                    finalGroupMembership = 3, mergeThreshold = 0.5, mergeRule = 1))
  # the kappa threshold is the method's: DAVID's 0.50 unless asked otherwise
  expect_identical(annotationClusters(hand_result())$parameters$kappaThreshold, 0.5)
  expect_identical(formals(clusterSets)$kappaThreshold, 0.35)
  # the default final group membership drops nothing
  expect_identical(clusterSets(goGenes), clusterSets(goGenes, finalGroupMembership = 0))
  k <- setKappa(goGenes)
  expect_identical(clusterKappa(k, 0.2, 2), clusterKappa(k, 0.2, 2, finalGroupMembership = 2))
  big <- clusterKappa(k, finalGroupMembership = 10)
  expect_identical(unname(big), unname(Filter(function(m) length(m) >= 10, clusterKappa(k))))
  expect_error(clusterKappa(k, finalGroupMembership = -1), class = "velloria_error")
  # annotationClusters clusters exactly as clusterSets with DAVID's settings
  go <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  ac <- annotationClusters(go)
  # (DAVID's seed rule and rounding; the terms in the order of their ids)
  by_id <- goGenes[order(names(goGenes), method = "radix")]
  by_sets <- clusterSets(by_id, kappaThreshold = 0.5, minOverlap = 3, finalGroupMembership = 3,
                         seedRule = "members", kappaDigits = 2)
  as_key <- function(cl) sort(vapply(cl, function(m) paste(sort(m), collapse = " "), ""))
  expect_identical(as_key(lapply(ac$clusters, function(r) ac$terms$id[r])), unname(as_key(by_sets)))
  expect_true(all(diff(ac$score) <= 0))
  # term overlap and final group membership act as DAVID's options
  expect_length(annotationClusters(hand_result(), finalGroupMembership = 4)$clusters, 0)
  expect_length(annotationClusters(hand_result(), minOverlap = 5)$clusters, 0)
  expect_length(annotationClusters(hand_result(), minOverlap = 4)$clusters, 2)  # pairs share >= 4
})

test_that("a term in several clusters is representative only where it was chosen", {
  go <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  ac <- annotationClusters(go, mergeThreshold = 0.9)
  table <- as.data.frame(ac)
  shared <- intersect(table$id[table$representative], table$id[!table$representative])
  expect_gt(length(shared), 0)
  expect_identical(table$representative,
                   table$id == ac$terms$id[ac$representative][table$cluster])
  expect_identical(as.vector(table(table$cluster[table$representative])),
                   rep(1L, length(ac$clusters)))
})

test_that("representatives differ between clusters where they can, and say so where they cannot", {
  go <- readEnrichment(goEnrichment, id = "id", pValue = "pValue", genes = goGenes)
  for (rule in c("significant", "largest", "central")) {
    ac <- annotationClusters(go, representative = rule)
    expect_false(anyDuplicated(ac$representative) > 0, info = rule)
    expect_false(any(ac$sharedRepresentative), info = rule)
  }
  # clusters 2 and 3 share their most significant term, regulation of DNA
  # repair: cluster 3 takes its next one
  ac <- annotationClusters(go)
  second <- ac$clusters[[3]]
  expect_identical(second[[1]], ac$representative[[2]])
  expect_identical(ac$representative[[3]], second[[2]])
  table <- as.data.frame(ac)
  expect_identical(table$id[table$representative], ac$terms$id[ac$representative])
  # preferences (rows in each cluster's order of preference), in rank order:
  # the third cluster's members both represent a higher-ranked one
  chosen <- velloria:::distinct_representatives(list(c(1L, 2L), c(1L, 3L), c(3L, 1L)))
  expect_identical(chosen, list(rows = c(1L, 3L, 3L), shared = c(FALSE, FALSE, TRUE)))
  hand <- annotationClusters(hand_result())
  hand$sharedRepresentative[2] <- TRUE
  expect_true("  (every term of this cluster represents a higher-ranked cluster)" %in%
                capture.output(print(hand)))
})

test_that("a GSEA result gives each cluster a direction, and can be clustered by direction", {
  # translation goes down, apoptosis up (NES of clusterProfiler's gseaResult)
  gsea <- annotationClusters(fixture("clusterprofiler_gsearesult.tsv"))
  expect_identical(gsea$direction, c("down", "up"))
  expect_equal(gsea$nes, c(2.1, 1.95, 1.7, -1.88, -2.41, -1.73, 1.45))
  expect_identical(summary(gsea)$direction, c("down", "up"))
  expect_identical(as.data.frame(gsea)$direction, rep(c("down", "up"), each = 3))
  out <- capture.output(print(gsea))
  expect_true("Annotation Cluster 1   Enrichment Score: 5.00   Direction: down" %in% out)
  expect_true("Annotation Cluster 2   Enrichment Score: 4.00   Direction: up" %in% out)
  # the column that gives the direction: NES, else enrichmentScore or ES;
  # translation (row 4) turned up makes its cluster mixed
  nes <- c(2.1, 1.95, 1.7, 1.88, -2.41, -1.73, 1.45)
  with_score <- function(column, values, p = hand_p) {
    table <- hand_table(p)
    table[[column]] <- values
    table
  }
  read <- function(column, values) {
    readEnrichment(with_score(column, values), id = "term", description = "name",
                   pValue = "p", genes = "members", sep = ",")
  }
  cases <- list(list("NES", nes), list("enrichmentScore", nes / 3),
                list("ES", as.character(nes)), list("Normalized Enrichment Score", nes))
  for (case in cases) {
    expect_identical(annotationClusters(read(case[[1]], case[[2]]))$direction,
                     c("mixed", "up"), info = case[[1]])
  }
  # NES wins over ES; no score at all gives no direction
  both <- read("NES", nes)
  both$ES <- -nes
  expect_identical(annotationClusters(both)$direction, c("mixed", "up"))
  plain <- annotationClusters(hand_result())
  expect_null(plain$direction)
  expect_false("direction" %in% c(names(summary(plain)), names(as.data.frame(plain))))
  expect_false(any(grepl("Direction", capture.output(print(plain)))))

  # split: the down pair of translation terms is too small for a cluster
  # and links to translation no more; kappa is still over all the genes
  mixed <- read("NES", nes)
  together <- annotationClusters(mixed)
  split <- annotationClusters(mixed, direction = "split")
  expect_identical(lapply(split$clusters, function(r) split$terms$id[r]),
                   list(hand_ids[1:3]))
  expect_identical(split$direction, "up")
  expect_identical(split$universe, together$universe)
  expect_equal(split$links, together$links[c(1:3, 6), ], ignore_attr = TRUE)
  expect_identical(split$parameters$direction, "split")
  # two of three translation terms down: split they cluster apart from it
  # (minSeedSize 2), each cluster of one direction
  two <- annotationClusters(mixed, direction = "split", minSeedSize = 2, finalGroupMembership = 2)
  expect_setequal(two$direction, c("up", "down"))
  expect_false("mixed" %in% two$direction)
  # several results: a term takes the NES of the result with its smallest p-value
  several <- function(b) {
    annotationClusters(list(a = with_score("NES", nes), b = b), id = "term",
                       description = "name", pValue = "p", genes = "members", sep = ",")
  }
  expect_equal(several(with_score("NES", -1, hand_p * 10))$nes, nes)
  several <- several(with_score("NES", -1, hand_p / 10))
  expect_equal(several$nes, rep(-1, 7))
  expect_identical(several$direction, c("down", "down"))
})

test_that("unclusteredTerms() lists the terms of no cluster, most significant first; print() ends with them", {
  ac <- annotationClusters(hand_result())
  alone <- unclusteredTerms(ac)
  expect_identical(alone$id, "GO:0006096")
  expect_identical(names(alone), names(ac$terms))
  out <- capture.output(print(ac))
  expect_identical(utils::tail(out, 1),
                   "Terms in no cluster: 1; most significant: GO:0006096 glycolytic process")
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  alone <- unclusteredTerms(go)
  expect_identical(sort(alone$id),
                   sort(setdiff(go$terms$id, go$terms$id[unlist(go$clusters)])))
  expect_false(is.unsorted(alone$pValue))
  expect_identical(rownames(alone), as.character(seq_len(nrow(alone))))
  last <- utils::tail(capture.output(print(go)), 1)
  expect_match(last, sprintf("^Terms in no cluster: %d; most significant: %s %s, %s", nrow(alone),
                             alone$id[1], alone$description[1], alone$id[2]))
  # ties in p-value: more genes first, then the smaller id
  tied <- annotationClusters(hand_result(p = c(hand_p[1:6], 1e-3)), finalGroupMembership = 4)
  expect_identical(unclusteredTerms(tied)$id,
                   c("GO:0002181", "GO:0006915", "GO:0008219", "GO:0006412", "GO:0042254",
                     "GO:0006096", "GO:0097190"))
  all_in <- annotationClusters(hand_result(rows = 1:6))
  expect_identical(nrow(unclusteredTerms(all_in)), 0L)
  expect_identical(utils::tail(capture.output(print(all_in)), 1), "Terms in no cluster: 0")
  expect_error(unclusteredTerms(data.frame()), "must be a result of annotationClusters()",
               class = "velloria_error")
})

test_that("several results cluster together with one score per result", {
  genes_up <- hand_genes
  genes_up[[1]] <- c("CASP3", "CASP8", "CASP9")
  genes_down <- hand_genes
  genes_down[[1]] <- c("BAX", "BCL2", "FAS")
  up <- hand_result(c(1e-6, 1e-4, NA, 1e-3, NA, NA, 0.02), rows = c(1, 2, 4, 7), genes = genes_up)
  down <- hand_result(c(1e-2, NA, 1e-2, NA, 1e-9, 1e-3, NA), rows = c(1, 3, 5, 6), genes = genes_down)
  other <- hand_result(rows = 7)
  ac <- annotationClusters(list(up = up, down = down, other = other))
  expect_identical(ac$results, c("up", "down", "other"))
  # a term's genes are the union over the results, its p-value the smallest
  row <- match("GO:0006915", ac$terms$id)
  expect_identical(ac$terms$genes[[row]], hand_genes[[1]][c(1:3, 4:6)])
  expect_identical(ac$terms$pValue[row], 1e-6)
  expect_identical(unlist(ac$terms[row, c("pValue.up", "pValue.down", "pValue.other")]),
                   c(pValue.up = 1e-6, pValue.down = 1e-2, pValue.other = NA))
  # overall: (9 + 3 + 3) / 3 and (6 + 4 + 2) / 3; per result only the terms it reports
  expect_equal(ac$score, c(5, 4))
  expect_equal(ac$scores, matrix(c(3, (6 + 4) / 2, (9 + 3) / 2, (2 + 2) / 2, NA, NA), 2,
                                 dimnames = list(NULL, c("up", "down", "other"))))
  s <- summary(ac)
  expect_identical(names(s), c("cluster", "score", "size", "representative", "description",
                               "genes", "score.up", "score.down", "score.other"))
  expect_equal(s$score.down, c(6, 2))
  # file paths in a named vector, and readEnrichment options for every result
  paths <- c(cp = fixture("clusterprofiler_enrichresult.csv"), david = fixture("david_chart.txt"))
  both <- annotationClusters(paths)
  expect_equal(unname(both$scores[, "cp"]), both$score)
  expect_equal(unname(both$scores[, "david"]), both$score)
  custom <- annotationClusters(list(a = hand_table(), b = hand_table()), id = "term",
                               pValue = "p", genes = "members", sep = ",")
  expect_equal(custom$score, c(5, 4))
})

test_that("the report prints as DAVID's, tables are tidy", {
  ac <- annotationClusters(hand_result())
  out <- capture.output(print(ac))
  expect_identical(out[1], "Annotation clusters of 7 terms: 2 clusters, 6 terms clustered")
  expect_true("Annotation Cluster 1   Enrichment Score: 5.00" %in% out)
  expect_true("Annotation Cluster 2   Enrichment Score: 4.00" %in% out)
  expect_match(out, "^ \\* GO:0002181 cytoplasmic translation +1\\.0e-09 +4$", all = FALSE)
  expect_match(out, "^   GO:0097190 apoptotic signaling pathway +1\\.0e-02 +5$", all = FALSE)
  expect_true("* representative term" %in% out)
  short <- capture.output(print(ac, clusters = 1, terms = 1))
  expect_true("    ... and 2 more terms" %in% short)
  expect_true(any(grepl("and 1 more cluster (", short, fixed = TRUE)))
  # terms = 0: the headline of each cluster only
  heads <- capture.output(print(ac, terms = 0))
  expect_identical(grep("^Annotation Cluster", heads, value = TRUE),
                   c("Annotation Cluster 1   Enrichment Score: 5.00",
                     "Annotation Cluster 2   Enrichment Score: 4.00"))
  expect_false(any(grepl("GO:0002181|representative term|^   Term", heads)))
  expect_identical(capture.output(print(ac, clusters = Inf, terms = Inf)), out)
  for (bad in list(list(clusters = -1), list(clusters = NA), list(terms = "3"),
                   list(terms = 1.5), list(clusters = 1:2))) {
    e <- expect_error(do.call(print, c(list(ac), bad)), class = "velloria_error")
    expect_match(conditionMessage(e), sprintf("`%s` must be a single whole number >= 0, or Inf",
                                              names(bad)), fixed = TRUE)
  }
  both <- annotationClusters(list(up = hand_result(), down = hand_result(rows = 1:3)))
  expect_true("Annotation Cluster 1   Enrichment Score: 5.00   (up 5.00, down -)" %in%
                capture.output(print(both)))

  table <- as.data.frame(ac)
  expect_identical(names(table)[1:9], c("cluster", "score", "representative", "id",
                                        "description", "pValue", "pAdjust", "nGenes", "genes"))
  expect_identical(table$cluster, rep(1:2, each = 3))
  expect_identical(table$genes[1], "RPL3/RPL4/RPS6/RPS3")
  expect_identical(as.data.frame(ac, sep = NULL)$genes[[1]], hand_genes[[5]])
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  utils::write.csv(table, file, row.names = FALSE)
  expect_identical(utils::read.csv(file)$genes, table$genes)
})

test_that("print() counts of one in the singular", {
  # one term of one result, in a cluster of its own, with kappa to 1 decimal
  one <- annotationClusters(list(only = hand_result(rows = 7)), minOverlap = 1, minSeedSize = 1,
                            finalGroupMembership = 1, kappaDigits = 1)
  out <- capture.output(print(one))
  expect_identical(out[1:2], c(
    "Annotation clusters of 1 term from 1 result (only): 1 cluster, 1 term clustered",
    paste("(kappa rounded to 1 decimal >= 0.5 between terms sharing >= 1 gene; seeds of >= 1 term",
          "by the members rule; merge rule 1 at 0.5; clusters of >= 1 term)")))
  stable <- clusterStability(one, resamples = 1, nullLists = 0, seed = 1)
  expect_true(paste("(stability: mean best Jaccard similarity over 1 bootstrap resample of the",
                    "3 genes, seed 1; recovered: best Jaccard >= 0.5)") %in%
                capture.output(print(stable)))
  expect_true("... and 1 more cluster (print(x, clusters = Inf) shows it)" %in%
                capture.output(print(annotationClusters(hand_result()), clusters = 1)))
  expect_match(velloria:::null_report(list(available = TRUE, nullLists = 1)),
               "1 + the number of 1 random list of the list's size", fixed = TRUE)
  # Metascape's clustering of one term, and its message
  expect_message(first <- annotationClusters(hand_result(), method = "metascape", maxTerms = 1),
                 "^1 of 7 terms is clustered, the most significant")
  expect_match(capture.output(print(first))[2], "; 1 term at most)$")
  # a chart of a list of one gene
  chart <- functionalChart("HK1", setNames(hand_genes, hand_ids), minCount = 1, easeThreshold = 1)
  expect_match(capture.output(print(annotationClusters(chart)))[3],
               "kappa over the 1 gene of the list)", fixed = TRUE)
  expect_message(metascape <- annotationClusters(chart, method = "metascape", minCount = 1,
                                                 minEnrichment = 0, pValueCutoff = 1),
                 "The chart: 1 of 1 tested term is enriched as Metascape counts them (hypergeometric p < 1, >= 1 list gene,",
                 fixed = TRUE)
  expect_identical(capture.output(print(metascape))[2:3], c(
    paste("(Metascape's clustering: kappa by agreement over 1 gene, average linkage on 1 - kappa",
          "cut at 0.7 (kappa >= 0.3); 2,000 terms at most)"),
    paste("(from a functional annotation chart: the terms with hypergeometric p < 1, >= 1 list",
          "gene and fold enrichment > 0)")))
})

test_that("inputs of every kind and empty results are taken", {
  ac <- annotationClusters(fixture("clusterprofiler_enrichresult.csv"))
  expect_equal(ac$score, c(5, 4))
  gost <- list(result = dget(fixture("gprofiler_gost.dput")), meta = list(query = "q"))
  expect_equal(annotationClusters(gost)$score, c(5, 4))
  expect_equal(annotationClusters(list(a = gost, b = gost))$score, c(5, 4))
  # a universe beyond the terms' genes changes kappa, and is passed on
  universe <- c(unique(unlist(hand_genes)), sprintf("G%d", 1:100))
  wide <- annotationClusters(hand_result(), universe = universe)
  expect_identical(wide$universe, universe)
  expect_identical(lapply(wide$clusters, function(r) wide$terms$id[r]),
                   lapply(ac$clusters, function(r) ac$terms$id[r]))
  # a term without a gene of the universe is left out of the clustering only
  first <- hand_result(rows = c(7, 1:6))
  expect_message(narrow <- annotationClusters(first, universe = unlist(hand_genes[1:6])),
                 "1 set holds no gene of the universe and is left out of the clustering: \"GO:0006096\"")
  expect_identical(narrow$terms$id, hand_ids[c(7, 1:6)])
  expect_equal(narrow$score, c(5, 4))
  expect_identical(cytoscapeTables(narrow)$edges[c("source", "target")],
                   cytoscapeTables(ac)$edges[c("source", "target")])
  none <- annotationClusters(hand_result(rows = integer(0)))
  expect_length(none$clusters, 0)
  expect_identical(nrow(summary(none)), 0L)
  expect_identical(nrow(as.data.frame(none)), 0L)
  expect_identical(capture.output(print(none))[1],
                   "Annotation clusters of 0 terms: 0 clusters, 0 terms clustered")
})

test_that("bad arguments stop with a message naming them", {
  res <- hand_result()
  cases <- list(
    list(list(res, representative = "median"), "`representative` must be one of"),
    list(list(res, minOverlap = -1), "`minOverlap` must be a single whole number >= 0"),
    list(list(res, kappaThreshold = "0.5"), "`kappaThreshold` must be a single number"),
    list(list(res, finalGroupMembership = 1.5), "`finalGroupMembership` must be a single whole number"),
    list(list(res, mergeRule = 6), "`mergeRule` must be one of 1, 2, 3, 4 or 5, not 6."),
    list(list(list(res, res)), "`x` as a list of results must name every result, each name once."),
    list(list(list(a = res, a = res)), "each name once"),
    list(list(list()), "each name once"),
    list(list(res, idColumn = "x"), "`...` takes only the arguments of readEnrichment()"),
    list(list(list(up = res, down = data.frame(z = 1))), "result \"down\" is in no layout known"),
    list(list(res, universe = list("CASP3")), "`universe` must be"),
    list(list(res, direction = "sideways"), "`direction` must be one of \"together\" or \"split\""),
    list(list(res, direction = "split"), "needs the direction of each term: a column NES")
  )
  for (case in cases) {
    e <- tryCatch(do.call("annotationClusters", case[[1]]), error = identity)
    expect_true(grepl(case[[2]], conditionMessage(e), fixed = TRUE),
                info = paste(conditionMessage(e), "| expected:", case[[2]]))
    expect_s3_class(e, "velloria_error")
    expect_identical(as.character(conditionCall(e)[[1]]), "annotationClusters")
  }
})
