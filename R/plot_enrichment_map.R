#' Enrichment map of annotation clusters
#'
#' Draws the terms of [annotationClusters()] as a network: one node per
#' term, its area proportional to its number of list genes and its colour
#' that of the cluster it represents, or else of its best-ranked cluster
#' (grey for terms in no cluster); an edge
#' joins two terms whose kappa reaches the clustering's threshold, wider for
#' higher kappa. The first clusters (at most `labels`, and at most 12, the
#' colours that stay apart) get a colour each and their representative
#' term labelled with the rank and description (and, after
#' [clusterStability()], the cluster's stability); lower-ranked clusters are
#' drawn grey and unlabelled, and the caption says how many are shown. With
#' `colour = "direction"` (a GSEA result) the nodes are coloured by their
#' normalised enrichment score instead, blue for down through white to red
#' for up, and the representatives of the first `labels` clusters are
#' labelled. The layout is igraph's
#' Fruchterman-Reingold layout, weighted by kappa, drawn with base graphics on
#' the current device or into a PNG or PDF file.
#'
#' The layout uses the random number generator; `seed` fixes it (and the
#' state of the session's generator is restored afterwards), so the same
#' result gives the same picture.
#'
#' @param x An object returned by [annotationClusters()].
#' @param file `NULL` to draw on the current device, or the path of a `.png`
#'   or `.pdf` file to write (its directory must exist).
#' @param labels How many clusters, from the first, get their representative
#'   term labelled (and, by cluster, a colour: at most 12).
#' @param colour `"cluster"` (the default) to colour the terms by cluster, or
#'   `"direction"` to colour them by their normalised enrichment score, for a
#'   result with one (see the section Direction of [annotationClusters()]).
#' @param unclustered Whether terms in no cluster are drawn.
#' @param seed The seed of the layout: a single whole number (as for
#'   [set.seed()]).
#' @param main The title.
#' @param width,height,res Size in pixels and resolution in pixels per inch of
#'   the file (a PDF gets `width / res` by `height / res` inches): finite
#'   numbers >= 1, used only with `file`.
#' @return Invisibly, a data frame with one row per node drawn: `id`, `x`,
#'   `y` (the layout), `cluster` (best rank, `NA` for none) and `fill` (its
#'   colour).
#' @section Errors:
#' An error of class `velloria_error` when the igraph package is not
#' installed (the message says how to install it), when `x` is not a result
#' of [annotationClusters()], when `labels` is not a count, when `seed` is
#' not a whole number, when `colour` is not one of its choices or is
#' `"direction"` for a result without a direction, or when `file` is not a
#' `.png` or `.pdf` path in an existing directory (or, with `file`, a size is
#' not a finite number >= 1).
#' @seealso [cytoscapeTables()] for the same network in Cytoscape,
#'   [plotAnnotationHeatmap()].
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' if (requireNamespace("igraph", quietly = TRUE)) {
#'   png_file <- file.path(tempdir(), "go-map.png")
#'   plotEnrichmentMap(ac, file = png_file, labels = 8)
#'   file.exists(png_file)
#'
#'   # a GSEA result, coloured by the direction of each term
#'   gsea <- res
#'   gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
#'   plotEnrichmentMap(annotationClusters(gsea), colour = "direction",
#'                     file = file.path(tempdir(), "go-map-direction.png"))
#' }
#' @export
plotEnrichmentMap <- function(x, file = NULL, labels = 12, unclustered = TRUE,
                              seed = 1, main = "Enrichment map",
                              colour = c("cluster", "direction"),
                              width = 2000, height = 1600, res = 150) {
  env <- environment()
  check_annotation(x, env)
  labels <- check_count(labels, "labels")
  seed <- check_seed(seed, env, null = FALSE)
  colour <- check_colour(colour, x, env)
  need_igraph("plotEnrichmentMap()", env)
  model <- map_model(x, labels, colour, unclustered, seed)
  nodes <- model$nodes
  links <- model$links
  from <- model$from
  to <- model$to
  xy <- model$xy
  shown <- model$shown
  colours <- model$colours
  fill <- model$fill
  best <- model$best

  device <- open_device(file, width, height, res, env)
  on.exit(dev_close(device), add = TRUE)
  if (colour == "cluster") {
    caption <- sprintf(paste0("%s, %s%s; node area: list genes; colour: cluster ",
                              "(grey: %s); edges: %s >= %s"),
                       count_of(length(nodes), "term"), count_of(length(x$clusters), "cluster"),
                       if (length(shown) < length(x$clusters))
                         sprintf(" (the first %d coloured and labelled)", length(shown)) else "",
                       if (length(shown) < length(x$clusters)) "lower-ranked or none" else "none",
                       similarity_label(x), format(x$parameters$kappaThreshold))
  } else {
    caption <- sprintf(paste0("%s, %s (the first %d labelled); node area: ",
                              "list genes; colour: NES from blue (%s) to red (%s); ",
                              "edges: %s >= %s"),
                       count_of(length(nodes), "term"), count_of(length(x$clusters), "cluster"),
                       length(shown),
                       format(-model$nesTop, digits = 2), format(model$nesTop, digits = 2),
                       similarity_label(x), format(x$parameters$kappaThreshold))
  }
  size <- model$size

  # the caption, its parts split over as many lines as the device's width needs
  caption <- wrap_parts(strsplit(caption, "; ", fixed = TRUE)[[1L]], 0.8)
  par(mar = c(max(2.5, 0.8 + 0.9 * length(caption)), 0.5, 2.5, 0.5))
  plot.new()
  plot.window(range(xy[, 1L], -1, 1) * 1.05, range(xy[, 2L], -1, 1) * 1.08, asp = 1)
  title(main)
  for (i in seq_along(caption)) {
    mtext(caption[[i]], side = 1, line = 0.2 + 0.9 * (i - 1L), cex = 0.8)
  }
  if (length(from)) {
    strength <- pmin(pmax(links[[3L]], 0), 1)
    graphics::segments(xy[from, 1L], xy[from, 2L], xy[to, 1L], xy[to, 2L],
                       col = grDevices::rgb(0.25, 0.25, 0.25, 0.2 + 0.4 * strength),
                       lwd = 0.5 + 1.5 * strength)
  }
  # large nodes first, so that small ones stay visible on top
  order <- order(-size)
  graphics::points(xy[order, 1L], xy[order, 2L], pch = 21, bg = fill[order],
                   col = "grey25", cex = size[order], lwd = 0.6)

  rep_rows <- x$representative[shown]
  at <- match(rep_rows, nodes)
  if (length(shown)) {
    text <- sprintf("%d  %s", shown, shorten(x$terms$description[rep_rows], 40L))
    if (colour == "direction") text <- sprintf("%s (%s)", text, x$direction[shown])
    text <- paste0(text, stability_label(x, shown, " "))
    # a circle of pch 21 has the radius 0.375 * cex character heights
    radius <- graphics::yinch(0.375 * size * par("cin")[2L]) * 0.6
    place_labels(xy[at, 1L], xy[at, 2L], text, colours[shown], xy[, 1L], xy[, 2L], radius)
  }
  invisible(data.frame(id = x$terms$id[nodes], x = xy[, 1L], y = xy[, 2L],
                       cluster = best[nodes], fill = fill, stringsAsFactors = FALSE))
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

# What the enrichment map shows, for plotEnrichmentMap() and the report
# alike, so that both draw the same picture: the terms drawn (`nodes`, rows
# of x$terms), the links among them (`links`, and `from` and `to` as
# positions in `nodes`), the layout `xy`, each node's `size` (a symbol scale
# whose area follows the list genes) and `fill`, each term's best-ranked
# cluster (`best`, all terms), the clusters coloured and labelled (`shown`,
# the first `labels`, and at most 12 by cluster colour) and their
# `colours`, and `nesTop`, the NES at either end of the direction colours.
map_model <- function(x, labels, colour, unclustered, seed) {
  membership <- term_clusters(x)
  best <- vapply(membership, function(k) if (length(k)) k[[1L]] else NA_integer_, 0L)
  nodes <- if (isTRUE(unclustered)) seq_len(nrow(x$terms)) else which(!is.na(best))
  links <- x$links[x$links$from %in% nodes & x$links$to %in% nodes, , drop = FALSE]
  from <- match(links$from, nodes)
  to <- match(links$to, nodes)
  xy <- map_layout(length(nodes), from, to, links[[3L]], seed)
  # Clusters get colours that stay apart, and each coloured cluster gets its
  # label: the first `labels` clusters, at most as many as the palette holds.
  # In the direction colouring only the labels are limited by `labels`.
  palette_size <- 12L
  shown <- seq_len(min(labels, length(x$clusters),
                       if (colour == "cluster") palette_size else Inf))
  nes_top <- NULL
  if (colour == "cluster") {
    colours <- cluster_colours(length(shown))
    # a representative takes the colour of the cluster it represents, so that
    # its label and node match; other terms that of their best-ranked cluster
    colour_rank <- ifelse(best %in% shown, best, NA_integer_)
    colour_rank[rev(x$representative[shown])] <- rev(shown)
    fill <- ifelse(is.na(colour_rank[nodes]), "grey75", colours[colour_rank[nodes]])
  } else {
    scale <- nes_colours(x$nes)
    fill <- scale$fill[nodes]
    nes_top <- scale$top
    colours <- rep("grey30", length(shown))
  }
  genes <- x$terms$nGenes[nodes]
  list(nodes = nodes, links = links, from = from, to = to, xy = xy, best = best,
       shown = shown, colours = colours, fill = fill, nesTop = nes_top,
       size = 0.5 + 2.5 * sqrt(genes / max(genes, 1L)))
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
  ramp <- grDevices::colorRampPalette(c("#2166AC", "#F7F7F7", "#B2182B"))(101)
  level <- 1L + round(50 * (pmin(pmax(nes / top, -1), 1) + 1))
  list(fill = ifelse(is.na(nes), "grey75", ramp[level]), top = top)
}

# Parts of a text joined by "; " into lines that fit the device's width at
# size `cex`, in order.
wrap_parts <- function(parts, cex) {
  room <- 0.95 * par("din")[1L]
  fits <- function(text) graphics::strwidth(text, units = "inches", cex = cex) <= room
  lines <- character(0)
  for (part in parts) {
    last <- length(lines)
    joined <- if (last) paste(lines[[last]], part, sep = "; ")
    if (last && fits(joined)) lines[[last]] <- joined else lines <- c(lines, part)
  }
  lines
}

# Node positions scaled into [-1, 1], from igraph's Fruchterman-Reingold
# layout under a fixed seed, weighted by the links' `similarity`.
map_layout <- function(n, from, to, similarity, seed) {
  if (n == 0L) return(matrix(0, 0L, 2L))
  if (n == 1L) return(matrix(0, 1L, 2L))
  had_seed <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_seed) old_seed <- get(".Random.seed", envir = globalenv())
  on.exit(if (had_seed) assign(".Random.seed", old_seed, envir = globalenv())
          else rm(".Random.seed", envir = globalenv()))
  set.seed(seed)
  graph <- igraph::make_empty_graph(n, directed = FALSE)
  graph <- igraph::add_edges(graph, as.vector(rbind(from, to)))
  weights <- if (length(similarity)) pmax(similarity, 0.01)
  xy <- igraph::layout_with_fr(graph, weights = weights)
  centre <- (apply(xy, 2L, max) + apply(xy, 2L, min)) / 2
  spread <- max(apply(xy, 2L, function(v) diff(range(v))), 1e-9) / 2
  sweep(xy, 2L, centre) / spread
}

# One colour per cluster rank, distinct hues in turn.
cluster_colours <- function(n) {
  if (n == 0L) return(character())
  base <- grDevices::hcl.colors(min(n, 12L), "Dark 3")
  base[(seq_len(n) - 1L) %% length(base) + 1L]
}

# Writes labels near their points on a white box, each at the nearest place
# (above or below, then shifted sideways) where it covers no node (circles at
# `nx`, `ny` of radius `nr`, user units) and no label placed before it, with
# a line to the point when it had to move away. Labels are placed in order,
# so the first clusters get the nearest places.
place_labels <- function(px, py, text, colours, nx, ny, nr, cex = 0.75) {
  w <- graphics::strwidth(text, cex = cex) * 1.1
  h <- graphics::strheight("Mg", cex = cex) * 1.8
  box <- graphics::par("usr")
  lx <- px
  ly <- py + h
  steps <- seq(0.6, 30, by = 0.4) * h
  for (i in seq_along(px)) {
    shifts <- c(0, -0.5, 0.5) * w[i]
    candidates <- expand.grid(dy = c(rbind(steps, -steps)), dx = shifts)
    cx <- pmin(pmax(px[i] + candidates$dx, box[1L] + w[i] / 2), box[2L] - w[i] / 2)
    cy <- py[i] + candidates$dy
    inside <- cy > box[3L] + h / 2 & cy < box[4L] - h / 2
    for (k in which(inside)) {
      free <- !any(abs(cx[k] - nx) < w[i] / 2 + nr & abs(cy[k] - ny) < h / 2 + nr) &&
        !any(abs(cx[k] - lx[seq_len(i - 1L)]) < (w[i] + w[seq_len(i - 1L)]) / 2 &
               abs(cy[k] - ly[seq_len(i - 1L)]) < h)
      if (free) {
        lx[i] <- cx[k]
        ly[i] <- cy[k]
        break
      }
    }
  }
  far <- abs(ly - py) > h * 0.7 | abs(lx - px) > w / 2
  graphics::segments(px[far], py[far], lx[far], ly[far], col = "grey20", lwd = 0.8)
  graphics::rect(lx - w / 2, ly - h / 2.2, lx + w / 2, ly + h / 2.2,
                 col = grDevices::adjustcolor("white", 0.85), border = colours, lwd = 1.2)
  graphics::text(lx, ly, text, cex = cex)
}

