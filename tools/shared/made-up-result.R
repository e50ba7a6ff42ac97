# The made-up enrichment result of the benchmarks (tools/bench/bench-enrichment.R,
# tools/bench/bench-stability.R), which source this file: from the human GO BP
# table at `path`, a random gene list of `list_size` genes of the collection,
# each term's list genes its genes in that list, `n_terms` terms with at
# least 3 list genes (in the table's order), random p-values in increasing
# order. The draws come from R's generator, which the caller seeds. Returns
# the terms' ids, names, list genes, p-values and set sizes, and the number
# of genes of the collection.
made_up_go_result <- function(path, n_terms = 5000L, list_size = 3000L) {
  go <- utils::read.delim(path, colClasses = "character", quote = "")
  universe <- unique(go$gene_symbol)
  gene_list <- sample(universe, list_size)
  in_list <- go$gene_symbol %in% gene_list
  hits <- split(go$gene_symbol[in_list], factor(go$term_id[in_list], levels = unique(go$term_id)))
  sizes <- table(go$term_id)[names(hits)]
  names_of <- go$term_name[match(names(hits), go$term_id)]
  usable <- which(lengths(hits) >= 3L)
  rows <- sort(sample(usable, n_terms))
  list(ids = names(hits)[rows], term_names = names_of[rows], genes = unname(hits[rows]),
       p = sort(10^-stats::rexp(length(rows), rate = 0.4)),
       sizes = as.integer(sizes[rows]), n_genes = length(universe))
}
