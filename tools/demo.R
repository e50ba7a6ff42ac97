# Main job: DAVID's route on the bundled GO example. From the example's
# gene list: DAVID's functional annotation chart against GO Biological
# Process, then the annotation clusters of every term it tested. From the
# example's enrichment table: the ranked report, the kappa heatmap labelled
# by representative terms and the enrichment map, each cluster's stability
# under resampling of the genes, the HTML report to share, then two
# conditions clustered together with their score heatmap.
#   Rscript tools/demo.R [output-prefix]
suppressPackageStartupMessages(library(velloria))
options(width = 100)
args <- commandArgs(trailingOnly = TRUE)
prefix <- if (length(args)) args[[1]] else "velloria-demo"
picture <- function(name) paste0(prefix, "-", name, ".png")

# A table of clusters in one block of the console's width: figures rounded,
# descriptions cut to what the other columns leave.
print_clusters <- function(table) {
  for (column in intersect(c("score", "stability", "recovered"), names(table))) {
    table[[column]] <- sprintf("%.2f", table[[column]])
  }
  for (column in intersect(c("scoreP", "scorePAdjusted"), names(table))) {
    table[[column]] <- formatC(table[[column]], digits = 2L, format = "g")
  }
  others <- setdiff(names(table), "description")
  used <- sum(vapply(others, function(column) {
    max(nchar(c(column, format(table[[column]])))) + 1L
  }, 0L))
  room <- getOption("width") - used - 2L
  long <- nchar(table$description) > room
  table$description[long] <- paste0(substr(table$description[long], 1L, room - 3L), "...")
  print(table, right = FALSE, row.names = FALSE)
}

# 0. From a gene list: GO BP from Bioconductor's annotation packages where
#    they are installed (direct annotations, DAVID's GOTERM_BP_DIRECT), else
#    the GO BP collection bundled with the package.
have_go <- requireNamespace("org.Hs.eg.db", quietly = TRUE) &&
  requireNamespace("GO.db", quietly = TRUE)
if (have_go) {
  sets <- suppressMessages(goSets("org.Hs.eg.db", ontology = "BP"))
  source_text <- "GO BP from org.Hs.eg.db and GO.db (GOTERM_BP_DIRECT)"
} else {
  sets <- readGMT(system.file("extdata", "go_bp_human.gmt.gz", package = "velloria"))
  attr(sets, "category") <- rep("GOTERM_BP_ALL", length(sets))
  source_text <- "the bundled GO BP collection (org.Hs.eg.db and GO.db are not installed)"
}
cat(sprintf("From a gene list of %d genes against %s: %d terms\n\n", length(goList),
            source_text, length(sets)))
time <- system.time({
  chart <- functionalChart(goList, sets)
  from_list <- annotationClusters(chart)
})[["elapsed"]]
print(chart, n = 8)
cat("\n")
print(from_list, clusters = 4, terms = 4)
cat(sprintf("\n(chart and clusters in %.2f s)\n", time))

# How sure each cluster is: how often it comes back in bootstrap resamples
# of the list, and how often random lists of the same size score its terms
# as high (scoreP; scorePAdjusted against the best cluster of each random
# list).
time <- system.time(
  from_list <- clusterStability(from_list, resamples = 200, nullLists = 1000, seed = 1)
)[["elapsed"]]
cat(sprintf("\nStability (200 resamples) and score p-values (1,000 random lists), %.1f s:\n",
            time))
sure <- summary(from_list)[1:10, c("cluster", "score", "stability", "recovered", "scoreP",
                                   "scorePAdjusted", "size", "description")]
print_clusters(sure)
cat("\n")

# 1. The enrichment table in: the example's table and the list genes of each
#    term (a clusterProfiler or DAVID table would be read without naming).
result <- readEnrichment(goEnrichment, id = "id", description = "name",
                         pValue = "pValue", genes = goGenes)
cat(sprintf("Enrichment result: %d GO Biological Process terms, %d distinct list genes\n\n",
            nrow(result), length(unique(unlist(result$genes)))))

# 2. DAVID's annotation clustering with its default ("medium") settings, and
#    how well each cluster comes back in 200 bootstrap resamples of the
#    list genes (stability beside the score).
clusters <- clusterStability(annotationClusters(result), resamples = 200, seed = 1)
print(clusters, clusters = 8, terms = 6)

cat("\nOne row per cluster (summary()):\n")
overview <- summary(clusters)
print_clusters(overview[c("cluster", "score", "stability", "recovered", "size", "genes",
                          "representative", "description")])

# The same terms clustered as Metascape clusters them (average linkage on 1 -
# kappa, every term in one cluster), and on EnrichmentMap's Jaccard.
metascape <- annotationClusters(result, method = "metascape")
jaccard <- annotationClusters(result, similarity = "jaccard")
cat(sprintf(paste0("\nMetascape's clustering: %d clusters, %d of 3 terms or more; DAVID's on ",
                   "EnrichmentMap's Jaccard (>= 0.25): %d clusters\n"),
            length(metascape$clusters), sum(lengths(metascape$clusters) >= 3),
            length(jaccard$clusters)))
print_clusters(summary(metascape)[1:6, c("cluster", "score", "size", "genes", "description")])

# 3. Pictures.
plotAnnotationHeatmap(clusters, file = picture("heatmap"),
                      main = "GO example: kappa between terms, by annotation cluster")
cat(sprintf("\nKappa heatmap, clusters labelled by representative term: %s\n",
            normalizePath(picture("heatmap"))))
if (requireNamespace("igraph", quietly = TRUE)) {
  plotEnrichmentMap(clusters, file = picture("map"), main = "GO example: enrichment map")
  cat(sprintf("Enrichment map: %s\n", normalizePath(picture("map"))))
} else {
  cat("Enrichment map skipped: it needs the igraph package.\n")
}
if (requireNamespace("igraph", quietly = TRUE)) {
  report <- annotationReport(clusters, file = paste0(prefix, "-report.html"),
                             title = "GO example: annotation clusters", open = FALSE)
  cat(sprintf("Report to share, one HTML file that opens offline: %s\n", report))
}
network <- cytoscapeTables(clusters)
cat(sprintf("Cytoscape tables: %d nodes, %d edges (cytoscapeTables())\n",
            nrow(network$nodes), nrow(network$edges)))

# 4. Two conditions clustered together, one score per cluster and result.
both <- annotationClusters(goConditions)
cat(sprintf("\nUp- and down-regulated genes clustered together: %d terms, %d clusters\n",
            nrow(both$terms), length(both$clusters)))
scores <- summary(both)[1:8, c("cluster", "description", "score.up", "score.down")]
print(format(scores, digits = 3), right = FALSE, row.names = FALSE)
plotClusterScores(both, file = picture("scores"),
                  main = "GO example: enrichment score per condition")
cat(sprintf("Score heatmap, clusters x conditions: %s\n", normalizePath(picture("scores"))))
