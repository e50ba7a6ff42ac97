# The kappa heatmap ordered by cluster.

kappa4 <- matrix(c(1, 0.2, 0.1, 0.5,
                   0.2, 1, NA, 0.4,
                   0.1, NA, 1, 0.9,
                   0.5, 0.4, 0.9, 1), 4, dimnames = list(letters[1:4], letters[1:4]))

test_that("sets are drawn cluster by cluster, shared ones once, the rest last", {
  skip_if_not(capabilities("png"))
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  order <- plotKappaClusters(kappa4, list(c("c", "d"), c("a", "d")), file = file)
  expect_identical(order, c("c", "d", "a", "b"))
  expect_identical(readBin(file, "raw", 8), as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
  # item numbers, as the clustering routine returns them, and no names
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off(), add = TRUE)
  mfrow <- par("mfrow")
  expect_identical(plotKappaClusters(kappa4, list(3:4, c(1L, 4L))), order)
  expect_identical(par("mfrow"), mfrow)
  expect_identical(plotKappaClusters(unname(kappa4), list(3:4), labels = LETTERS[1:4]), c(3L, 4L, 1L, 2L))
  expect_length(plotKappaClusters(kappa4[0, 0], list()), 0)
})

test_that("it writes PDF files too, through the device handling of the other pictures", {
  file <- tempfile(fileext = ".pdf")
  on.exit(unlink(file))
  devices <- grDevices::dev.list()
  expect_identical(plotKappaClusters(kappa4, list(c("c", "d")), file = file, width = 900, height = 900),
                   c("c", "d", "a", "b"))
  expect_identical(readBin(file, "raw", 4), charToRaw("%PDF"))
  expect_identical(grDevices::dev.list(), devices)  # the file's device is closed
  for (bad in list(list(file = file.path(tempdir(), "k.svg")), list(file = file, res = 0))) {
    expect_error(do.call(plotKappaClusters, c(list(kappa4, list()), bad)),
                 class = "velloria_error")
  }
})

test_that("clusters, labels and file are checked", {
  expect_error(plotKappaClusters(kappa4[1:2, ], list()), "`kappa` must be a square numeric matrix")
  expect_error(plotKappaClusters(kappa4, list(c("a", "z"))), "sets that `kappa` does not have: \"z\"")
  expect_error(plotKappaClusters(kappa4, list(c(1, 5))), "does not have: \"5\"")
  expect_error(plotKappaClusters(kappa4, "a"), "`clusters` must be a list")
  expect_error(plotKappaClusters(kappa4, list(), labels = c("x", "y")), "one label per set")
  expect_error(plotKappaClusters(kappa4, list(), file = file.path(tempfile(), "x.png")),
               "existing directory")
})

test_that("set names in bytes encoding or invalid UTF-8 are drawn, their stray bytes escaped", {
  skip_if_not(capabilities("png"))
  bytes_name <- "caf\xe9"
  Encoding(bytes_name) <- "bytes"
  set_names <- c(bytes_name, "na\xefve", "gr\xfc\xdfe", "ok \u00e9t\u00e9")
  k <- `dimnames<-`(kappa4, list(set_names, set_names))
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  order <- plotKappaClusters(k, list(set_names[3:4], set_names[c(1, 4)]), file = file)
  expect_identical(order, set_names[c(3, 4, 1, 2)])
  expect_gt(file.size(file), 1000)
  # labels may be as hostile as names, and errors still print the names
  expect_identical(plotKappaClusters(kappa4, list(), file = file, labels = set_names), letters[1:4])
  bad_utf8 <- "z\xff"
  Encoding(bad_utf8) <- "UTF-8" # invalid in any locale
  expect_error(plotKappaClusters(k, list(c(bytes_name, bad_utf8))), "does not have: \"z<ff>\"")
})
