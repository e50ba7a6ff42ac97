# Benchmark of Metascape's clustering, annotationClusters(method =
# "metascape"), on the user's route (a result table in, clusters out):
#   2,000 terms   a made-up GO BP result (tools/shared/made-up-result.R: a random
#                 list of 3,000 genes, each term's list genes its genes in
#                 that list, random p-values): target under 0.5 s; beside
#                 it DAVID's clustering of the same result, and the same
#                 clustering in plain R (kappa by matrix products,
#                 stats::hclust(), stats::cutree()), whose tree breaks the
#                 many ties of such data its own way (the share of its
#                 clusters that Metascape's tree also gives is reported);
#   all GO        the 22,963 GO terms (BP, MF and CC), each holding all its
#                 genes, random p-values, every term clustered (`maxTerms =
#                 Inf`): targets under 60 s and 3 GB of peak memory.
# Each case runs in a fresh process (this script with --case); one and two
# threads give the same clusters.
#   Rscript tools/bench/bench-metascape.R [--data=DIR] [--quick]
# --quick (or BENCH_QUICK=1) runs the 2,000 terms only.
tools_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                             value = TRUE)[1])))
source(file.path(tools_dir, "..", "shared", "measuring.R"))
source(file.path(tools_dir, "..", "shared", "data-folder.R"))
source(file.path(tools_dir, "..", "shared", "made-up-result.R"))
suppressPackageStartupMessages(library(velloria))
options(width = 120)
root <- file.path(tools_dir, "..", "..")
args <- commandArgs(TRUE)
case <- sub("^--case=", "", grep("^--case=", args, value = TRUE))
quick <- "--quick" %in% args || nzchar(Sys.getenv("BENCH_QUICK"))

if (!("method" %in% names(formals(annotationClusters)))) {
  cat("annotationClusters(method = \"metascape\"): not available yet\n")
  quit(status = 0)
}

metascape <- function(res, threads, maxTerms = 2000) {
  suppressMessages(annotationClusters(res, method = "metascape", threads = threads,
                                      maxTerms = maxTerms))
}

# Metascape's clusters in plain R: kappa over the union of the hits by
# matrix products, then stats::hclust() and stats::cutree().
plain_r <- function(res, threshold = 0.3) {
  rows <- order(res$pValue, res$id, method = "radix")
  genes <- unique(unlist(res$genes[rows]))
  m <- matrix(0, length(genes), length(rows))
  m[cbind(match(unlist(res$genes[rows]), genes), rep(seq_along(rows), lengths(res$genes[rows])))] <- 1
  n <- nrow(m)
  size <- colSums(m)
  shared <- crossprod(m)
  agree <- n - outer(size, size, "+") + 2 * shared
  chance <- (outer(size, size) + outer(n - size, n - size)) / n
  kappa <- (agree - chance + 1e-10) / (n - chance + 1e-10)
  groups <- stats::cutree(stats::hclust(stats::as.dist(1 - kappa), "average"), h = 1 - threshold)
  unname(split(rows, groups))
}

# The share of the clusters `b` that `a` holds too.
shared_clusters <- function(a, b) {
  key <- function(clusters) vapply(clusters, function(rows) paste(sort(rows), collapse = ","), "")
  mean(key(b) %in% key(a))
}

run_case_2000 <- function() {
  found <- data_file_or_skip("go_bp_human.tsv.gz", "Metascape benchmark", root = root)
  set.seed(7)
  made <- made_up_go_result(found, n_terms = 2000L)
  table <- data.frame(id = made$ids, name = made$term_names, pValue = made$p)
  table$genes <- made$genes
  res <- readEnrichment(table, id = "id", description = "name", pValue = "pValue",
                        genes = "genes")
  one <- measure(function() metascape(res, 1L), reps = 7, budget = 15)
  two <- measure(function() metascape(res, 2L), reps = 7, budget = 15)
  david <- measure(function() suppressMessages(annotationClusters(res, threads = 2L)),
                   reps = 5, budget = 15)
  plain <- measure(function() plain_r(res), reps = 3, budget = 30)
  stopifnot(identical(one$value$clusters, two$value$clusters))
  agrees <- shared_clusters(one$value$clusters, plain$value)
  cat(sprintf(paste0("2,000 terms    metascape %.3f s (1 thread), %.3f s (2 threads; target < 0.5 s), ",
                     "%d clusters; DAVID's %.3f s (%.2fx); plain R (hclust) %.2f s (%.0fx slower), ",
                     "%.1f%% of whose clusters are Metascape's\n"),
              one$time, two$time, length(two$value$clusters), david$time,
              david$time / two$time, plain$time, plain$time / two$time, 100 * agrees))
}

run_case_all <- function() {
  found <- data_file("go_all_human.tsv.gz", root)
  if (is.null(found)) {
    cat("all GO        go_all_human.tsv.gz not found in the data folder: skipped\n")
    return(invisible())
  }
  go <- utils::read.delim(found, colClasses = "character", quote = "")
  sets <- split(go$gene_symbol, factor(go$term_id, levels = unique(go$term_id)))
  sets <- lapply(sets, unique)
  set.seed(8)
  table <- data.frame(id = names(sets), name = names(sets),
                      pValue = sort(10^-stats::rexp(length(sets), rate = 0.4)))
  table$genes <- unname(sets)
  rm(go, sets)
  res <- readEnrichment(table, id = "id", description = "name", pValue = "pValue",
                        genes = "genes")
  rm(table)
  run <- measure(function() metascape(res, 2L, maxTerms = Inf), reps = 1, less_result = FALSE)
  x <- run$value
  cat(sprintf(paste0("all GO        %d terms over %d genes: %.1f s (2 threads, processor %.1f s; ",
                     "target < 60 s), peak memory %.2f GB (target < 3 GB); ",
                     "%d clusters, %d of one term, %s links\n"),
              nrow(x$terms), length(x$universe), run$time, run$cpu, run$extra / 1024^3,
              length(x$clusters), sum(lengths(x$clusters) == 1L),
              format(nrow(x$links), big.mark = ",")))
}

if (length(case)) {
  switch(case, two_thousand = run_case_2000(), all = run_case_all())
  quit(status = 0)
}
cat("== Metascape's clustering (annotationClusters(method = \"metascape\"))\n")
run_rscript(this_script(), c(args, "--case=two_thousand"))
if (!quick) run_rscript(this_script(), c(args, "--case=all"))
