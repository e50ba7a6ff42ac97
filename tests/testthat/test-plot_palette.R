# The clusters' colours: twelve that stay apart side by side, for normal
# vision and under the three common colour-vision deficiencies, and from the
# grey of the other terms.

# The smallest CIELAB difference (Delta E 1976) between any two of `colours`.
smallest_delta_e <- function(colours) {
  lab <- grDevices::convertColor(t(grDevices::col2rgb(colours)) / 255, from = "sRGB", to = "Lab")
  min(stats::dist(lab))
}

test_that("the twelve cluster colours and the grey stay apart under colour-vision deficiencies", {
  skip_if_not_installed("colorspace")
  colours <- c(velloria:::cluster_colours(12), velloria:::other_colour)
  expect_false(anyDuplicated(colours) > 0)
  # measured: 17.2 normal, 13.6 deutan, 13.5 protan, 15.9 tritan; Delta E
  # above 10 reads as a clearly different colour side by side
  seen <- list(normal = identity, deutan = colorspace::deutan, protan = colorspace::protan,
               tritan = colorspace::tritan)
  for (vision in names(seen)) {
    expect_gt(smallest_delta_e(seen[[vision]](colours)), 13, label = vision)
  }
  # no cluster colour fades into the white page
  lightness <- grDevices::convertColor(t(grDevices::col2rgb(colours[1:12])) / 255,
                                       from = "sRGB", to = "Lab")[, 1]
  expect_true(all(lightness <= 80))
})

test_that("ranks beyond the palette are grey, and a label's tint keeps its hue", {
  expect_identical(velloria:::cluster_colours(0), character(0))
  expect_identical(velloria:::cluster_colours(3), velloria:::cluster_colours(12)[1:3])
  expect_identical(velloria:::cluster_colours(14)[13:14], rep(velloria:::other_colour, 2))
  expect_identical(velloria:::tint(c("#000000", "#FF0000"), 0.5), c("#808080", "#FF8080"))
})
