# Benchmark of EnrichmentMap's similarities on all GO (22,963 sets of any
# size): similarityLinks() of each measure at its default cut-off against
# kappaLinks() at its own (0.35), measured in the same run; target: every
# measure within 1.2x of kappaLinks(). The overlap and the combined measure
# (whose default 0.375 lies below its k = 0.5, so no size bound applies)
# link tens of times as many pairs on GO, whose terms have overlap 1 with
# each of their ancestors; the time per link is reported beside the ratio,
# against that of kappaLinks() at a threshold that links as many pairs
# (found by bisection beforehand). Also setSimilarity() of each measure
# against setKappa(), the dense k x k matrix (reported, no target).
#
#   Rscript tools/bench/bench-similarity.R [--data=DIR]     (make bench)
# The collection comes from tools/shared/make-collections.R (built into
# build/collections/ on first use). Each call is timed as the best of up to
# five runs within 20 s, on the default threads.
tools_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                value = TRUE)[1]))
source(file.path(tools_dir, "..", "shared", "measuring.R"))
source(file.path(tools_dir, "..", "shared", "make-collections.R"))
suppressPackageStartupMessages(library(velloria))

if (!"similarityLinks" %in% getNamespaceExports("velloria")) {
  message("similarityLinks() benchmark skipped: not available yet")
  quit(status = 0)
}
invisible(run_rscript(file.path(tools_dir, "..", "shared", "make-collections.R"), c("--quiet", "go_all")))
sets <- readRDS(collection_file("go_all"))

time_of <- function(run) {
  m <- measure(run, reps = 5, less_result = FALSE, budget = 20)
  list(time = m$time, rows = NROW(m$value))
}
measures <- c("kappa", "jaccard", "overlap", "combined", "dice")
cutoffs <- c(kappa = 0.35, jaccard = 0.25, overlap = 0.5, combined = 0.375, dice = 0.4)

reference <- time_of(function() kappaLinks(sets))
rows <- lapply(measures, function(m) {
  t <- time_of(function() similarityLinks(sets, m))
  data.frame(measure = m, cutoff = cutoffs[[m]], links = t$rows, seconds = t$time,
             "x kappaLinks()" = t$time / reference$time,
             "us per link" = 1e6 * t$time / t$rows, check.names = FALSE)
})
links <- do.call(rbind, rows)
cat(sprintf("all GO, %d sets: kappaLinks() %.3f s, %d links\n", length(sets),
            reference$time, reference$rows))
cat("similarityLinks() at each measure's default cut-off (target: within 1.2x of kappaLinks()):\n")
print(format(links, digits = 3), row.names = FALSE)
slow <- links$measure[links[["x kappaLinks()"]] > 1.2]
cat(if (length(slow)) sprintf("over 1.2x: %s\n", paste(slow, collapse = ", ")) else
  "every measure within 1.2x\n")

# kappaLinks() with as many links as the overlap's default gives
target <- links$links[links$measure == "overlap"]
collection <- get("sparse_sets", asNamespace("velloria"))(sets)
count_at <- function(t) {
  length(.Call(get("_velloria_kappaLinks", asNamespace("velloria")), collection, NULL, 0L, 0L,
               t, 0L, "auto", 2L, FALSE)$from)
}
bounds <- c(0.001, 0.35)
for (step in 1:12) {
  middle <- mean(bounds)
  if (count_at(middle) > target) bounds[[1]] <- middle else bounds[[2]] <- middle
}
many <- time_of(function() kappaLinks(sets, bounds[[2]]))
cat(sprintf(paste0("kappaLinks(kappaThreshold = %.4f): %d links, %.3f s, %.3f us per link; ",
                   "similarityLinks(\"overlap\") %.2fx that time\n"),
            bounds[[2]], many$rows, many$time, 1e6 * many$time / many$rows,
            links$seconds[links$measure == "overlap"] / many$time))

if ({
  line <- grep("^MemAvailable:", readLines("/proc/meminfo"), value = TRUE)
  length(line) == 0 || as.numeric(gsub("[^0-9]", "", line)) / 1024^2 > 12
}) {
  dense_reference <- time_of(function() setKappa(sets))
  dense <- vapply(measures[-1], function(m) time_of(function() setSimilarity(sets, m))$time, 0)
  cat(sprintf("\nsetSimilarity(), the dense %d x %d matrix: setKappa() %.2f s; %s\n",
              length(sets), length(sets), dense_reference$time,
              paste(sprintf("%s %.2f s (%.2fx)", names(dense), dense, dense / dense_reference$time),
                    collapse = ", ")))
} else {
  cat("\nsetSimilarity() skipped: needs ~12 GB of available memory\n")
}
