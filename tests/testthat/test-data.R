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
