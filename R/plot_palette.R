# The colours of the annotation clusters, shared by the enrichment map, its
# labels and the HTML report.
#
# Twelve colours chosen among published palettes made for colour-vision
# deficiencies (Paul Tol's bright, vibrant, muted and light sets, Okabe and
# Ito's, and CARTO's Safe), as the twelve that stay farthest apart: their
# smallest CIELAB difference (Delta E 1976), with the grey of the other
# terms among them, is 17.2 for normal vision and 13.6, 13.5 and 15.9 under
# colorspace's deutan, protan and tritan simulations (hcl.colors(12,
# "Dark 3"), used before, fell to 2.1 under deutan). No colour is paler
# than CIELAB lightness 80, so none fades into the white page; the order
# puts the colours farthest apart first, since most maps colour only a few
# clusters.
cluster_palette <- c(
  "#D55E00", # vermilion (Okabe-Ito)
  "#332288", # indigo (Tol muted)
  "#661100", # brown (CARTO Safe)
  "#AA4499", # purple (Tol muted)
  "#66CCEE", # cyan (Tol bright)
  "#EE8866", # orange (Tol light)
  "#CCBB44", # yellow (Tol bright)
  "#882255", # wine (Tol muted)
  "#117733", # green (Tol muted)
  "#EE3377", # magenta (Tol vibrant)
  "#009988", # teal (Tol vibrant)
  "#999933"  # olive (Tol muted)
)

# The terms of no coloured cluster (lower-ranked clusters, or none).
other_colour <- "#BBBBBB"

# One colour per cluster rank, the first twelve apart from one another and
# from the grey of the rest; ranks beyond the palette are grey.
cluster_colours <- function(n) {
  n <- as.integer(n)
  c(cluster_palette, rep(other_colour, max(n - length(cluster_palette), 0L)))[seq_len(n)]
}

# `colours` mixed with white, `amount` of the colour kept: the fill of a
# label, light enough for black text, that still shows its cluster.
tint <- function(colours, amount = 0.35) {
  rgb <- grDevices::col2rgb(colours) / 255
  mixed <- amount * rgb + (1 - amount) * 1
  grDevices::rgb(mixed[1L, ], mixed[2L, ], mixed[3L, ])
}
