#' Enrichment map of annotation clusters
#'
#' Draws the terms of [annotationClusters()] as a network, as a ggplot2
#' object: one node per term, its area growing with its number of list
#' genes, and an edge between two terms whose similarity (kappa, or the
#' clustering's measure) reaches the clustering's threshold, wider and
#' darker for higher similarity. The first clusters (at most 12, the
#' colours of the package's palette, chosen to stay apart for
#' common colour-vision deficiencies too) get a colour each: a term takes the
#' colour of the cluster it represents, or else of its best-ranked coloured
#' cluster; lower-ranked clusters and terms in no cluster are grey, drawn
#' beneath the coloured ones. Labels (ggrepel's) sit on boxes tinted with
#' their node's colour beside their nodes, joined to them by short lines,
#' and keep off the coloured clusters' nodes and off one another. The legends give what node
#' size and edges show; the caption counts the terms and clusters, says how
#' many are coloured and what grey means, and counts the terms not drawn.
#' With `colour = "direction"` (a GSEA result) the nodes are coloured by
#' their normalised enrichment score instead, blue for down through white to
#' red for up. The layout is igraph's Fruchterman-Reingold layout, weighted
#' by similarity.
#'
#' The layout uses the random number generator; `seed` fixes it (and the
#' state of the session's generator is restored afterwards), so the same
#' result gives the same picture; ggrepel places the labels under the same
#' seed when the plot is drawn, for the size it is drawn at.
#'
#' @section Which terms are drawn:
#' With `unclustered = NULL` (the default) the map draws what shows the
#' clusters: every term of a cluster; for a result of [functionalChart()]
#' (or a list of them), the terms the chart shows; and the other terms in no
#' cluster only when they are at most as many as the clustered terms, or at
#' most 100, so that a small result is drawn whole while the thousands of
#' tested terms of a chart do not bury its clusters. `TRUE` draws every
#' term, `FALSE` the clustered terms only. The terms that `labels` names are
#' drawn in every case. The terms left out stay in `x`; the caption counts
#' them.
#'
#' @section Labels:
#' `labels = NULL` (the default) labels the representative of each coloured
#' cluster (with `colour = "direction"`, of the first 12 clusters) with its
#' rank and description (and, with `colour = "direction"`, its direction;
#' after [clusterStability()], its stability). A single whole number `n`
#' labels the representatives of the first `n` clusters, coloured or not,
#' and, unless `clusters` says otherwise, colours the first `n` (at most
#' 12); `0` labels none. A character vector labels the terms it names, by
#' id or else by description (`character(0)`: none): a representative with
#' its rank, any other term with its description.
#'
#' @param x An object returned by [annotationClusters()].
#' @param file `NULL` to return the plot, or the path of a `.png`, `.pdf` or
#'   `.svg` file to write it to (its directory must exist); the plot is then
#'   returned invisibly.
#' @param labels What is labelled: `NULL`, a single whole number or a
#'   character vector of term ids or descriptions (see the section Labels).
#' @param unclustered Which terms in no cluster are drawn: `NULL` (the
#'   default; see the section Which terms are drawn), `TRUE` (all) or
#'   `FALSE` (none).
#' @param seed The seed of the layout and of the labels' placement: a single
#'   whole number (as for [set.seed()]).
#' @param main The title.
#' @param colour `"cluster"` (the default) to colour the terms by cluster, or
#'   `"direction"` to colour them by their normalised enrichment score, for a
#'   result with one (see the section Direction of [annotationClusters()]).
#' @param clusters How many clusters, from the first, get a colour: `NULL`
#'   (the default: 12, or `labels` when it is a number) or a whole number;
#'   at most 12 are coloured.
#' @param width,height,res Size in pixels and resolution in pixels per inch of
#'   the file (a PDF or SVG gets `width / res` by `height / res` inches):
#'   finite numbers >= 1, used only with `file`. A file smaller than 8 by 6.4
#'   inches (a journal's column is 3.5 inches wide) gets its text, nodes and
#'   lines shrunk with the square root of its size, and the labels of
#'   clusters give their rank only, named by a key in the caption.
#' @return A ggplot2 object (invisibly when written to `file`), which draws
#'   when printed and takes `+` like any other: themes, scales, titles,
#'   facets, patchwork. Its `$data` holds one row per node drawn: `id`,
#'   `description`, `x` and `y` (the layout, within -1 and 1), `cluster`
#'   (the term's best-ranked cluster, `NA` for none), `coloured` (the cluster
#'   whose colour the node takes, `NA` for grey), `fill` (its colour),
#'   `genes` (its number of list genes), `nes` (with `colour =
#'   "direction"`) and `label` (its label, `""` for none). The nodes are
#'   filled by the discrete column `group` (`"1"`, `"2"`, ... and `"other"`),
#'   so `+ scale_fill_manual()` recolours them; the edges are the first
#'   layer, whose data hold `from`, `to` (ids), `x`, `y`, `xend`, `yend` and
#'   `similarity`.
#' @section Errors:
#' An error of class `velloria_error` when the igraph package is not
#' installed (the message says how to install it), when `x` is not a result
#' of [annotationClusters()], when `labels` is none of its forms or names a
#' term that `x` does not hold, when `clusters` is not NULL or a count, when
#' `unclustered` is not NULL, TRUE or FALSE, when `seed` is not a whole
#' number, when `colour` is not one of its choices or is `"direction"` for a
#' result without a direction, or when `file` is not a `.png`, `.pdf` or
#' `.svg` path in an existing directory (or, with `file`, a size is not a
#' finite number >= 1).
#' @seealso [cytoscapeTables()] for the same network in Cytoscape,
#'   [annotationReport()] for it in an interactive page,
#'   [plotAnnotationHeatmap()].
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' if (requireNamespace("igraph", quietly = TRUE)) {
#'   map <- plotEnrichmentMap(ac, labels = 8)
#'   head(map$data)
#'   # a ggplot: restyle it, or save it as any other
#'   map + ggplot2::labs(title = "GO example") +
#'     ggplot2::theme(legend.position = "none")
#'   png_file <- file.path(tempdir(), "go-map.png")
#'   plotEnrichmentMap(ac, file = png_file, width = 1200, height = 1000)
#'
#'   # label the terms of your choice, by id or description
#'   plotEnrichmentMap(ac, labels = c("GO:0008203", "response to virus"))
#'
#'   # a GSEA result, coloured by the direction of each term
#'   gsea <- res
#'   gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
#'   plotEnrichmentMap(annotationClusters(gsea), colour = "direction",
#'                     file = file.path(tempdir(), "go-map-direction.png"))
#' }
#' @importFrom ggplot2 .data
#' @export
plotEnrichmentMap <- function(x, file = NULL, labels = NULL, unclustered = NULL,
                              seed = 1, main = "Enrichment map",
                              colour = c("cluster", "direction"), clusters = NULL,
                              width = 2000, height = 1600, res = 150) {
  env <- environment()
  check_annotation(x, env)
  labels <- check_map_labels(labels, x, env)
  if (!is.null(clusters)) clusters <- check_count(clusters, "clusters", env)
  unclustered <- check_flag(unclustered, "unclustered", env, null = TRUE)
  seed <- check_seed(seed, env, null = FALSE)
  colour <- check_colour(colour, x, env)
  check_picture_file(file, width, height, res, env)
  need_igraph("plotEnrichmentMap()", env)
  model <- map_model(x, labels, colour, unclustered, seed, clusters)
  plot <- map_plot(x, model, colour, main, seed, map_scale(file, width, height, res))
  save_picture(plot, file, width, height, res, env)
}

# How much smaller than at full size (8 x 6.4 inches and up) the map's text
# and nodes are drawn into `file`: with the square root of the size, so that
# a journal's column (3.5 inches wide) gets 7 pt text; on a device, 1.
map_scale <- function(file, width, height, res) {
  if (is.null(file)) return(1)
  sqrt(min(1, width / res / 8, height / res / 6.4))
}

# `colour` of a picture: "cluster", or "direction" for a result with NES.
check_colour <- function(colour, x, env) {
  colour <- check_choice(colour, "colour", c("cluster", "direction"), env)
  if (colour == "direction" && is.null(x$nes)) {
    abort(paste0("`colour = \"direction\"` needs a result with a direction for each ",
                 "term (a column NES, or enrichmentScore or ES); `x` has none."), env = env)
  }
  colour
}

# `labels` of the map: NULL, a count, or the ids of the terms named (by id,
# or else by description).
check_map_labels <- function(labels, x, env) {
  if (is.null(labels)) return(NULL)
  if (is.character(labels) && !anyNA(labels)) {
    ids <- x$terms$id
    rows <- match(labels, ids)
    rows[is.na(rows)] <- match(labels[is.na(rows)], x$terms$description)
    if (anyNA(rows)) {
      abort("`labels` names %s that `x` does not hold (by id or description): %s.",
            by_count(sum(is.na(rows)), "a term", "terms"), name_list(labels[is.na(rows)]),
            env = env)
    }
    return(unique(ids[rows]))
  }
  if (!is.numeric(labels) || length(labels) != 1L || is.na(labels) || labels < 0 ||
      labels != trunc(labels) || labels > .Machine$integer.max) {
    abort(paste("`labels` must be NULL, a single whole number >= 0 or the ids or",
                "descriptions of terms, not %s."), describe(labels), env = env)
  }
  as.integer(labels)
}

# What the enrichment map shows, for plotEnrichmentMap() and the report
# alike, so that both draw the same picture: the terms drawn (`nodes`, rows
# of x$terms; `hidden`, how many are not), the links among them (`links`,
# and `from` and `to` as positions in `nodes`), the layout `xy`, each
# node's `size` (a symbol scale, 0.5 to 3, whose area grows with the list
# genes) and `fill`, each term's best-ranked cluster (`best`, all terms) and
# the cluster whose colour it takes (`coloured`, all terms), the clusters
# coloured (`shown`; with colour = "direction", those labelled by rank) and
# their `colours`, the terms labelled (`labelled`, rows of x$terms, and
# their `labelText` and `labelRank`, the cluster a label names by its rank
# or NA), and `nesTop`, the NES at either end of the direction
# colours. `labels` and `unclustered` as plotEnrichmentMap() takes them
# once checked; `clusters`: how many get a colour (NULL: see there).
map_model <- function(x, labels, colour, unclustered, seed, clusters = NULL) {
  n_terms <- nrow(x$terms)
  n_clusters <- length(x$clusters)
  membership <- term_clusters(x)
  best <- vapply(membership, function(k) if (length(k)) k[[1L]] else NA_integer_, 0L)
  palette_size <- length(cluster_palette)
  by_rank <- is.numeric(labels)
  coloured_count <- if (colour == "cluster") {
    min(clusters %||% if (by_rank) labels else palette_size, palette_size, n_clusters)
  } else 0L
  # the clusters whose representatives are labelled with their rank
  ranked <- seq_len(if (by_rank) min(labels, n_clusters)
                    else if (is.null(labels)) {
                      if (colour == "cluster") coloured_count else min(palette_size, n_clusters)
                    } else 0L)
  chosen <- if (is.character(labels)) match(labels, x$terms$id) else integer()
  label_rows <- c(x$representative[ranked], chosen)
  keep <- !duplicated(label_rows)
  labelled <- label_rows[keep]
  label_rank <- c(ranked, match(chosen, x$representative))[keep]

  nodes <- which(map_terms(x, best, unclustered) | seq_len(n_terms) %in% labelled)
  links <- x$links[x$links$from %in% nodes & x$links$to %in% nodes, , drop = FALSE]
  from <- match(links$from, nodes)
  to <- match(links$to, nodes)
  xy <- map_layout(length(nodes), from, to, links[[3L]], seed)

  shown <- if (colour == "cluster") seq_len(coloured_count) else ranked
  # a representative takes the colour of the cluster it represents, so that
  # its label and node match; other terms that of their best-ranked cluster
  coloured <- rep(NA_integer_, n_terms)
  nes_top <- NULL
  if (colour == "cluster") {
    colours <- cluster_colours(length(shown))
    coloured <- ifelse(best %in% shown, best, NA_integer_)
    coloured[rev(x$representative[shown])] <- rev(shown)
    fill <- ifelse(is.na(coloured[nodes]), other_colour, colours[coloured[nodes]])
  } else {
    scale <- nes_colours(x$nes)
    fill <- scale$fill[nodes]
    nes_top <- scale$top
    colours <- rep("grey30", length(shown))
  }
  text <- shorten(x$terms$description[labelled], 40L)
  ranks <- !is.na(label_rank)
  text[ranks] <- sprintf("%d  %s", label_rank[ranks], text[ranks])
  if (colour == "direction") {
    text[ranks] <- sprintf("%s (%s)", text[ranks], x$direction[label_rank[ranks]])
  }
  text[ranks] <- paste0(text[ranks], stability_label(x, label_rank[ranks], " "))
  genes <- x$terms$nGenes[nodes]
  list(nodes = nodes, hidden = n_terms - length(nodes), links = links, from = from, to = to,
       xy = xy, best = best, coloured = coloured, shown = shown, colours = colours,
       fill = fill, nesTop = nes_top, labelled = labelled, labelText = text, labelRank = label_rank,
       size = 0.5 + 2.5 * sqrt(genes / max(genes, 1L)))
}

# Which terms the map draws (a logical per term): all (`unclustered =
# TRUE`), the clustered ones (FALSE), or (NULL) the clustered ones, the
# terms that the charts clustered show, and the other terms in no cluster
# when they are at most as many as the clustered ones or at most 100.
map_terms <- function(x, best, unclustered) {
  clustered <- !is.na(best)
  if (isTRUE(unclustered)) return(rep(TRUE, length(best)))
  if (isFALSE(unclustered)) return(clustered)
  in_chart <- x$terms$id %in% unlist(lapply(x$charts, `[[`, "shown"), use.names = FALSE)
  others <- sum(!clustered & !in_chart)
  if (others <= max(sum(clustered), 100L)) return(rep(TRUE, length(best)))
  clustered | in_chart
}

# Stops, naming `caller`, when igraph, which lays the map out, is missing.
need_igraph <- function(caller, env) {
  if (!requireNamespace("igraph", quietly = TRUE)) {
    abort(paste0("%s lays the map out with the igraph package, which is not installed: ",
                 "install.packages(\"igraph\"), or on Debian apt-get install r-cran-igraph."),
          caller, env = env)
  }
}

# Each term's colour by its normalised enrichment score, from blue (the most
# negative, in size, of the scores) through white (0) to red; grey where
# the score is missing. `top`: the score at either end.
nes_colours <- function(nes) {
  top <- max(abs(nes), na.rm = TRUE)
  if (!is.finite(top) || top == 0) top <- 1
  ramp <- nes_ramp()
  level <- 1L + round(50 * (pmin(pmax(nes / top, -1), 1) + 1))
  list(fill = ifelse(is.na(nes), other_colour, ramp[level]), top = top)
}

nes_ramp <- function() grDevices::colorRampPalette(c("#2166AC", "#F7F7F7", "#B2182B"))(101)

# Node positions scaled into [-1, 1], from igraph's Fruchterman-Reingold
# layout under a fixed seed, weighted by the links' `similarity`. igraph
# approximates the repulsion on a grid from 1,000 nodes on, which piles a
# chart's clustered terms into the middle while its unlinked ones take the
# rim; the exact layout costs 1.6 s for 1,400 nodes, 11 s for 3,600, so the
# grid stays only beyond 2,000.
map_layout <- function(n, from, to, similarity, seed) {
  if (n == 0L) return(matrix(0, 0L, 2L))
  if (n == 1L) return(matrix(0, 1L, 2L))
  restore <- keep_random_state()
  on.exit(restore())
  set.seed(seed)
  graph <- igraph::make_empty_graph(n, directed = FALSE)
  graph <- igraph::add_edges(graph, as.vector(rbind(from, to)))
  weights <- if (length(similarity)) pmax(similarity, 0.01)
  xy <- igraph::layout_with_fr(graph, weights = weights, grid = if (n > 2000L) "grid" else "nogrid")
  centre <- (apply(xy, 2L, max) + apply(xy, 2L, min)) / 2
  spread <- max(apply(xy, 2L, function(v) diff(range(v))), 1e-9) / 2
  sweep(xy, 2L, centre) / spread
}

# The ggplot of the map `model` (map_model()'s): edges, then the grey nodes,
# then the coloured ones on top (the largest first in each, so that small
# nodes stay visible), then the labels, placed by ggrepel under `seed`.
# Text, nodes and lines are `s` times their size at full scale.
map_plot <- function(x, model, colour, main, seed, s = 1) {
  nodes <- map_nodes(x, model, colour)
  edges <- map_edges(x, model)
  threshold <- x$parameters$kappaThreshold
  measure <- similarity_label(x)
  front <- if (colour == "cluster") !is.na(nodes$coloured) else !is.na(nodes$cluster)
  by_size <- function(rows) nodes[rows[order(-nodes$genes[rows])], , drop = FALSE]
  point <- function(data, outline, stroke) {
    ggplot2::geom_point(data = data, ggplot2::aes(size = .data$genes, fill = .data[[fill_by]]),
                        shape = 21, colour = outline, stroke = stroke * s)
  }
  fill_by <- if (colour == "cluster") "group" else "nes"
  # similarities beyond the scale (kappa reaches 1 at most) drawn as its ends
  span <- c(threshold, max(1, threshold + 0.1))
  edges$similarity <- pmin(pmax(edges$similarity, span[[1L]]), span[[2L]])
  similarity_scale <- list(name = paste0(measure, " (edges)"), limits = span,
                           breaks = similarity_breaks(threshold))
  plot <- ggplot2::ggplot(nodes, ggplot2::aes(x = .data$x, y = .data$y)) +
    ggplot2::geom_segment(data = edges, ggplot2::aes(xend = .data$xend, yend = .data$yend,
                                                     linewidth = .data$similarity,
                                                     alpha = .data$similarity),
                          colour = "grey30", lineend = "round") +
    point(by_size(which(!front)), "grey55", 0.25) +
    point(by_size(which(front)), "grey15", 0.45) +
    do.call(ggplot2::scale_linewidth, c(similarity_scale, list(range = c(0.15, 1.1) * s))) +
    do.call(ggplot2::scale_alpha, c(similarity_scale, list(range = c(0.12, 0.5)))) +
    ggplot2::scale_size(name = "list genes", range = node_size_range * s,
                        limits = c(0, max(nodes$genes, 1L)),
                        breaks = gene_breaks(max(nodes$genes, 1L))) +
    map_labels(nodes, model, front, seed, s) +
    ggplot2::coord_cartesian(xlim = c(-1.08, 1.08), ylim = c(-1.08, 1.08), expand = FALSE) +
    ggplot2::labs(title = main, subtitle = if (!length(x$clusters))
                    "No annotation cluster: the clustering found none; unclusteredTerms() lists the terms.",
                  caption = map_caption(x, model, colour, small = s < 1)) +
    ggplot2::theme_void(base_size = 11 * s) +
    ggplot2::theme(plot.title = ggplot2::element_text(face = "bold", hjust = 0.5),
                   plot.subtitle = ggplot2::element_text(hjust = 0.5, colour = "grey30"),
                   plot.caption = ggplot2::element_text(hjust = 0, colour = "grey25", size = 8.5 * s,
                                                        lineheight = 1.1),
                   plot.caption.position = "plot",
                   legend.position = "bottom", legend.box = if (s < 1) "vertical" else "horizontal",
                   legend.title.align = 0, legend.spacing.x = ggplot2::unit(8 * s, "pt"),
                   legend.spacing.y = ggplot2::unit(0, "pt"),
                   legend.margin = ggplot2::margin(1, 4, 1, 4) * s,
                   legend.box.spacing = ggplot2::unit(4 * s, "pt"),
                   legend.title = ggplot2::element_text(size = 9 * s),
                   legend.text = ggplot2::element_text(size = 8 * s),
                   plot.margin = ggplot2::margin(8, 8, 8, 8) * s,
                   plot.background = ggplot2::element_rect(fill = "white", colour = NA))
  if (colour == "cluster") {
    plot <- plot + ggplot2::scale_fill_manual(
      values = stats::setNames(c(model$colours, other_colour), c(as.character(model$shown), "other")),
      guide = "none")
  } else {
    top <- model$nesTop
    plot <- plot + ggplot2::scale_fill_gradientn(
      name = "NES", colours = nes_ramp(), limits = c(-top, top), na.value = other_colour,
      oob = function(v, range, ...) pmin(pmax(v, range[[1L]]), range[[2L]]),
      guide = ggplot2::guide_colourbar(barheight = 0.6 * s, barwidth = 6 * s, title.vjust = 0.8))
  }
  if (!length(model$nodes)) {
    plot <- plot + ggplot2::annotate("text", x = 0, y = 0, label = "No term to draw.",
                                     colour = "grey30")
  }
  plot
}

# The map's nodes as a data frame: see the return value of plotEnrichmentMap().
map_nodes <- function(x, model, colour) {
  rows <- model$nodes
  coloured <- model$coloured[rows]
  nodes <- data.frame(id = x$terms$id[rows], description = x$terms$description[rows],
                      x = model$xy[, 1L], y = model$xy[, 2L], cluster = model$best[rows],
                      coloured = coloured, fill = model$fill, genes = x$terms$nGenes[rows],
                      stringsAsFactors = FALSE)
  if (colour == "direction") nodes$nes <- x$nes[rows]
  nodes$group <- factor(ifelse(is.na(coloured), "other", coloured),
                        levels = c(as.character(model$shown), "other"))
  nodes$label <- rep("", nrow(nodes))
  at <- match(model$labelled, rows)
  nodes$label[at] <- printable(model$labelText)
  rownames(nodes) <- NULL
  nodes
}

# The links between drawn terms as segments, with the terms' ids.
map_edges <- function(x, model) {
  xy <- model$xy
  data.frame(from = x$terms$id[model$nodes[model$from]], to = x$terms$id[model$nodes[model$to]],
             x = xy[model$from, 1L], y = xy[model$from, 2L],
             xend = xy[model$to, 1L], yend = xy[model$to, 2L],
             similarity = model$links[[3L]], stringsAsFactors = FALSE)
}

# The labels, by ggrepel: the labelled nodes with their text, and the nodes
# in `front` (the coloured ones) with none, so that the labels keep off
# those nodes too. `point.size` is each node's drawn size (what scale_size()
# above makes of its genes), for ggrepel to keep clear of the whole circle.
map_labels <- function(nodes, model, front, seed, s) {
  data <- nodes[nzchar(nodes$label) | front, , drop = FALSE]
  range <- node_size_range * s
  data$pointSize <- range[[1L]] + diff(range) * sqrt(data$genes / max(nodes$genes, 1L))
  # labelled nodes first, so that the repel points come after the labels
  data <- data[order(!nzchar(data$label)), , drop = FALSE]
  data$labelFill <- label_fill(data)
  # a small picture has no room for a dozen descriptions: a cluster's label
  # gives its rank, which the caption's key names; other labels take two
  # lines, to fit between the nodes
  if (s < 1) {
    rows <- model$nodes[match(data$id, nodes$id)]
    rank <- model$labelRank[match(rows, model$labelled)]
    data$label <- ifelse(is.na(rank), wrap_label(data$label, 26L), as.character(rank))
  }
  ggrepel::geom_label_repel(
    data = data, ggplot2::aes(label = .data$label, point.size = .data$pointSize),
    fill = data$labelFill, colour = "grey10", size = 2.9 * s, label.size = 0.2 * s,
    label.padding = ggplot2::unit(0.15 * s, "lines"), label.r = ggplot2::unit(0.1 * s, "lines"),
    box.padding = 0.3 * s, point.padding = 0.15 * s, min.segment.length = 0.3 * s,
    segment.colour = "grey20", segment.size = 0.35 * s, force = 1.5, force_pull = 1.5,
    max.overlaps = Inf, max.time = 2, max.iter = 20000, seed = seed, show.legend = FALSE,
    inherit.aes = TRUE)
}

# The diameters of the smallest and the largest nodes, in mm at full scale.
node_size_range <- c(1, 6)

# A label's fill: a light tint of its node's colour, or white for nodes
# coloured by direction (whose colours say no cluster).
label_fill <- function(data) {
  if (is.null(data$nes)) tint(data$fill) else rep("white", nrow(data))
}

# "1,396 terms, 148 clusters (the first 12 coloured); node area: list genes;
# colour: cluster (grey: lower-ranked or none); edges: kappa >= 0.5; 2,241
# other terms not drawn (unclustered = TRUE draws them)", its parts joined
# into lines of at most 100 characters (80 in a `small` picture, which adds
# the key of the clusters its labels number).
map_caption <- function(x, model, colour, small = FALSE) {
  n_shown <- length(model$shown)
  counts <- sprintf("%s, %s", count_of(length(model$nodes), "term"),
                    count_of(length(x$clusters), "cluster"))
  if (colour == "cluster") {
    fewer <- n_shown < length(x$clusters)
    parts <- c(paste0(counts, if (fewer) sprintf(" (the first %d coloured)", n_shown)),
               "node area: list genes",
               sprintf("colour: cluster (grey: %s)", if (fewer) "lower-ranked or none" else "none"))
  } else {
    parts <- c(counts, "node area: list genes",
               sprintf("colour: NES from blue (%s) to red (%s)",
                       format(-model$nesTop, digits = 2), format(model$nesTop, digits = 2)))
  }
  parts <- c(parts, sprintf("edges: %s >= %s", similarity_label(x),
                            format(x$parameters$kappaThreshold)))
  if (model$hidden) {
    parts <- c(parts, sprintf("%s not drawn (unclustered = TRUE draws them)",
                              count_of(model$hidden, "other term")))
  }
  lines <- join_parts(parts, if (small) 80L else 100L)
  ranked <- !is.na(model$labelRank)
  if (small && any(ranked)) {
    # the key of the labels that give a rank only: "3 regulation of DNA repair"
    key <- sub("^(\\d+)  ", "\\1 ", model$labelText[ranked])
    lines <- c(lines, join_parts(key, 80L))
  }
  paste(lines, collapse = "\n")
}

# Parts of a text joined by "; " into lines of at most `room` characters
# (a part longer than that stands alone), in order.
join_parts <- function(parts, room) {
  lines <- character(0)
  for (part in parts) {
    last <- length(lines)
    joined <- if (last) paste(lines[[last]], part, sep = "; ")
    if (last && nchar(joined) <= room) lines[[last]] <- joined else lines <- c(lines, part)
  }
  lines
}

# Legend breaks of the edges: the threshold, 1 and a round value between.
similarity_breaks <- function(threshold) {
  unique(signif(c(threshold, (threshold + 1) / 2, 1), 2))
}

# Legend breaks of the node sizes: a few round counts from 1 to `top`.
gene_breaks <- function(top) {
  breaks <- pretty(c(1, top), 3L)
  breaks <- breaks[breaks >= 1 & breaks <= top]
  if (!length(breaks)) top else breaks
}
