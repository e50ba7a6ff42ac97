# GAF files: GO annotations, one per line, 15 to 17 tab-separated columns.

gaf_line <- function(id, symbol, term, aspect = "P", qualifier = "involved_in", evidence = "IDA") {
  paste("UniProtKB", id, symbol, qualifier, term, "PMID:1", evidence, "", aspect, "", "",
        "protein", "taxon:9606", "20200101", "UniProt", "", "", sep = "\t")
}

test_that("annotations are read, NOT qualifiers left out with a message", {
  file <- tempfile(fileext = ".gaf")
  on.exit(unlink(file))
  writeLines(c("!gaf-version: 2.2", "!a comment",
               gaf_line("P1", "ABC1", "GO:0000001"),
               gaf_line("P2", "ABC2", "GO:0000002", "F", "enables", "IEA"),
               gaf_line("P3", "ABC3", "GO:0000003", "C", "NOT|located_in"), ""), file)
  expect_message(gaf <- readGAF(file), "1 annotation with the qualifier NOT left out")
  expect_identical(gaf$gene, c("ABC1", "ABC2"))
  expect_identical(gaf$term, c("GO:0000001", "GO:0000002"))
  expect_identical(gaf$aspect, c("BP", "MF"))
  expect_identical(gaf$evidence, c("IDA", "IEA"))
  expect_identical(suppressMessages(readGAF(file, gene = "id"))$gene, c("P1", "P2"))
  # the table counts for the information content
  tiny <- makeOntology(data.frame(child = c("GO:0000001", "GO:0000002"), parent = "GO:0000003"))
  ic <- suppressMessages(informationContent(tiny, readGAF(file)))
  expect_identical(ic$count, c(1, 1, 2))
})

test_that("hostile GAF files are refused in words, with the line", {
  file <- tempfile(fileext = ".gaf")
  on.exit(unlink(file))
  cases <- list(
    list(c("!gaf-version: 2.2", "!only comments"), "holds no annotation line"),
    list(c("!gaf-version: 2.2", gaf_line("P1", "A", "GO:1"), "UniProtKB\tP2\tB"),
         "is not a GAF file: line 3 has 3 tab-separated columns, not 15 to 17"),
    list(gaf_line("P1", "A", "GO:1", aspect = "X"), "has the aspect \"X\" on line 1: GAF aspects are P, F and C"),
    list(gaf_line("P1", "A", ""), "has no GO id on line 1")
  )
  for (case in cases) {
    writeLines(case[[1]], file)
    expect_error(readGAF(file), case[[2]], class = "velloria_error", info = case[[2]])
  }
  writeBin(as.raw(c(0x50, 0x4b, 0x03, 0x04, 0, 0)), file)
  expect_error(readGAF(file), "is a zip archive, not a GAF file", class = "velloria_error")
})
