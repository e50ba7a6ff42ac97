# How a result of annotationClusters() compared its terms (kappa, or one of
# EnrichmentMap's similarities), for the code that draws, exports and
# reclusters it.

# The similarity matrix of the terms `rows` over the genes `universe`
# (pairs sharing fewer than `minOverlap` genes NA): kappa as colKappa()
# gives it, or one of EnrichmentMap's measures.
term_similarity <- function(terms, rows, universe, similarity = "kappa", combinedK = 0.5,
                            minOverlap = 0L) {
  if (similarity %in% semantic_measures) {
    abort(paste("This picture recomputes the terms' similarity from their genes; a",
                "semantic similarity (\"%s\") needs its ontology: draw it with kappa",
                "or one of EnrichmentMap's measures."), similarity, env = parent.frame(2))
  }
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
  # a reduction's matrix given, or a semantic measure: no measure of genes
  if (identical(p$simMatrix, "given")) return("similarity")
  if ((p$similarity %||% "kappa") %in% semantic_measures) {
    name <- c(rel = "Rel", resnik = "Resnik", lin = "Lin", jiang = "Jiang", wang = "Wang")
    return(if (short) name[[p$similarity]] else sprintf("%s similarity", name[[p$similarity]]))
  }
  measure_label(p$similarity %||% "kappa", p$combinedK %||% 0.5, short)
}

# The similarity matrix that the reductions (binary cut, rrvgo) cut, over
# every term of `terms` in their order, named by id: the user's `simMatrix`
# (its rows and columns found by id), a semantic measure of the terms'
# places in `ontology` (termSimilarity()), or kappa or one of
# EnrichmentMap's measures of their list genes over `universe`. Cells
# without a value (a term without an information content, a set without
# genes) count as 0, with a message.
reduction_similarity <- function(terms, args, universe, env) {
  ids <- terms$id
  if (!is.null(args$simMatrix)) {
    sim <- args$simMatrix
    if (inherits(sim, "Matrix")) sim <- as.matrix(sim)
    if (!is.matrix(sim) || !is.numeric(sim) || nrow(sim) != ncol(sim) ||
        is.null(rownames(sim)) || !identical(rownames(sim), colnames(sim))) {
      abort(paste("`simMatrix` must be a square numeric matrix whose rows and columns are",
                  "named by the same term ids, not %s."), describe(sim), env = env)
    }
    missing <- setdiff(ids, rownames(sim))
    if (length(missing)) {
      abort("`simMatrix` has no row for %s of the result: %s.",
            count_of(length(missing), "term"), name_list(utils::head(missing, 5L)), env = env)
    }
    sim <- sim[ids, ids, drop = FALSE]
    storage.mode(sim) <- "double"
  } else if (args$similarity %in% semantic_measures) {
    if (is.null(args$ontology)) {
      abort("`similarity = \"%s\"` compares terms in an ontology: give `ontology`.",
            args$similarity, env = env)
    }
    sim <- termSimilarity(ids, args$ontology, args$similarity, ic = args$ic,
                          threads = args$threads)
  } else {
    genes <- unique(c(unlist(terms$genes, use.names = FALSE), universe))
    sim <- term_similarity(terms, seq_len(nrow(terms)), genes, args$similarity, args$combinedK)
  }
  dimnames(sim) <- list(ids, ids)
  blank <- !is.finite(sim)
  if (any(blank)) {
    inform("%s of the similarity %s no value: %s 0.", count_of(sum(blank), "cell"),
           by_count(sum(blank), "has", "have"),
           by_count(sum(blank), "it counts as", "they count as"))
    sim[blank] <- 0
  }
  sim
}
