# The kappa and score heatmaps of annotation clusters, as drawn. What they
# hold (terms, blocks, labels, colours) is tested in test-across-pictures.R.

test_that("the heatmaps stay as drawn", {
  ac <- annotationClusters(hand_result())
  gsea <- annotationClusters(fixture("clusterprofiler_gsearesult.tsv"))
  both <- annotationClusters(list(a = hand_result(), b = hand_result(rows = 1:3)))
  none <- annotationClusters(hand_result(), minSeedSize = 10)
  expect_picture("kappa heatmap", plotAnnotationHeatmap(ac))
  expect_picture("kappa heatmap, one cluster by its rank", plotAnnotationHeatmap(ac, labels = 1))
  expect_picture("kappa heatmap with the NES strip", plotAnnotationHeatmap(gsea, colour = "direction"))
  expect_picture("score heatmap", plotClusterScores(both))
  expect_picture("no cluster", plotAnnotationHeatmap(none))
})

test_that("the pictures extend and combine like any ggplot", {
  ac <- annotationClusters(hand_result())
  p <- plotAnnotationHeatmap(ac) + ggplot2::labs(title = "mine") +
    ggplot2::theme(legend.position = "bottom")
  expect_identical(p$labels$title, "mine")
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_no_error(print(p))
  skip_if_not_installed("patchwork")
  both <- patchwork::wrap_plots(plotAnnotationHeatmap(ac), plotClusterScores(ac))
  expect_no_error(print(both))
})
