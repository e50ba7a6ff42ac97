# Benchmark of the route from a gene list to DAVID's chart and clusters, on
# all human GO (22,963 propagated terms in three categories):
#   * the chart of a 3,000-gene list (functionalChart, the collection
#     prepared in the same call);
#   * the charts of 100 lists of 300 genes (one call);
#   * the whole route for a 500-gene list: its chart, then the annotation
#     clusters of every term it tested (annotationClusters, DAVID's
#     defaults).
# Each is set against R's own phyper() over the same terms in the same run
# (the statistics alone, given the counts), and against the chart written in
# plain R (counts by %in% over every term, then phyper()).
# Run after `make install`:
#   Rscript tools/bench/bench-chart.R [--data=DIR]
# The collection is go_all_human.tsv.gz in the data folder (--data=DIR, else
# VELLORIA_DATA, else ../shared/data beside the repository).
suppressPackageStartupMessages(library(velloria))
options(width = 120)
set.seed(18)

script_dir <- function() {
  file_arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(file_arg) == 0) return(getwd())
  dirname(normalizePath(sub("^--file=", "", file_arg[1])))
}
source(file.path(script_dir(), "..", "shared", "data-folder.R"))
source(file.path(script_dir(), "..", "shared", "measuring.R"))
found <- data_file_or_skip("go_all_human.tsv.gz", "chart benchmark",
                           root = file.path(script_dir(), "..", ".."))
go <- utils::read.delim(found, colClasses = "character", quote = "")
first <- !duplicated(go$term_id)
sets <- split(go$gene_symbol, factor(go$term_id, levels = go$term_id[first]))
attr(sets, "description") <- stats::setNames(go$term_name[first], go$term_id[first])
attr(sets, "category") <- stats::setNames(sprintf("GOTERM_%s_ALL", go$ontology[first]),
                                          go$term_id[first])
all_genes <- unique(go$gene_symbol)
cat(sprintf("Collection: %d GO terms in %d categories, %d genes, %d annotations\n\n",
            length(sets), length(unique(attr(sets, "category"))), length(all_genes),
            nrow(go)))

# The statistics alone in plain R: phyper() over the tested terms of a
# chart, the counts given (EASE and Fisher, as the chart computes them).
phyper_only <- function(chart) {
  t <- attr(chart, "terms")
  ease <- stats::phyper(t$count - 2L, t$popHits, t$popTotal - t$popHits,
                        t$listTotal - 1L, lower.tail = FALSE)
  fisher <- stats::phyper(t$count - 1L, t$popHits, t$popTotal - t$popHits,
                          t$listTotal, lower.tail = FALSE)
  ease + fisher
}

# The chart's counts and p-values in plain R, as one would write them: the
# list's genes in every term by %in%, the totals per category, phyper().
plain_chart <- function(genes, sets) {
  category <- attr(sets, "category")[names(sets)]
  k <- vapply(sets, function(s) sum(s %in% genes), 0L)
  big_k <- lengths(sets)
  annotated <- tapply(seq_along(sets), category, function(i) unique(unlist(sets[i])))
  big_n <- lengths(annotated)[category]
  n <- vapply(annotated, function(a) sum(genes %in% a), 0L)[category]
  tested <- k >= 1L
  stats::phyper(k[tested] - 2L, big_k[tested], big_n[tested] - big_k[tested],
                n[tested] - 1L, lower.tail = FALSE)
}

# A baseline faster than velloria (phyper() alone, which does a fraction
# of the work) is shown as the share of velloria's time it takes; a slower
# one as how many times velloria's time it takes.
report <- function(label, ours, baselines) {
  cat(sprintf("%-46s %7.3f s", label, ours$time))
  for (b in names(baselines)) {
    ratio <- baselines[[b]]$time / ours$time
    cat(sprintf("   %s %7.3f s (%s)", b, baselines[[b]]$time,
                if (ratio < 1) sprintf("%.0f%% of velloria's time", 100 * ratio)
                else sprintf("x%.1f velloria's time", ratio)))
  }
  cat("\n")
}

cat("Times are the best of 3 runs, every figure of a line measured in this run.\n")
list_3000 <- sample(all_genes, 3000L)
chart <- measure(function() functionalChart(list_3000, sets), reps = 3)
report("chart of a 3,000-gene list", chart,
       list("phyper()" = measure(function() phyper_only(chart$value), reps = 3),
            "plain R" = measure(function() plain_chart(list_3000, sets), reps = 1)))
cat(sprintf("  %d terms tested, %d shown\n", nrow(attr(chart$value, "terms")),
            nrow(chart$value)))

lists <- stats::setNames(lapply(1:100, function(i) sample(all_genes, 300L)),
                         sprintf("list%03d", 1:100))
charts <- measure(function() functionalChart(lists, sets), reps = 3)
report("charts of 100 lists of 300 genes (one call)", charts,
       list("phyper()" = measure(function() lapply(charts$value, phyper_only), reps = 3)))

# The whole route for a list with structure: 500 genes, half of them drawn
# from a few related terms, so that its chart has themes to cluster.
themes <- sets[names(sets) %in% c("GO:0006955", "GO:0006260", "GO:0007186")]
list_500 <- unique(c(sample(unique(unlist(themes)), 250L), sample(all_genes, 250L)))[1:500]
route <- measure(function() annotationClusters(functionalChart(list_500, sets)), reps = 3)
route_chart <- functionalChart(list_500, sets)
report("500-gene list to clusters of its tested terms", route,
       list("phyper()" = measure(function() phyper_only(route_chart), reps = 3)))
cat(sprintf("  %d terms tested and clustered, %d clusters\n", nrow(route$value$terms),
            length(route$value$clusters)))
