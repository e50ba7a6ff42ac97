# The enrichment map, the labelled heatmaps and the Cytoscape tables.

png_signature <- as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a))

test_that("the Cytoscape tables hold every term and every link", {
  ac <- annotationClusters(hand_result())
  net <- cytoscapeTables(ac)
  expect_identical(net$nodes$id, hand_ids)
  expect_identical(net$nodes$cluster, c(2L, 2L, 2L, 1L, 1L, 1L, NA))
  expect_identical(net$nodes$clusters, c("2", "2", "2", "1", "1", "1", ""))
  expect_identical(net$nodes$representative, c(TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE))
  expect_equal(net$nodes$score, c(4, 4, 4, 5, 5, 5, NA))
  expect_identical(net$nodes$genes[7], "HK1/PFKM/PKM")
  expect_equal(net$edges, data.frame(
    source = hand_ids[c(1, 1, 2, 4, 4, 5)], target = hand_ids[c(2, 3, 3, 5, 6, 6)],
    interaction = "kappa", kappa = c(108 / 124, 68 / 116, 90 / 122, 88 / 104, 78 / 110, 88 / 104)))
  expect_true(all(vapply(c(net$nodes, net$edges), is.atomic, TRUE)))
  # a term in several clusters lists them all, best rank first
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", pValue = "pValue",
                                          genes = goGenes), mergeThreshold = 0.9)
  go_net <- cytoscapeTables(go, sep = ";")
  several <- grepl(";", go_net$nodes$clusters)
  expect_true(any(several))
  first <- as.integer(sub(";.*", "", go_net$nodes$clusters[several]))
  expect_identical(go_net$nodes$cluster[several], first)
  both <- cytoscapeTables(annotationClusters(list(a = hand_result(), b = hand_result(rows = 1:3))))
  expect_identical(both$nodes$pValue.b, c(hand_p[1:3], rep(NA, 4)))
  expect_error(cytoscapeTables(list()), class = "velloria_error")
})

test_that("the enrichment map lays out every term reproducibly", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(hand_result())
  set.seed(42)
  before <- runif(1)
  set.seed(42)
  nodes <- plotEnrichmentMap(ac)$data
  expect_identical(runif(1), before)  # the session's random numbers go on as they were
  expect_identical(nodes$id, hand_ids)
  expect_identical(nodes$cluster, c(2L, 2L, 2L, 1L, 1L, 1L, NA))
  expect_identical(plotEnrichmentMap(ac)$data, nodes)
  expect_true(all(abs(c(nodes$x, nodes$y)) <= 1 + 1e-9))
  # the linked terms lie closer together than unlinked ones
  d <- as.matrix(dist(nodes[c("x", "y")]))
  expect_lt(max(d[1:3, 1:3]), min(d[1:3, 4:6]))
  expect_identical(plotEnrichmentMap(ac, unclustered = FALSE)$data$id, hand_ids[1:6])
  # written to a file, the same plot comes back invisibly
  skip_if_not(capabilities("png"))
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  saved <- withVisible(plotEnrichmentMap(ac, file = file, labels = 0))
  expect_false(saved$visible)
  expect_identical(saved$value$data$id, hand_ids)
  expect_identical(readBin(file, "raw", 8), png_signature)
})

test_that("the enrichment map labels every cluster it colours, and greys the rest", {
  skip_if_not_installed("igraph")
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  expect_gt(length(go$clusters), 12)
  # 18 clusters, 12 colours: clusters 13 and on are grey, as are `labels`
  # beyond the first ones; no two clusters share a colour
  for (labels in c(12, 5, 30)) {
    nodes <- plotEnrichmentMap(go, labels = labels)$data
    coloured <- !is.na(nodes$cluster) & nodes$cluster <= min(labels, 12)
    expect_identical(nodes$fill == velloria:::other_colour, !coloured, info = labels)
    # each coloured cluster's colour is that of its (labelled) representative
    cluster_fill <- nodes$fill[go$representative[seq_len(min(labels, 12))]]
    expect_false(anyDuplicated(cluster_fill) > 0, info = labels)
    expect_true(all(nodes$fill[coloured] %in% cluster_fill), info = labels)
  }
  # coloured by direction: up terms red, down terms blue, by their NES
  gsea <- annotationClusters(fixture("clusterprofiler_gsearesult.tsv"))
  nodes <- plotEnrichmentMap(gsea, colour = "direction")$data
  rgb <- grDevices::col2rgb(nodes$fill)
  expect_identical(rgb["red", ] > rgb["blue", ], gsea$nes > 0)
  expect_identical(nodes$nes, gsea$nes)
})

test_that("the heatmaps draw the first clusters labelled by their representatives", {
  skip_if_not(capabilities("png"))
  ac <- annotationClusters(hand_result())
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  p <- plotAnnotationHeatmap(ac)
  expect_s3_class(p, "ggplot")
  expect_identical(unique(p$data$term), hand_ids[c(5, 4, 6, 1, 2, 3)])
  expect_identical(p$data$cluster[p$data$column == 1], rep(1:2, each = 3))
  # each cluster framed in its colour, labelled at its block's centre
  frames <- layer_of(p, "GeomRect")$data
  expect_equal(frames[c("cluster", "from", "to", "colour")],
               data.frame(cluster = 1:2, from = c(1L, 4L), to = c(3L, 6L),
                          colour = velloria:::cluster_colours(2)))
  side <- side_labels_of(p)
  expect_identical(side$y, c(2, 5))
  expect_match(side$label, "^[12]  .* \\(3\\)$")
  expect_identical(substr(side$label, 1, 3), c("1  ", "2  "))
  # only the first `labels` clusters by their representative, the rest by rank
  expect_identical(side_labels_of(plotAnnotationHeatmap(ac, labels = 1))$label[2], "2")
  # a file one journal column wide labels the first 8 clusters, in
  # descriptions wrapped at 20 characters, unless told otherwise
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  column <- tempfile(fileext = ".png")
  on.exit(unlink(column), add = TRUE)
  narrow <- side_labels_of(plotAnnotationHeatmap(go, file = column, width = 1050, res = 300))$label
  expect_identical(narrow[9:18], as.character(9:18))
  expect_true(all(nchar(unlist(strsplit(narrow[1:8], "\n"))) <= 20 + 3 + 5))
  wide <- side_labels_of(plotAnnotationHeatmap(go, file = column, width = 1050, res = 300,
                                               labels = 18, labelWidth = 30))$label
  expect_false(any(wide %in% as.character(1:18)))
  expect_identical(side_labels_of(plotClusterScores(go, file = column, width = 1050, res = 300))$label,
                   velloria:::cluster_labels(go, 1:18, 20))
  # with a file: written, and the same picture returned invisibly
  saved <- withVisible(plotAnnotationHeatmap(ac, file = file, clusters = 1))
  expect_false(saved$visible)
  expect_identical(readBin(file, "raw", 8), png_signature)
  expect_identical(unique(saved$value$data$term), hand_ids[c(5, 4, 6)])
  both <- annotationClusters(list(a = hand_result(), b = hand_result(rows = 1:3)))
  scores <- plotClusterScores(both)
  expect_equal(matrix(scores$data$score, ncol = 2), matrix(c(5, 4, NA, 4), 2))
  expect_identical(unique(scores$data$result), c("a", "b"))
  expect_identical(ggplot2::layer_data(scores, 2)$label, c("5.00", "4.00", "-", "4.00"))
  expect_identical(nrow(plotClusterScores(ac, file = file, clusters = 1)$data), 1L)
  # a GSEA result with its NES beside the kappa heatmap, each term's own
  gsea <- annotationClusters(fixture("clusterprofiler_gsearesult.tsv"))
  p <- plotAnnotationHeatmap(gsea, colour = "direction")
  expect_identical(unique(p$data$term), hand_ids[c(5, 4, 6, 1, 2, 3)])
  strip <- ggplot2::layer_data(p, 3)
  rgb <- grDevices::col2rgb(strip$fill)
  expect_identical(rgb["red", ] > rgb["blue", ], gsea$nes[match(unique(p$data$term), gsea$terms$id)] > 0)
  expect_match(p$labels$caption, "^strip: NES of each term, from blue \\(-[0-9.]+\\)\nthrough white \\(0\\) to red")
  expect_match(side_labels_of(p)$label, "\\(3, (up|down|mixed)\\)$")
  # the key runs from -1 to 1 whatever the measure, so the 0..1 measures
  # take its upper half
  jaccard <- plotAnnotationHeatmap(annotationClusters(hand_result(), similarity = "jaccard"))
  for (picture in list(p, jaccard)) {
    fill <- picture$scales$get_scales("fill")
    expect_identical(fill$limits, c(-1, 1))
    expect_identical(fill$map(c(-1, 0, 1)), c("#2166AC", "#F7F7F7", "#B2182B"))
  }
  expect_true(all(jaccard$data$similarity >= 0, na.rm = TRUE))
})

test_that("after clusterStability() the labels give each cluster's stability", {
  ac <- clusterStability(annotationClusters(hand_result()), resamples = 2, nullLists = 0, seed = 1)
  heat <- side_labels_of(plotAnnotationHeatmap(ac))$label
  scores <- side_labels_of(plotClusterScores(ac))$label
  for (labels in list(heat, scores)) {
    expect_match(labels, "\\[stability [01]\\.[0-9]{2}\\]$")
  }
})

test_that("a result with no cluster draws an empty picture with a note", {
  none <- annotationClusters(list(a = hand_result(), b = hand_result()), minSeedSize = 10)
  expect_length(none$clusters, 0)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  for (p in list(plotClusterScores(none), plotAnnotationHeatmap(none))) {
    expect_s3_class(p, "ggplot")
    expect_match(ggplot2::layer_data(p)$label, "^No annotation cluster to draw:")
    expect_no_error(ggplot2::ggplotGrob(p))
  }
})

test_that("the enrichment map's caption counts one term and one cluster in the singular", {
  skip_if_not_installed("igraph")
  one <- annotationClusters(hand_result(rows = 7), minOverlap = 1, minSeedSize = 1,
                            finalGroupMembership = 1)
  caption <- plotEnrichmentMap(one)$labels$caption
  expect_true(startsWith(caption, "1 term, 1 cluster; node area"), info = caption)
})

test_that("pictures check their arguments", {
  ac <- annotationClusters(hand_result())
  cases <- list(
    list("plotEnrichmentMap", list(ac, file = file.path(tempdir(), "map.jpg")), "`file` must be NULL or the path of a .png, .pdf or .svg file"),
    list("plotAnnotationHeatmap", list(ac, file = file.path(tempdir(), "map.jpg")), "`file` must be NULL or the path of a .png, .pdf or .svg file"),
    list("plotEnrichmentMap", list(ac, file = file.path(tempfile(), "map.png")), "existing directory"),
    list("plotEnrichmentMap", list(ac, labels = -1), "`labels` must be NULL, a single whole number >= 0 or the ids or descriptions of terms, not -1."),
    list("plotEnrichmentMap", list(ac, labels = NA_character_), "`labels` must be NULL, a single whole number"),
    list("plotEnrichmentMap", list(ac, clusters = 1.5), "`clusters` must be a single whole number"),
    list("plotEnrichmentMap", list(ac, unclustered = NA), "`unclustered` must be NULL, TRUE or FALSE, not NA."),
    list("plotAnnotationHeatmap", list(ac, clusters = "all"), "`clusters` must be a single whole number"),
    list("plotClusterScores", list(data.frame()), "`x` must be a result of annotationClusters()"),
    list("plotEnrichmentMap", list(ac, colour = "direction"), "`colour = \"direction\"` needs a result with a direction"),
    list("plotAnnotationHeatmap", list(ac, colour = "direction"), "`colour = \"direction\"` needs a result with a direction"),
    list("plotAnnotationHeatmap", list(ac, colour = "rainbow"), "`colour` must be one of \"cluster\" or \"direction\", not \"rainbow\"."),
    list("plotAnnotationHeatmap", list(ac, labels = -1), "`labels` must be a single whole number >= 0"),
    list("plotAnnotationHeatmap", list(ac, labelWidth = 5), "`labelWidth` must be a single whole number >= 10"),
    list("plotClusterScores", list(ac, file = file.path(tempdir(), "scores.jpg")), "`file` must be NULL or the path of a .png, .pdf or .svg file")
  )
  for (case in cases) {
    e <- tryCatch(do.call(case[[1]], case[[2]]), error = identity)
    expect_s3_class(e, "velloria_error")
    expect_true(grepl(case[[3]], conditionMessage(e), fixed = TRUE), info = conditionMessage(e))
    expect_identical(as.character(conditionCall(e)[[1]]), case[[1]])
  }
})
