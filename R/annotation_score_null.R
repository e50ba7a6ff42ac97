# The null distribution of the enrichment score for clusters that come from
# gene lists and a collection (functionalChart()): random lists of the same
# sizes, drawn from each chart's universe without replacement, and each
# cluster's score recomputed on them, the same terms with their EASE scores
# for the random lists.

# `x` with the null of its scores: `scoreP` and `scorePAdjusted` per
# cluster and `null`, the settings of the run (nullLists, seed, generator)
# or why the null is not available. The random lists come from R's
# L'Ecuyer-CMRG generator seeded by `seed`, apart from the resamples' draws;
# the caller's stream is left as it was. The scores are counted in batches
# on `backend`.
attach_score_null <- function(x, nullLists, seed, backend = NULL, env = parent.frame()) {
  x$scoreP <- NULL
  x$scorePAdjusted <- NULL
  x$null <- NULL
  if (nullLists == 0L) return(x)
  reason <- null_unavailable(x)
  if (!is.null(reason)) {
    x$null <- list(available = FALSE, reason = reason, nullLists = nullLists)
    return(x)
  }
  higher <- with_seed(seed, null_exceedances(x, nullLists, backend, env), kind = "L'Ecuyer-CMRG")
  x$scoreP <- (1 + higher$each) / (1 + nullLists)
  x$scorePAdjusted <- (1 + higher$highest) / (1 + nullLists)
  x$null <- list(available = TRUE, nullLists = nullLists, seed = seed,
                 generator = "L'Ecuyer-CMRG")
  x
}

# Why random lists cannot be drawn for `x`, or NULL when they can: every
# result must be a chart with its collection.
null_unavailable <- function(x) {
  charts <- x$charts
  if (is.null(charts)) {
    return(paste("the terms come from a result table, not from a gene list and a",
                 "collection (functionalChart()): there is no collection to draw random",
                 "lists from"))
  }
  missing <- vapply(charts, function(ch) is.null(ch) || is.null(ch$collection), TRUE)
  if (any(missing)) {
    return(sprintf(paste("%s %s not from a gene list and a collection (functionalChart()):",
                         "there is no collection to draw random lists from"),
                   name_list(x$results[missing]),
                   if (sum(missing) == 1L) "is" else "are"))
  }
  NULL
}

# For each cluster of `x`, how many of `nullLists` random lists (one per
# chart, of its list's size) give it a score at least as high as its own
# (`each`), and give some cluster of `x` a score that high (`highest`).
# A term's score for several charts is its best over them, as for the
# observed p-values. The lists are drawn in the caller, in order, as each
# batch is built, and scored in batches on `backend` (null_block()): the
# counts do not depend on the back-end.
null_exceedances <- function(x, nullLists, backend = NULL, env = parent.frame()) {
  n_clusters <- length(x$clusters)
  clustered <- sort(unique(unlist(x$clusters, use.names = FALSE)))
  if (!length(clustered)) return(list(each = integer(n_clusters), highest = integer(n_clusters)))
  method <- x$parameters$method %||% "david"
  job <- list(run = "null_block", method = method, ids = x$terms$id[clustered],
              charts = lapply(x$charts, function(chart) chart[c("collection", "list")]),
              members = unlist(lapply(x$clusters, match, clustered), use.names = FALSE),
              cluster_of = factor(rep.int(seq_len(n_clusters), lengths(x$clusters)),
                                  levels = seq_len(n_clusters)),
              sizes = lengths(x$clusters))
  ease <- annotation_method(method)$null$p == "ease"
  tests <- lapply(job$charts, null_test, ids = job$ids, ease = ease)
  batches <- task_batches(nullLists, backend, serial = 100L)
  ends <- cumsum(lengths(batches))
  batch <- function(t) {
    draws <- lapply(batches[[t]], function(draw) lapply(tests, function(test) test$draw()))
    c(job, list(draws = draws))
  }
  progress <- progress_line("drawing random lists", nullLists, show_progress())
  on.exit(progress$close())
  counts <- run_tasks(backend, length(batches), batch, function(done) progress$update(ends[[done]]),
                      "batch", "batches of random lists", env)
  list(each = Reduce(`+`, lapply(counts, `[[`, "each")),
       highest = Reduce(`+`, lapply(counts, `[[`, "highest")))
}

# One batch of random lists (see null_exceedances()): for each cluster, how
# many of the batch's lists score it at least as high as the real lists
# (`each`), and score some cluster that high (`highest`).
null_block <- function(task) {
  # each method scores its clusters from its own p-value of a chart's terms
  # (DAVID's mean -log10 EASE score, Metascape's best -log10 Fisher p)
  null <- annotation_method(task$method)$null
  tests <- lapply(task$charts, null_test, ids = task$ids, ease = null$p == "ease")
  # the clusters' scores for one list per chart, each term at its best
  scores <- function(strengths) {
    best <- if (length(strengths) == 1L) strengths[[1L]] else do.call(pmax, unname(strengths))
    null$score(best, task$members, task$cluster_of, task$sizes)
  }
  # the observed scores computed as the null's, so that a random list with
  # the counts of the real one ties with it exactly
  observed <- scores(lapply(tests, function(test) test$strength(test$list)))
  each <- integer(length(task$sizes))
  highest <- integer(length(task$sizes))
  for (draw in task$draws) {
    score <- scores(Map(function(test, genes) test$strength(genes), tests, draw))
    each <- each + (score >= observed)
    highest <- highest + (max(score) >= observed)
  }
  list(each = each, highest = highest)
}

# What the null needs of one chart for the terms `ids`: `list`, the chart's
# list genes (as numbers of its universe), `draw()`, a random list of that
# size drawn from its universe without replacement, and `strength(genes)`,
# -log10 of the EASE score (with `ease = FALSE`, of Fisher's exact p) of
# each term for a list of genes (0 for a term the collection lacks: it holds
# no gene of any list).
null_test <- function(chart, ids, ease = TRUE) {
  collection <- chart$collection
  n_genes <- length(collection$genes)
  list_genes <- match(chart$list, collection$genes)
  rows <- match(ids, collection$set_names)
  present <- which(!is.na(rows))
  rows <- rows[present]
  # the terms' genes, term after term
  cells <- sequence(collection$sizes[rows], from = collection$set_start[rows] + 1L)
  cell_gene <- collection$set_members[cells]
  cell_term <- rep.int(seq_along(rows), collection$sizes[rows])
  category <- collection$category_of_set[rows]
  big_k <- collection$sizes[rows]
  big_n <- collection$pop_total[category]
  n_levels <- length(collection$levels)
  list(
    list = list_genes,
    draw = function() sample.int(n_genes, length(list_genes)),
    strength = function(genes) {
      in_list <- logical(n_genes)
      in_list[genes] <- TRUE
      k <- tabulate(cell_term[in_list[cell_gene]], length(rows))
      n <- tabulate(collection$pair_category[in_list[collection$pair_gene]], n_levels)[category]
      log_p <- numeric(length(rows))
      if (ease) {
        several <- k > 1L
        log_p[several] <- stats::phyper(k[several] - 2L, big_k[several],
                                        big_n[several] - big_k[several], n[several] - 1L,
                                        lower.tail = FALSE, log.p = TRUE)
      } else {
        some <- k > 0L
        log_p[some] <- stats::phyper(k[some] - 1L, big_k[some], big_n[some] - big_k[some],
                                     n[some], lower.tail = FALSE, log.p = TRUE)
      }
      strength <- numeric(length(ids))
      strength[present] <- -log_p / log(10)
      strength
    })
}

# The line of print() on the null of the scores.
null_report <- function(null) {
  if (!isTRUE(null$available)) {
    return(sprintf("(score p-values not available: %s)\n", null$reason))
  }
  sprintf(paste0("(score p: 1 + the number of %s of the list's size that score ",
                 "the cluster's terms at least as high, over %d; adjusted: that score some ",
                 "cluster's terms that high)\n"), count_of(null$nullLists, "random list"),
          null$nullLists + 1L)
}

# A p-value of the null in three significant digits.
format_p <- function(p) formatC(p, digits = 2L, format = "g")
