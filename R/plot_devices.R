# The devices and the common parts of the package's pictures: every picture
# draws on the current device or into a PNG or PDF file through
# open_device(), and every heatmap of kappa or of another similarity uses
# the same colours and key.

# Opens the PNG or PDF file `file` (its size `width` x `height` pixels at
# `res` pixels per inch), or on the current device keeps its parameters;
# dev_close() of the result undoes it. Errors name the call whose frame is
# `env`.
open_device <- function(file, width, height, res, env) {
  if (is.null(file)) return(list(par = par(no.readonly = TRUE)))
  type <- if (is.character(file) && length(file) == 1L && !is.na(file))
    tolower(sub("^.*\\.", "", basename(file))) else ""
  if (!(type %in% c("png", "pdf")) || !dir.exists(dirname(file))) {
    abort("`file` must be NULL or the path of a .png or .pdf file in an existing directory, not %s.",
          describe(file), env = env)
  }
  width <- check_number(width, "width", lower = 1, env = env, finite = TRUE)
  height <- check_number(height, "height", lower = 1, env = env, finite = TRUE)
  res <- check_number(res, "res", lower = 1, env = env, finite = TRUE)
  if (type == "png") {
    grDevices::png(file, width = width, height = height, res = res)
  } else {
    grDevices::pdf(file, width = width / res, height = height / res)
  }
  list(device = grDevices::dev.cur())
}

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

dev_close <- function(device) {
  if (is.null(device$par)) dev.off(device$device) else par(device$par)
}

# The title, centred over the whole figure rather than the plot region.
device_title <- function(main) {
  mtext(main, side = 3, line = 0.5, outer = TRUE, font = 2, cex = 1.2)
}

# A note in the middle of the current plot region, for a picture with
# nothing to draw.
empty_note <- function(text) {
  usr <- par("usr")
  graphics::text(mean(usr[1:2]), mean(usr[3:4]), text, col = "grey30")
}

# The note of a picture of annotation clusters when there is none.
no_cluster_note <- function() {
  empty_note("No annotation cluster to draw: the clustering found none.\nunclusteredTerms() lists the terms.")
}

# The left margin, in lines, that the longest label needs at size `cex`,
# at most 45% of the device's width.
label_margin <- function(text, cex) {
  if (!length(text)) return(2)
  inches <- max(graphics::strwidth(text, units = "inches", cex = cex))
  min(inches + par("csi"), 0.45 * par("din")[1L]) / par("csi")
}

# Similarities from blue (-1, kappa's lowest) through white (0) to red (1),
# in 101 steps: the measures from 0 to 1 use the upper half.
similarity_palette <- function() {
  list(colours = grDevices::colorRampPalette(c("#2166AC", "#F7F7F7", "#B2182B"))(101),
       breaks = seq(-1, 1, length.out = 102))
}

# A similarity matrix (kappa, or another measure) as a heatmap in the
# current plot region, its first row at the top: values outside [-1, 1] as
# the ends of the scale, NA cells grey.
draw_similarity_cells <- function(similarity) {
  n <- nrow(similarity)
  plot.window(c(0.5, n + 0.5), c(0.5, n + 0.5), xaxs = "i", yaxs = "i")
  rect(0.5, 0.5, n + 0.5, n + 0.5, col = "grey80", border = NA)
  if (n > 0L) {
    scale <- similarity_palette()
    z <- pmin(pmax(similarity, -1), 1)
    image(seq_len(n), seq_len(n), t(z)[, rev(seq_len(n)), drop = FALSE],
          col = scale$colours, breaks = scale$breaks, add = TRUE)
  }
}

# The frame of a block of rows `span` (from, to) of an n x n heatmap.
frame_block <- function(span, n, lwd = 1.2) {
  rect(span[1] - 0.5, n - span[2] + 0.5, span[2] + 0.5, n - span[1] + 1.5,
       border = "black", lwd = lwd)
}

# The colour key of the heatmaps, in the second panel of heatmap_layout();
# `top` is the top margin in lines, `label` names what the colours show.
draw_similarity_key <- function(top = 1, label = "kappa") {
  scale <- similarity_palette()
  par(mar = c(1, 0.5, top, 3))
  key <- seq(-1, 1, length.out = 101)
  image(1, key, matrix(key, 1), col = scale$colours, breaks = scale$breaks,
        axes = FALSE, xlab = "", ylab = "")
  axis(4, at = c(-1, -0.5, 0, 0.5, 1), las = 1, cex.axis = 0.8)
  mtext(label, side = 3, line = 0.5, cex = 0.8)
  box()
}

# A heatmap beside its colour key: two panels, the key of a fixed width.
heatmap_layout <- function() {
  layout(matrix(1:2, 1), widths = c(1, graphics::lcm(2.6)))
}
