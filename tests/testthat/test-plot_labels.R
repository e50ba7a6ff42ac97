# Labels beside the heatmaps: kept apart when drawn, smaller rather than
# piled up when the side is short.

test_that("labels are moved just enough to clear each other, in order", {
  spread <- velloria:::spread_positions
  # sizes 0.5: neighbours at least 0.5 apart, within [0, 10]
  expect_equal(spread(c(5, 1, 1.1, 1.2, 9.9), 0.5, 0, 10), c(5, 1, 1.5, 2, 9.75))
  expect_equal(spread(c(9.8, 9.9, 10), 0.5, 0, 10), c(8.75, 9.25, 9.75))
  expect_equal(spread(c(0, 0, 0), 0.5, 0, 10), c(0.25, 0.75, 1.25))
  # labels of their own sizes: a two-line label needs twice the room
  expect_equal(spread(c(1, 1.2), c(1, 0.5), 0, 10), c(1, 1.75))
  expect_identical(spread(numeric(0), 1, 0, 1), numeric(0))
})

# The text and leaders the labels `text` (anchored at `at`, npc) get when
# drawn in a viewport of `inches`.
drawn_labels <- function(text, at, inches, side = "left", leaders = "moved") {
  grDevices::pdf(NULL, width = 8, height = 8)
  on.exit(grDevices::dev.off())
  grid::pushViewport(grid::viewport(width = grid::unit(inches, "in"), height = grid::unit(inches, "in")))
  along <- if (side == "left") "y" else "x"
  d <- data.frame(x = 0.2, y = 0.9, label = text, colour = "black", leader = "grey30")
  d[[along]] <- at
  g <- grid::gTree(labels = d, side = side, fontsize = 8, gap = 0.1, leaders = leaders,
                   cl = "velloria_side_labels")
  g <- grid::makeContent(g)
  text_grob <- g$children[[length(g$children)]]
  pos <- grid::convertUnit(if (side == "left") text_grob$y else text_grob$x, "in", valueOnly = TRUE)
  # the height of a line's ink ("Mg") at the size drawn
  ink <- grid::convertHeight(grid::grobHeight(grid::textGrob("Mg", gp = text_grob$gp)), "in",
                             valueOnly = TRUE)
  list(pos = pos, size = text_grob$gp$fontsize, ink = ink, lines = length(g$children) - 1L)
}

test_that("when drawn, labels never overlap: they move, or all get smaller", {
  # three labels on one spot, in room for them: moved apart, a line to each
  three <- drawn_labels(c("a", "b", "c"), c(0.5, 0.5, 0.5), 4)
  expect_identical(three$size, 8)
  expect_gt(min(diff(sort(three$pos))), three$ink)
  expect_identical(three$lines, 1L)
  # 200 labels in a side of 2 inches: smaller, all inside, still apart
  many <- drawn_labels(paste("term", 1:200), seq(0.995, 0.005, length.out = 200), 2)
  expect_lt(many$size, 8)
  expect_true(all(many$pos >= 0 & many$pos <= 2))
  expect_gt(min(diff(sort(many$pos))), many$ink)
  expect_identical(order(many$pos), 200:1)
  # labels where they stand need no line; above the panel they spread along x
  apart <- drawn_labels(c("1", "2"), c(0.2, 0.8), 4, side = "top")
  expect_equal(apart$pos, c(0.8, 3.2))
  expect_identical(apart$lines, 0L)
})
