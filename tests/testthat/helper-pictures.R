# The first layer of the ggplot `p` drawn by the geom `geom` (its class).
layer_of <- function(p, geom) {
  for (layer in p$layers) if (inherits(layer$geom, geom)) return(layer)
  stop("the picture has no layer of ", geom)
}

# A picture as vdiffr records it, when vdiffr is installed.
expect_picture <- function(title, p) {
  skip_if_not_installed("vdiffr")
  vdiffr::expect_doppelganger(title, p)
}

# The data of the labels the picture `p` writes on its `side` ("left" or
# "top"), NULL when it writes none there.
side_labels_of <- function(p, side = "left") {
  for (layer in p$layers) {
    if (inherits(layer$geom, "GeomSideLabels") && layer$geom_params$side == side) return(layer$data)
  }
  NULL
}
