# Benchmark of the route from an enrichment result to annotation clusters:
# for a 5,000-term result in the layout of each tool, the time to read it
# (readEnrichment) and to cluster it (annotationClusters, DAVID's defaults)
# against the time of the kappa matrix alone (setKappa on the same sets),
# and the time to lay out and draw the enrichment map of 2,000 terms.
# Run after `make install`:
#   Rscript tools/bench/bench-enrichment.R [--data=DIR]
# The result is made up from the human GO BP collection, go_bp_human.tsv.gz
# in the data folder (--data=DIR, else VELLORIA_DATA, else ../shared/data
# beside the repository): a random gene list of 3,000 genes, each term's list
# genes its genes in that list, random p-values.
suppressPackageStartupMessages(library(velloria))
options(width = 120)
set.seed(11)

script_dir <- function() {
  file_arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(file_arg) == 0) return(getwd())
  dirname(normalizePath(sub("^--file=", "", file_arg[1])))
}
source(file.path(script_dir(), "..", "shared", "data-folder.R"))
found <- data_file_or_skip("go_bp_human.tsv.gz", "enrichment benchmark",
                           root = file.path(script_dir(), "..", ".."))
source(file.path(script_dir(), "..", "shared", "made-up-result.R"))

# The made-up result: 5,000 terms with at least 3 list genes.
made <- made_up_go_result(found)
ids <- made$ids
term_names <- made$term_names
genes <- made$genes
p <- made$p
sizes <- made$sizes
n <- length(ids)
padj <- pmin(1, stats::p.adjust(p, "BH"))
count <- lengths(genes)
joined <- function(sep) vapply(genes, paste, "", collapse = sep)

layouts <- list(
  clusterProfiler = data.frame(
    ID = ids, Description = term_names, GeneRatio = sprintf("%d/3000", count),
    BgRatio = sprintf("%d/%d", sizes, made$n_genes),
    pvalue = p, p.adjust = padj, qvalue = padj, geneID = joined("/"), Count = count),
  clusterProfilerGSEA = data.frame(
    ID = ids, Description = term_names, setSize = sizes,
    enrichmentScore = 0.5, NES = 1.8, pvalue = p, p.adjust = padj, qvalue = padj,
    rank = 100L, leading_edge = "tags=30%, list=10%, signal=27%",
    core_enrichment = joined("/")),
  gProfiler = within(data.frame(
    query = "query_1", significant = TRUE, p_value = p, term_size = sizes,
    query_size = 3000L, intersection_size = count, term_id = ids, source = "GO:BP",
    term_name = term_names, stringsAsFactors = FALSE), {
      parents <- rep(list("GO:0008150"), n)
      intersection <- joined(",")
    }),
  Enrichr = data.frame(
    Term = sprintf("%s (%s)", term_names, ids), Overlap = sprintf("%d/%d", count, sizes),
    P.value = p, Adjusted.P.value = padj, Odds.Ratio = 3, Combined.Score = -log(p) * 3,
    Genes = joined(";")),
  fgsea = within(data.frame(pathway = ids, pval = p, padj = padj, ES = 0.5, NES = 1.8,
                            size = sizes), leadingEdge <- genes)
)
david_file <- tempfile(fileext = ".txt")
utils::write.table(data.frame(
  Category = "GOTERM_BP_DIRECT", Term = sprintf("%s~%s", ids, term_names), Count = count,
  "%" = round(100 * count / 3000, 2), PValue = p, Genes = joined(", "), "List Total" = 3000L,
  "Pop Hits" = sizes, "Pop Total" = made$n_genes, "Fold Enrichment" = 2,
  Bonferroni = pmin(1, p * n), Benjamini = padj, FDR = padj, check.names = FALSE),
  david_file, sep = "\t", quote = FALSE, row.names = FALSE)
layouts$DAVID <- david_file

# The median of three runs, in seconds.
seconds <- function(expr) {
  expr <- substitute(expr)
  frame <- parent.frame()
  stats::median(vapply(1:3, function(i) {
    gc()
    system.time(eval(expr, frame))[["elapsed"]]
  }, 0))
}

cat(sprintf("%d terms (GO BP, random p-values), list genes from a random list of 3,000 genes; BLAS %s\n",
            n, extSoftVersion()[["BLAS"]]))
sets <- stats::setNames(genes, ids)
rows_out <- list()
for (layout in names(layouts)) {
  x <- layouts[[layout]]
  t_read <- seconds(res <- readEnrichment(x))
  stopifnot(attr(res, "layout") == layout, nrow(res) == n)
  t_cluster <- seconds(ac <- annotationClusters(res))
  t_kappa <- seconds(k <- setKappa(sets[res$id], minOverlap = 3L))
  rm(k)
  rows_out[[layout]] <- data.frame(
    layout = layout, input = if (is.character(x)) "file" else "data frame",
    read = t_read, cluster = t_cluster, "kappa alone" = t_kappa,
    "added to kappa" = t_read + t_cluster - t_kappa,
    ratio = (t_read + t_cluster) / t_kappa, clusters = length(ac$clusters),
    check.names = FALSE)
}
table <- do.call(rbind, rows_out)
rownames(table) <- NULL
cat("\nreading + clustering (annotationClusters, DAVID's defaults) against the kappa matrix alone, seconds:\n")
print(format(table, digits = 3), row.names = FALSE)

res <- readEnrichment(layouts$clusterProfiler)
t_central <- seconds(annotationClusters(res, representative = "central"))
t_default <- seconds(annotationClusters(res))
cat(sprintf("\nrepresentative = \"central\": %.3f s against %.3f s for \"significant\"\n",
            t_central, t_default))

# The canonical order of the terms (by id, whatever the order of the rows):
# its own steps timed against the whole call, on a shuffled result.
shuffled <- res[sample(nrow(res)), ]
t_whole <- seconds(ac <- annotationClusters(shuffled))
ns <- asNamespace("velloria")
t_order <- seconds({
  canonical <- order(shuffled$id, method = "radix")
  sets_in_order <- ns$term_sets(shuffled, canonical)
  clusters <- lapply(ac$clusters, function(members) canonical[members])
  edges <- ns$rows_of_edges(ac$links, canonical)
})
cat(sprintf(paste0("
terms in canonical order (ordering, sets, clusters and links remapped): ",
                   "%.4f s of %.3f s for annotationClusters(), %.1f%%\n"),
            t_order, t_whole, 100 * t_order / t_whole))
pairs <- seconds(annotationClusters(shuffled, seedRule = "pairs"))
cat(sprintf("DAVID's seed rule (members): %.3f s against %.3f s for the pairs rule, %.2fx\n",
            t_whole, pairs, t_whole / pairs))

if (requireNamespace("igraph", quietly = TRUE)) {
  top <- annotationClusters(res[seq_len(2000L), ])
  png_file <- tempfile(fileext = ".png")
  t_map <- seconds(plotEnrichmentMap(top, file = png_file))
  cat(sprintf(paste0("\nenrichment map of 2,000 terms (%d edges, %d clusters), laid out and ",
                     "drawn to PNG: %.2f s\n"), nrow(top$links), length(top$clusters), t_map))
  unlink(png_file)
} else {
  cat("\nenrichment map skipped: igraph is not installed\n")
}
unlink(david_file)
