# The common parts of the package's pictures: every picture is a ggplot2
# object, which save_picture() writes into a file when asked, and every
# heatmap of kappa or of another similarity uses the same colours and key.

#' @importFrom ggplot2 .data
NULL

# Checks `file` (NULL, or a .png, .pdf or .svg path in an existing
# directory) and the size, before anything is drawn; returns the file's
# type ("" for NULL). Errors name the call whose frame is `env`.
check_picture_file <- function(file, width, height, res, env) {
  if (is.null(file)) return("")
  type <- if (is.character(file) && length(file) == 1L && !is.na(file))
    tolower(sub("^.*\\.", "", basename(file))) else ""
  if (!(type %in% c("png", "pdf", "svg")) || !dir.exists(dirname(file))) {
    abort("`file` must be NULL or the path of a .png, .pdf or .svg file in an existing directory, not %s.",
          describe(file), env = env)
  }
  check_number(width, "width", lower = 1, env = env, finite = TRUE)
  check_number(height, "height", lower = 1, env = env, finite = TRUE)
  check_number(res, "res", lower = 1, env = env, finite = TRUE)
  type
}

# Writes the ggplot `plot` into `file` (checked by check_picture_file()),
# `width` x `height` pixels at `res` pixels per inch (a PDF or SVG of
# width / res by height / res inches), and returns the plot invisibly; with
# no file, returns the plot, which draws when printed.
save_picture <- function(plot, file, width, height, res, env) {
  type <- check_picture_file(file, width, height, res, env)
  if (!nzchar(type)) return(plot)
  device <- switch(type,
    png = function(filename, ...) grDevices::png(filename, ..., res = res, units = "in"),
    pdf = function(filename, ...) grDevices::pdf(filename, ...),
    svg = function(filename, ...) grDevices::svg(filename, ...))
  ggplot2::ggsave(file, plot, device = device, width = width / res, height = height / res,
                  units = "in", dpi = res)
  invisible(plot)
}



# The fill of a similarity heatmap and its key, titled `label`: from blue
# (-1, kappa's lowest) through white (0) to red (1), so that the measures
# from 0 to 1 use the upper half and a colour means the same in every
# picture; values beyond the ends as the ends, NA cells grey.
similarity_fill <- function(label) {
  ggplot2::scale_fill_gradientn(
    label, colours = c("#2166AC", "#F7F7F7", "#B2182B"), limits = c(-1, 1),
    breaks = c(-1, -0.5, 0, 0.5, 1), oob = squish, na.value = "grey80",
    guide = ggplot2::guide_colourbar(barheight = grid::unit(8, "lines"), ticks.colour = "grey30",
                                     frame.colour = "grey30"))
}

# `x` within `range`, NA kept.
squish <- function(x, range) pmin(pmax(x, range[[1L]]), range[[2L]])

# The theme of the heatmaps: no grid, no axes but those a picture adds, the
# title centred over the whole picture.
picture_theme <- function() {
  ggplot2::theme_minimal(base_size = 10) +
    ggplot2::theme(panel.grid = ggplot2::element_blank(),
                   axis.title = ggplot2::element_blank(),
                   axis.text = ggplot2::element_blank(),
                   plot.title = ggplot2::element_text(face = "bold", hjust = 0.5,
                                                      size = ggplot2::rel(1.05)),
                   plot.title.position = "plot",
                   plot.caption = ggplot2::element_text(hjust = 0.5, colour = "grey20"),
                   plot.caption.position = "plot")
}

# A picture with nothing to draw: the title and `note` in the middle.
empty_picture <- function(main, note) {
  ggplot2::ggplot(data.frame(x = 0, y = 0, note = note)) +
    ggplot2::geom_text(ggplot2::aes(.data$x, .data$y, label = .data$note), colour = "grey30",
                       size = 3) +
    ggplot2::labs(title = main) + ggplot2::theme_void(base_size = 10) +
    ggplot2::theme(plot.title = ggplot2::element_text(face = "bold", hjust = 0.5,
                                                      size = ggplot2::rel(1.05)),
                   plot.margin = ggplot2::margin(8, 8, 8, 8))
}

# The note of a picture of annotation clusters when there is none.
no_cluster_note <- paste0("No annotation cluster to draw:\nthe clustering found none.\n",
                          "unclusteredTerms() lists the terms.")

# The cells of a similarity heatmap, row by row from the top: positions,
# the ids of the row's and the column's item (`item`, `partner`, whose
# column names `names` gives), the value and the row's cluster.
similarity_cells <- function(similarity, ids, owner, names = c("term", "partner", "similarity")) {
  n <- length(ids)
  row <- rep(seq_len(n), each = n)
  column <- rep(seq_len(n), times = n)
  cells <- data.frame(row = row, column = column, item = ids[row], partner = ids[column],
                      value = if (n) as.vector(t(similarity)) else numeric(0),
                      cluster = owner[row], stringsAsFactors = FALSE)
  names(cells)[3:5] <- names
  cells
}

# The blocks of a heatmap: for each cluster in `owner` (the cluster of each
# row, NA for none), its first and last row, its centre and its colour.
block_frames <- function(owner, colours) {
  ids <- unique(owner[!is.na(owner)])
  from <- match(ids, owner)
  to <- length(owner) + 1L - match(ids, rev(owner))
  data.frame(cluster = ids, from = from, to = to, centre = (from + to) / 2,
             colour = colours[ids], stringsAsFactors = FALSE)
}

# A heatmap of the similarity `cells` (row 1 at the top) over `n` rows,
# each block of `frames` framed in its colour, the key titled `key`; `left`
# is where the panel begins (0.5, or further left for a strip). The axes
# draw nothing, but the room of their ticks holds the labels beside the
# panel.
similarity_heatmap <- function(cells, frames, n, key, value, left = 0.5, x_position = "bottom") {
  picture <- ggplot2::ggplot(cells, ggplot2::aes(.data$column, .data$row, fill = .data[[value]])) +
    ggplot2::geom_raster() +
    if (nrow(frames)) {
      ggplot2::geom_rect(ggplot2::aes(xmin = .data$from - 0.5, xmax = .data$to + 0.5,
                                      ymin = .data$from - 0.5, ymax = .data$to + 0.5),
                         data = frames, inherit.aes = FALSE, fill = NA,
                         colour = frames$colour, linewidth = 0.7)
    }
  picture +
    similarity_fill(key) +
    ggplot2::scale_x_continuous(expand = c(0, 0), position = x_position) +
    ggplot2::scale_y_reverse(expand = c(0, 0)) +
    ggplot2::coord_cartesian(xlim = c(left, n + 0.5), ylim = c(n + 0.5, 0.5), expand = FALSE,
                             clip = "off") +
    picture_theme()
}
