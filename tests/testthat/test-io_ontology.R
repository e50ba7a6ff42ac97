# Ontologies from OBO files, edge tables and GO.db.

obo_lines <- c(
  "format-version: 1.2", "default-namespace: demo", "",
  "[Term]", "id: X:1", "name: root", "",
  "[Term]", "id: X:2", "name: middle", "alt_id: X:20", "is_a: X:1 ! root", "",
  "[Term]", "id: X:3", "name: leaf", "namespace: other",
  "is_a: X:20 {source=\"a\"} ! middle, by its alternative id",
  "relationship: part_of X:1 ! root", "relationship: has_part X:2", "",
  "[Term]", "id: X:4", "name: gone", "is_obsolete: true", "",
  "[Typedef]", "id: part_of", "name: part of")

write_obo <- function(lines, file = tempfile(fileext = ".obo")) {
  writeLines(lines, file)
  file
}

test_that("OBO terms, edges by relation, alternative ids and obsolete terms", {
  file <- write_obo(obo_lines)
  on.exit(unlink(file))
  expect_message(o <- readOntology(file),
                 "1 obsolete term left out; 1 edge left out \\(has_part 1\\)")
  expect_identical(o$terms, c("X:1", "X:2", "X:3"))
  expect_identical(o$name, c("root", "middle", "leaf"))
  expect_identical(o$namespace, c("demo", "demo", "other"))
  expect_identical(o$alt_id, c("X:20" = "X:2"))
  # X:3's parents: X:2 (is_a, by its alternative id) and X:1 (part_of)
  parents <- o$terms[o$parent[(o$parent_start[3] + 1):o$parent_start[4]] + 1]
  relations <- o$relations[o$relation[(o$parent_start[3] + 1):o$parent_start[4]]]
  expect_setequal(paste(parents, relations), c("X:2 is_a", "X:1 part_of"))
  # alternative ids are read as their terms
  m <- termSimilarity(c("X:20", "X:2", "X:3"), o, "wang")
  expect_identical(unname(m[1, 2]), 1)
  # an obsolete term's id kept as a live term's alternative id maps to it
  merged <- write_obo(c("[Term]", "id: X:1", "alt_id: X:4", "", "[Term]", "id: X:2", "is_a: X:4",
                        "", "[Term]", "id: X:4", "is_obsolete: true"))
  on.exit(unlink(merged), add = TRUE)
  live <- suppressMessages(readOntology(merged))
  expect_identical(live$alt_id, c("X:4" = "X:1"))
  expect_identical(live$terms[live$parent + 1L], "X:1")
  # a namespace alone
  only <- suppressMessages(readOntology(file, namespace = "demo"))
  expect_identical(only$terms, c("X:1", "X:2"))
  # gzip-compressed, CRLF line ends
  gz <- tempfile(fileext = ".obo.gz")
  con <- gzfile(gz, "wb")
  writeBin(charToRaw(paste0(paste(obo_lines, collapse = "\r\n"), "\r\n")), con)
  close(con)
  on.exit(unlink(gz), add = TRUE)
  expect_identical(suppressMessages(readOntology(gz))[c("terms", "parent", "alt_id")],
                   o[c("terms", "parent", "alt_id")])
})

test_that("OBO files in Latin-1 are read with a message", {
  file <- tempfile(fileext = ".obo")
  on.exit(unlink(file))
  writeBin(iconv(paste0(paste(c("[Term]", "id: X:1", "name: caf\u00e9"), collapse = "\n"), "\n"),
                 "UTF-8", "latin1", toRaw = TRUE)[[1]], file)
  expect_message(o <- readOntology(file), "is not UTF-8: read as CP1252")
  expect_identical(o$name, "caf\u00e9")
})

test_that("hostile OBO files are refused in words, with the line", {
  file <- tempfile(fileext = ".obo")
  on.exit(unlink(file))
  cases <- list(
    list(c("format-version: 1.2", "[Typedef]", "id: part_of"), "is not an OBO file: it has no \\[Term\\] stanza"),
    list(c("[Term]", "name: nameless"), "has a \\[Term\\] stanza without an id, on line 1"),
    list(c("[Term]", "id: X:1", "id: X:2"), "has a \\[Term\\] stanza with two ids, on line 3"),
    list(c("[Term]", "id: X:1", "", "[Term]", "id: X:1"), "holds the term \"X:1\" twice, on lines 2 and 5"),
    list(c("[Term]", "id: X:1", "just words"), "line 3 is not a \"tag: value\" line"),
    list(c("[Term]", "id: X:1", "relationship: part_of"), "relationship line without a relation and a term, on line 3"),
    list(c("[Term]", "id: X:1", "is_a: X:2", "[Term]", "id: X:2", "is_a: X:1"), "form a cycle through the term \"X:")
  )
  for (case in cases) {
    write_obo(case[[1]], file)
    expect_error(readOntology(file), case[[2]], class = "velloria_error", info = case[[2]])
  }
  # a gzip file cut short
  gz <- tempfile(fileext = ".obo.gz")
  on.exit(unlink(gz), add = TRUE)
  con <- gzfile(gz, "wb")
  writeLines(rep(obo_lines, 200), con)
  close(con)
  bytes <- readBin(gz, "raw", file.size(gz))
  writeBin(bytes[seq_len(length(bytes) %/% 2)], gz)
  expect_error(readOntology(gz), "is a damaged gzip file.*cut short", class = "velloria_error")
  # edges to terms the file does not hold are left out, named
  write_obo(c("[Term]", "id: X:1", "is_a: X:9"), file)
  expect_message(o <- readOntology(file), "1 edge to terms not in the file left out \\(such as X:9 on line 3\\)")
  expect_length(o$parent, 0)
  # the terms whose parents all went (not in the file, obsolete) are named as roots now
  write_obo(c("[Term]", "id: X:1", "", "[Term]", "id: X:2", "is_a: X:9", "", "[Term]", "id: X:3",
              "is_a: X:4", "", "[Term]", "id: X:4", "is_obsolete: true", "", "[Term]", "id: X:5",
              "is_a: X:1", "is_a: X:9"), file)
  expect_message(readOntology(file), "2 terms left without parents, now roots: \"X:2\", \"X:3\"\\.")
})

test_that("edge tables make ontologies; cycles and empty ids are refused", {
  o <- makeOntology(data.frame(child = c("b", "c", "c"), parent = c("a", "b", "b"),
                               relation = c("isa", "part of", "part of")),
                    names = c(a = "top"), namespaces = "demo")
  expect_identical(o$terms, c("b", "c", "a"))
  expect_identical(o$name, c("b", "c", "top"))
  expect_identical(o$relations, c("is_a", "part_of"))
  expect_length(o$parent, 2L)  # the repeated edge kept once
  expect_output(print(o), "An ontology of 3 terms and 2 edges.*root: a \\(top\\)")
  expect_user_errors(list(
    list(quote(makeOntology(data.frame(child = c("a", "b"), parent = c("b", "a")))),
         "edges form a cycle through the term"),
    list(quote(makeOntology(data.frame(child = "a", parent = "a"))), "\"a\" is its own parent"),
    list(quote(makeOntology(data.frame(child = c("a", ""), parent = c("b", "c")))),
         "row 2 has an empty child or parent"),
    list(quote(makeOntology(list(1))), "must be a data frame of edges"),
    list(quote(makeOntology(data.frame(child = character(0), parent = character(0)))), "has no rows")
  ))
})

test_that("goOntology() reads GO.db's terms and relations", {
  skip_if_not_installed("GO.db")
  cc <- goOntology("CC")
  expect_s3_class(cc, "velloria_ontology")
  expect_setequal(cc$relations, c("is_a", "part_of"))
  expect_identical(cc$terms[diff(cc$parent_start) == 0L], "GO:0005575")
  expect_user_errors(list(list(quote(goOntology("XX")), "^`ont` must be one of \"BP\", \"CC\" or \"MF\"")))
  # written as an OBO file (as go-basic.obo holds it), read back the same
  relation <- cc$relations[cc$relation]
  parent <- cc$terms[cc$parent + 1L]
  edge_lines <- ifelse(relation == "is_a", paste0("is_a: ", parent, " ! a name"),
                       paste("relationship:", relation, parent))
  by_term <- split(edge_lines, factor(rep(cc$terms, diff(cc$parent_start)), levels = cc$terms))
  file <- write_obo(c("format-version: 1.2", "default-namespace: cellular_component",
                      unlist(Map(function(id, name, edges) c("", "[Term]", paste("id:", id),
                                                             paste("name:", name), edges),
                                 cc$terms, cc$name, by_term), use.names = FALSE)))
  on.exit(unlink(file))
  back <- readOntology(file)
  expect_identical(back$terms, cc$terms)
  expect_identical(back$name, cc$name)
  set.seed(3)
  terms <- sample(cc$terms, 200)
  expect_identical(termSimilarity(terms, back, "wang"), termSimilarity(terms, cc, "wang"))
  # GOSemSim's table names its terms: GO.db's are not read
  skip_if_not_installed("GOSemSim")
  local_replaced_binding("select", function(...) stop("GO.db read"), "AnnotationDbi")
  table <- goOntology("CC", source = "GOSemSim")
  expect_true(all(c("GO:0005575", "GO:0005634") %in% table$terms))
})
