# rrvgo's reduction of a similarity matrix as a method of
# annotationClusters() (see the section "Reductions of a similarity
# matrix"): complete linkage of 1 - similarity cut at `threshold`, and the
# representative of each group by rrvgo's sort.

rrvgo_method <- list(
  label = "rrvgo's reduction",
  arguments = c("threshold", "ontology", "ic", "simMatrix"),
  measure_arguments = character(0),
  kappa_refusal = NULL,
  threshold = NA_real_,
  cluster = function(x, args, options, env) {
    threshold <- check_number(args$threshold, "threshold", 0, 1, env = env)
    input <- reduction_terms(x, args, options, env)
    terms <- input$terms
    sim <- round(reduction_similarity(terms, args, input$universe, env), 3)
    # every result read has p-values: rrvgo's recommended score
    found <- rrvgo_reduce(sim, threshold, -log10(resolve_zero_p(terms$pValue, NULL, env,
                                                                quiet = TRUE)))
    terms[c("uniqueness", "uniquenessWithinGroup", "dispensability")] <-
      found[c("uniqueness", "uniquenessWithinGroup", "dispensability")]
    input$terms <- terms
    # groups in the order of their representatives in rrvgo's sort
    groups <- unique(found$group[found$order])
    clusters <- lapply(groups, function(g) found$order[found$group[found$order] == g])
    representative <- vapply(clusters, function(rows) rows[[1L]], 0L)
    reduction_annotation(input, clusters, representative, found$score[representative], sim,
                         "rrvgo",
                         list(kappaThreshold = 1 - threshold, similarity = args$similarity,
                              combinedK = args$combinedK,
                              simMatrix = if (!is.null(args$simMatrix)) "given",
                              threshold = threshold), env)
  },
  # resampled in the caller whatever the back-end (the same numbers)
  resample = function(x, resamples, threads, backend, env) {
    score <- -log10(resolve_zero_p(x$terms$pValue, NULL, env, quiet = TRUE))
    reduction_resample(x, resamples, env, function(sim, p) {
      rrvgo_reduce(round(sim, 3), p$threshold, score)$group
    })
  },
  null = list(p = "fisher", score = function(strength, members, cluster_of, sizes) {
    unname(vapply(split(strength[members], cluster_of), max, 0))
  }),
  report = function(x) {
    p <- x$parameters
    sprintf(paste0("(rrvgo's reduction of %s rounded to 3 decimals: complete linkage of ",
                   "1 - similarity cut at %s, the largest dissimilarity within a group; ",
                   "representatives by -log10 p)\n"),
            reduction_similarity_label(p), format(p$threshold))
  }
)

# rrvgo's reduction of the (rounded) similarity matrix `sim`: each term's
# group, its uniqueness, uniqueness within its group, score (`score`, else
# the uniqueness within the group), dispensability, and rrvgo's sort of
# the terms (`order`), whose first term of each group represents it.
rrvgo_reduce <- function(sim, threshold, score = NULL) {
  n <- nrow(sim)
  group <- if (n < 2L) rep(1L, n) else
    stats::cutree(stats::hclust(stats::as.dist(1 - sim), method = "complete"), h = threshold)
  group <- as.integer(group)
  off <- sim
  diag(off) <- 0
  uniqueness <- 1 - unname(rowSums(off, na.rm = TRUE)) / n
  within <- numeric(n)
  for (g in unique(group)) {
    rows <- which(group == g)
    within[rows] <- 1 - unname(rowSums(off[rows, rows, drop = FALSE], na.rm = TRUE)) / length(rows)
  }
  score <- score %||% within
  sorted <- rev(order(score, within, na.last = FALSE))
  first <- sorted[!duplicated(group[sorted])]
  representative <- first[match(group, group[first])]
  dispensability <- unname(sim[cbind(seq_len(n), representative)])
  dispensability[seq_len(n) == representative] <- 0
  list(group = group, uniqueness = uniqueness, uniquenessWithinGroup = within, score = score,
       dispensability = dispensability, order = sorted, representative = representative)
}
