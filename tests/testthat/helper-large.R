# Random gene sets for comparing the routes of the large-collection code:
# `n_sets` sets over `n_genes` genes ("g1", ...), sizes from 0 to `max_size`,
# genes drawn with skewed popularity and sets often copied from an earlier
# set with a few genes changed, so that families of overlapping sets (which
# link and cluster) form, with some empty sets and repeated genes.
random_gene_sets <- function(n_sets, n_genes, max_size = 30, empty = 0.02) {
  genes <- paste0("g", seq_len(n_genes))
  weight <- 1 / seq_len(n_genes)^0.7
  sets <- vector("list", n_sets)
  for (s in seq_len(n_sets)) {
    size <- sample.int(min(max_size, n_genes), 1)
    if (s > 1 && stats::runif(1) < 0.6) {
      parent <- sets[[sample.int(s - 1, 1)]]
      kept <- parent[stats::runif(length(parent)) < 0.85]
      sets[[s]] <- c(kept, sample(genes, max(0, size - length(kept)), prob = weight))
    } else {
      sets[[s]] <- sample(genes, size, replace = TRUE, prob = weight)
    }
    if (stats::runif(1) < empty) sets[[s]] <- character(0)
  }
  names(sets) <- paste0("s", seq_len(n_sets))
  sets
}

# The links that setKappa's matrix implies: every pair i < j whose cell
# reaches the threshold, with its kappa, in order of i, then j.
links_of_matrix <- function(k, threshold) {
  upper <- which(upper.tri(k) & !is.na(k) & k >= threshold, arr.ind = TRUE)
  upper <- upper[order(upper[, "row"], upper[, "col"]), , drop = FALSE]
  data.frame(from = colnames(k)[upper[, "row"]], to = colnames(k)[upper[, "col"]],
             kappa = k[upper], stringsAsFactors = FALSE)
}
