# The bundled two-condition example.

test_that("the two conditions are clusterProfiler tables of real GO terms", {
  expect_identical(names(goConditions), c("up", "down"))
  for (result in goConditions) {
    expect_identical(names(result), c("ID", "Description", "GeneRatio", "BgRatio", "pvalue",
                                      "p.adjust", "geneID", "Count"))
    expect_identical(nrow(result), 120L)
    expect_false(is.unsorted(result$pvalue))
    expect_identical(lengths(strsplit(result$geneID, "/")), result$Count)
    expect_identical(attr(readEnrichment(result), "layout"), "clusterProfiler")
  }
  # the themes of each list rank first in its own result
  expect_identical(goConditions$up$Description[1], "cholesterol metabolic process")
  expect_identical(goConditions$down$Description[1], "G1/S transition of mitotic cell cycle")
})
