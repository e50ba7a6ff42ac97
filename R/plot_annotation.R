#' Heatmaps of annotation clusters
#'
#' `plotAnnotationHeatmap()` draws the kappa between the terms of the first
#' clusters of [annotationClusters()], ordered by cluster, each cluster
#' framed and labelled with its rank, its representative term and its size.
#' `plotClusterScores()` draws the enrichment score of the first clusters in
#' each result (clusters x results), for results clustered together; each
#' row is labelled with the cluster's rank and representative term. After
#' [clusterStability()] both labels also give the cluster's stability. Both
#' draw with base graphics on the current device or into a PNG or PDF file.
#'
#' In the kappa heatmap a term that belongs to several of the drawn clusters
#' is drawn once, with the best-ranked of them; pairs of terms that share
#' fewer than the clustering's `minOverlap` genes have no kappa and are grey.
#' Kappa runs from blue (-1) through white (0) to red (1). With `colour =
#' "direction"` (a GSEA result), a strip left of the heatmap colours each
#' term by its normalised enrichment score, blue for down through white to
#' red for up, and each label ends with the cluster's direction. In the score
#' heatmap, scores run from white (0) to dark red (the highest score drawn);
#' a cluster none of whose terms a result reports is grey, marked `-`.
#'
#' @inheritParams plotEnrichmentMap
#' @param file `NULL` to draw on the current device, or the path of a `.png`
#'   or `.pdf` file to write (its directory must exist).
#' @param width,height,res Size in pixels and resolution in pixels per inch of
#'   the file (a PDF gets `width / res` by `height / res` inches): finite
#'   numbers >= 1, used only with `file`.
#' @param clusters How many clusters, from the first, are drawn.
#' @param colour `"cluster"` (the default), or `"direction"` to add a strip
#'   that colours each term by its normalised enrichment score, for a result
#'   with one (see the section Direction of [annotationClusters()]).
#' @return `plotAnnotationHeatmap()`: invisibly, the ids of the terms in the
#'   order drawn from top to bottom. `plotClusterScores()`: invisibly, the
#'   matrix of scores drawn.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()], when `clusters` is not a count, when `colour` is
#' not one of its choices or is `"direction"` for a result without a
#' direction, or when `file` is not a `.png` or `.pdf` path in an existing
#' directory (or, with `file`, a size is not a finite number >= 1). A result
#' with no cluster draws an empty panel with a note.
#' @seealso [plotEnrichmentMap()], [plotKappaClusters()] for a kappa matrix
#'   and clusters of your own.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' png_file <- file.path(tempdir(), "go-heatmap.png")
#' plotAnnotationHeatmap(ac, file = png_file)
#'
#' # a GSEA result: each term's NES in a strip beside the heatmap
#' gsea <- res
#' gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
#' plotAnnotationHeatmap(annotationClusters(gsea), clusters = 6, colour = "direction",
#'                       file = file.path(tempdir(), "go-heatmap-direction.png"))
#'
#' # two conditions
#' both <- annotationClusters(list(strong = res[res$pValue < 1e-15, ],
#'                                 weak = res[res$pValue >= 1e-15, ]))
#' plotClusterScores(both, file = file.path(tempdir(), "go-scores.png"))
#' @export
plotAnnotationHeatmap <- function(x, file = NULL, clusters = 20,
                                  main = NULL,
                                  colour = c("cluster", "direction"),
                                  width = 2000, height = 1800, res = 150) {
  env <- environment()
  check_annotation(x, env)
  # the title names what the cells show: kappa, or the result's similarity
  main <- main %||% sprintf("%s between terms, by annotation cluster",
                            upper_first(similarity_label(x)))
  colour <- check_colour(colour, x, env)
  device <- open_cluster_plot(x, clusters, file, width, height, res, env)
  on.exit(dev_close(device), add = TRUE)
  shown <- device$shown
  rows <- unlist(x$clusters[shown], use.names = FALSE)
  owner <- rep.int(shown, lengths(x$clusters[shown]))
  first <- !duplicated(rows)
  rows <- rows[first]
  owner <- owner[first]
  n <- length(rows)
  terms <- x$terms
  p <- x$parameters
  similarity <- term_similarity(terms, rows, x$universe, p$similarity %||% "kappa",
                                p$combinedK %||% 0.5, p$minOverlap %||% 0L)
  strip <- colour == "direction"
  label_text <- sprintf("%s (%d%s)%s", cluster_labels(x, shown, stability = FALSE),
                        lengths(x$clusters[shown]),
                        if (strip) paste0(", ", x$direction[shown]) else "",
                        stability_label(x, shown, " "))
  par(oma = c(if (strip) 1.5 else 0, 0, 2, 0))
  heatmap_layout()
  par(mar = c(1, label_margin(label_text, 0.8) + if (strip) 4 else 2.5, 1, 1))
  plot.new()
  draw_similarity_cells(similarity)
  device_title(main)
  left <- 0.5
  if (strip) {
    # each term's NES in a strip left of its row
    inch <- diff(par("usr")[1:2]) / par("pin")[1L]
    scale <- nes_colours(x$nes)
    old <- par(xpd = NA)
    rect(0.5 - 0.2 * inch, n + 0.5 - seq_len(n), 0.5 - 0.05 * inch, n + 1.5 - seq_len(n),
         col = scale$fill[rows], border = NA)
    par(old)
    left <- 0.5 - 0.2 * inch
    mtext(sprintf("strip: NES of each term, from blue (%s) to red (%s)",
                  format(-scale$top, digits = 2), format(scale$top, digits = 2)),
          side = 1, line = 0.2, outer = TRUE, cex = 0.8)
  }
  centres <- numeric(length(shown))
  for (k in shown) {
    span <- range(which(owner == k))
    frame_block(span, n)
    centres[k] <- n + 1 - mean(span)
  }
  if (n == 0L) no_cluster_note()
  box()
  side_labels(label_text, centres, left)
  draw_similarity_key(label = similarity_label(x, short = TRUE))
  invisible(terms$id[rows])
}

#' @rdname plotAnnotationHeatmap
#' @export
plotClusterScores <- function(x, file = NULL, clusters = 20,
                              main = "Enrichment score of each cluster per result",
                              width = 1600, height = 1400, res = 150) {
  device <- open_cluster_plot(x, clusters, file, width, height, res, environment())
  on.exit(dev_close(device), add = TRUE)
  shown <- device$shown
  scores <- x$scores[shown, , drop = FALSE]
  label_text <- cluster_labels(x, shown)
  n <- length(shown)
  m <- ncol(scores)
  par(oma = c(0, 0, 2, 0), mar = c(1, label_margin(label_text, 0.8) + 1.5, 2, 1))
  plot.new()
  plot.window(c(0.5, m + 0.5), c(0.5, max(n, 1) + 0.5), xaxs = "i", yaxs = "i")
  top <- max(scores, 1, na.rm = TRUE)
  palette <- colorRampPalette(c("#FFFFFF", "#FDBB84", "#B2182B"))(101)
  level <- 1L + round(100 * pmin(pmax(scores, 0), top) / top)
  fill <- ifelse(is.na(scores), "grey85", palette[level])
  column <- rep(seq_len(m), each = n)
  row <- n + 1 - rep(seq_len(n), m)
  if (n > 0L) {
    rect(column - 0.5, row - 0.5, column + 0.5, row + 0.5, col = fill, border = "white")
    graphics::text(column, row, format_score(scores), cex = min(0.9, 25 / max(n, 1)),
                   col = ifelse(!is.na(scores) & level > 70L, "white", "black"))
    axis(2, at = n + 1 - seq_len(n), labels = label_text, las = 1, tick = FALSE,
         cex.axis = min(0.8, 30 / max(n, 1)), line = -0.5)
  } else {
    box(col = "grey60")
    no_cluster_note()
  }
  axis(3, at = seq_len(m), labels = colnames(scores), tick = FALSE, cex.axis = 0.9,
       line = -0.5)
  device_title(main)
  invisible(scores)
}

# Checks the arguments and opens the device (for dev_close()); `shown` holds
# the ranks of the clusters to draw.
open_cluster_plot <- function(x, clusters, file, width, height, res, env) {
  check_annotation(x, env)
  shown <- seq_len(min(check_count(clusters, "clusters", env = env), length(x$clusters)))
  c(open_device(file, width, height, res, env), list(shown = shown))
}

# "rank  representative description" of the clusters `shown`, with the
# stability after clusterStability().
cluster_labels <- function(x, shown, stability = TRUE) {
  sprintf("%d  %s%s", shown, shorten(x$terms$description[x$representative[shown]], 45L),
          if (stability) stability_label(x, shown, " ") else "")
}

# "<before>[stability 0.91]" for the clusters `shown` when clusterStability()
# added it; otherwise "".
stability_label <- function(x, shown, before) {
  if (is.null(x$stability)) return(rep("", length(shown)))
  sprintf("%s[stability %.2f]", before, x$stability[shown])
}

# Labels on the left of a heatmap, each at the height of its block; labels
# that would overlap are spread apart and joined to their block by a line.
side_labels <- function(text, at, left, cex = 0.8) {
  if (!length(text)) return(invisible())
  gap <- graphics::strheight("Mg", cex = cex) * 1.5
  usr <- par("usr")
  y <- spread_positions(at, gap, usr[3L] + gap / 2, usr[4L] - gap / 2)
  inch <- diff(usr[1:2]) / par("pin")[1L]
  x_text <- left - 0.35 * inch
  old <- par(xpd = NA)
  on.exit(par(old))
  graphics::segments(x_text + 0.05 * inch, y, left, at, col = "grey30", lwd = 0.8)
  graphics::text(x_text, y, text, adj = c(1, 0.5), cex = cex)
}

# Positions as close to `at` as they can be while at least `gap` apart
# and within [lo, hi].
spread_positions <- function(at, gap, lo, hi) {
  order <- order(at)
  y <- at[order]
  for (i in seq_along(y)[-1L]) y[i] <- max(y[i], y[i - 1L] + gap)
  if (length(y) && y[length(y)] > hi) {
    y[length(y)] <- hi
    for (i in rev(seq_along(y))[-1L]) y[i] <- min(y[i], y[i + 1L] - gap)
  }
  y <- pmax(y, lo)
  y[order] <- y
  y
}
