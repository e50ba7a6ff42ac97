# Main job on a small example: the kappa matrix of a few gene sets.
library(velloria)
genes <- paste0("g", 1:8)
sets <- list(
  apoptosis = c("g1", "g2", "g3", "g4"),
  cell_death = c("g1", "g2", "g3", "g5"),
  ribosome = c("g6", "g7", "g8"),
  translation = c("g6", "g7", "g8", "g5")
)
incidence <- sapply(sets, function(s) as.numeric(genes %in% s))
rownames(incidence) <- genes
cat("Kappa matrix of", ncol(incidence), "gene sets over", nrow(incidence), "genes:\n")
print(round(colKappa(incidence, minOverlap = 2L), 3))
