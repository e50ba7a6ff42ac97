# DAVID's functional annotation clustering of enrichment results (see
# annotationClusters()): kappa between the terms' list genes, seed groups,
# merges; clusters ranked by the mean -log10 p-value of their terms, each
# with a representative chosen by a named rule.

david_method <- list(
  label = "DAVID's functional annotation clustering",
  arguments = c("minOverlap", "minSeedSize", "finalGroupMembership", "mergeThreshold",
                "mergeRule", "representative", "seedRule", "kappaDigits", "direction",
                "route", "cl", "BPPARAM"),
  # EnrichmentMap's node cut-offs of a chart's terms
  measure_arguments = c("pValueCutoff", "qValueCutoff"),
  kappa_refusal = "DAVID's method with kappa, which clusters every tested term of a chart",
  threshold = 0.5,
  cluster = function(x, args, options, env) david_annotation(x, args, options, env),
  resample = function(x, resamples, threads, backend, env) {
    david_resample(x, resamples, threads, backend, env)
  },
  # the mean -log10 EASE score of a cluster's terms
  null = list(p = "ease", score = function(strength, members, cluster_of, sizes) {
    unname(vapply(split(strength[members], cluster_of), sum, 0)) / sizes
  }),
  report = function(x) david_report(x)
)

# The representative rules: each orders a cluster's rows (which stand in
# significance order) by preference; representatives then differ between
# clusters where they can (distinct_representatives()).
representative_rules <- c("significant", "largest", "central")

# DAVID's clusters of the results `x`, `args` the arguments of
# annotationClusters() (see david_method).
david_annotation <- function(x, args, options, env) {
  similarity <- args$similarity
  given <- args$given
  universe <- args$universe
  # DAVID takes its kappa threshold in whole percent; EnrichmentMap compares
  # its similarities unrounded
  kappaDigits <- if (similarity != "kappa" && !("kappaDigits" %in% given)) NULL else args$kappaDigits
  # with EnrichmentMap's measures, a chart's terms are EnrichmentMap's nodes
  node_cuts <- if (similarity != "kappa") {
    list(pValueCutoff = check_p_cutoff(args$pValueCutoff %||% enrichment_map_node_cutoffs[["pValueCutoff"]],
                                       "pValueCutoff", env),
         qValueCutoff = check_p_cutoff(args$qValueCutoff, "qValueCutoff", env))
  }
  minOverlap <- check_count(args$minOverlap, "minOverlap", env)
  direction <- check_choice(args$direction, "direction", c("together", "split"), env)
  rules <- clustering_settings(args$kappaThreshold, args$minSeedSize, args$mergeThreshold,
                               args$mergeRule, args$finalGroupMembership, args$seedRule,
                               kappaDigits, env, similarity, args$combinedK)
  plan <- clustering_plan(args$route, args$threads, args$cl, rules$linkThreshold, env,
                          args$BPPARAM)
  representative <- check_choice(args$representative, "representative", representative_rules, env)
  charts <- chart_sources(x)
  results <- read_results(x, options, env)
  inputs <- input_sources(results)
  if (is.null(universe) && !is.null(charts)) universe <- chart_universe(results, charts)
  if (!is.null(node_cuts)) {
    nodes <- enrichment_map_chart_terms(results, charts, node_cuts,
                                        intersect(given, david_method$measure_arguments))
    results <- nodes$results
    charts <- nodes$charts
    # the cut-offs of the result are those that cut a chart
    if (is.null(charts)) node_cuts <- NULL
  }
  combined <- combine_results(results)
  terms <- combined$terms
  nes <- term_nes(results, terms)
  term_direction <- nes_direction(nes)
  if (direction == "split") {
    if (is.null(nes)) {
      abort(paste0("`direction = \"split\"` needs the direction of each term: a column ",
                   "NES, or enrichmentScore or ES (a GSEA result); the result has none."),
            env = env)
    }
    # every group counts kappa over the genes of all terms, as together
    universe <- gene_universe(term_sets(terms, order(terms$id, method = "radix")),
                              universe, env)
  }
  groups <- term_groups(term_direction, nrow(terms), direction)
  found <- cluster_term_groups(terms, groups, universe, minOverlap, rules, plan, env)

  clusters <- lapply(found$clusters, david_member_order, terms = terms)
  strength <- -log10(resolve_zero_p(as.matrix(terms[combined$pColumns]), names(results), env))
  overall <- -log10(resolve_zero_p(terms$pValue, NULL, env, quiet = TRUE))
  score <- vapply(clusters, function(rows) mean(overall[rows]), 0)
  preferences <- lapply(clusters, rank_members, terms = terms, rule = representative,
                        universe = found$universe, settings = rules)
  first_choice <- vapply(preferences, `[[`, 0L, 1L)
  rank <- order(-score, terms$id[first_choice], seq_along(score), method = "radix")
  clusters <- clusters[rank]
  chosen <- distinct_representatives(preferences[rank])
  scores <- matrix(NA_real_, length(clusters), ncol(strength),
                   dimnames = list(NULL, names(results) %||% "score"))
  for (k in seq_along(clusters)) {
    scores[k, ] <- colMeans(strength[clusters[[k]], , drop = FALSE], na.rm = TRUE)
  }
  scores[is.nan(scores)] <- NA_real_

  new_annotation(
    clusters = clusters, representative = chosen$rows, sharedRepresentative = chosen$shared,
    score = score[rank], scores = scores,
    direction = if (!is.null(nes)) vapply(clusters, cluster_direction, "", term_direction),
    nes = nes, terms = terms, links = name_link_values(found$edges, similarity),
    universe = found$universe,
    parameters = c(list(method = "david", minOverlap = minOverlap),
                   rules[names(rules) != "linkThreshold"],
                   list(representative = representative, direction = direction), node_cuts),
    results = names(results), charts = charts,
    inputs = inputs)
}

# The rows of a cluster in DAVID's order: by increasing p-value, then
# decreasing number of list genes, then id.
david_member_order <- function(rows, terms) {
  rows[order(terms$pValue[rows], -terms$nGenes[rows], terms$id[rows], method = "radix")]
}

# The lines of print() that give DAVID's settings and, for charts, which of
# their terms were clustered.
david_report <- function(x) {
  p <- x$parameters
  settings <- sprintf(paste0("(%s%s >= %s between terms sharing >= %s; seeds of >= %s",
                             " by the %s rule; merge rule %d at %s; clusters of >= %s)\n"),
                      similarity_label(x),
                      if (is.null(p$kappaDigits)) "" else
                        sprintf(" rounded to %s", count_of(p$kappaDigits, "decimal")),
                      format(p$kappaThreshold), count_of(p$minOverlap, "gene"),
                      count_of(p$minSeedSize, "term"), p$seedRule %||% "pairs",
                      p$mergeRule, format(p$mergeThreshold),
                      count_of(p$finalGroupMembership, "term"))
  paste0(settings, if (!is.null(x$charts)) chart_report(x) else "")
}

# The clusters of the terms of each group (rows of `terms`) apart, and their
# links, as rows of `terms`: list(clusters, edges, universe). The terms of a
# group are clustered in the order of their ids (C locale): the merges of the
# clustering follow the order of the sets, and the report must not depend on
# the order of the rows a tool happened to write.
cluster_term_groups <- function(terms, groups, universe, minOverlap, rules, plan, env) {
  parts <- lapply(groups, function(group) {
    canonical <- group[order(terms$id[group], method = "radix")]
    found <- cluster_gene_sets(term_sets(terms, canonical), universe, minOverlap,
                               rules, plan, want_edges = TRUE, env = env)
    found$clusters <- lapply(found$clusters, function(members) canonical[members])
    found$edges <- rows_of_edges(found$edges, canonical)
    found
  })
  edges <- do.call(rbind, lapply(parts, `[[`, "edges"))
  edges <- edges[order(edges$to, edges$from, method = "radix"), , drop = FALSE]
  row.names(edges) <- NULL
  list(clusters = unlist(lapply(parts, `[[`, "clusters"), recursive = FALSE, use.names = FALSE),
       edges = edges, universe = parts[[1L]]$universe)
}

# The rows of a cluster, which stand in significance order, in the order in
# which `rule` prefers them as representative.
rank_members <- function(rows, terms, rule, universe, settings) {
  if (rule == "significant" || length(rows) == 1L) return(rows)
  if (rule == "largest") {
    return(rows[order(-terms$nGenes[rows], seq_along(rows), method = "radix")])
  }
  kappa <- term_similarity(terms, rows, universe, settings$similarity, settings$combinedK)
  centrality <- (rowSums(kappa) - diag(kappa)) / (length(rows) - 1L)
  rows[order(-centrality, seq_along(rows), method = "radix")]
}

# One representative per cluster, in rank order, from each cluster's members
# in order of preference: the first that represents no higher-ranked
# cluster, or, when every member does, the first (`shared` is TRUE).
distinct_representatives <- function(preferences) {
  rows <- integer(length(preferences))
  shared <- logical(length(preferences))
  for (k in seq_along(preferences)) {
    free <- setdiff(preferences[[k]], rows[seq_len(k - 1L)])
    shared[[k]] <- !length(free)
    rows[[k]] <- if (length(free)) free[[1L]] else preferences[[k]][[1L]]
  }
  list(rows = rows, shared = shared)
}

# The best Jaccard similarity between each cluster of `x` and the clusters
# of each of `resamples` bootstrap resamples of its universe: a clusters x
# resamples matrix. The resamples are drawn in order from R's generator,
# which the caller seeds (with_seed()), and each is clustered as DAVID's
# method clusters the terms of `x`, in batches on `backend`.
david_resample <- function(x, resamples, threads, backend, env) {
  terms <- x$terms
  p <- x$parameters
  settings <- clustering_settings(p$kappaThreshold, p$minSeedSize, p$mergeThreshold,
                                  p$mergeRule, p$finalGroupMembership,
                                  p$seedRule %||% "pairs", p$kappaDigits, env,
                                  p$similarity %||% "kappa", p$combinedK %||% 0.5)
  plan <- clustering_plan("auto", threads, NULL, settings$linkThreshold, env)
  # the workers' plan: the resamples are clustered on their own threads,
  # and no error of theirs names the user's call
  plan$env <- NULL
  groups <- term_groups(nes_direction(x$nes), nrow(terms), p$direction %||% "together")
  canonical <- lapply(groups, function(group) group[order(terms$id[group], method = "radix")])
  rows <- unlist(canonical, use.names = FALSE)
  collection <- sparse_sets(term_sets(terms, rows), x$universe, env)
  # the positions of each group's terms in the collection
  ends <- cumsum(lengths(canonical))
  positions <- lapply(seq_along(canonical), function(g) seq_len(lengths(canonical)[[g]]) +
                        (ends[[g]] - lengths(canonical)[[g]]))
  job <- list(run = "david_resample_block", collection = collection, positions = positions,
              rows = rows, minOverlap = p$minOverlap, settings = settings, plan = plan,
              owners = cluster_owners(x$clusters, nrow(terms)), sizes = lengths(x$clusters))
  run_resamples(job, collection$n_genes, resamples, backend, env)
}

# One batch of DAVID's resamples (see run_resamples()): each column of
# `task$counts` clustered, and the best Jaccard similarity of each cluster.
david_resample_block <- function(task) {
  # the compiled routines show no progress of their own here
  old <- options(velloria.progress = FALSE)
  on.exit(options(old))
  best <- vapply(seq_len(ncol(task$counts)), function(r) {
    found <- cluster_resample(bootstrap_sets(task$collection, task$counts[, r]), task$positions,
                              task$minOverlap, task$settings, task$plan)
    best_jaccard(task$owners, task$sizes, lapply(found, function(members) task$rows[members]))
  }, numeric(length(task$sizes)))
  matrix(best, nrow = length(task$sizes))
}
