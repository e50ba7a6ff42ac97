# GO gene sets from the organism annotation packages, checked against the
# packages' own maps (org.Hs.egGO2EG holds the direct annotations,
# org.Hs.egGO2ALLEGS the propagated ones, both by Entrez gene).

skip_if_not_installed("AnnotationDbi")
skip_if_not_installed("GO.db")
skip_if_not_installed("org.Hs.eg.db")

bp_direct <- suppressMessages(goSets(ontology = "BP"))
# with the root terms, for comparison with the annotation package's maps
entrez_direct <- goSets(ontology = "BP", keyType = "ENTREZID", roots = TRUE)
entrez_all <- goSets(ontology = "BP", keyType = "ENTREZID", propagate = TRUE, roots = TRUE)
org_set <- function(map, id) unique(AnnotationDbi::mget(id, map)[[1L]])
known <- c("GO:0006915", "GO:0012501", "GO:0006412", "GO:0042981", "GO:0008150")
roots <- c(BP = "GO:0008150", CC = "GO:0005575", MF = "GO:0003674")

test_that("sets are named by GO id, with DAVID's category and GO.db's term names", {
  # each case: the sets, their category, and the genes' sort order (symbols
  # as text, Entrez ids as numbers)
  as_text <- function(g) match(g, sort(unique(g), method = "radix"))
  for (case in list(list(bp_direct, "GOTERM_BP_DIRECT", as_text),
                    list(entrez_all, "GOTERM_BP_ALL", as.numeric))) {
    sets <- case[[1]]
    ids <- names(sets)
    expect_true(all(grepl("^GO:[0-9]{7}$", ids)))
    expect_identical(ids, sort(ids, method = "radix"))
    expect_identical(names(attr(sets, "description")), ids)
    expect_identical(names(attr(sets, "category")), ids)
    expect_false(anyNA(attr(sets, "description")))
    expect_identical(attr(sets, "description")[["GO:0006915"]], "apoptotic process")
    expect_identical(attr(sets, "source")[["org.Hs.eg.db"]],
                     as.character(packageVersion("org.Hs.eg.db")))
    # no empty set; genes distinct and sorted within each set
    expect_true(all(lengths(sets) > 0L))
    code <- case[[3]](unlist(sets, use.names = FALSE))
    same_set <- rep(seq_along(sets), lengths(sets))
    follows <- same_set[-1L] == same_set[-length(same_set)]
    expect_true(all(diff(code)[follows] > 0))
    expect_identical(unique(unname(attr(sets, "category"))), case[[2]])
  }
})

test_that("direct and propagated sets are the annotation package's, gene for gene", {
  for (id in known) {
    expect_identical(entrez_direct[[id]],
                     as.character(sort(as.integer(org_set(org.Hs.eg.db::org.Hs.egGO2EG, id)))),
                     info = id)
    expect_identical(entrez_all[[id]],
                     as.character(sort(as.integer(org_set(org.Hs.eg.db::org.Hs.egGO2ALLEGS, id)))),
                     info = id)
  }
  # the root holds every gene annotated in the ontology
  expect_identical(entrez_all[["GO:0008150"]],
                   as.character(sort(as.integer(unique(unlist(entrez_direct))))))
})

test_that("propagated sets hold their children's genes and the direct annotations", {
  parents <- AnnotationDbi::toTable(GO.db::GOBPPARENTS)
  parents <- parents[parents[[1L]] %in% names(entrez_all), ]
  expect_true(all(parents[[2L]] %in% c(names(entrez_all), "all")))
  parents <- parents[parents[[2L]] != "all", ]
  # every (term, gene) pair of a child is a pair of its parent
  genes <- unique(unlist(entrez_all, use.names = FALSE))
  pair <- function(term, gene) match(term, names(entrez_all)) * length(genes) + match(gene, genes)
  pairs <- pair(rep(names(entrez_all), lengths(entrez_all)), unlist(entrez_all, use.names = FALSE))
  children <- entrez_all[parents[[1L]]]
  inherited <- pair(rep(parents[[2L]], lengths(children)), unlist(children, use.names = FALSE))
  expect_true(all(inherited %in% pairs))
  # DIRECT terms are among the ALL terms, each a subset of its ALL set
  expect_true(all(names(entrez_direct) %in% names(entrez_all)))
  expect_true(all(mapply(function(d, a) all(d %in% a), entrez_direct, entrez_all[names(entrez_direct)])))
  expect_gt(length(entrez_all), length(entrez_direct))
})

test_that("keyType gives the same genes under other identifiers", {
  symbols <- AnnotationDbi::toTable(org.Hs.eg.db::org.Hs.egSYMBOL)
  for (id in setdiff(known, roots)) {
    expect_identical(bp_direct[[id]],
                     sort(unique(symbols$symbol[symbols$gene_id %in% entrez_direct[[id]]]),
                          method = "radix"), info = id)
  }
  # a gene with several Ensembl ids appears under each
  ensembl <- suppressMessages(goSets(ontology = "CC", keyType = "ENSEMBL"))
  cc <- suppressMessages(goSets(ontology = "CC", keyType = "ENTREZID"))
  map <- AnnotationDbi::toTable(org.Hs.eg.db::org.Hs.egENSEMBL)
  id <- "GO:0005739" # mitochondrion
  expect_identical(ensembl[[id]], sort(unique(map$ensembl_id[map$gene_id %in% cc[[id]]]),
                                       method = "radix"))
  expect_gt(length(ensembl[[id]]), sum(cc[[id]] %in% map$gene_id))
})

test_that("ontologies come in the order asked; the OrgDb object reads as its name", {
  two <- suppressMessages(goSets(ontology = c("MF", "CC")))
  category <- unname(attr(two, "category"))
  expect_identical(unique(category), c("GOTERM_MF_DIRECT", "GOTERM_CC_DIRECT"))
  expect_false(is.unsorted(match(category, unique(category))))
  cc <- suppressMessages(goSets(org.Hs.eg.db::org.Hs.eg.db, ontology = "CC"))
  in_cc <- category == "GOTERM_CC_DIRECT"
  expect_identical(c(cc), two[in_cc])
  for (what in c("description", "category")) {
    expect_identical(attr(cc, what), attr(two, what)[in_cc])
  }
  expect_identical(attr(cc, "roots"), attr(two, "roots")["GO:0005575"])
})

test_that("a database read through select() gives the annotation maps' sets", {
  db <- org.Hs.eg.db::org.Hs.eg.db
  key <- function(a) unique(paste(a$term, a$gene)[a$ontology == "CC"])
  fast <- velloria:::go_annotations(list(db = db, package = "org.Hs.eg.db"), "CC", "SYMBOL")
  slow <- velloria:::go_annotations(list(db = db, package = NA_character_), "CC", "SYMBOL")
  expect_setequal(key(slow), key(fast))
})

test_that("the ontologies' root terms are left out unless roots = TRUE, and say so", {
  # each case: direct or propagated sets of all three ontologies; the roots
  # hold every gene of their ontology once propagated
  for (propagate in c(FALSE, TRUE)) {
    kept <- goSets(keyType = "ENTREZID", propagate = propagate, roots = TRUE)
    expect_message(left <- goSets(keyType = "ENTREZID", propagate = propagate),
                   sprintf(paste0("goSets() left out the root terms GO:0008150 (%s genes), ",
                                  "GO:0005575 (%s genes), GO:0003674 (%s genes), which hold %s; ",
                                  "`roots = TRUE` keeps them."),
                           prettyNum(length(kept[[roots[["BP"]]]]), big.mark = ","),
                           prettyNum(length(kept[[roots[["CC"]]]]), big.mark = ","),
                           prettyNum(length(kept[[roots[["MF"]]]]), big.mark = ","),
                           if (propagate) "every annotated gene of their ontologies"
                           else "the genes annotated to the root itself (no biological data, evidence ND)"),
                   fixed = TRUE, class = "velloria_message")
    expect_true(all(roots %in% names(kept)))
    rest <- setdiff(names(kept), roots)
    expect_identical(names(left), rest, info = propagate)
    expect_identical(unclass(left)[rest], unclass(kept)[rest])
    for (what in c("description", "category")) {
      expect_identical(attr(left, what), attr(kept, what)[rest])
    }
    expect_identical(attr(left, "roots"), lengths(kept[c("GO:0008150", "GO:0005575", "GO:0003674")]))
    expect_identical(attr(kept, "roots"), setNames(integer(0), character(0)))
    if (propagate) {
      for (o in names(roots)) {
        in_ontology <- attr(kept, "category") == sprintf("GOTERM_%s_ALL", o)
        expect_identical(sort(as.integer(kept[[roots[[o]]]])),
                         sort(unique(as.integer(unlist(kept[in_ontology])))), info = o)
      }
    }
  }
  # one ontology: one root, named in the singular
  expect_message(goSets(ontology = "MF"), "left out the root term GO:0003674 \\([0-9,]+ genes\\), which holds")
})

test_that("functionalChart() shows the GO category and term names", {
  genes <- c(bp_direct[["GO:0006915"]][1:40], bp_direct[["GO:0006412"]][1:30])
  chart <- functionalChart(genes, bp_direct)
  expect_identical(unique(chart$category), "GOTERM_BP_DIRECT")
  expect_identical(chart$description[chart$id == "GO:0006915"], "apoptotic process")
  expect_true(all(c("GO:0006915", "GO:0006412") %in% chart$id))
})

test_that("goSets() argument errors name the argument and what to install", {
  cases <- list(
    list(quote(goSets(ontology = "XX")), "^`ontology` must hold one or more of \"BP\", \"CC\" and \"MF\", not \"XX\""),
    list(quote(goSets(ontology = character(0))), "^`ontology` must hold one or more"),
    list(quote(goSets(ontology = c("BP", NA))), "^`ontology` must hold one or more"),
    list(quote(goSets(keyType = "NOPE")), "^`keyType` must be one of the key types of org.Hs.eg.db \\(\"ACCNUM\", .*\"SYMBOL\""),
    list(quote(goSets(keyType = "GO")), "^`keyType` must be one of the key types of org.Hs.eg.db \\(\"ACCNUM\", \"ALIAS\", \"ENSEMBL\", "),
    list(quote(goSets(keyType = c("SYMBOL", "ENTREZID"))), "^`keyType` must be a single key type"),
    list(quote(goSets(propagate = NA)), "^`propagate` must be TRUE or FALSE, not NA"),
    list(quote(goSets(propagate = "yes")), "^`propagate` must be TRUE or FALSE"),
    list(quote(goSets(roots = c(TRUE, FALSE))), "^`roots` must be TRUE or FALSE, not a logical of length 2"),
    list(quote(goSets(orgDb = 1)), "^`orgDb` must be the name of an organism annotation package"),
    list(quote(goSets(orgDb = "stats")), "^`orgDb`: the package stats holds no OrgDb object"),
    list(quote(goSets(orgDb = "org.Xx.absent.db")),
         paste0("^goSets\\(\\) needs the package org.Xx.absent.db, which is not installed: install it with ",
                "BiocManager::install\\(\"org.Xx.absent.db\"\\), or Debian's package r-bioc-org.xx.absent.db\\.$"))
  )
  expect_user_errors(cases)
})
