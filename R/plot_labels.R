# Labels beside the heatmaps, placed when the picture is drawn: only then is
# the size of the panel known, so only then can labels be kept apart. Each
# label stands as near its anchor (a block's centre, a row) as it can while
# clear of the others, joined to the anchor by a line when it had to move;
# when they need more room than the panel's side, they are all made smaller
# rather than piled up.

# A layer of labels left of the panel (`side = "left"`, anchored at `x`, `y`,
# spread along y) or above it (`side = "top"`, spread along x). `data` holds
# x, y, label and leader (the colour of the line to the anchor); `gap` is
# the distance in inches between anchor and label; `leaders = "always"`
# draws every line, `"moved"` only those of labels moved off their anchor.
geom_side_labels <- function(data, side = c("left", "top"), size = 8, gap = 0.12,
                             leaders = c("always", "moved")) {
  ggplot2::layer(
    geom = GeomSideLabels, stat = "identity", position = "identity", data = data,
    mapping = ggplot2::aes(x = .data$x, y = .data$y, label = .data$label,
                           leader = .data$leader),
    inherit.aes = FALSE, show.legend = FALSE,
    params = list(side = match.arg(side), fontsize = size, gap = gap,
                  leaders = match.arg(leaders)))
}

GeomSideLabels <- ggplot2::ggproto("GeomSideLabels", ggplot2::Geom,
  required_aes = c("x", "y", "label"),
  default_aes = ggplot2::aes(colour = "grey10", leader = "grey30"),
  draw_key = ggplot2::draw_key_blank,
  draw_panel = function(data, panel_params, coord, side = "left", fontsize = 8,
                        gap = 0.12, leaders = "always") {
    data <- coord$transform(data, panel_params)
    grid::gTree(labels = data, side = side, fontsize = fontsize, gap = gap,
                leaders = leaders, cl = "velloria_side_labels")
  }
)

#' @exportS3Method grid::makeContent velloria_side_labels
makeContent.velloria_side_labels <- function(x) {
  d <- x$labels
  if (!nrow(d)) return(x)
  left <- x$side == "left"
  inches <- function(u) {
    if (left) grid::convertHeight(u, "in", valueOnly = TRUE)
    else grid::convertWidth(u, "in", valueOnly = TRUE)
  }
  gp <- grid::gpar(fontsize = x$fontsize, lineheight = 0.9)
  # heights by the lines of each label (as tall as "Mg" each), so that
  # labels without descenders are spaced like the others
  extent <- vapply(d$label, function(text) {
    if (left) {
      lines <- lengths(strsplit(text, "\n", fixed = TRUE))
      text <- paste(rep("Mg", max(lines, 1L)), collapse = "\n")
    }
    text_grob <- grid::textGrob(text, gp = gp)
    inches(if (left) grid::grobHeight(text_grob) else grid::grobWidth(text_grob))
  }, 0, USE.NAMES = FALSE)
  pad <- 0.4 * x$fontsize / 72
  room <- inches(grid::unit(1, "npc"))
  need <- extent + pad
  # all smaller, never piled: text extent scales with its size
  scale <- min(1, room / sum(need))
  need <- need * scale
  at <- (if (left) d$y else d$x) * room
  placed <- spread_positions(at, need, 0, room)
  moved <- abs(placed - at) > 0.25 * need
  draw <- if (x$leaders == "always") rep(TRUE, nrow(d)) else moved
  gap <- grid::unit(x$gap, "in")
  inch <- function(v) grid::unit(v, "in")
  anchor_x <- grid::unit(d$x, "npc")
  anchor_y <- grid::unit(d$y, "npc")
  if (left) {
    text <- grid::textGrob(d$label, x = anchor_x - gap, y = inch(placed), hjust = 1,
                           vjust = 0.5, gp = grid::gpar(fontsize = x$fontsize * scale,
                                                        lineheight = 0.9, col = d$colour))
    lines <- if (any(draw))
      grid::segmentsGrob(anchor_x[draw] - gap + inch(0.03), inch(placed[draw]),
                         anchor_x[draw], inch(at[draw]),
                         gp = grid::gpar(col = d$leader[draw], lwd = 0.8))
  } else {
    text <- grid::textGrob(d$label, x = inch(placed), y = anchor_y + gap, hjust = 0.5,
                           vjust = 0, gp = grid::gpar(fontsize = x$fontsize * scale,
                                                      lineheight = 0.9, col = d$colour))
    lines <- if (any(draw))
      grid::segmentsGrob(inch(placed[draw]), anchor_y[draw] + gap - inch(0.02),
                         inch(at[draw]), anchor_y[draw],
                         gp = grid::gpar(col = d$leader[draw], lwd = 0.8))
  }
  grid::setChildren(x, grid::gList(lines, text))
}

# The room that labels of size `size` need beside the panel (their widest,
# or with `side = "top"` their tallest, plus the gap to the anchor): a unit
# for the plot's margin, measured when drawn.
side_label_room <- function(labels, side = c("left", "top"), size = 8, gap = 0.12) {
  if (!length(labels)) return(grid::unit(0, "pt"))
  left <- match.arg(side) == "left"
  gp <- grid::gpar(fontsize = size, lineheight = 0.9)
  # one grob each: a grob of several labels measures them as placed together
  extents <- lapply(unique(labels), function(text) {
    text_grob <- grid::textGrob(text, gp = gp)
    if (left) grid::grobWidth(text_grob) else grid::grobHeight(text_grob)
  })
  max(do.call(grid::unit.c, extents)) + grid::unit(gap + 0.05, "in")
}

# Centres as near `at` as they can be with each label of extent `size`
# (recycled) clear of its neighbours, within [lo, hi] when they fit there
# (beyond `lo` when they do not); the order is kept.
spread_positions <- function(at, size, lo, hi) {
  size <- rep_len(size, length(at))
  order <- order(at)
  y <- at[order]
  s <- size[order]
  half <- s / 2
  last <- length(y)
  if (!last) return(y)
  y[1L] <- max(y[1L], lo + half[1L])
  for (i in seq_len(last)[-1L]) y[i] <- max(y[i], y[i - 1L] + half[i - 1L] + half[i])
  if (y[last] > hi - half[last]) {
    y[last] <- hi - half[last]
    for (i in rev(seq_len(last - 1L))) y[i] <- min(y[i], y[i + 1L] - half[i + 1L] - half[i])
  }
  y[order] <- y
  y
}
