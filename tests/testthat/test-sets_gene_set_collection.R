# GSEABase's GeneSetCollection as a collection, and clusters given back as one.

skip_if_not_installed("GSEABase")

described_sets <- function(n = 40) {
  sets <- goGenes[seq_len(n)]
  attr(sets, "description") <- setNames(goEnrichment$name[seq_len(n)], names(sets))
  sets
}

test_that("a GeneSetCollection goes in as its list would, and comes back the same", {
  sets <- described_sets()
  gsc <- asGeneSetCollection(sets)
  expect_s4_class(gsc, "GeneSetCollection")
  expect_identical(GSEABase::geneIds(gsc), unclass(sets)[names(sets)])
  expect_identical(unname(vapply(gsc@.Data, GSEABase::description, "")),
                   unname(attr(sets, "description")))
  # through velloria and out again: the same sets, genes and descriptions
  again <- asGeneSetCollection(gsc)
  expect_identical(GSEABase::geneIds(again), GSEABase::geneIds(gsc))
  expect_identical(lapply(again@.Data, GSEABase::description),
                   lapply(gsc@.Data, GSEABase::description))
  file <- tempfile(fileext = ".gmt")
  writeGMT(gsc, file)
  expect_identical(readGMT(file), sets, ignore_attr = "provenance")
  expect_identical(GSEABase::geneIds(asGeneSetCollection(file)), GSEABase::geneIds(gsc))
  # every reader of collections takes it
  expect_identical(incidenceMatrix(gsc), incidenceMatrix(sets))
  expect_identical(setKappa(gsc, threads = 1), setKappa(sets, threads = 1))
  expect_identical(clusterSets(gsc, threads = 1), clusterSets(sets, threads = 1))
  expect_identical(similarityLinks(gsc, "jaccard", threads = 1),
                   similarityLinks(sets, "jaccard", threads = 1))
  genes <- c(goGenes[[1]][1:10], goGenes[[30]][1:6])
  expect_identical(functionalChart(genes, gsc), functionalChart(genes, sets),
                   ignore_attr = "provenance")
  # and the result says where its sets came from
  expect_match(paste(trimws(format(annotationClusters(functionalChart(genes, gsc))$provenance)),
                     collapse = " "), "a collection built in R (a GeneSetCollection)", fixed = TRUE)
  # one GeneSet is a collection of one set; a set without a description keeps an empty one
  one <- GSEABase::GeneSet(goGenes[[1]], setName = "first")
  expect_identical(readGMT({writeGMT(one, file); file}),
                   structure(list(first = goGenes[[1]]), description = c(first = "")),
                   ignore_attr = "provenance")
  # the other forms of a collection come out as their sets
  pairs <- data.frame(set = rep(names(sets)[1:3], lengths(sets[1:3])),
                      gene = unlist(sets[1:3], use.names = FALSE))
  expect_identical(GSEABase::geneIds(asGeneSetCollection(pairs)), unclass(sets)[1:3])
})

test_that("an annotation result's clusters come out as gene sets named by their representatives", {
  res <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                        genes = goGenes)
  ac <- annotationClusters(res, threads = 1)
  gsc <- asGeneSetCollection(ac)
  expect_identical(names(gsc), res$id[ac$representative])
  expected <- lapply(ac$clusters, function(rows) unique(unlist(res$genes[rows])))
  expect_identical(unname(GSEABase::geneIds(gsc)), expected)
  expect_identical(GSEABase::description(gsc[[2]]),
                   sprintf("%s; cluster 2, score %s", res$description[ac$representative[[2]]],
                           signif(ac$score[[2]], 3)))
  expect_identical(GSEABase::longDescription(gsc[[1]]),
                   paste(res$id[ac$clusters[[1]]], collapse = ", "))
  # a representative shared with a higher-ranked cluster keeps the names distinct
  shared <- ac
  shared$representative[[2]] <- shared$representative[[1]]
  shared$sharedRepresentative[[2]] <- TRUE
  expect_identical(names(asGeneSetCollection(shared))[1:2],
                   c(res$id[ac$representative[[1]]],
                     sprintf("%s (cluster 2)", res$id[ac$representative[[1]]])))
  # back in: the clusters as a collection
  expect_identical(setKappa(gsc, threads = 1), setKappa(GSEABase::geneIds(gsc), threads = 1))
})

test_that("asGeneSetCollection() refuses what is no collection", {
  cases <- list(
    list(quote(asGeneSetCollection(42)), "^`sets` must be a named list of gene vectors"),
    list(quote(asGeneSetCollection(list(a = 1:3, c("x")))), "every set needs a non-empty name"),
    list(quote(asGeneSetCollection(list(a = list(1)))), "must hold vectors of gene names")
  )
  expect_user_errors(cases)
})
