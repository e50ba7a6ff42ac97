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
    expect_identical(readGMT(file), sets, info = file, ignore_attr = "provenance")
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

test_that("files as tools write them: trailing tabs, CRLF or CR, blank lines, repeated genes", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  want <- structure(list(s1 = c("A", "B"), s2 = "C"),
                    description = c(s1 = "desc one", s2 = "NA"))
  # LF, CRLF and the lone CR of Excel's "Tab delimited Text" on a Mac
  for (end in c("\n", "\r\n", "\r")) {
    writeBin(charToRaw(gsub("\n", end, "s1\tdesc one\tA\tB\tA\t\n\ns2\tNA\tC\n")), file)
    expect_identical(unclass(readGMT(file)), want, info = deparse(end), ignore_attr = "provenance")
  }
  writeBin(charToRaw("s1\td\tA\r\rno tab\r"), file)
  expect_error(readGMT(file), "line 3 has no tab-separated description", class = "velloria_error")
})

test_that("GMT errors carry the class velloria_error and the user's call", {
  bad <- tempfile(fileext = ".gmt")
  on.exit(unlink(bad))
  cases <- list(
    list("s1\td\tA\ns1\td\tB\n", quote(readGMT(bad)),
         "^`path` \\(file \".*\"\\) names the set \"s1\" twice, on lines 1 and 2"),
    list("s1\td\tA\nlonely\n", quote(readGMT(bad)), "^`path` \\(file \".*\"\\) is not a GMT file: line 2 has no"),
    list("s1\td\tA\n\td\tB\n", quote(readGMT(bad)), "is not a GMT file: line 2 has no set name"),
    list("", quote(readGMT(c("a", "b"))), "^`path` must be a single file path"),
    list("", quote(readGMT(file.path(tempdir(), "none.gmt"))), "^`path` \\(file \".*none.gmt\"\\) does not exist"),
    list("", quote(readGMT(tempdir())), "^`path` \\(file \".*\"\\) is a folder, not a file"),
    list("", quote(readGMT(bad, encoding = NA)), "^`encoding` must be NULL or the name of an encoding"),
    list("", quote(writeGMT(list(a = "x\ty"), bad)), "^`sets` holds a name, description or gene with a tab"),
    list("", quote(writeGMT(data.frame(a = 1), bad)), "^`sets` must be a named list"),
    list("", quote(writeGMT(list("x"), bad)), "^`sets` must be a named list"),
    list("", quote(writeGMT(structure(list(a = "x"), description = c("d", "e")), bad)),
         "^`sets` has 2 descriptions for 1 set\\.$")
  )
  # each case: the file's text, then the call and its message
  for (case in cases) {
    writeLines(case[[1]], bad, sep = "")
    expect_user_errors(list(case[-1]))
  }
})

test_that("what writeGMT() writes reads back identically: empty sets and descriptions", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  sets <- list(a = character(0), b = "x", c = character(0))
  attr(sets, "description") <- c(a = "", b = "", c = "has no genes")
  writeGMT(sets, file)
  expect_identical(readGMT(file), sets, ignore_attr = "provenance")
})

test_that("a gzip file cut short or damaged is an error, never a shorter collection", {
  whole <- tempfile(fileext = ".gmt.gz")
  cut <- tempfile(fileext = ".gmt.gz")
  on.exit(unlink(c(whole, cut)))
  writeGMT(goGenes, whole)
  bytes <- readBin(whole, "raw", file.size(whole))
  n <- length(bytes)
  # cut in the middle, in the trailer's check bytes, and at the last byte;
  # then a byte flipped inside, and junk after the end
  flipped <- bytes
  flipped[n %/% 2] <- xor(flipped[n %/% 2], as.raw(0x55))
  damaged <- list(bytes[seq_len(n %/% 2)], bytes[seq_len(n - 6L)], bytes[-n], flipped,
                  c(bytes, charToRaw("junk")))
  for (i in seq_along(damaged)) {
    writeBin(damaged[[i]], cut)
    e <- tryCatch(readGMT(cut), error = identity)
    expect_s3_class(e, "velloria_error")
    expect_match(conditionMessage(e), sprintf("^`path` \\(file \"%s\"\\) is a damaged gzip file", cut),
                 info = i)
  }
  writeBin(bytes[seq_len(n %/% 2)], cut)
  expect_match(conditionMessage(tryCatch(functionalChart("A", cut), error = identity)),
               "^`sets` \\(file .*\\) is a damaged gzip file: .*cut short")
  # a whole file, with zero padding or as two members one after another
  writeBin(c(bytes, raw(16)), cut)
  expect_identical(readGMT(cut), readGMT(whole), ignore_attr = "provenance")
  first <- tempfile(fileext = ".gz")
  on.exit(unlink(first), add = TRUE)
  writeGMT(goGenes[1:5], first)
  writeGMT(goGenes[6:9], cut)
  writeBin(c(readBin(first, "raw", 1e6), readBin(cut, "raw", 1e6)), cut)
  expect_identical(unclass(readGMT(cut))[1:9], unclass(goGenes[1:9]))
  # bzip2 and xz read too, as R's connections write them
  plain <- tempfile(fileext = ".gmt")
  on.exit(unlink(plain), add = TRUE)
  writeGMT(goGenes, plain)
  for (compressed in list(bzfile, xzfile)) {
    con <- compressed(cut, "wb")
    writeBin(readBin(plain, "raw", file.size(plain)), con)
    close(con)
    expect_identical(readGMT(cut), readGMT(whole), ignore_attr = "provenance")
  }
})

test_that("files in other encodings read with a message, and binary files are refused by line", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  text <- "s1\tSj\u00f6gren syndrome\tG\u00e9NE\tB\r\ns2\t\tC\r\n"
  want <- structure(list(s1 = c("G\u00e9NE", "B"), s2 = "C"),
                    description = c(s1 = "Sj\u00f6gren syndrome", s2 = ""))
  latin1 <- iconv(text, "UTF-8", "latin1", toRaw = TRUE)[[1]]
  utf16 <- c(as.raw(c(0xff, 0xfe)), iconv(text, "UTF-8", "UTF-16LE", toRaw = TRUE)[[1]])
  utf16be <- c(as.raw(c(0xfe, 0xff)), iconv(text, "UTF-8", "UTF-16BE", toRaw = TRUE)[[1]])
  cases <- list(list(latin1, NULL, "is not UTF-8: read as CP1252"),
                list(utf16, NULL, "is UTF-16 \\(it starts with a byte-order mark\\): read as UTF-16LE"),
                list(utf16be, NULL, "read as UTF-16BE"),
                list(latin1, "latin1", NA),
                list(c(as.raw(c(0xef, 0xbb, 0xbf)), charToRaw(enc2utf8(text))), NULL, NA))
  for (case in cases) {
    writeBin(case[[1]], file)
    if (is.na(case[[3]])) {
      sets <- expect_silent(readGMT(file, encoding = case[[2]]))
    } else {
      expect_message(sets <- readGMT(file, encoding = case[[2]]), case[[3]],
                     class = "velloria_message")
    }
    expect_identical(sets, want, ignore_attr = "provenance")
  }
  # a NUL byte would cut the line short: refused with its line
  writeBin(c(charToRaw("s1\td\tA\ns2\td\tB"), as.raw(0), charToRaw("\tC\n")), file)
  expect_error(readGMT(file), "is a binary file, not a GMT file: it holds a NUL byte on line 2",
               class = "velloria_error")
  # a zipped collection, as some sites offer them: the local file header of
  # a stored "s.gmt" (no zip program needed to write it)
  zipped <- tempfile(fileext = ".zip")
  on.exit(unlink(zipped), add = TRUE)
  header <- as.raw(c(0x50, 0x4b, 0x03, 0x04, 0x0a, 0, 0, 0, 0, 0, rep(0, 16), 5, 0, 0, 0))
  writeBin(c(header, charToRaw("s.gmt")), zipped)
  expect_error(readGMT(zipped), "is a zip archive, not a GMT file: unzip it",
               class = "velloria_error")
  expect_error(readGMT(file, encoding = "no-such-encoding"),
               "cannot be read as encoding \"no-such-encoding\"", class = "velloria_error")
})

test_that("errors give the file's own line numbers, blank lines counted", {
  file <- tempfile(fileext = ".gmt")
  on.exit(unlink(file))
  writeLines(c("", "s1\td\tA", "   ", "", "s2 without tab", "s3\td\tB"), file)
  expect_error(readGMT(file), "line 5 has no tab-separated description", class = "velloria_error")
  writeLines(c("s1\td\tA", "", "s1\td\tB"), file)
  expect_error(readGMT(file), "names the set \"s1\" twice, on lines 1 and 3",
               class = "velloria_error")
})

test_that("writeGMT() names the file it cannot write, as writeEnrichment() does", {
  sets <- list(a = "x")
  missing_folder <- file.path(tempfile(), "sets.gmt")
  expect_user_errors(list(
    list(quote(writeGMT(sets, missing_folder)),
         "^File \".*sets.gmt\" could not be written: No such file or directory"),
    list(quote(writeGMT(sets, tempdir())), "^File \".*\" could not be written: it is a folder")
  ))
  expect_false(file.exists(missing_folder))
})
