# Benchmark of clusterStability() on a 5,000-term result: the time per
# bootstrap resample against one annotationClusters() call on the same
# result, measured in the same run, with one and two threads, and the time
# of 200 resamples on two threads against the target of 30 s. The results of
# one and two threads must be identical.
# Run after `make install`:
#   Rscript tools/bench/bench-stability.R [--data=DIR]
# The result is made up from the human GO BP collection, go_bp_human.tsv.gz
# in the data folder (--data=DIR, else VELLORIA_DATA, else ../shared/data
# beside the repository), as tools/bench/bench-enrichment.R makes it: a random
# gene list of 3,000 genes, each term's list genes its genes in that list,
# 5,000 terms with at least 3 list genes, random p-values.
suppressPackageStartupMessages(library(velloria))
options(width = 120)
set.seed(11)

script_dir <- function() {
  file_arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(file_arg) == 0) return(getwd())
  dirname(normalizePath(sub("^--file=", "", file_arg[1])))
}
source(file.path(script_dir(), "..", "shared", "data-folder.R"))
found <- data_file_or_skip("go_bp_human.tsv.gz", "stability benchmark",
                           root = file.path(script_dir(), "..", ".."))
if (!("clusterStability" %in% getNamespaceExports("velloria"))) {
  cat("clusterStability(): not available yet\n")
  quit(status = 0)
}
source(file.path(script_dir(), "..", "shared", "made-up-result.R"))
made <- made_up_go_result(found)
table <- data.frame(id = made$ids, name = made$term_names, pValue = made$p)
table$genes <- made$genes
res <- readEnrichment(table, id = "id", description = "name", pValue = "pValue",
                      genes = "genes")
rm(made)

# The median of three runs, in seconds.
seconds <- function(expr) {
  expr <- substitute(expr)
  frame <- parent.frame()
  stats::median(vapply(1:3, function(i) {
    gc()
    system.time(eval(expr, frame))[["elapsed"]]
  }, 0))
}

load_now <- function() {
  tryCatch(strsplit(readLines("/proc/loadavg"), " ")[[1]][[1]], error = function(e) "unknown")
}
cat(sprintf("%d terms (GO BP, random p-values), list genes from a random list of 3,000 genes; %s cores, load %s\n",
            nrow(res), parallel::detectCores(), load_now()))
t_cluster <- seconds(ac <- annotationClusters(res, threads = 2))
cat(sprintf("annotationClusters() (DAVID's defaults, linked-pairs route): %.3f s, %d clusters, universe of %d genes\n",
            t_cluster, length(ac$clusters), length(ac$universe)))

n_short <- 20L
t_one <- seconds(one <- clusterStability(ac, resamples = n_short, seed = 1, threads = 1))
t_two <- seconds(two <- clusterStability(ac, resamples = n_short, seed = 1, threads = 2))
cat(sprintf("\nclusterStability(resamples = %d), median of 3 runs:\n", n_short))
per_resample <- data.frame(
  threads = 1:2, seconds = c(t_one, t_two), "per resample" = c(t_one, t_two) / n_short,
  "per resample / annotationClusters()" = c(t_one, t_two) / n_short / t_cluster,
  check.names = FALSE)
print(format(per_resample, digits = 3), row.names = FALSE)
cat(sprintf("identical results for 1 and 2 threads: %s\n", identical(one, two)))

n_full <- 200L
t_full <- system.time(full <- clusterStability(ac, resamples = n_full, seed = 1,
                                               threads = 2))[["elapsed"]]
target <- 30
cat(sprintf(paste0("\n%d resamples of the %d-term result, threads = 2: %.1f s (target < %d s: %s); ",
                   "%.3f s per resample, %.2fx one annotationClusters() call\n"),
            n_full, nrow(res), t_full, target, if (t_full < target) "met" else "NOT MET",
            t_full / n_full, t_full / n_full / t_cluster))
cat(sprintf("stability of the clusters: median %.2f; recovered in >= 90%% of resamples: %d of %d clusters\n",
            stats::median(full$stability), sum(full$recovered >= 0.9), length(full$clusters)))

# The null of the enrichment score: 1,000 random lists for the clusters of a
# 500-gene list over the GO BP collection (half of the list from three
# processes, so that it has themes), against one chart and clustering of
# the list in the same run.
go <- utils::read.delim(found, colClasses = "character", quote = "")
collection <- split(go$gene_symbol, factor(go$term_id, levels = unique(go$term_id)))
rm(go)
themes <- unique(unlist(collection[c("GO:0006955", "GO:0006260", "GO:0007186")]))
list_500 <- unique(c(sample(themes, 250L), sample(unique(unlist(collection)), 400L)))[1:500]
t_route <- seconds(from_list <- annotationClusters(functionalChart(list_500, collection)))
n_null <- 1000L
t_null <- system.time(
  with_null <- velloria:::attach_score_null(from_list, n_null, 1L)
)[["elapsed"]]
cat(sprintf(paste0("\nNull of the score for a 500-gene list over GO BP (%d sets): %d tested terms, ",
                   "%d clusters; chart + clusters %.3f s\n"),
            length(collection), nrow(from_list$terms), length(from_list$clusters), t_route))
cat(sprintf(paste0("%d random lists: %.1f s (target < %d s: %s); %.4f s per list, %.3fx one ",
                   "chart + clustering\n"),
            n_null, t_null, target, if (t_null < target) "met" else "NOT MET",
            t_null / n_null, t_null / n_null / t_route))
cat(sprintf("clusters with scorePAdjusted <= 0.01: %d of %d\n",
            sum(with_null$scorePAdjusted <= 0.01), length(with_null$clusters)))
