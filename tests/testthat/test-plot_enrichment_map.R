# The enrichment map as a ggplot: which terms it draws, which it labels,
# their colours, what ggrepel is given to place the labels, and how it
# looks (vdiffr snapshots of small fixtures).

# A chart of 135 tested terms: four near-identical sets make one cluster,
# C1 is significant (shown by the chart) but alone, and 130 sets hold one
# list gene each and nothing else of the list (tested, not shown).
small_chart <- function() {
  genes <- sprintf("G%04d", 1:3000)
  core <- genes[1:12]
  sets <- c(setNames(lapply(1:4, function(i) c(core[-i], genes[2000 + i])), sprintf("A%d", 1:4)),
            list(C1 = genes[20:26]),
            setNames(lapply(1:130, function(i) c(genes[(i %% 40) + 1], genes[100 + (i - 1) * 15 + 1:15])),
                     sprintf("B%03d", 1:130)))
  suppressMessages(annotationClusters(functionalChart(genes[1:40], sets, universe = genes)))
}

label_layer <- function(plot) {
  Filter(function(layer) inherits(layer$geom, "GeomLabelRepel"), plot$layers)[[1]]
}

labelled_ids <- function(plot) plot$data$id[nzchar(plot$data$label)]

test_that("the map draws the clusters, the chart's shown terms and few enough others", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(hand_result())
  chart <- small_chart()
  cases <- list(
    list(ac, NULL, hand_ids),             # 1 unclustered term of 7: all drawn
    list(ac, FALSE, hand_ids[1:6]),
    list(ac, TRUE, hand_ids),
    list(chart, NULL, c("A1", "A2", "A3", "A4", "C1")),
    list(chart, FALSE, c("A1", "A2", "A3", "A4")),
    list(chart, TRUE, chart$terms$id))
  for (case in cases) {
    drawn <- plotEnrichmentMap(case[[1]], unclustered = case[[2]])$data$id
    expect_setequal(drawn, case[[3]])
  }
  # the caption counts the terms left out and says how to draw them
  caption <- plotEnrichmentMap(chart)$labels$caption
  expect_match(caption, "5 terms, 1 cluster; node area: list genes", fixed = TRUE)
  expect_match(caption, "130 other terms not drawn (unclustered = TRUE draws them)", fixed = TRUE)
  expect_false(grepl("not drawn", plotEnrichmentMap(chart, unclustered = TRUE)$labels$caption))
  # a term named in `labels` is drawn whatever `unclustered` says
  with_b <- plotEnrichmentMap(chart, unclustered = FALSE, labels = "B007")
  expect_setequal(with_b$data$id, c("A1", "A2", "A3", "A4", "B007"))
  expect_identical(labelled_ids(with_b), "B007")
  # unclustered results (no chart) beyond 100 other terms draw the clusters only
  extra <- data.frame(term = sprintf("X%03d", 1:120), name = "alone", p = 0.01,
                      members = sprintf("U%03d,V%03d,W%03d", 1:120, 1:120, 1:120))
  big <- annotationClusters(readEnrichment(rbind(hand_table(hand_p, seq_along(hand_ids), hand_genes), extra),
                                           id = "term", description = "name", pValue = "p",
                                           genes = "members", sep = ","))
  expect_setequal(plotEnrichmentMap(big)$data$id, hand_ids[1:6])
  # with nothing to draw, an empty map that says why
  none <- annotationClusters(hand_result(), minSeedSize = 10)
  empty <- plotEnrichmentMap(none, unclustered = FALSE)
  expect_identical(nrow(empty$data), 0L)
  expect_match(empty$labels$subtitle, "No annotation cluster", fixed = TRUE)
  expect_no_error(ggplot2::ggplot_build(empty))
})

test_that("the map labels the representatives, the first n clusters or the terms named", {
  skip_if_not_installed("igraph")
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  reps <- go$terms$id[go$representative]
  cases <- list(
    list(list(), reps[1:12], 12L),
    list(list(labels = 5), reps[1:5], 5L),
    list(list(labels = 5, clusters = 8), reps[1:5], 8L),
    list(list(labels = 15), reps[1:15], 12L),
    list(list(clusters = 3), reps[1:3], 3L),
    list(list(labels = 0), character(0), 0L),
    list(list(labels = character(0)), character(0), 12L),
    list(list(labels = c("GO:0009615", "cholesterol metabolic process")),
         c("GO:0009615", "GO:0008203"), 12L))
  for (case in cases) {
    map <- do.call(plotEnrichmentMap, c(list(go), case[[1]]))
    expect_setequal(labelled_ids(map), case[[2]])
    expect_identical(sum(!is.na(unique(map$data$coloured))), case[[3]], info = deparse(case[[1]]))
  }
  other <- setdiff(seq_len(nrow(go$terms)), go$representative)[[1]]
  map <- plotEnrichmentMap(go, labels = c(reps[[2]], go$terms$description[[other]]))
  text <- map$data$label[match(c(reps[[2]], go$terms$id[[other]]), map$data$id)]
  # a representative with its rank, another term with its description
  expect_identical(text, c(sprintf("2  %s", go$terms$description[go$representative[2]]),
                           go$terms$description[[other]]))
  e <- tryCatch(plotEnrichmentMap(go, labels = c("GO:0009615", "no such term")), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "`labels` names a term that `x` does not hold (by id or description): \"no such term\".",
               fixed = TRUE)
})

test_that("the coloured clusters are drawn on top, and the labels keep off their nodes", {
  skip_if_not_installed("igraph")
  go <- annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                          pValue = "pValue", genes = goGenes))
  map <- plotEnrichmentMap(go)
  nodes <- map$data
  coloured <- !is.na(nodes$coloured)
  expect_identical(nodes$fill[coloured], velloria:::cluster_colours(12)[nodes$coloured[coloured]])
  expect_true(all(nodes$fill[!coloured] == velloria:::other_colour))
  expect_identical(as.character(nodes$group), ifelse(coloured, nodes$coloured, "other"))
  # layers: edges, grey nodes, coloured nodes (each largest first), labels
  points <- Filter(function(layer) inherits(layer$geom, "GeomPoint"), map$layers)
  expect_length(points, 2)
  expect_setequal(points[[1]]$data$id, nodes$id[!coloured])
  expect_setequal(points[[2]]$data$id, nodes$id[coloured])
  expect_false(is.unsorted(rev(points[[2]]$data$genes)))
  expect_identical(nrow(map$layers[[1]]$data), nrow(go$links))
  # ggrepel gets every coloured node as a point to keep off (those without a
  # label have an empty one), at its drawn size, and the labels first
  labels <- label_layer(map)
  expect_setequal(labels$data$id, union(nodes$id[coloured], labelled_ids(map)))
  expect_identical(labels$data$label[labels$data$id %in% labelled_ids(map)] != "", rep(TRUE, 12))
  expect_false(is.unsorted(!nzchar(labels$data$label)))
  size <- ggplot2::ggplot_build(map)$data[[3]]$size
  drawn_size <- size[match(labels$data$id[labels$data$id %in% points[[2]]$data$id], points[[2]]$data$id)]
  expect_equal(labels$data$pointSize[labels$data$id %in% points[[2]]$data$id], drawn_size)
  expect_true(is.infinite(labels$geom_params$max.overlaps))
  # each label's box is a tint of its node's colour
  expect_identical(labels$aes_params$fill, velloria:::tint(labels$data$fill))
})

test_that("the map is a ggplot that takes + and saves to PNG, PDF and SVG", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(hand_result())
  map <- plotEnrichmentMap(ac)
  expect_s3_class(map, "ggplot")
  expect_s3_class(map + ggplot2::labs(title = "mine") + ggplot2::theme(legend.position = "none"), "ggplot")
  expect_identical((map + ggplot2::labs(title = "mine"))$labels$title, "mine")
  if (requireNamespace("patchwork", quietly = TRUE)) {
    expect_s3_class(patchwork::wrap_plots(map, map), "patchwork")
  }
  expect_no_error(ggplot2::ggplot_build(map + ggplot2::facet_wrap(~ is.na(cluster))))
  types <- c(png = unname(capabilities("png")), pdf = TRUE, svg = unname(capabilities("cairo")))
  magic <- list(png = as.raw(c(0x89, 0x50, 0x4e, 0x47)), pdf = charToRaw("%PDF"), svg = charToRaw("<?xm"))
  for (type in names(types)[types]) {
    file <- tempfile(fileext = paste0(".", type))
    saved <- withVisible(plotEnrichmentMap(ac, file = file, width = 600, height = 500))
    expect_false(saved$visible)
    expect_identical(saved$value$data, map$data)
    expect_identical(readBin(file, "raw", 4), magic[[type]], info = type)
    unlink(file)
  }
})

test_that("a small picture numbers the clusters' labels and names them in the caption", {
  skip_if_not_installed("igraph")
  ac <- annotationClusters(hand_result())
  small <- velloria:::map_plot(ac, velloria:::map_model(ac, NULL, "cluster", NULL, 1),
                               "cluster", "Enrichment map", 1, s = 0.6)
  labels <- label_layer(small)$data
  expect_setequal(labels$label[nzchar(labels$label)], c("1", "2"))
  expect_match(small$labels$caption, "\n1 cytoplasmic translation; 2 apoptotic process$")
  expect_identical(velloria:::map_scale(NULL, 100, 100, 100), 1)
  expect_identical(velloria:::map_scale("a.png", 2000, 1600, 150), 1)
  expect_equal(velloria:::map_scale("a.png", 525, 525, 150), sqrt(3.5 / 8))
})

test_that("the map looks as it did", {
  skip_if_not_installed("igraph")
  skip_if_not_installed("vdiffr")
  ac <- annotationClusters(hand_result())
  vdiffr::expect_doppelganger("hand clusters", plotEnrichmentMap(ac))
  gsea <- annotationClusters(fixture("clusterprofiler_gsearesult.tsv"))
  vdiffr::expect_doppelganger("hand direction", plotEnrichmentMap(gsea, colour = "direction"))
  one <- annotationClusters(hand_result(rows = 4:7))
  vdiffr::expect_doppelganger("one cluster", plotEnrichmentMap(one, labels = c("GO:0006096", "translation")))
  none <- annotationClusters(hand_result(), minSeedSize = 10)
  vdiffr::expect_doppelganger("no cluster", plotEnrichmentMap(none))
})
