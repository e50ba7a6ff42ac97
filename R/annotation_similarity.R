# How a result of annotationClusters() compared its terms (kappa, or one of
# EnrichmentMap's similarities), for the code that draws, exports and
# reclusters it.

# The similarity matrix of the terms `rows` over the genes `universe`
# (pairs sharing fewer than `minOverlap` genes NA): kappa as colKappa()
# gives it, or one of EnrichmentMap's measures.
term_similarity <- function(terms, rows, universe, similarity = "kappa", combinedK = 0.5,
                            minOverlap = 0L) {
  if (similarity != "kappa") {
    collection <- sparse_sets(term_sets(terms, rows), universe)
    return(similarity_matrix(collection, similarity, combinedK, minOverlap, 1L))
  }
  # the members' 0/1 columns over the universe, built directly: the genes
  # were checked when the terms were read
  genes <- terms$genes[rows]
  gene_row <- match(unlist(genes, use.names = FALSE), universe)
  member <- rep.int(seq_along(rows), lengths(genes))
  incidence <- matrix(0, length(universe), length(rows))
  incidence[cbind(gene_row, member)[!is.na(gene_row), , drop = FALSE]] <- 1
  colKappa(incidence, minOverlap)
}

# The links of a result with their values named by the measure: `kappa`,
# or `similarity` for EnrichmentMap's measures.
name_link_values <- function(links, similarity) {
  if (similarity != "kappa") names(links)[names(links) == "kappa"] <- "similarity"
  links
}

# The values of the links of the result `x`, whatever the measure.
link_values <- function(x) x$links$kappa %||% x$links$similarity

# How the result `x` compared its terms, for labels: its measure's label
# ("kappa", "Jaccard", "combined similarity (k = 0.5)"), or with `short`
# the label of a colour key ("combined").
similarity_label <- function(x, short = FALSE) {
  p <- x$parameters
  measure_label(p$similarity %||% "kappa", p$combinedK %||% 0.5, short)
}
