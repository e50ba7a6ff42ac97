# What the reductions of a similarity matrix (simplifyEnrichment's binary
# cut, rrvgo's) share as methods of annotationClusters(): the terms of the
# results, their similarity, and the annotation result built from the
# groups the method finds.

#' @rdname annotationClusters
#' @section Reductions of a similarity matrix:
#' `method = "binarycut"` cuts the terms by simplifyEnrichment's binary cut
#' ([binaryCut()], with `cutoff` and `partition`); `method = "rrvgo"`
#' reduces them to representatives as rrvgo's `reduceSimMatrix()` does:
#' * **Similarity.** Both cut a similarity matrix of all the terms: kappa or
#'   one of EnrichmentMap's measures of their list genes (`similarity`, as
#'   for the other methods); a semantic similarity of the terms' places in
#'   an ontology, `similarity = "rel"`, `"resnik"`, `"lin"`, `"jiang"` or
#'   `"wang"` with `ontology` and, but for Wang's, the information content
#'   `ic` (see [termSimilarity()]); or a matrix of your own, `simMatrix`, a
#'   square matrix with rows and columns named by term id (any other
#'   terms it holds are left out), which then takes the place of
#'   `similarity`. Cells without a value (a term without an information
#'   content) count as 0, with a message.
#' * **rrvgo's groups.** The similarity is rounded to 3 decimals (as
#'   GOSemSim's `goSim()`, which rrvgo calls, rounds it), then the terms are
#'   joined by complete linkage of `1 - similarity` (R's [stats::hclust()])
#'   and the tree is cut at the height `threshold` (default 0.7): the
#'   threshold is the largest dissimilarity between two terms of one group,
#'   so **a higher threshold gives fewer, larger groups** (rrvgo's help
#'   says the opposite). Every term is in a group, alone if need be.
#' * **rrvgo's representative.** Each term's score is `-log10` of its
#'   p-value (p-values of 0 raised as in the scores), as rrvgo's help
#'   recommends, rather than rrvgo's default, the uniqueness within the
#'   group, which serves to break ties. The terms are sorted by
#'   `rev(order(score, uniquenessWithinGroup, na.last = FALSE))`, so both
#'   descend, missing scores come last and a tie left after both goes to
#'   the later term, and each group's first term represents it. The terms
#'   gain three columns: `uniqueness`, 1 - the sum of a term's similarities
#'   to the others over the number of terms (missing values left out);
#'   `uniquenessWithinGroup`, the same within its group (1 alone); and
#'   `dispensability`, its similarity to its group's representative (0 for
#'   the representative).
#' * **Order and scores.** A binary cut's cluster is represented by its
#'   most significant term (as Metascape's) and scored by `-log10` of its
#'   best p-value; an rrvgo group by its representative's score. Clusters
#'   stand by score, ties by their first term; within a cluster the terms
#'   stand by p-value then id (binary cut) or in rrvgo's sort (the
#'   representative first). `links` holds the pairs of one cluster with a
#'   positive similarity (for rrvgo, every pair of a group: at least `1 -
#'   threshold`), and `parameters$kappaThreshold` their least value, 0 or
#'   `1 - threshold`, which the pictures start their scale at. The
#'   pictures that recompute the similarity (the heat map, the report's
#'   sliders) need kappa or EnrichmentMap's measures.
#' * **Stability.** [clusterStability()] resamples the genes and cuts each
#'   resample's similarity as the method cut the terms; a semantic
#'   similarity or a matrix given does not rest on the genes, and is
#'   refused there.
#' @name annotationClusters
NULL

# The terms of the results `x`, one row per term (the best row of a term
# reported by several results), the p-value columns of the scores and the
# genes over which kappa counts.
reduction_terms <- function(x, args, options, env) {
  results <- read_results(x, options, env)
  combined <- combine_best_rows(results)
  terms <- combined$terms
  terms$nGenes <- lengths(terms$genes)
  universe <- if (!is.null(args$universe)) check_universe(args$universe, env)
  list(terms = terms, pColumns = combined$pColumns, results = results,
       charts = chart_sources(x), inputs = input_sources(results),
       universe = unique(c(unlist(terms$genes, use.names = FALSE), universe)))
}

# The annotation result of the reduction `method` from its clusters (rows
# of the terms, in their order within the cluster, already ranked), their
# representatives and scores, and the similarity `sim`.
reduction_annotation <- function(input, clusters, representative, score, sim, method,
                                 parameters, env) {
  terms <- input$terms
  strength <- resolve_zero_p(as.matrix(terms[input$pColumns]), names(input$results), env,
                             quiet = TRUE)
  best <- function(p) if (all(is.na(p))) NA_real_ else -log10(min(p, na.rm = TRUE))
  scores <- matrix(NA_real_, length(clusters), ncol(strength),
                   dimnames = list(NULL, names(input$results) %||% "score"))
  for (j in seq_len(ncol(strength))) {
    scores[, j] <- vapply(clusters, function(rows) best(strength[rows, j]), 0)
  }
  owner <- integer(nrow(terms))
  for (k in seq_along(clusters)) owner[clusters[[k]]] <- k
  pairs <- which(upper.tri(sim) & sim > 0 & outer(owner, owner, "==") & owner > 0L,
                 arr.ind = TRUE)
  links <- data.frame(from = pairs[, 1L], to = pairs[, 2L], similarity = sim[pairs])
  links <- links[order(links$to, links$from, method = "radix"), , drop = FALSE]
  row.names(links) <- NULL
  nes <- term_nes(input$results, terms)
  term_direction <- nes_direction(nes)
  new_annotation(
    clusters = clusters, representative = representative,
    sharedRepresentative = rep(FALSE, length(clusters)), score = score, scores = scores,
    direction = if (!is.null(nes)) vapply(clusters, cluster_direction, "", term_direction),
    nes = nes, terms = terms, links = links, universe = input$universe,
    parameters = c(list(method = method), parameters,
                   list(representative = "significant", direction = "together")),
    results = names(input$results), charts = input$charts, inputs = input$inputs)
}

# The similarity's name in print(): a user's matrix, a semantic measure or
# the measure of the genes.
reduction_similarity_label <- function(p) {
  if (identical(p$simMatrix, "given")) "a similarity matrix given"
  else if (p$similarity %in% semantic_measures) sprintf("semantic similarity \"%s\"", p$similarity)
  else measure_label(p$similarity, p$combinedK %||% 0.5)
}

# clusterStability() for a reduction: the best Jaccard similarity of each
# cluster of `x` in each of `resamples` bootstrap resamples of its universe
# (clusters x resamples), each resample's similarity of the terms' genes
# (every gene copy a gene of its own) cut again by `recluster(sim, p)`, the
# group of each term. A semantic similarity or a matrix given does not rest
# on the genes: a resample would not change it.
reduction_resample <- function(x, resamples, env, recluster) {
  p <- x$parameters
  if (identical(p$simMatrix, "given") || p$similarity %in% semantic_measures) {
    abort(paste("clusterStability() resamples the genes, and the similarity of `method =",
                "\"%s\"` here (%s) does not rest on them: a resample would give the",
                "same clusters."), p$method, reduction_similarity_label(p), env = env)
  }
  terms <- x$terms
  n_genes <- length(x$universe)
  positions <- lapply(terms$genes, match, table = x$universe)
  resample_jaccard(x, resamples, n_genes, function(counts) {
    start <- cumsum(c(0L, counts))
    copies <- terms
    copies$genes <- lapply(positions, function(g) {
      as.character(unlist(lapply(g, function(i) start[[i]] + seq_len(counts[[i]])),
                          use.names = FALSE))
    })
    sim <- term_similarity(copies, seq_len(nrow(terms)), as.character(seq_len(n_genes)),
                           p$similarity, p$combinedK %||% 0.5)
    sim[!is.finite(sim)] <- 0
    unname(split(seq_len(nrow(terms)), recluster(sim, p)))
  })
}
