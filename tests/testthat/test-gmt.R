# GMT files: MSigDB's layout of name, description and genes, tab-separated.

test_that("sets and their descriptions survive a round trip, plain and gzip-compressed", {
  sets <- list(APOPTOSIS = c("CASP3", "BAX"), "GO:0006412" = c("RPL3", "RPS6", "EEF1A1"),
               EMPTY = character(0))
  attr(sets, "description") <- c(APOPTOSIS = "http://example.org/apoptosis",
                                 "GO:0006412" = "translation", EMPTY = "no genes")
  files <- tempfile(fileext = c(".gmt", ".gmt.gz"))
  on.exit(unlink(files))
  for (file in files) {
    expect_identical(writeGMT(sets, file), file)
    expect_identical(readGMT(file), sets, info = file)
  }
  # the .gz file is compressed, the other plain text
  expect_identical(readBin(files[[2]], "raw", 2), as.raw(c(0x1f, 0x8b)))
  expect_identical(readLines(files[[1]])[[1]],
                   "APOPTOSIS\thttp://example.org/apoptosis\tCASP3\tBAX")
})

test_that("descriptions default to the set names; numbers are written as whole numbers", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  writeGMT(list(b = c(100000, 7157), a = factor(c("x", "x", "y"))), file)
  expect_identical(readLines(file), c("b\tb\t100000\t7157", "a\ta\tx\ty"))
  writeGMT(structure(list(b = "g", a = "h"), description = c(a = "A", b = "B")), file)
  expect_identical(attr(readGMT(file), "description"), c(b = "B", a = "A"))
})

test_that("files as tools write them: trailing tabs, CRLF, blank lines, repeated genes", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  writeBin(charToRaw("s1\tdesc one\tA\tB\tA\t\r\n\r\ns2\tNA\tC\r\n"), file)
  sets <- readGMT(file)
  expect_identical(unclass(sets), structure(list(s1 = c("A", "B"), s2 = "C"),
                                            description = c(s1 = "desc one", s2 = "NA")))
})

test_that("GMT errors carry the class velloria_error and the user's call", {
  bad <- tempfile(fileext = ".gmt")
  on.exit(unlink(bad))
  cases <- list(
    list("s1\td\tA\ns1\td\tB\n", quote(readGMT(bad)), "^`path` has duplicated set names: \"s1\""),
    list("s1\td\tA\nlonely\n", quote(readGMT(bad)), "^`path` is not a GMT file: line 2 has no"),
    list("", quote(readGMT(c("a", "b"))), "^`path` must be a single file path"),
    list("", quote(readGMT(file.path(tempdir(), "none.gmt"))), "^`path` names no file"),
    list("", quote(writeGMT(list(a = "x\ty"), bad)), "^`sets` holds a name, description or gene with a tab"),
    list("", quote(writeGMT(data.frame(a = 1), bad)), "^`sets` must be a named list"),
    list("", quote(writeGMT(list("x"), bad)), "^`sets` must be a named list"),
    list("", quote(writeGMT(structure(list(a = "x"), description = c("d", "e")), bad)),
         "^`sets` has 2 descriptions for 1 sets")
  )
  # each case: the file's text, then the call and its message
  for (case in cases) {
    writeLines(case[[1]], bad, sep = "")
    expect_user_errors(list(case[-1]))
  }
})
