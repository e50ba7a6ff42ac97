#' Heatmaps of annotation clusters
#'
#' `plotAnnotationHeatmap()` draws the kappa between the terms of the first
#' clusters of [annotationClusters()], ordered by cluster, each cluster
#' framed in its colour (the colours of [plotEnrichmentMap()]) and labelled
#' with its rank, its representative term and its size.
#' `plotClusterScores()` draws the enrichment score of the first clusters in
#' each result (clusters x results), for results clustered together; each
#' row is labelled with the cluster's rank and representative term. After
#' [clusterStability()] both labels also give the cluster's stability. Both
#' return a ggplot2 object, which draws when printed and takes `+` like any
#' other (themes, titles, layouts of the patchwork package), or write it
#' into a PNG, PDF or SVG file.
#'
#' In the kappa heatmap a term that belongs to several of the drawn clusters
#' is drawn once, with the best-ranked of them; pairs of terms that share
#' fewer than the clustering's `minOverlap` genes have no kappa and are grey.
#' Kappa runs from blue (-1) through white (0) to red (1); the other
#' measures, from 0 to 1, use the upper half of the same key. With `colour =
#' "direction"` (a GSEA result), a strip left of the heatmap colours each
#' term by its normalised enrichment score, blue for down through white to
#' red for up, and each label ends with the cluster's direction. In the score
#' heatmap, scores run from white (0) to dark red (the highest score drawn);
#' a cluster none of whose terms a result reports is grey, marked `-`.
#'
#' The labels are placed when the picture is drawn: each stands by its
#' block or row, moved just enough to keep clear of the others (a line joins
#' it to its block), and when there is not room for all of them at their
#' size they are all drawn smaller, never on top of each other. Descriptions
#' wrap onto two lines of `labelWidth` characters, the rest cut with
#' "...". For a picture one journal column wide (about 3.5 in), label fewer
#' clusters, or shorten the labels: `labels = 8, labelWidth = 20`.
#'
#' @inheritParams plotEnrichmentMap
#' @param file `NULL` to return the picture, or the path of a `.png`, `.pdf`
#'   or `.svg` file to write it into (its directory must exist).
#' @param width,height,res Size in pixels and resolution in pixels per inch of
#'   the file (a PDF or SVG gets `width / res` by `height / res` inches):
#'   finite numbers >= 1, used only with `file`.
#' @param clusters How many clusters, from the first, are drawn.
#' @param colour `"cluster"` (the default), or `"direction"` to add a strip
#'   that colours each term by its normalised enrichment score, for a result
#'   with one (see the section Direction of [annotationClusters()]).
#' @param labels How many of the drawn clusters, from the first, are
#'   labelled with their representative term; the others are labelled with
#'   their rank alone (the caption says so). By default all of them, but in a
#'   `file` less than 5 inches wide (`width / res`, a journal column) the
#'   first 8.
#' @param labelWidth The width in characters (10 or more) at which
#'   descriptions wrap: by default 30, but 20 in a `file` less than 5 inches
#'   wide.
#' @param width,height,res Size in pixels and resolution in pixels per inch
#'   of the file (a PDF or SVG gets `width / res` by `height / res` inches):
#'   finite numbers >= 1, used only with `file`.
#' @return A ggplot2 object; with `file`, the same, invisibly, after writing
#'   it. For `plotAnnotationHeatmap()` its data (`$data`) has one row per
#'   cell, row by row from the top: `row` and `column` (positions, 1 at the
#'   top left), `term` and `partner` (the ids of the row's and the column's
#'   term), `similarity` (`NA` for pairs without one), `cluster` (the rank
#'   of the block the row's term is drawn in) and `description`;
#'   `unique(p$data$term)` are the ids of the terms from top to bottom. For
#'   `plotClusterScores()` its data has one row per cell: `cluster` (the
#'   rank), `label`, `result`, `score` (`NA` where the result reports none
#'   of the cluster's terms), `row` and `column`; the scores drawn as a
#'   matrix are `matrix(p$data$score, ncol = length(unique(p$data$result)))`.
#'   With no cluster, the picture holds only the note and its data is empty
#'   of cells.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()], when `clusters` or `labels` is not a count or
#' `labelWidth` not a count >= 10, when `colour` is not one of its choices
#' or is `"direction"` for a result without a direction, or when `file` is
#' not a `.png`, `.pdf` or `.svg` path in an existing directory (or, with
#' `file`, a size is not a finite number >= 1). A result with no cluster
#' gives a picture with the note "No annotation cluster to draw: ...".
#' @seealso [plotEnrichmentMap()], [plotKappaClusters()] for a kappa matrix
#'   and clusters of your own.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' p <- plotAnnotationHeatmap(ac)
#' head(unique(p$data$term))  # the terms from the top
#' png_file <- file.path(tempdir(), "go-heatmap.png")
#' plotAnnotationHeatmap(ac, file = png_file)
#'
#' # one journal column wide (3.5 in): the first 8 clusters labelled
#' plotAnnotationHeatmap(ac, width = 1050, height = 1200, res = 300,
#'                       file = file.path(tempdir(), "go-heatmap-column.png"))
#'
#' # a GSEA result: each term's NES in a strip beside the heatmap
#' gsea <- res
#' gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
#' plotAnnotationHeatmap(annotationClusters(gsea), clusters = 6, colour = "direction",
#'                       file = file.path(tempdir(), "go-heatmap-direction.png"))
#'
#' # two conditions; restyled like any ggplot
#' both <- annotationClusters(list(strong = res[res$pValue < 1e-15, ],
#'                                 weak = res[res$pValue >= 1e-15, ]))
#' scores <- plotClusterScores(both, clusters = 10)
#' scores + ggplot2::labs(title = NULL, subtitle = "GO example, split by p-value")
#' @export
plotAnnotationHeatmap <- function(x, file = NULL, clusters = 20,
                                  main = NULL,
                                  colour = c("cluster", "direction"),
                                  labels = clusters, labelWidth = 30,
                                  width = 2000, height = 1800, res = 150) {
  env <- environment()
  check_annotation(x, env)
  shown <- shown_clusters(x, clusters, env)
  if (narrow_file(file, width, res)) {
    if (missing(labels)) labels <- min(length(shown), 8L)
    if (missing(labelWidth)) labelWidth <- 20
  }
  labels <- check_count(labels, "labels", env = env)
  labelWidth <- check_count(labelWidth, "labelWidth", env = env, lower = 10)
  # the title names what the cells show: kappa, or the result's similarity
  main <- main %||% sprintf("%s between terms, by cluster",
                            upper_first(similarity_label(x)))
  colour <- check_colour(colour, x, env)
  check_picture_file(file, width, height, res, env)
  if (!length(shown)) {
    return(save_picture(empty_picture(main, no_cluster_note), file, width, height, res, env))
  }
  rows <- unlist(x$clusters[shown], use.names = FALSE)
  owner <- rep.int(shown, lengths(x$clusters[shown]))
  first <- !duplicated(rows)
  rows <- rows[first]
  owner <- owner[first]
  n <- length(rows)
  terms <- x$terms
  p <- x$parameters
  # the matrix a user gave is not kept in the result: the genes would give
  # another one, so the picture would not show what was clustered
  if (identical(p$simMatrix, "given")) {
    abort(paste("`x` was clustered on a similarity matrix you gave (`simMatrix`), which the",
                "result does not hold: draw it with plotKappaClusters(simMatrix, clusters),",
                "the clusters as lists of term ids."), env = env)
  }
  similarity <- term_similarity(terms, rows, x$universe, p$similarity %||% "kappa",
                                p$combinedK %||% 0.5, p$minOverlap %||% 0L)
  cells <- similarity_cells(similarity, terms$id[rows], owner)
  cells$description <- terms$description[rows][cells$row]
  frames <- block_frames(owner, cluster_colours(length(shown)))
  strip <- colour == "direction"
  # the strip of NES left of the cells, as wide as 2.5% of them and a gap
  strip_width <- max(0.6, 0.025 * n)
  left <- if (strip) 0.5 - 1.4 * strip_width else 0.5
  side <- data.frame(cluster = shown, x = left, y = frames$centre,
                     label = heatmap_labels(x, shown, labels, labelWidth, strip),
                     leader = frames$colour, stringsAsFactors = FALSE)
  caption <- if (labels < length(shown))
    sprintf("clusters after the first %d: rank only", labels)
  picture <- similarity_heatmap(cells, frames, n, similarity_label(x, short = TRUE),
                                "similarity", left)
  if (strip) {
    scale <- nes_colours(x$nes)
    nes <- data.frame(row = seq_len(n), term = terms$id[rows], nes = x$nes[rows],
                      fill = scale$fill[rows], stringsAsFactors = FALSE)
    picture <- picture +
      ggplot2::geom_rect(ggplot2::aes(xmin = left, xmax = left + strip_width,
                                      ymin = .data$row - 0.5, ymax = .data$row + 0.5),
                         data = nes, inherit.aes = FALSE, fill = nes$fill)
    caption <- c(sprintf("strip: NES of each term, from blue (%s)\nthrough white (0) to red (%s)",
                         format(-scale$top, digits = 2), format(scale$top, digits = 2)),
                 caption)
  }
  picture <- picture +
    geom_side_labels(side, size = 8) +
    ggplot2::labs(title = main, caption = if (length(caption)) paste(caption, collapse = "\n")) +
    ggplot2::theme(axis.ticks.length.y.left = side_label_room(side$label))
  save_picture(picture, file, width, height, res, env)
}

#' @rdname plotAnnotationHeatmap
#' @export
plotClusterScores <- function(x, file = NULL, clusters = 20,
                              main = "Enrichment score per cluster and result",
                              labelWidth = 30,
                              width = 1600, height = 1400, res = 150) {
  env <- environment()
  check_annotation(x, env)
  shown <- shown_clusters(x, clusters, env)
  if (narrow_file(file, width, res) && missing(labelWidth)) labelWidth <- 20
  labelWidth <- check_count(labelWidth, "labelWidth", env = env, lower = 10)
  check_picture_file(file, width, height, res, env)
  if (!length(shown)) {
    return(save_picture(empty_picture(main, no_cluster_note), file, width, height, res, env))
  }
  scores <- x$scores[shown, , drop = FALSE]
  n <- length(shown)
  m <- ncol(scores)
  top <- max(scores, 1, na.rm = TRUE)
  label_text <- cluster_labels(x, shown, labelWidth)
  cells <- data.frame(cluster = rep(shown, m), label = rep(label_text, m),
                      result = rep(colnames(scores), each = n), score = as.vector(scores),
                      row = rep(seq_len(n), m), column = rep(seq_len(m), each = n),
                      stringsAsFactors = FALSE)
  # white figures on the darkest third of the colours
  dark <- !is.na(cells$score) & pmin(pmax(cells$score, 0), top) / top > 0.7
  side <- data.frame(x = 0.5, y = seq_len(n), label = label_text, leader = "grey30",
                     stringsAsFactors = FALSE)
  picture <- ggplot2::ggplot(cells, ggplot2::aes(.data$column, .data$row, fill = .data$score)) +
    ggplot2::geom_tile(colour = "white", linewidth = 0.5) +
    ggplot2::geom_text(ggplot2::aes(label = format_score(.data$score)),
                       colour = ifelse(dark, "white", "black"), size = min(3, 60 / n)) +
    ggplot2::scale_fill_gradientn(colours = c("#FFFFFF", "#FDBB84", "#B2182B"),
                                  limits = c(0, top), oob = squish, na.value = "grey85",
                                  guide = "none") +
    ggplot2::scale_x_continuous(breaks = seq_len(m), labels = colnames(scores),
                                position = "top", expand = c(0, 0)) +
    ggplot2::scale_y_reverse(expand = c(0, 0)) +
    ggplot2::coord_cartesian(clip = "off") +
    geom_side_labels(side, size = 8, leaders = "moved") +
    ggplot2::labs(title = main) +
    picture_theme() +
    ggplot2::theme(axis.text.x.top = ggplot2::element_text(size = 9, colour = "grey10"),
                   axis.ticks.length.y.left = side_label_room(label_text))
  save_picture(picture, file, width, height, res, env)
}

# The ranks of the clusters to draw: the first `clusters` of `x`.
shown_clusters <- function(x, clusters, env) {
  seq_len(min(check_count(clusters, "clusters", env = env), length(x$clusters)))
}

# The description of the representative term of the clusters `shown`.
representative_of <- function(x, shown) x$terms$description[x$representative[shown]]

# The labels of the blocks of the kappa heatmap: rank, representative, size
# (and direction) and stability for the first `labels` clusters, the rank
# alone for the others.
heatmap_labels <- function(x, shown, labels, width, direction) {
  detail <- sprintf("(%d%s)%s", lengths(x$clusters[shown]),
                    if (direction) paste0(", ", x$direction[shown]) else "",
                    stability_label(x, shown, " "))
  full <- sprintf("%d  %s %s", shown, wrap_label(printable(representative_of(x, shown)), width),
                  detail)
  ifelse(shown <= labels, full, as.character(shown))
}

# "rank  representative description" of the clusters `shown`, wrapped at
# `width` characters, with the stability after clusterStability().
cluster_labels <- function(x, shown, width = 30L) {
  sprintf("%d  %s%s", shown, wrap_label(printable(representative_of(x, shown)), width),
          stability_label(x, shown, " "))
}

# "<before>[stability 0.91]" for the clusters `shown` when clusterStability()
# added it; otherwise "".
stability_label <- function(x, shown, before) {
  if (is.null(x$stability)) return(rep("", length(shown)))
  sprintf("%s[stability %.2f]", before, x$stability[shown])
}

# Whether `file` is a picture narrower than a page's half (5 inches), as a
# journal column is: there the labels take less room by default. A size
# that is not a number is left to check_picture_file() to refuse.
narrow_file <- function(file, width, res) {
  !is.null(file) && is.numeric(width) && is.numeric(res) && length(width) == 1L &&
    length(res) == 1L && isTRUE(width / res < 5)
}
