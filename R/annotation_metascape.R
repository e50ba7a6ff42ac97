# Metascape's clustering of enriched terms: kappa by agreement over the
# union of the terms' list genes, average linkage on 1 - kappa, and flat
# clusters cut at 1 - kappaThreshold (see the section "Metascape's
# clustering" of annotationClusters()).

# Metascape's section of the help of annotationClusters().
#' @rdname annotationClusters
#' @section Metascape's clustering:
#' With `method = "metascape"` the terms are clustered as Metascape clusters
#' them (Zhou et al. 2019):
#' * **Terms.** From a chart of [functionalChart()], the enriched terms are
#'   the tested terms with a hypergeometric p-value (Fisher's exact test,
#'   column `fisher`) below `pValueCutoff`, at least `minCount` list genes
#'   and a fold enrichment above `minEnrichment` (Metascape's defaults 0.01,
#'   3 and 1.5); their p-value is the hypergeometric one and their adjusted
#'   p-value its Benjamini-Hochberg adjustment over every tested term. From
#'   another tool's table, the terms are the rows given. At most the
#'   `maxTerms` most significant terms are clustered (`Inf` for all); the
#'   others stay in the result in no cluster, and their genes still count
#'   in the rows below.
#' * **Similarity.** Cohen's kappa between terms over a binary gene x term
#'   matrix whose rows are the union of the list genes of all the terms
#'   (plus the genes of `universe`, when given), computed as Metascape
#'   computes it: `kappa = (O - A + 1e-10) / (n - A + 1e-10)`, with `n` the
#'   rows, `O` the rows on which the two terms agree and `A = (Na Nb + (n -
#'   Na) (n - Nb)) / n` for terms of `Na` and `Nb` genes. Identical terms
#'   have kappa 1 and are not merged beforehand.
#' * **Clustering.** Hierarchical clustering with average linkage on the
#'   distance `1 - kappa`, cut at `1 - kappaThreshold` (0.7 for the default
#'   0.3): each cluster is a largest subtree whose merges all lie at that
#'   distance or below. Every clustered term belongs to exactly one
#'   cluster, alone if need be.
#' * **Ties.** The tree is built by the nearest-neighbour chain, as the
#'   fastcluster library that Metascape calls builds it, and where
#'   distances tie its choices decide the tree: the terms are taken in
#'   order of p-value, ties by id (C locale); a chain starts at the first
#'   remaining term; among equal distances the lowest index wins; the chain
#'   moves only to a strictly closer neighbour, keeping its previous term on
#'   a tie; a merged cluster takes the larger index of its pair; distances
#'   update by the size-weighted average.
#' * **Several lists.** Each term keeps the row of the result in which it
#'   is most significant, with that row's genes (the first such result on a
#'   tie).
#' * **Order, names and scores.** Clusters are numbered by their best
#'   (smallest) p-value, ties by their first term in the order above. A
#'   cluster's representative is its most significant term, ties by the
#'   higher fold enrichment (a column `foldEnrichment`, `Fold Enrichment`
#'   or `Enrichment` of the result), then by id. Its `score` is `-log10` of
#'   its best p-value (not DAVID's mean), and its score per result the same
#'   over the p-values that result gives; within a cluster the terms stand
#'   by p-value, then decreasing fold enrichment, then id. `links` holds the
#'   pairs of clustered terms whose kappa is at least `kappaThreshold`.
#'
#' `r method_arguments_doc()` An argument that the chosen method does not
#' read is refused, with an error that names the methods that read it.
#' @name annotationClusters
NULL

metascape_method <- list(
  label = "Metascape's clustering",
  arguments = c("maxTerms", "pValueCutoff", "minCount", "minEnrichment"),
  measure_arguments = character(0),
  kappa_refusal = NULL,
  threshold = 0.3,
  cluster = function(x, args, options, env) {
    kappaThreshold <- check_threshold(args$kappaThreshold, "kappaThreshold", args$similarity, env)
    cuts <- list(maxTerms = check_max_terms(args$maxTerms, env),
                 pValueCutoff = check_p_cutoff(args$pValueCutoff %||% 0.01, "pValueCutoff", env),
                 minCount = check_count(args$minCount, "minCount", env = env),
                 minEnrichment = check_number(args$minEnrichment, "minEnrichment", lower = 0,
                                              env = env))
    universe <- if (!is.null(args$universe)) check_universe(args$universe, env)
    metascape_annotation(x, kappaThreshold, args$similarity, args$combinedK, universe, cuts,
                         check_threads(args$threads), options, env)
  },
  resample = function(x, resamples, threads, env) metascape_resample(x, resamples, threads, env),
  # the -log10 hypergeometric p-value of a cluster's best term
  null = list(p = "fisher", score = function(strength, members, cluster_of, sizes) {
    unname(vapply(split(strength[members], cluster_of), max, 0))
  }),
  report = function(x) metascape_report(x)
)

# Metascape's cut of a chart's terms and the values it sets on them: every
# tested term with a hypergeometric p-value below `pValueCutoff`, at least
# `minCount` list genes and a fold enrichment above `minEnrichment` is
# enriched; its p-value is the hypergeometric one (Fisher's exact test,
# not DAVID's EASE score) and its adjusted p-value the Benjamini-Hochberg
# adjustment of that over every tested term.
metascape_chart_terms <- function(terms, cuts, what) {
  terms$pAdjust <- stats::p.adjust(terms$fisher, "BH")
  terms$pValue <- terms$fisher
  enriched <- terms$fisher < cuts$pValueCutoff & terms$count >= cuts$minCount &
    terms$foldEnrichment > cuts$minEnrichment
  inform(paste("%s: %d of %s %s enriched as Metascape counts them",
               "(hypergeometric p < %s, >= %s, fold enrichment > %s)."),
         what, sum(enriched), count_of(nrow(terms), "tested term"),
         by_count(sum(enriched), "is", "are"), format(cuts$pValueCutoff),
         count_of(cuts$minCount, "list gene"), format(cuts$minEnrichment))
  terms <- terms[enriched, , drop = FALSE]
  rownames(terms) <- NULL
  terms
}

# The fold enrichment of every term of a result (see score_columns), or NA
# where the result has none: Metascape's representative ties go to the
# higher one.
fold_enrichment <- function(result) {
  score_values(result, "foldEnrichment") %||% rep(NA_real_, nrow(result))
}

# The terms of several results as Metascape combines lists: each term keeps
# the row of the result in which it is most significant (the first such
# result on a tie), with that row's genes, and one column pValue.<result>
# per result.
combine_best_rows <- function(results) {
  tables <- lapply(results, function(result) {
    data.frame(id = result$id, description = result$description, pValue = result$pValue,
               pAdjust = result$pAdjust, foldEnrichment = fold_enrichment(result),
               stringsAsFactors = FALSE)
  })
  for (r in seq_along(tables)) tables[[r]]$genes <- results[[r]]$genes
  if (is.null(names(results))) {
    # one result keeps all its columns, as with DAVID's method
    terms <- strip_source(results[[1L]])
    terms$foldEnrichment <- tables[[1L]]$foldEnrichment
    return(list(terms = terms, pColumns = "pValue"))
  }
  stacked <- do.call(rbind, unname(tables))
  from <- rep.int(seq_along(tables), vapply(tables, nrow, 0L))
  best <- order(stacked$id, stacked$pValue, from, method = "radix")
  best <- best[!duplicated(stacked$id[best])]
  # in order of first appearance, as the terms of the other method
  ids <- unique(stacked$id)
  terms <- stacked[best[match(ids, stacked$id[best])], , drop = FALSE]
  rownames(terms) <- NULL
  p_columns <- paste0("pValue.", names(results))
  for (r in seq_along(tables)) {
    terms[[p_columns[[r]]]] <- tables[[r]]$pValue[match(terms$id, tables[[r]]$id)]
  }
  list(terms = terms, pColumns = p_columns)
}

# Metascape's clusters of the results `x` (see annotationClusters()).
metascape_annotation <- function(x, kappaThreshold, similarity, combinedK, universe, cuts,
                                 threads, options, env) {
  charts <- chart_sources(x)
  results <- read_results(x, options, env)
  inputs <- input_sources(results)
  for (r in seq_along(results)) {
    if (!is.null(charts[[r]])) {
      what <- if (is.null(names(results))) "The chart" else sprintf("Chart \"%s\"", names(results)[[r]])
      results[[r]] <- metascape_chart_terms(results[[r]], cuts, what)
    }
  }
  combined <- combine_best_rows(results)
  terms <- combined$terms
  terms$nGenes <- lengths(terms$genes)
  terms <- terms[c("id", "description", "pValue", "pAdjust", "nGenes", "genes",
                   "foldEnrichment", setdiff(names(terms), c("id", "description", "pValue",
                   "pAdjust", "nGenes", "genes", "foldEnrichment")))]
  nes <- term_nes(results, terms)

  # the terms in order of significance, ties by id (C locale): the order the
  # tree's ties follow; the first maxTerms are clustered
  ranked <- order(terms$pValue, terms$id, method = "radix")
  clustered <- ranked[seq_len(min(length(ranked), cuts$maxTerms))]
  if (length(clustered) < length(ranked)) {
    inform(paste("%d of %s %s clustered, the most significant (`maxTerms`); the",
                 "others are in no cluster, and their genes still count in kappa."),
           length(clustered), count_of(length(ranked), "term"),
           by_count(length(clustered), "is", "are"))
  }
  genes <- unique(c(unlist(terms$genes, use.names = FALSE), universe))
  collection <- sparse_sets(term_sets(terms, clustered), genes, env)
  found <- .Call(`_velloria_agreementClusters`, collection, similarity, combinedK,
                 kappaThreshold, threads, show_progress())

  clusters <- unname(split(clustered, factor(found$cluster, levels = seq_len(max(c(0L, found$cluster))))))
  clusters <- lapply(clusters, metascape_member_order, terms = terms)
  best <- function(p, rows) {
    p <- p[rows]
    if (all(is.na(p))) NA_real_ else min(p, na.rm = TRUE)
  }
  strength <- resolve_zero_p(as.matrix(terms[combined$pColumns]), names(results), env)
  overall <- resolve_zero_p(terms$pValue, NULL, env, quiet = TRUE)
  score <- vapply(clusters, function(rows) -log10(best(overall, rows)), 0)
  scores <- matrix(NA_real_, length(clusters), ncol(strength),
                   dimnames = list(NULL, names(results) %||% "score"))
  for (j in seq_len(ncol(strength))) {
    scores[, j] <- vapply(clusters, function(rows) -log10(best(strength[, j], rows)), 0)
  }
  links <- rows_of_edges(data.frame(from = found$links$from, to = found$links$to,
                                    kappa = found$links$value), clustered)
  term_direction <- nes_direction(nes)

  new_annotation(
    clusters = clusters,
    representative = vapply(clusters, metascape_representative, 0L, terms = terms),
    sharedRepresentative = rep(FALSE, length(clusters)),
    score = score, scores = scores,
    direction = if (!is.null(nes)) vapply(clusters, cluster_direction, "", term_direction),
    nes = nes, terms = terms, links = name_link_values(links, similarity), universe = genes,
    parameters = c(list(method = "metascape", kappaThreshold = kappaThreshold,
                        similarity = similarity, combinedK = combinedK), cuts,
                   list(representative = "significant", direction = "together")),
    results = names(results), charts = charts,
    inputs = inputs)
}

# The rows of a cluster in Metascape's order: by p-value, then decreasing
# fold enrichment (none counts as the lowest), then id.
metascape_member_order <- function(rows, terms) {
  fold <- terms$foldEnrichment[rows]
  fold[is.na(fold)] <- -Inf
  rows[order(terms$pValue[rows], -fold, terms$id[rows], method = "radix")]
}

# Metascape's representative of a cluster: its most significant term, ties
# by the higher fold enrichment, then by id.
metascape_representative <- function(rows, terms) {
  fold <- terms$foldEnrichment[rows]
  fold[is.na(fold)] <- -Inf
  rows[[order(terms$pValue[rows], -fold, terms$id[rows], method = "radix")[[1L]]]]
}

# The line of print() that says how Metascape's clusters were made.
metascape_report <- function(x) {
  p <- x$parameters
  chart <- if (is.null(x$charts)) "" else {
    sprintf(paste0("(from %s: the terms with hypergeometric p < %s, >= %s and ",
                   "fold enrichment > %s)\n"),
            if (sum(!vapply(x$charts, is.null, TRUE)) == 1L) "a functional annotation chart"
            else "functional annotation charts",
            format(p$pValueCutoff), count_of(p$minCount, "list gene"), format(p$minEnrichment))
  }
  measure <- if ((p$similarity %||% "kappa") == "kappa") "kappa by agreement" else
    similarity_label(x)
  name <- if ((p$similarity %||% "kappa") == "kappa") "kappa" else "similarity"
  paste0(sprintf(paste0("(Metascape's clustering: %s over %s, average linkage on ",
                        "1 - %s cut at %s (%s >= %s); %s at most)\n"),
                 measure, count_of(length(x$universe), "gene"), name, format(1 - p$kappaThreshold),
                 name, format(p$kappaThreshold), count_of(p$maxTerms, "term")), chart)
}

# The best Jaccard similarity between each cluster of `x` and the clusters
# of each of `resamples` bootstrap resamples of its universe (clusters x
# resamples): each resample's clustered terms, in the order of their
# p-values and ids, clustered as metascape_annotation() clusters them, every
# gene copy a row of its own.
metascape_resample <- function(x, resamples, threads, env) {
  terms <- x$terms
  rows <- unlist(x$clusters, use.names = FALSE)
  rows <- rows[order(terms$pValue[rows], terms$id[rows], method = "radix")]
  collection <- sparse_sets(term_sets(terms, rows), x$universe, env)
  resample_jaccard(x, resamples, collection$n_genes, function(counts) {
    found <- .Call(`_velloria_agreementClusters`, bootstrap_sets(collection, counts),
                   x$parameters$similarity %||% "kappa", x$parameters$combinedK %||% 0.5,
                   x$parameters$kappaThreshold, threads, FALSE)
    split(rows, found$cluster)
  })
}
