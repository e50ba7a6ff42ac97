# Information content and the semantic similarities: values derived by hand
# on a small ontology, and GOSemSim's termSim() on random GO terms.

# a is the root; d has an is_a parent (b) and a part_of parent (c); f
# reaches a directly by part_of (0.6) and through c by is_a twice (0.64),
# so its S(a) is the longer path's; g regulates b.
tiny_edges <- data.frame(
  child = c("b", "c", "d", "d", "e", "f", "f", "g"),
  parent = c("a", "a", "b", "c", "c", "a", "c", "b"),
  relation = c("is_a", "is_a", "is_a", "part_of", "is_a", "part_of", "is_a", "regulates"))
# rows: d 2, e 2, b 1, c 1, so cnt(a) = 6, cnt(b) = 3, cnt(c) = 5
tiny_rows <- data.frame(gene = c("g1", "g2", "g3", "g4", "g5", "g6"),
                        term = c("d", "d", "e", "e", "b", "c"))

test_that("information content counts rows or genes over descendants", {
  tiny <- makeOntology(tiny_edges)
  ic <- informationContent(tiny, tiny_rows)
  expect_identical(attr(ic, "total"), 6L)
  got <- stats::setNames(ic$count, ic$term)
  expect_equal(got[c("a", "b", "c", "d", "e", "f", "g")], c(a = 6, b = 3, c = 5, d = 2, e = 2, f = 0, g = 0))
  expect_equal(ic$ic[ic$term == "c"], log(6 / 5))
  expect_identical(ic$ic[ic$term == "f"], Inf)
  # by genes: g1 counts once for d even when annotated twice
  genes <- rbind(tiny_rows, data.frame(gene = "g1", term = "d"))
  by_gene <- informationContent(tiny, genes, icCounts = "genes")
  expect_identical(attr(by_gene, "total"), 6L)
  expect_equal(by_gene$count[by_gene$term == "d"], 2)
  # by rows, one per gene, term and evidence code: a GAF line repeated (for
  # another reference) counts once, another code again; without codes, one
  # per gene and term
  gaf <- cbind(rbind(tiny_rows, tiny_rows[1:2, ]), evidence = c(rep("IDA", 7), "IEA"))
  by_code <- informationContent(tiny, gaf)
  expect_equal(by_code$count[match(c("a", "d"), by_code$term)], c(7, 3))
  expect_equal(informationContent(tiny, genes)$count[ic$term == "a"], 6)
  # only the terms asked for get an IC; annotations outside the ontology are named
  some <- informationContent(tiny, tiny_rows, icTerms = c("a", "d"))
  expect_identical(is.na(some$ic), !(some$term %in% c("a", "d")))
  expect_message(informationContent(tiny, rbind(tiny_rows, data.frame(gene = "x", term = "zz"))),
                 "1 annotation to ids that are no term of the ontology left out \\(such as \"zz\"\\)")
  # a collection of gene sets named by term is a table of annotations
  sets <- split(tiny_rows$gene, tiny_rows$term)
  expect_identical(informationContent(tiny, sets)$count, ic$count)
})

test_that("the information-content measures follow their definitions on the small ontology", {
  tiny <- makeOntology(tiny_edges)
  ic <- informationContent(tiny, tiny_rows)
  l2 <- log(2) / log(3)   # ic of b
  l12 <- log(1.2) / log(3)  # ic of c
  terms <- c("a", "b", "c", "d", "e")
  value <- function(measure) termSimilarity(terms, tiny, measure, ic = ic)
  cases <- list(
    list("resnik", "d", "e", l12), list("lin", "d", "e", l12), list("jiang", "d", "e", 0),
    list("rel", "d", "e", l12 / 6),
    list("resnik", "b", "d", l2), list("lin", "b", "d", 2 * l2 / (l2 + 1)),
    list("jiang", "b", "d", 1 - (l2 + 1 - 2 * l2)), list("rel", "b", "d", l2 / (l2 + 1)),
    # the diagonal is not forced: Resnik ic, Lin and Jiang 1, Rel 1 - p
    list("resnik", "d", "d", 1), list("lin", "b", "b", 1), list("jiang", "c", "c", 1),
    list("rel", "d", "d", 2 / 3), list("rel", "b", "b", 1 / 2))
  for (case in cases) {
    m <- value(case[[1]])
    expect_equal(m[case[[2]], case[[3]]], case[[4]], tolerance = 1e-14, info = paste(case[1:3]))
    expect_identical(m, t(m))
  }
  # the root has no value with any term, itself included
  for (measure in c("resnik", "lin", "jiang", "rel")) {
    expect_true(all(is.na(value(measure)["a", ])), info = measure)
  }
  # c without an IC: never a MICA (d and e then share only the root, 0), and NA itself
  partial <- informationContent(tiny, tiny_rows, icTerms = c("a", "b", "d", "e"))
  m <- termSimilarity(terms, tiny, "resnik", ic = partial)
  expect_identical(m["d", "e"], 0)
  expect_true(all(is.na(m["c", ])))
  expect_equal(m["b", "d"], l2)
  # a term never annotated (f: IC Inf) has no value
  expect_true(is.na(termSimilarity(c("f", "d"), tiny, "lin", ic = ic)[1, 2]))
  # the annotations themselves may stand for the IC
  expect_identical(termSimilarity(terms, tiny, "rel", ic = tiny_rows), value("rel"))
})

test_that("a named ic: alternative ids read, unknown and repeated names in words", {
  tiny <- makeOntology(tiny_edges)
  tiny$alt_id <- c(c2 = "c")
  ic <- informationContent(tiny, tiny_rows)
  values <- stats::setNames(ic$ic, ic$term)
  resnik <- function(ic) termSimilarity(c("d", "e"), tiny, "resnik", ic = ic)
  want <- resnik(values)  # d and e share c
  by_alt <- values
  names(by_alt)[names(by_alt) == "c"] <- "c2"
  expect_identical(resnik(by_alt), want)
  expect_message(got <- resnik(c(values, zz = 1, yy = 2)),
                 "2 names of `ic` are no term of the ontology, left out: \"zz\", \"yy\"")
  expect_identical(got, want)
  expect_message(got <- resnik(c(values, c2 = 0.1)),
                 "1 name of `ic` names a term named before, left out \\(the first value kept\\): \"c2\"")
  expect_identical(got, want)
  # icTerms by alternative id
  expect_identical(informationContent(tiny, tiny_rows, icTerms = c("a", "c2"))$ic,
                   informationContent(tiny, tiny_rows, icTerms = c("a", "c"))$ic)
})

test_that("Wang's S takes the largest product of the weights, regulates settable", {
  tiny <- makeOntology(tiny_edges)
  terms <- c("b", "d", "e", "f", "g")
  m <- termSimilarity(terms, tiny, "wang")
  # S_d: d 1, b 0.8, c 0.6, a 0.64; S_e: e 1, c 0.8, a 0.64; S_b: b 1, a 0.8
  expect_equal(m["d", "e"], (0.6 + 0.8 + 0.64 + 0.64) / (3.04 + 2.44), tolerance = 1e-14)
  expect_equal(m["b", "d"], (1 + 0.8 + 0.8 + 0.64) / (1.8 + 3.04), tolerance = 1e-14)
  # S_f(a) = 0.64 through c, above the direct part_of's 0.6
  expect_equal(m["e", "f"], (0.8 + 0.8 + 0.64 + 0.64) / (2.44 + 2.44), tolerance = 1e-14)
  expect_identical(unname(diag(m)), rep(1, 5))
  # g regulates b: 0.7 by default, as set otherwise
  expect_equal(m["b", "g"], (1 + 0.7 + 0.8 + 0.56) / (1.8 + 2.26), tolerance = 1e-14)
  half <- termSimilarity(c("b", "g"), tiny, "wang", wangWeights = c(regulates = 0.5))
  expect_equal(half[1, 2], (1 + 0.5 + 0.8 + 0.4) / (1.8 + 1.9), tolerance = 1e-14)
  flat <- termSimilarity(c("d", "e"), tiny, "wang", wangWeights = 0.7)
  expect_equal(flat[1, 2], (0.7 + 0.7 + 0.49 + 0.49) / (2.89 + 2.19), tolerance = 1e-14)
})

# GOSemSim's getSV() and Wang's measure, transcribed: level by level, each
# edge from the terms reached gives its parent weight x the value first
# found for the child; the first value found for each term is kept.
transcribed_sv <- function(id, edges, weight) {
  sv <- stats::setNames(1, id)
  found <- id
  idx <- which(edges$child %in% id)
  while (length(idx) != 0) {
    p <- edges[idx, ]
    found <- c(found, p$parent)
    sv <- c(sv, weight[p$relation] * sv[p$child])
    names(sv) <- found
    idx <- which(edges$child %in% p$parent)
  }
  sv[!duplicated(names(sv))]
}
transcribed_wang <- function(terms, edges, weight) {
  sv <- lapply(terms, transcribed_sv, edges, weight)
  vapply(sv, function(sb) vapply(sv, function(sa) {
    common <- intersect(names(sa), names(sb))
    (sum(sa[common]) + sum(sb[common])) / (sum(sa) + sum(sb))
  }, 0), numeric(length(terms)))
}

test_that("the breadth-first rule follows GOSemSim's walk, edge order included", {
  tiny <- makeOntology(tiny_edges)
  weight <- c(is_a = 0.8, part_of = 0.6, regulates = 0.7)
  terms <- c("b", "d", "e", "f", "g")
  got <- termSimilarity(terms, tiny, "wang", wangRule = "breadthFirst")
  want <- transcribed_wang(terms, tiny_edges, weight)
  expect_equal(unname(got), want, tolerance = 1e-14)
  # f reaches a first by its direct part_of (0.6), not the larger 0.64
  expect_equal(got["e", "f"], (0.8 + 0.8 + 0.64 + 0.6) / (2.44 + 2.4), tolerance = 1e-14)
  # at equal weights the two rules agree
  expect_identical(termSimilarity(terms, tiny, "wang", wangWeights = 0.7, wangRule = "breadthFirst"),
                   termSimilarity(terms, tiny, "wang", wangWeights = 0.7))
  skip_if_not_installed("GOSemSim")
  skip_if_not_installed("GO.db")
  bp <- goOntology("BP", source = "GOSemSim")
  table <- velloria:::gosemsim_table()
  table <- table[table$Ontology == "BP" & table$parent != "all", ]
  edges <- data.frame(child = table$go_id, parent = table$parent,
                      relation = velloria:::relation_names(table$relationship))
  weight <- c(is_a = 0.8, part_of = 0.6, regulates = 0.7, positively_regulates = 0.7,
              negatively_regulates = 0.7)
  set.seed(5)
  some <- sample(unique(edges$child), 12)
  got <- termSimilarity(some, bp, "wang", wangRule = "breadthFirst", threads = 2)
  want <- transcribed_wang(some, edges, weight)
  expect_lt(max(abs(unname(got) - want)), 1e-12)
})

test_that("unknown ids give NA with a message; links are the matrix's pairs at the threshold", {
  tiny <- makeOntology(tiny_edges)
  ic <- informationContent(tiny, tiny_rows)
  expect_message(m <- termSimilarity(c("d", "zz", "e"), tiny, "wang"),
                 "\"zz\" is no term of the ontology: its similarity is NA with every term")
  expect_true(all(is.na(m["zz", ])) && all(is.na(m[, "zz"])))
  expect_message(termSimilarity(c("zz", "yy"), tiny, "wang"),
                 "\"zz\", \"yy\" are no terms of the ontology: their similarities are NA")
  expect_false(anyNA(m[c("d", "e"), c("d", "e")]))
  for (measure in c("wang", "lin", "rel")) {
    terms <- c("b", "c", "d", "e", "f", "g")
    full <- suppressMessages(termSimilarity(terms, tiny, measure, ic = ic))
    links <- suppressMessages(termSimilarityLinks(terms, tiny, measure, threshold = 0.3, ic = ic))
    pairs <- which(upper.tri(full) & !is.na(full) & full >= 0.3, arr.ind = TRUE)
    pairs <- pairs[order(pairs[, 1], pairs[, 2]), , drop = FALSE]
    expect_identical(links, data.frame(from = terms[pairs[, 1]], to = terms[pairs[, 2]],
                                       similarity = full[pairs]), info = measure)
  }
})

test_that("wrong arguments are refused in words", {
  tiny <- makeOntology(tiny_edges)
  ic <- informationContent(tiny, tiny_rows)
  expect_user_errors(list(
    list(quote(termSimilarity(1:3, tiny)), "^`terms` must be a character vector of term ids"),
    list(quote(termSimilarity("d", list())), "^`ontology` must be an ontology"),
    list(quote(termSimilarity("d", tiny, "cosine")), "^`measure` must be one of \"rel\""),
    list(quote(termSimilarity("d", tiny, "lin")), "need `ic`"),
    list(quote(termSimilarity("d", tiny, "lin", ic = c(x = 1, y = 2))),
         "^No name of `ic` is a term of the ontology \\(such as \"x\", \"y\"\\)"),
    list(quote(termSimilarity("d", tiny, "wang", wangWeights = c(is_a = 2))), "each from 0 to 1"),
    list(quote(termSimilarity("b", makeOntology(data.frame(child = "b", parent = "a", relation = "occurs_in")), "wang")),
         "no weight for the relation \"occurs_in\""),
    list(quote(termSimilarityLinks("d", tiny, "lin", threshold = 2, ic = ic)), "^`threshold` must be a single number from 0 to 1"),
    list(quote(termSimilarity("d", tiny, "wang", wangRule = "shortest")), "^`wangRule` must be one of"),
    list(quote(informationContent(tiny, 42)), "^`annotations` must be an organism package"),
    list(quote(informationContent(tiny, data.frame(gene = "g", term = "zz"))), "holds no annotation to a term"),
    list(quote(informationContent(tiny, tiny_rows, icTerms = "GOSemSim")), "must come from goOntology"),
    list(quote(informationContent(tiny, tiny_rows, icCounts = "terms")), "^`icCounts` must be one of")
  ))
})

test_that("counts that run out of memory fail as an R error, the session intact", {
  skip_on_cran()
  skip_on_os("windows")
  # the address sanitizer's shadow memory needs more address space than that
  skip_if(grepl("libasan", Sys.getenv("LD_PRELOAD"), fixed = TRUE),
          "a limit on the address space leaves the address sanitizer no room")
  # in 3 GB of address space, counting by genes for 2^31 - 1 genes cannot
  # allocate: the error must be thrown outside R's unwind protection
  run <- run_in_fresh_r(c(
    "o <- makeOntology(data.frame(child = \"b\", parent = \"a\"))",
    "count <- function() .Call(velloria:::`_velloria_ontologyCounts`, o$parent_start, o$parent,",
    "                          1L, 1L, .Machine$integer.max, TRUE)",
    "for (i in 1:2) print(tryCatch(count(), error = function(e) \"an error\"))",
    "cat(\"session intact\\n\")"), address_space = 3000000L)
  expect_identical(run$status, 0L)
  expect_identical(run$output, c("[1] \"an error\"", "[1] \"an error\"", "session intact"))
})

test_that("results are identical on any thread count", {
  skip_if_not_installed("GO.db")
  skip_if_not_installed("org.Hs.eg.db")
  bp <- goOntology("BP")
  ic <- informationContent(bp, "org.Hs.eg.db")
  set.seed(7)
  terms <- sample(ic$term[is.finite(ic$ic)], 400)
  for (measure in c("rel", "wang")) {
    one <- termSimilarity(terms, bp, measure, ic = ic, threads = 1)
    expect_identical(termSimilarity(terms, bp, measure, ic = ic, threads = 3), one)
    links <- termSimilarityLinks(terms, bp, measure, 0.5, ic = ic, threads = 1)
    expect_identical(termSimilarityLinks(terms, bp, measure, 0.5, ic = ic, threads = 4), links)
    expect_gt(nrow(links), 0)
  }
})

# GOSemSim's termSim() for random terms of one namespace, with its IC,
# computed in a fresh R process: GOSemSim keeps Wang's values by id across
# namespaces, so each namespace needs a session of its own.
gosemsim_reference <- function(ont, terms) {
  files <- tempfile(fileext = c(".rds", ".rds", ".R"))
  on.exit(unlink(files))
  saveRDS(list(ont = ont, terms = terms), files[[1]])
  writeLines(c(
    "suppressMessages(library(GOSemSim))",
    sprintf("input <- readRDS(\"%s\")", files[[1]]),
    "sd <- suppressMessages(godata(\"org.Hs.eg.db\", ont = input$ont))",
    "out <- list(ic = sd@IC)",
    "for (m in c(\"Resnik\", \"Lin\", \"Jiang\", \"Rel\", \"Wang\"))",
    "  out[[m]] <- termSim(input$terms, input$terms, sd, m)",
    sprintf("saveRDS(out, \"%s\")", files[[2]])), files[[3]])
  status <- system2(file.path(R.home("bin"), "Rscript"), files[[3]], stdout = FALSE, stderr = FALSE)
  if (status != 0) stop("GOSemSim's process failed")
  readRDS(files[[2]])
}

test_that("the five measures equal GOSemSim's termSim() on random BP, MF and CC terms", {
  skip_on_cran()
  for (package in c("GOSemSim", "GO.db", "org.Hs.eg.db")) skip_if_not_installed(package)
  roots <- c(BP = "GO:0008150", MF = "GO:0003674", CC = "GO:0005575")
  for (ont in c("BP", "MF", "CC")) {
    ontology <- goOntology(ont)
    ic <- informationContent(ontology, "org.Hs.eg.db", icTerms = "GOSemSim")
    set.seed(match(ont, names(roots)))
    with_ic <- ic$term[!is.na(ic$ic)]
    # annotated terms, unannotated ones (IC Inf), GO.db terms GOSemSim's
    # table lacks (no IC), the root and another namespace's root
    terms <- c(sample(with_ic[is.finite(ic$ic[!is.na(ic$ic)])], 60),
               sample(with_ic[is.infinite(ic$ic[!is.na(ic$ic)])], 5),
               sample(ic$term[is.na(ic$ic)], 3), roots[[ont]], roots[names(roots) != ont][[1]])
    terms <- unname(terms)
    want <- gosemsim_reference(ont, terms)
    common <- intersect(names(want$ic), ic$term)
    expect_equal(ic$ic[match(common, ic$term)], unname(want$ic[common]), tolerance = 1e-12,
                 info = ont)
    wang_ontology <- goOntology(ont, source = "GOSemSim")
    known <- terms %in% wang_ontology$terms
    for (m in c("Resnik", "Lin", "Jiang", "Rel", "Wang")) {
      got <- suppressMessages(
        if (m == "Wang") termSimilarity(terms, wang_ontology, "wang", wangWeights = 0.7)
        else termSimilarity(terms, ontology, tolower(m), ic = ic))
      ref <- want[[m]]
      if (m == "Wang") {
        # GOSemSim's Wang gives ids outside its table 0 (1 with themselves): NA here
        expect_true(all(is.na(got[!known, ])), info = ont)
        got <- got[known, known]
        ref <- ref[known, known]
      }
      expect_identical(is.na(got), is.na(ref), info = paste(ont, m))
      expect_lt(max(abs(got - ref), na.rm = TRUE), 1e-9)
    }
  }
})
