# The kappa heatmap ordered by cluster.

kappa4 <- matrix(c(1, 0.2, 0.1, 0.5,
                   0.2, 1, NA, 0.4,
                   0.1, NA, 1, 0.9,
                   0.5, 0.4, 0.9, 1), 4, dimnames = list(letters[1:4], letters[1:4]))

drawn_order <- function(p) unique(p$data$set)

test_that("sets are drawn cluster by cluster, shared ones once, the rest last", {
  p <- plotKappaClusters(kappa4, list(c("c", "d"), c("a", "d")))
  expect_s3_class(p, "ggplot")
  expect_identical(drawn_order(p), c("c", "d", "a", "b"))
  expect_identical(p$data$cluster[p$data$column == 1], c(1L, 1L, 2L, NA))
  # the cell of row "c" and column "b" holds kappa["c", "b"], NA kept
  expect_identical(p$data$kappa[p$data$set == "c" & p$data$partner == "b"], NA_real_)
  expect_identical(p$data$kappa[p$data$set == "d" & p$data$partner == "a"], 0.5)
  frames <- layer_of(p, "GeomRect")$data
  expect_equal(frames[c("cluster", "from", "to", "colour")],
               data.frame(cluster = 1:2, from = c(1L, 3L), to = c(2L, 3L),
                          colour = velloria:::cluster_colours(2)))
  # item numbers, as the clustering routine returns them, and no names
  expect_identical(drawn_order(plotKappaClusters(kappa4, list(3:4, c(1L, 4L)))), c("c", "d", "a", "b"))
  unnamed <- plotKappaClusters(unname(kappa4), list(3:4), labels = LETTERS[1:4])
  expect_identical(drawn_order(unnamed), c(3L, 4L, 1L, 2L))
  expect_identical(side_labels_of(unnamed)$label[2], "D")
  empty <- plotKappaClusters(kappa4[0, 0], list())
  expect_match(ggplot2::layer_data(empty)$label, "No set to draw")
})

test_that("it writes PNG, PDF and SVG files and returns the picture invisibly", {
  for (type in c("png", "pdf", "svg")) {
    file <- tempfile(fileext = paste0(".", type))
    saved <- withVisible(plotKappaClusters(kappa4, list(c("c", "d")), file = file,
                                           width = 900, height = 900))
    expect_false(saved$visible)
    expect_identical(drawn_order(saved$value), c("c", "d", "a", "b"))
    expect_gt(file.size(file), 1000)
    unlink(file)
  }
  for (bad in list(list(file = file.path(tempdir(), "k.jpg")),
                   list(file = tempfile(fileext = ".png"), res = 0))) {
    expect_error(do.call(plotKappaClusters, c(list(kappa4, list()), bad)),
                 class = "velloria_error")
  }
})

test_that("labels name the sets, NA leaves a set unlabelled, and long ones are cut", {
  labelled <- function(...) side_labels_of(plotKappaClusters(kappa4, list(c("c", "d")), ...))
  expect_identical(labelled()$label, c("c", "d", "a", "b"))
  # named labels: the sets without one keep their name
  expect_identical(labelled(labels = c(d = "delta", a = "alpha"))$label, c("c", "delta", "alpha", "b"))
  chosen <- labelled(labels = c(NA, NA, "gamma", NA))
  expect_identical(chosen$label, "gamma")
  expect_identical(chosen$y, 1L)
  expect_identical(labelled(labels = c(d = NA_character_))$label, c("c", "a", "b"))
  expect_identical(labelled(labels = c(strrep("x", 30), "b", "c", "d"), labelWidth = 12)$label[3],
                   "xxxxxxxxx...")
  # beyond 60 labels none by default; a few chosen ones among many sets are
  big <- diag(70)
  dimnames(big) <- list(paste0("s", 1:70), paste0("s", 1:70))
  p <- plotKappaClusters(big, list(c("s1", "s2")))
  expect_null(side_labels_of(p))
  expect_identical(side_labels_of(p, "top")$label, "1")
  few <- plotKappaClusters(big, list(c("s1", "s2")), labels = c(s5 = "five", s9 = "nine",
                                                                 setNames(rep(NA, 68), paste0("s", c(1:4, 6:8, 10:70)))))
  expect_identical(side_labels_of(few)$label, c("five", "nine"))
})

test_that("the picture stays as drawn", {
  expect_picture("kappa clusters", plotKappaClusters(kappa4, list(c("c", "d"), c("a", "d"))))
})

test_that("clusters, labels and file are checked", {
  expect_error(plotKappaClusters(kappa4[1:2, ], list()), "`kappa` must be a square numeric matrix")
  expect_error(plotKappaClusters(kappa4, list(c("a", "z"))), "sets that `kappa` does not have: \"z\"")
  expect_error(plotKappaClusters(kappa4, list(c(1, 5))), "does not have: \"5\"")
  expect_error(plotKappaClusters(kappa4, "a"), "`clusters` must be a list")
  expect_error(plotKappaClusters(kappa4, list(), labels = c("x", "y")), "one label per set")
  expect_error(plotKappaClusters(kappa4, list(), file = file.path(tempfile(), "x.png")),
               "existing directory")
  expect_error(plotKappaClusters(kappa4, list(), labelWidth = 3), "`labelWidth` must be a single whole number >= 10")
})

test_that("set names in bytes encoding or invalid UTF-8 are drawn, their stray bytes escaped", {
  skip_if_not(capabilities("png"))
  bytes_name <- "caf\xe9"
  Encoding(bytes_name) <- "bytes"
  set_names <- c(bytes_name, "na\xefve", "gr\xfc\xdfe", "ok \u00e9t\u00e9")
  k <- `dimnames<-`(kappa4, list(set_names, set_names))
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  p <- plotKappaClusters(k, list(set_names[3:4], set_names[c(1, 4)]), file = file)
  expect_identical(drawn_order(p), set_names[c(3, 4, 1, 2)])
  expect_gt(file.size(file), 1000)
  expect_true(all(validEnc(side_labels_of(p)$label)))
  # labels may be as hostile as names, and errors still print the names
  p <- plotKappaClusters(kappa4, list(), file = file, labels = set_names)
  expect_identical(drawn_order(p), letters[1:4])
  expect_identical(side_labels_of(p)$label[1], "caf<e9>")
  bad_utf8 <- "z\xff"
  Encoding(bad_utf8) <- "UTF-8" # invalid in any locale
  expect_error(plotKappaClusters(k, list(c(bytes_name, bad_utf8))), "does not have: \"z<ff>\"")
})
