# Benchmark of the kappa clustering on the human GO biological-process
# collection (6,482 sets over 16,041 genes): the time of
# davidClustering_kappa with its defaults against the time of computing the
# kappa matrix it clusters.  Run after `make install`:
#   Rscript tools/bench/bench-clustering.R [--baseline] [--data=DIR]
# The data are read from go_bp_human.tsv.gz in the data folder (--data=DIR,
# else VELLORIA_DATA, else ../shared/data beside the repository; see
# tools/shared/data-folder.R); without them the bundled goGenes
# sets, copied many times over, stand in.  --baseline also times the literal
# R transcription of the merging (tests/testthat/helper-clustering.R) on the
# first 2,000 sets, which takes minutes.
suppressPackageStartupMessages(library(velloria))

script_dir <- function() {
  file_arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(file_arg) == 0) return(getwd())
  dirname(normalizePath(sub("^--file=", "", file_arg[1])))
}
repo_root <- normalizePath(file.path(script_dir(), "..", ".."))
source(file.path(script_dir(), "..", "shared", "data-folder.R"))
baseline <- "--baseline" %in% commandArgs(TRUE)

# Peak resident memory of this process so far, or R's own peak where /proc
# is missing.
peak_memory <- function() {
  status <- tryCatch(readLines("/proc/self/status"), error = function(e) character())
  hwm <- grep("^VmHWM:", status, value = TRUE)
  if (length(hwm) > 0) return(trimws(sub("^VmHWM:", "", hwm[1])))
  sprintf("%.0f MB (R heap)", sum(gc()[, 6]))
}

seconds <- function(expr) {
  gc()
  system.time(expr)[["elapsed"]]
}

# The GO sets as a data frame of (set, gene) pairs, or NULL.
read_go_pairs <- function() {
  found <- data_file("go_bp_human.tsv.gz", root = repo_root)
  if (is.null(found)) return(NULL)
  go <- utils::read.delim(found, stringsAsFactors = FALSE)
  data.frame(set = go$term_id, gene = go$gene_symbol, stringsAsFactors = FALSE)
}

# The bundled example sets, copied `copies` times with each copy's genes
# renamed, so that the copies form separate blocks of related sets.
scaled_go_genes <- function(copies) {
  sets <- list()
  for (copy in seq_len(copies)) {
    renamed <- lapply(goGenes, function(genes) paste0(genes, ".", copy))
    names(renamed) <- paste0(names(goGenes), ".", copy)
    sets <- c(sets, renamed)
  }
  sets
}

pairs <- read_go_pairs()
if (is.null(pairs)) {
  message("GO BP data not found: using the bundled goGenes sets, 30 copies")
  x <- incidenceMatrix(scaled_go_genes(30))
  source_name <- "goGenes x 30"
} else {
  x <- incidenceMatrix(pairs)
  source_name <- "GO BP human"
}
rm(pairs)
cat(sprintf("%s: %d sets over %d genes; BLAS %s\n", source_name, ncol(x),
            nrow(x), extSoftVersion()[["BLAS"]]))

rows <- list()
report <- function(kernel, time, kappa_time, clusters = NA) {
  rows[[length(rows) + 1]] <<- c(
    kernel = kernel, seconds = sprintf("%.3f", time),
    "ratio to kappa" = sprintf("%.5f", time / kappa_time),
    clusters = if (is.na(clusters)) "" else format(clusters),
    "peak memory" = peak_memory())
}

t_kappa <- seconds(K <- colKappa(x, 0L))
rm(x)
report(sprintf("colKappa %d sets", ncol(K)), t_kappa, t_kappa)
t_cluster <- seconds(clusters <- davidClustering_kappa(K))
report("davidClustering_kappa, defaults", t_cluster, t_kappa, length(clusters))

slice <- seq_len(min(2000, ncol(K)))
K_slice <- K[slice, slice]
t_slice <- seconds(slice_clusters <- davidClustering_kappa(K_slice))
report(sprintf("davidClustering_kappa, first %d sets", length(slice)), t_slice,
       t_kappa, length(slice_clusters))

helper <- file.path(repo_root, "tests", "testthat", "helper-clustering.R")
if (baseline && file.exists(helper)) {
  transcription <- new.env()
  sys.source(helper, envir = transcription)
  seeds <- transcription$r_unique_seeds(
    transcription$r_row_seeds(K_slice, 0.35, 3))
  t_r <- seconds(merged <- transcription$r_merge_seeds(seeds, 0.5, 1))
  stopifnot(identical(merged, slice_clusters))
  report(sprintf("literal R merging, first %d sets", length(slice)), t_r,
         t_kappa, length(merged))
}

table <- do.call(rbind, rows)
rownames(table) <- rep("", nrow(table))
options(width = 160)
print(noquote(table), right = FALSE)
if (!baseline) {
  cat("Literal R merging on the first 2,000 sets skipped: it takes minutes",
      "(run with --baseline to time it).\n")
}
