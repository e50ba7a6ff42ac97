# A small workload that calls every routine of the package on normal input
# and on its error paths.  Used under valgrind and under gctorture: with
# `--torture` every call runs again under gctorture(TRUE) and must give the
# same value or the same error message as without it.
suppressPackageStartupMessages(library(velloria))
torture <- "--torture" %in% commandArgs(TRUE)
ns <- asNamespace("velloria")
has <- function(name) exists(name, envir = ns, inherits = FALSE)

set.seed(42)
inc <- matrix(as.double(runif(12 * 6) < 0.4), 12, 6,
              dimnames = list(paste0("g", 1:12), paste0("s", 1:6)))
inc_int <- inc; storage.mode(inc_int) <- "integer"
general <- inc; general[2, 3] <- 0.5; general[4, 1] <- NA
kap <- colKappa(inc, 0L)
null_long <- c(seq(-3, 3, length.out = 300), NA, -0)  # radix sorted
gene_sets <- list(a = c("g1", "g2"), b = c("g2", "g3"), c = c("g1", "g2", "g3"),
                  d = character(0), e = c("g3", "g4", "g4"))

calls <- list(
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
  rowKappa_chr = quote(rowKappa(matrix("a", 2, 2), 0L)),
  colKappaSimp = quote(colKappaSimp(inc, 1L)),
  colKappaSimp_general = quote(colKappaSimp(general, 0L)),
  colKappaSimp_int = quote(colKappaSimp(inc_int, 2L)),
  colKappaSimp_lgl = quote(colKappaSimp(general > 0, 0L)),
  colKappaSimp_list = quote(colKappaSimp(list(1, 2), 0L)),
  colKappaSimp_vec = quote(colKappaSimp(1:4, 0L)),
  cossimVec = quote(cossimVec(c(1, NA, 3), c(1, 5, 3), TRUE)),
  cossimVec_int = quote(cossimVec(1:3, c(2, 4, 6), FALSE)),
  cossimVec_len = quote(cossimVec(1:2, 1:3, TRUE)),
  cossimVec_chr = quote(cossimVec("a", 1:3, TRUE)),
  cossimVec_empty_flag = quote(suppressWarnings(cossimVec(1:3, 3:1, logical(0)))),
  cossimVec_logical = quote(cossimVec(1:300, rep(c(TRUE, NA, FALSE), 100), TRUE)),
  empval = quote(empval(c(0, 5, 10, NA), c(7, 5, 1, 5, NaN))),
  empval_long = quote(empval(c(-1, 0, 2.5, NA, -Inf, 1:20), null_long)),
  empval_chr = quote(empval("a", 1)),
  clustering = quote(davidClustering_kappa(kap, 0.2, 2, 0.5, 1L)),
  clustering_rules = quote(lapply(1:5, function(r) davidClustering_kappa(kap, 0, 1, 0.3, r))),
  clustering_square = quote(davidClustering_kappa(matrix(0, 2, 3), 0.35, 3, 0.5, 1L)),
  clustering_rule = quote(davidClustering_kappa(kap, -1, 1, 2, 7L)),
  clustering_seed = quote(davidClustering_kappa(kap, 0.35, -1, 0.5, 1L)),
  colKappa_threads = quote(colKappa(inc, 1L, threads = 2)),
  setKappa_sets = quote(setKappa(gene_sets, 1L, threads = 2)),
  setKappa_universe = quote(setKappa(gene_sets, 0L, universe = c("g2", "g9"))),
  kappaLinks = quote(kappaLinks(gene_sets, 0.1, threads = 2)),
  kappaLinks_tiny = quote(kappaLinks(gene_sets, 1e-300)),
  clusterSets_links = quote(clusterSets(gene_sets, 0.1, 2, route = "links", threads = 2)),
  cluster_links = quote(.Call(ns$`_velloria_cluster_links`, 4L, c(1L, 2L), c(2L, 3L), 2, 0.5, 1L, 2L, FALSE)),
  cluster_links_bad = quote(.Call(ns$`_velloria_cluster_links`, 2L, 1L, 3L, 2, 0.5, 1L, 1L, FALSE)),
  sets_bad = quote(.Call(ns$`_velloria_setKappa_sets`, list(0L, 1L, 1L), 0L, 1L, FALSE))
)
routines <- c("colKappa", "rowKappa", "colKappaSimp", "cossimVec", "empval",
              "davidClustering_kappa")
calls <- Filter(function(cl) all(vapply(intersect(all.names(cl), routines), has, TRUE)),
                calls)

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
