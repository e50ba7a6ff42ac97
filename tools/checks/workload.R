# A small workload that calls every routine of the package on normal input
# and on its error paths.  Used under valgrind and under gctorture: with
# `--torture` every call runs again under gctorture(TRUE) and must give the
# same value or the same error message as without it.
suppressPackageStartupMessages(library(velloria))
torture <- "--torture" %in% commandArgs(TRUE)
ns <- asNamespace("velloria")

set.seed(42)
inc <- matrix(as.double(runif(12 * 6) < 0.4), 12, 6,
              dimnames = list(paste0("g", 1:12), paste0("s", 1:6)))
inc_int <- inc; storage.mode(inc_int) <- "integer"
general <- inc; general[2, 3] <- 0.5; general[4, 1] <- NA
kap <- colKappa(inc, 0L)
null_long <- c(seq(-3, 3, length.out = 300), NA, -0)  # radix sorted
unknown_rule <- max(ns$merge_rules$rule) + 1L
gz <- memCompress(charToRaw("a\tb\tg1\tg2\n"), "gzip")  # zlib stream, no gzip header
gz_file <- tempfile(fileext = ".gz")
con <- gzfile(gz_file, "wb"); writeLines("set1\tfirst set\tg1\tg2", con); close(con)
gz_bytes <- readBin(gz_file, "raw", file.size(gz_file))
gene_sets <- list(a = c("g1", "g2"), b = c("g2", "g3"), c = c("g1", "g2", "g3"),
                  d = character(0), e = c("g3", "g4", "g4"))
tiny_edges <- data.frame(child = c("b", "c", "d", "d", "e"), parent = c("a", "a", "b", "c", "c"),
                         relation = c("is_a", "is_a", "is_a", "part_of", "is_a"))
tiny_genes <- data.frame(gene = paste0("g", 1:6), term = c("b", "c", "d", "d", "e", "e"))

# The calls, grouped by the registered routine that they reach.  Every
# routine of the table must have calls here: the workload stops, naming it,
# when one has none.
calls <- list(
  `_velloria_ontologyCycle` = list(
    makeOntology = quote(makeOntology(tiny_edges)),
    makeOntology_cycle = quote(makeOntology(data.frame(child = c("a", "b"), parent = c("b", "a"))))
  ),
  `_velloria_ontologyCounts` = list(
    informationContent = quote(informationContent(makeOntology(tiny_edges), tiny_genes)),
    informationContent_genes = quote(informationContent(makeOntology(tiny_edges), tiny_genes,
                                                        icCounts = "genes"))
  ),
  `_velloria_semanticMatrix` = list(
    termSimilarity_lin = quote(termSimilarity(c("b", "c", "d", "e", "x"), makeOntology(tiny_edges), "lin", ic = tiny_genes)),
    termSimilarity_wang = quote(termSimilarity(c("b", "c", "d", "e"), makeOntology(tiny_edges), "wang"))
  ),
  `_velloria_semanticLinks` = list(
    termSimilarityLinks = quote(termSimilarityLinks(c("b", "c", "d", "e"), makeOntology(tiny_edges), "wang", threshold = 0.3)),
    termSimilarityLinks_rel = quote(termSimilarityLinks(c("b", "c", "d", "e"), makeOntology(tiny_edges), "rel", ic = tiny_genes, threshold = 0))
  ),
  `_velloria_kappaMatrix` = list(
    colKappa_threads = quote(colKappa(inc, 1L, threads = 2)),
    colKappa = quote(colKappa(inc, 1L)),
    colKappa_int = quote(colKappa(inc_int, 0L)),
    colKappa_general = quote(colKappa(general, 2L)),
    colKappa_empty = quote(colKappa(matrix(0, 0, 3), 1L)),
    colKappa_chr = quote(colKappa(matrix("a", 2, 2), 0L)),
    colKappa_vec = quote(colKappa(1:3, 0L)),
    colKappa_two = quote(colKappa(inc, 1:2)),
    colKappa_big = quote(colKappa(matrix(0, 0, 70000), 0L)),
    rowKappa = quote(rowKappa(inc, 1L)),
    rowKappa_general = quote(rowKappa(general, 0L)),
    rowKappa_chr = quote(rowKappa(matrix("a", 2, 2), 0L))
  ),
  `_velloria_simpleKappaMatrix` = list(
    colKappaSimp = quote(colKappaSimp(inc, 1L)),
    colKappaSimp_general = quote(colKappaSimp(general, 0L)),
    colKappaSimp_int = quote(colKappaSimp(inc_int, 2L)),
    colKappaSimp_lgl = quote(colKappaSimp(general > 0, 0L)),
    colKappaSimp_list = quote(colKappaSimp(list(1, 2), 0L)),
    colKappaSimp_vec = quote(colKappaSimp(1:4, 0L))
  ),
  `_velloria_colKappa` = list(
    colKappa_public = quote(.Call(ns$`_velloria_colKappa`, inc, 1L)),
    colKappa_public_chr = quote(.Call(ns$`_velloria_colKappa`, matrix("a", 2, 2), 0L))
  ),
  `_velloria_rowKappa` = list(
    rowKappa_public = quote(.Call(ns$`_velloria_rowKappa`, general, 0L))
  ),
  `_velloria_colKappaSimp` = list(
    colKappaSimp_public = quote(.Call(ns$`_velloria_colKappaSimp`, inc_int, 2L))
  ),
  `_velloria_cossimVec` = list(
    cossimVec = quote(cossimVec(c(1, NA, 3), c(1, 5, 3), TRUE)),
    cossimVec_int = quote(cossimVec(1:3, c(2, 4, 6), FALSE)),
    cossimVec_len = quote(cossimVec(1:2, 1:3, TRUE)),
    cossimVec_chr = quote(cossimVec("a", 1:3, TRUE)),
    cossimVec_empty_flag = quote(suppressWarnings(cossimVec(1:3, 3:1, logical(0)))),
    cossimVec_logical = quote(cossimVec(1:300, rep(c(TRUE, NA, FALSE), 100), TRUE))
  ),
  `_velloria_empval` = list(
    empval = quote(empval(c(0, 5, 10, NA), c(7, 5, 1, 5, NaN))),
    empval_long = quote(empval(c(-1, 0, 2.5, NA, -Inf, 1:20), null_long)),
    empval_chr = quote(empval("a", 1))
  ),
  `_velloria_davidClustering_kappa` = list(
    clustering = quote(davidClustering_kappa(kap, 0.2, 2, 0.5, 1L)),
    clustering_rules = quote(lapply(ns$merge_rules$rule, function(r) davidClustering_kappa(kap, 0, 1, 0.3, r))),
    clustering_square = quote(davidClustering_kappa(matrix(0, 2, 3), 0.35, 3, 0.5, 1L)),
    clustering_rule = quote(davidClustering_kappa(kap, -1, 1, 2, unknown_rule)),
    clustering_seed = quote(davidClustering_kappa(kap, 0.35, -1, 0.5, 1L))
  ),
  `_velloria_clusterKappa` = list(
    clusterKappa_threads = quote(clusterKappa(kap, 0.2, 2, threads = 2)),
    clusterKappa_square = quote(.Call(ns$`_velloria_clusterKappa`, matrix(0, 2, 3), 0.35, 3, 0.5, 1L, "members", 2L, FALSE))
  ),
  `_velloria_dc_kappaRowSeeds` = list(
    row_seeds = quote(ns$kappa_row_seeds(kap, 0.2, 2)),
    row_seeds_square = quote(ns$kappa_row_seeds(matrix(0, 2, 3), 0.35, 3))
  ),
  `_velloria_dc_uniqueSeeds` = list(
    unique_seeds = quote(ns$unique_seeds(list(c(2L, 0L, 1L), c(1L, 2L, 0L), 3L))),
    unique_seeds_bad = quote(ns$unique_seeds(list(1L, -1L)))
  ),
  `_velloria_dc_mergeSeeds` = list(
    merge_seeds = quote(ns$merge_seeds(list(1:3, 2:4, 5:7, 6:9), 0.5, 3L)),
    merge_seeds_rule = quote(ns$merge_seeds(list(1:3, 2:4), 0.5, unknown_rule)),
    merge_seeds_bad = quote(ns$merge_seeds(list(3:1), 0.5, 1L))
  ),
  `_velloria_setKappa` = list(
    setKappa_sets = quote(setKappa(gene_sets, 1L, threads = 2)),
    setKappa_universe = quote(setKappa(gene_sets, 0L, universe = c("g2", "g9"))),
    sets_bad = quote(.Call(ns$`_velloria_setKappa`, list(0L, 1L, 1L), 0L, 1L, FALSE))
  ),
  `_velloria_compressList` = list(
    compress_list = quote(setKappa(gene_sets, 0L))
  ),
  `_velloria_compressPairs` = list(
    compress_sets = quote(setKappa(data.frame(set = c("a", "a", "b"), gene = c("x", "y", "y")), 0L))
  ),
  `_velloria_kappaLinks` = list(
    kappaLinks = quote(kappaLinks(gene_sets, 0.1, threads = 2)),
    kappaLinks_tiny = quote(kappaLinks(gene_sets, 1e-300)),
    kappaLinks_prefix = quote(.Call(ns$`_velloria_kappaLinks`, ns$sparse_sets(gene_sets), NULL, 0L, 0L, 0.35, 1L, "prefix", 2L, FALSE)),
    kappaLinks_scan = quote(.Call(ns$`_velloria_kappaLinks`, ns$sparse_sets(gene_sets), NULL, 0L, 0L, 0.35, 0L, "scan", 1L, FALSE)),
    kappaLinks_search_bad = quote(.Call(ns$`_velloria_kappaLinks`, ns$sparse_sets(gene_sets), NULL, 0L, 0L, 0.35, 0L, "fast", 1L, FALSE))
  ),
  `_velloria_setSimilarity` = list(
    setSimilarity = quote(setSimilarity(gene_sets, "combined", 0.3, 1L, threads = 2)),
    setSimilarity_dense = quote(setSimilarity(inc, "jaccard")),
    setSimilarity_measure = quote(.Call(ns$`_velloria_setSimilarity`, ns$sparse_sets(gene_sets), "cosine", 0.5, 0L, 1L, FALSE)),
    setSimilarity_k = quote(.Call(ns$`_velloria_setSimilarity`, ns$sparse_sets(gene_sets), "combined", 2, 0L, 1L, FALSE)),
    setSimilarity_bad = quote(.Call(ns$`_velloria_setSimilarity`, list(0L, 1L, 1L), "dice", 0.5, 0L, 1L, FALSE))
  ),
  `_velloria_similarityLinks` = list(
    similarityLinks = quote(lapply(c("jaccard", "overlap", "combined", "dice"), function(m) similarityLinks(gene_sets, m, threads = 2))),
    similarityLinks_all = quote(similarityLinks(gene_sets, "jaccard", cutoff = 0, minOverlap = 1L)),
    similarityLinks_block = quote(.Call(ns$`_velloria_similarityLinks`, ns$slice_sets(ns$sparse_sets(gene_sets), 1L, 2L), ns$slice_sets(ns$sparse_sets(gene_sets), 3L, 5L), 0L, 2L, "dice", 0.1, 0.5, 0L, 1L, FALSE)),
    similarityLinks_cols = quote(.Call(ns$`_velloria_similarityLinks`, ns$sparse_sets(gene_sets), ns$sparse_sets(gene_sets), 0L, 0L, "dice", 0.1, 0.5, 0L, 1L, FALSE)),
    similarityLinks_measure = quote(.Call(ns$`_velloria_similarityLinks`, ns$sparse_sets(gene_sets), NULL, 0L, 0L, NA_character_, 0.1, 0.5, 0L, 1L, FALSE))
  ),
  `_velloria_similarityMeasures` = list(
    similarityMeasures = quote(ns$compiled_similarity_measures())
  ),
  `_velloria_clusterSets` = list(
    clusterSets_links = quote(clusterSets(gene_sets, 0.1, 2, route = "links", threads = 2)),
    clusterSets_prefix = quote(.Call(ns$`_velloria_clusterSets`, ns$sparse_sets(gene_sets), 0.35, 0L, 2, 0.5, 1L, "pairs", "prefix", 2L, FALSE))
  ),
  `_velloria_inflateGzip` = list(
    gzip_whole = quote(.Call(ns$`_velloria_inflateGzip`, gz_bytes)),
    gzip_two_members = quote(.Call(ns$`_velloria_inflateGzip`, c(gz_bytes, gz_bytes))),
    gzip_cut = quote(.Call(ns$`_velloria_inflateGzip`, gz_bytes[-length(gz_bytes)])),
    gzip_damaged = quote(.Call(ns$`_velloria_inflateGzip`, replace(gz_bytes, 12L, as.raw(255L)))),
    gzip_not_gzip = quote(.Call(ns$`_velloria_inflateGzip`, gz)),
    gzip_not_raw = quote(.Call(ns$`_velloria_inflateGzip`, "x")),
    readGMT_gz = quote(readGMT(gz_file))
  ),
  `_velloria_averageLinkage` = list(
    linkage = quote(.Call(ns$`_velloria_averageLinkage`, as.vector(dist(inc)), 12L, 1.5, FALSE)),
    linkage_one = quote(.Call(ns$`_velloria_averageLinkage`, numeric(0), 1L, 0.5, FALSE)),
    linkage_nan = quote(.Call(ns$`_velloria_averageLinkage`, c(1, NaN, 2), 3L, 0.5, FALSE)),
    linkage_length = quote(.Call(ns$`_velloria_averageLinkage`, c(1, 2), 3L, 0.5, FALSE)),
    linkage_type = quote(.Call(ns$`_velloria_averageLinkage`, 1:3, 3L, 0.5, FALSE))
  ),
  `_velloria_agreementClusters` = list(
    metascape = quote(annotationClusters(data.frame(id = names(gene_sets)[-4], description = "d",
      pValue = c(0.01, 0.02, 0.03, 0.04), genes = c("g1/g2", "g2/g3", "g1/g2/g3", "g3/g4")),
      method = "metascape", threads = 2)),
    metascape_jaccard = quote(annotationClusters(data.frame(id = c("a", "b", "c"), description = "d",
      pValue = c(0.01, 0.02, 0.03), genes = c("g1/g2", "g2/g3", "g1/g2/g3")),
      method = "metascape", similarity = "jaccard")),
    agreement_bad = quote(.Call(ns$`_velloria_agreementClusters`, list(0L, 1L, 1L), "kappa", 0.5,
                                0.3, 1L, FALSE)),
    agreement_measure = quote(.Call(ns$`_velloria_agreementClusters`,
                                    ns$sparse_sets(gene_sets[-4]), "cosine", 0.5, 0.3, 1L, FALSE))
  ),
  `_velloria_clusterLinks` = list(
    cluster_links = quote(.Call(ns$`_velloria_clusterLinks`, 4L, c(1L, 2L), c(2L, 3L), 2, 0.5, 1L, "members", 2L, FALSE)),
    cluster_links_bad = quote(.Call(ns$`_velloria_clusterLinks`, 2L, 1L, 3L, 2, 0.5, 1L, "pairs", 1L, FALSE))
  )
)
registered <- names(getDLLRegisteredRoutines("velloria")$.Call)
uncovered <- setdiff(registered, names(calls))
unknown <- setdiff(names(calls), registered)
if (length(uncovered) > 0 || length(unknown) > 0) {
  if (length(uncovered) > 0) cat("workload: no calls of", uncovered, "\n")
  if (length(unknown) > 0) cat("workload: calls of unregistered", unknown, "\n")
  quit(status = 1)
}
calls <- do.call(c, unname(calls))

run <- function(call) {
  tryCatch(list(value = eval(call)),
           error = function(e) list(error = conditionMessage(e)))
}

plain <- lapply(calls, run)
cat(sprintf("workload: %d calls, %d of them errors\n", length(plain),
            sum(vapply(plain, function(r) !is.null(r$error), TRUE))))
if (torture) {
  mismatches <- 0L
  for (name in names(calls)) {
    gctorture(TRUE)
    again <- run(calls[[name]])
    gctorture(FALSE)
    if (!identical(again, plain[[name]])) {
      mismatches <- mismatches + 1L
      cat("different under gctorture:", name, "\n")
    }
  }
  cat(sprintf("gctorture: %d calls, %d mismatches\n", length(calls), mismatches))
  if (mismatches > 0) quit(status = 1)
}
