# The direction of the terms of a GSEA result (up or down, from the sign of
# its normalised enrichment score), and of the clusters they make, for every
# method of annotationClusters().

# The normalised enrichment score of every term (NES; else enrichmentScore
# or ES), or NULL when the results have none. For several results a term
# takes the score of the result that gives it its smallest p-value.
term_nes <- function(results, terms) {
  scores <- lapply(results, result_nes)
  if (all(vapply(scores, is.null, TRUE))) return(NULL)
  if (is.null(names(results))) return(scores[[1L]])
  p <- as.matrix(terms[paste0("pValue.", names(results))])
  p[is.na(p)] <- Inf
  best <- max.col(-p, ties.method = "first")
  vapply(seq_len(nrow(terms)), function(i) {
    r <- best[[i]]
    if (is.null(scores[[r]])) return(NA_real_)
    scores[[r]][match(terms$id[[i]], results[[r]]$id)]
  }, 0)
}

# One result's NES column (or enrichmentScore or ES, see score_columns) as
# numbers, or NULL.
result_nes <- function(result) score_values(result, "nes")

# Each term's direction from its NES: "up", "down", or NA (a score of 0 or
# none); NULL for a result without NES.
nes_direction <- function(nes) {
  if (!is.null(nes)) ifelse(nes > 0, "up", ifelse(nes < 0, "down", NA_character_))
}

# "up" or "down" when every term of the cluster with a direction has that
# one, "mixed" when they differ, NA when none has one.
cluster_direction <- function(rows, term_direction) {
  seen <- unique(term_direction[rows][!is.na(term_direction[rows])])
  if (!length(seen)) NA_character_ else if (length(seen) == 1L) seen else "mixed"
}

# The groups of terms (rows) that are clustered apart: all terms together,
# or with `direction = "split"` the up, the down and the other terms
# (`term_direction` is each term's "up", "down" or NA).
term_groups <- function(term_direction, n_terms, direction) {
  if (direction != "split") return(list(seq_len(n_terms)))
  split(seq_len(n_terms),
        factor(ifelse(is.na(term_direction), "none", term_direction),
               levels = c("up", "down", "none")), drop = TRUE)
}
