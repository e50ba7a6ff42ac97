# simplifyEnrichment's binary cut as a method of annotationClusters() (see
# binaryCut() and the section "Reductions of a similarity matrix").

binarycut_method <- list(
  label = "simplifyEnrichment's binary cut",
  arguments = c("cutoff", "partition", "ontology", "ic", "simMatrix"),
  measure_arguments = character(0),
  kappa_refusal = NULL,
  threshold = NA_real_,
  cluster = function(x, args, options, env) {
    cutoff <- check_number(args$cutoff, "cutoff", 0, 1, env = env)
    partition <- check_choice(args$partition, "partition", c("pam", "hclust"), env)
    input <- reduction_terms(x, args, options, env)
    terms <- input$terms
    sim <- reduction_similarity(terms, args, input$universe, env)
    found <- binaryCut(sim, cutoff, partition)
    clusters <- lapply(unname(split(seq_len(nrow(terms)), as.vector(found))),
                       metascape_member_order, terms = terms)
    representative <- vapply(clusters, function(rows) rows[[1L]], 0L)
    p <- resolve_zero_p(terms$pValue, NULL, env, quiet = TRUE)
    score <- -log10(p[representative])
    ranked <- order(-score, seq_along(clusters), method = "radix")
    reduction_annotation(input, clusters[ranked], representative[ranked], score[ranked], sim,
                         "binarycut",
                         list(kappaThreshold = 0, similarity = args$similarity,
                              combinedK = args$combinedK,
                              simMatrix = if (!is.null(args$simMatrix)) "given",
                              cutoff = cutoff, partition = partition), env)
  },
  # resampled in the caller whatever the back-end (the same numbers)
  resample = function(x, resamples, threads, backend, env) {
    reduction_resample(x, resamples, env, function(sim, p) {
      as.vector(binaryCut(sim, p$cutoff, p$partition))
    })
  },
  null = list(p = "fisher", score = function(strength, members, cluster_of, sizes) {
    unname(vapply(split(strength[members], cluster_of), max, 0))
  }),
  report = function(x) {
    p <- x$parameters
    sprintf("(simplifyEnrichment's binary cut of %s: %s splits, cut-off %s)\n",
            reduction_similarity_label(p), if (p$partition == "pam") "PAM" else "Ward's",
            format(p$cutoff))
  }
)
