# Main job: cluster the bundled GO enrichment example by kappa, print the
# clusters with their term names and draw the kappa matrix ordered by cluster.
#   Rscript tools/demo.R [picture.png]
suppressPackageStartupMessages(library(velloria))
args <- commandArgs(trailingOnly = TRUE)
picture <- if (length(args)) args[[1]] else "velloria-demo.png"

cat(sprintf("%d enriched GO Biological Process terms, %d genes of the list in them\n",
            length(goGenes), length(unique(unlist(goGenes)))))
kappa <- setKappa(goGenes)
clusters <- clusterKappa(kappa) # kappa 0.35, seed size 3, merge rule 1 at 0.5
term_names <- setNames(goEnrichment$name, goEnrichment$id)
table <- clusterTable(clusters, labels = term_names)

cat(sprintf("%d clusters (kappa >= 0.35, seeds of >= 3 terms, merged at 0.5), %d of %d terms clustered\n\n",
            length(clusters), length(unique(table$set)), length(goGenes)))
# One line per member term; the cluster number and size only on its first.
first <- !duplicated(table$cluster)
lines <- sprintf("%7s %5s  %-10s  %s",
                 ifelse(first, table$cluster, ""), ifelse(first, table$size, ""),
                 table$set, table$label)
gap <- ifelse(first & seq_along(first) > 1L, "\n", "")
cat(sprintf("%7s %5s  %-10s  %s\n", "cluster", "size", "term", "term name"),
    paste0(gap, lines, "\n"), sep = "")

plotKappaClusters(kappa, clusters, file = picture,
                  main = "GO enrichment example: kappa between terms, by cluster")
cat(sprintf("\nHeatmap of the kappa matrix, terms ordered by cluster: %s\n",
            normalizePath(picture)))
