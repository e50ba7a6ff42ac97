# The bundled GO enrichment example.

test_that("the enrichment table and the gene lists describe the same terms", {
  expect_identical(names(goEnrichment), c("id", "name", "size", "count", "pValue"))
  expect_identical(nrow(goEnrichment), 200L)
  expect_identical(names(goGenes), goEnrichment$id)
  expect_identical(lengths(goGenes, use.names = FALSE), goEnrichment$count)
  expect_true(all(goEnrichment$count <= goEnrichment$size))
  expect_false(is.unsorted(goEnrichment$pValue))
  expect_match(goEnrichment$id, "^GO:[0-9]{7}$")
  expect_false(anyDuplicated(goEnrichment$id) > 0)
})

test_that("the gene list and the bundled GMT collection give back the example's table", {
  path <- system.file("extdata", "go_bp_human.gmt.gz", package = "velloria")
  sets <- readGMT(path)
  expect_length(sets, 6482L)
  expect_length(goList, 258L)
  expect_false(anyDuplicated(goList) > 0)
  expect_true(all(unlist(goGenes) %in% goList))
  chart <- functionalChart(goList, sets)
  terms <- attr(chart, "terms")
  rows <- match(goEnrichment$id, terms$id)
  expect_identical(terms$count[rows], goEnrichment$count)
  expect_identical(terms$popHits[rows], goEnrichment$size)
  expect_identical(terms$description[rows], goEnrichment$name)
  expect_identical(lapply(terms$genes[rows], sort), unname(goGenes))
  # the example's p-values are the plain one-sided Fisher p-values
  expect_equal(signif(terms$fisher[rows], 4), goEnrichment$pValue)
})
