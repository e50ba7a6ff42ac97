#' Heatmap of a kappa matrix ordered by cluster
#'
#' Draws the kappa matrix as a heatmap with the sets ordered by cluster and
#' each cluster framed, as a ggplot2 object that draws when printed and
#' takes `+` like any other, or into a PNG, PDF or SVG file. It uses the
#' colours and key of [plotAnnotationHeatmap()].
#'
#' The sets are ordered cluster by cluster, in the order of `clusters`; the
#' sets of no cluster come last. A set that belongs to several clusters is
#' drawn once, with the first of them, so each cluster's frame (in the
#' cluster's colour) holds the sets placed with it, and the cluster's number
#' stands above its frame. Kappa runs from blue (-1) through white (0) to red
#' (1); values outside that range are drawn as its ends, `NA` cells in grey.
#'
#' The labels of the sets stand left of their rows; they are placed when the
#' picture is drawn and, when there is not room for all of them at their
#' size, all drawn smaller rather than on top of each other (so are the
#' clusters' numbers). Labels longer than `labelWidth` characters are cut
#' with "...". Labels in `"bytes"` encoding or not valid in their encoding
#' are drawn with their stray bytes written as `<xx>` (hexadecimal).
#'
#' @param kappa A square numeric matrix of kappa values, as from [setKappa()]
#'   or [colKappa()].
#' @param clusters A list of clusters: character vectors of set names (as
#'   [clusterSets()] and [clusterKappa()] return) or integer vectors of row
#'   numbers of `kappa` (as `davidClustering_kappa()` returns).
#' @param file `NULL` to return the picture, or the path of a `.png`, `.pdf`
#'   or `.svg` file to write it into (its directory must exist).
#' @param labels `NULL` to label the sets by the names of `kappa`, or a
#'   character vector of labels: one per set in the order of `kappa`, or
#'   named by the sets (a set without a label keeps its name). A set whose
#'   label is `NA` is not labelled, so that a few chosen sets can be.
#' @param showLabels Whether to write the labels beside the rows; by default
#'   only when there are at most 60 of them (labels that are not `NA`).
#' @param main The title.
#' @param labelWidth The width in characters (10 or more) at which labels are
#'   cut.
#' @param width,height,res Size in pixels and resolution in pixels per inch
#'   of the file (a PDF or SVG gets `width / res` by `height / res` inches):
#'   finite numbers >= 1, used only with `file`.
#' @return A ggplot2 object; with `file`, the same, invisibly, after writing
#'   it. Its data (`$data`) has one row per cell, row by row from the top:
#'   `row` and `column` (positions, 1 at the top left), `set` and `partner`
#'   (the row's and the column's set: their names, or row numbers of `kappa`
#'   when it has no names), `kappa` and `cluster` (the number of the cluster
#'   the row's set is drawn with, `NA` for none); `unique(p$data$set)` are
#'   the sets in the order drawn from top to bottom. A matrix of no sets
#'   gives a picture with a note and no cells.
#' @section Errors:
#' An error of class `"velloria_error"` naming the argument when `kappa` is
#' not a square numeric matrix, when `clusters` names a set that `kappa`
#' lacks (or a row number out of range), when `labels` does not match the
#' sets, when `showLabels` is not `TRUE`, `FALSE` or `NULL`, when
#' `labelWidth` is not a count >= 10, or when `file` is not a `.png`, `.pdf`
#' or `.svg` path in an existing directory (or, with `file`, a size is not a
#' finite number >= 1).
#' @seealso [clusterSets()]
#' @examples
#' k <- setKappa(goGenes)
#' cl <- clusterKappa(k)
#' png_file <- file.path(tempdir(), "go-kappa.png")
#' plotKappaClusters(k, cl, file = png_file)
#' file.exists(png_file)
#'
#' # a few sets, with labels
#' first <- unique(unlist(cl))[1:20]
#' p <- plotKappaClusters(k[first, first], clusterKappa(k[first, first]),
#'                        labels = setNames(goEnrichment$name, goEnrichment$id))
#' head(unique(p$data$set))
#' p + ggplot2::theme(legend.position = "bottom")
#'
#' # all sets, only the representative ones labelled
#' chosen <- vapply(cl, `[[`, "", 1)
#' names_of <- setNames(goEnrichment$name, goEnrichment$id)
#' plotKappaClusters(k, cl, labels = ifelse(rownames(k) %in% chosen, names_of[rownames(k)], NA))
#' @export
plotKappaClusters <- function(kappa, clusters, file = NULL, labels = NULL,
                              showLabels = NULL,
                              main = "Kappa between sets, by cluster",
                              labelWidth = 40,
                              width = 1600, height = 1600, res = 150) {
  env <- environment()
  if (!is.matrix(kappa) || !(is.numeric(kappa) || is.logical(kappa)) ||
      nrow(kappa) != ncol(kappa)) {
    abort("`kappa` must be a square numeric matrix.")
  }
  n <- nrow(kappa)
  set_names <- colnames(kappa)
  if (is.null(set_names)) set_names <- rownames(kappa)
  members <- cluster_rows(clusters, set_names, n, env)
  labels <- printable(set_labels(labels, set_names, n, env))
  if (is.null(showLabels)) showLabels <- sum(!is.na(labels)) <= 60L
  if (!isTRUE(showLabels) && !isFALSE(showLabels)) {
    abort("`showLabels` must be TRUE, FALSE or NULL, not %s.", describe(showLabels))
  }
  labelWidth <- check_count(labelWidth, "labelWidth", env = env, lower = 10)
  check_picture_file(file, width, height, res, env)
  if (n == 0L) {
    return(save_picture(empty_picture(main, "No set to draw: `kappa` has none."),
                        file, width, height, res, env))
  }

  # Each row goes with the first cluster that holds it, the rest at the end.
  first <- match(seq_len(n), unlist(members))
  owner <- rep.int(seq_along(members), lengths(members))[first]
  order <- c(unique(unlist(members)), which(is.na(owner)))
  owner <- owner[order]
  ids <- if (is.null(set_names)) order else set_names[order]
  cells <- similarity_cells(kappa[order, order, drop = FALSE], ids, owner,
                            c("set", "partner", "kappa"))
  frames <- block_frames(owner, cluster_colours(length(members)))
  numbers <- data.frame(x = frames$centre, y = rep(0.5, nrow(frames)),
                        label = as.character(frames$cluster), leader = frames$colour,
                        stringsAsFactors = FALSE)
  picture <- similarity_heatmap(cells, frames, n, "kappa", "kappa", x_position = "top") +
    geom_side_labels(numbers, side = "top", size = 7, gap = 0.06, leaders = "moved")
  # the cluster numbers take the room of the top axis' ticks (blank), the
  # labels that of the left axis, so that the title spans the whole picture
  picture <- picture +
    ggplot2::labs(title = main) +
    ggplot2::theme(axis.ticks.length.x.top = grid::unit(7 * 1.2 / 72 + 0.06 + 0.04, "in"))
  if (showLabels) {
    side <- data.frame(x = 0.5, y = seq_len(n), label = shorten(labels[order], labelWidth),
                       leader = "grey30", stringsAsFactors = FALSE)
    side <- side[!is.na(side$label), , drop = FALSE]
    picture <- picture + geom_side_labels(side, size = 7, gap = 0.05, leaders = "moved") +
      ggplot2::theme(axis.ticks.length.y.left = side_label_room(side$label, size = 7, gap = 0.05))
  }
  save_picture(picture, file, width, height, res, env)
}

# The clusters as lists of row numbers of the kappa matrix.
cluster_rows <- function(clusters, set_names, n, env) {
  if (!is.list(clusters)) {
    abort("`clusters` must be a list of set names or row numbers.", env = env)
  }
  lapply(clusters, function(members) {
    rows <- if (is.character(members)) {
      match(members, set_names)
    } else if (is.numeric(members)) {
      ifelse(members == trunc(members) & members >= 1 & members <= n, members, NA)
    } else {
      abort("`clusters` must be a list of set names or row numbers.", env = env)
    }
    if (anyNA(rows)) {
      abort("`clusters` holds sets that `kappa` does not have: %s.",
            name_list(members[is.na(rows)]), env = env)
    }
    as.integer(rows)
  })
}

# One label per row of the kappa matrix.
set_labels <- function(labels, set_names, n, env) {
  if (is.null(labels)) {
    return(if (is.null(set_names)) as.character(seq_len(n)) else set_names)
  }
  if (!is.character(labels)) {
    abort("`labels` must be a character vector.", env = env)
  }
  if (!is.null(names(labels)) && !is.null(set_names)) {
    # sets without a label keep their name; an NA label leaves the set unlabelled
    return(unname(ifelse(set_names %in% names(labels), labels[set_names], set_names)))
  }
  if (length(labels) != n) {
    abort("`labels` must give one label per set (%d), or be named by the sets.", n,
          env = env)
  }
  labels
}
