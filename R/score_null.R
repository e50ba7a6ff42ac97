# The null distribution of the enrichment score for clusters that come from
# gene lists and a collection (functionalChart()): random lists of the same
# sizes, drawn from each chart's universe without replacement, and each
# cluster's score recomputed on them, the same terms with their EASE scores
# for the random lists.

# list(available, reason, scoreP, nullLists): scoreP per cluster of `x`,
# (1 + number of null scores at least as high) / (1 + nullLists), or NA
# with the reason when `x` does not come from charts alone. The draws use
# R's generator seeded by `seed`; the caller's stream is left as it was.
score_null <- function(x, nullLists, seed) {
  charts <- x$charts
  n_clusters <- length(x$clusters)
  unavailable <- function(reason) {
    list(available = FALSE, reason = reason, scoreP = rep(NA_real_, n_clusters),
         nullLists = nullLists)
  }
  if (is.null(charts)) {
    return(unavailable(paste("the clusters come from a result table, not from a gene list",
                             "and a collection (functionalChart()): there is nothing to",
                             "draw random lists from")))
  }
  missing <- vapply(charts, function(ch) is.null(ch) || is.null(ch$collection), TRUE)
  if (any(missing)) {
    return(unavailable(sprintf(paste("%s not from a gene list and a collection",
                                     "(functionalChart()): there is nothing to draw",
                                     "random lists from for %s"),
                               if (sum(missing) == 1L) "one result is" else "some results are",
                               name_list(x$results[missing]))))
  }
  clustered <- sort(unique(unlist(x$clusters, use.names = FALSE)))
  if (!length(clustered)) return(list(available = TRUE, reason = NULL, scoreP = numeric(),
                                      nullLists = nullLists))
  # each cluster's terms as positions among the clustered terms
  members <- lapply(x$clusters, match, clustered)
  cluster_of <- rep.int(seq_along(members), lengths(members))
  sizes <- lengths(members)
  tests <- lapply(charts, null_test, ids = x$terms$id[clustered])

  observed <- x$score
  higher <- integer(n_clusters)
  higher_max <- integer(n_clusters)
  strength <- matrix(0, length(clustered), length(tests))
  with_seed(seed, {
    for (draw in seq_len(nullLists)) {
      for (r in seq_along(tests)) strength[, r] <- tests[[r]]()
      best <- if (ncol(strength) == 1L) strength[, 1L] else do.call(pmax, as.data.frame(strength))
      score <- vapply(split(best[unlist(members)], cluster_of), sum, 0) / sizes
      higher <- higher + (score >= observed)
      higher_max <- higher_max + (max(score) >= observed)
    }
  })
  list(available = TRUE, reason = NULL, scoreP = (1 + higher) / (1 + nullLists),
       scorePAdjusted = (1 + higher_max) / (1 + nullLists), nullLists = nullLists)
}

# A function that draws one random list of a chart's size from its universe
# and returns -log10 of the EASE score of each of the terms `ids` for it
# (0 for a term the collection lacks: it holds no gene of any list).
null_test <- function(chart, ids) {
  collection <- chart$collection
  n_genes <- length(collection$genes)
  list_size <- length(chart$list)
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
  strength <- numeric(length(ids))
  function() {
    in_list <- logical(n_genes)
    in_list[sample.int(n_genes, list_size)] <- TRUE
    k <- tabulate(cell_term[in_list[cell_gene]], length(rows))
    n <- tabulate(collection$pair_category[in_list[collection$pair_gene]], n_levels)[category]
    log_p <- numeric(length(rows))
    several <- k > 1L
    log_p[several] <- stats::phyper(k[several] - 2L, big_k[several],
                                    big_n[several] - big_k[several], n[several] - 1L,
                                    lower.tail = FALSE, log.p = TRUE)
    strength[present] <- -log_p / log(10)
    strength
  }
}

# Evaluates `code` with R's generator (Mersenne-Twister, inversion,
# rejection sampling, whatever the session uses) seeded by `seed`, then
# puts back the caller's generator kind and state.
with_seed <- function(seed, code) {
  kinds <- RNGkind()
  had_state <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_state) state <- get(".Random.seed", envir = globalenv(), inherits = FALSE)
  on.exit({
    RNGkind(kinds[[1L]], kinds[[2L]], kinds[[3L]])
    if (had_state) assign(".Random.seed", state, envir = globalenv())
    else rm(".Random.seed", envir = globalenv())
  })
  suppressWarnings(set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion",
                            sample.kind = "Rejection"))
  code
}
