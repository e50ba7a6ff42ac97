# Literal R transcriptions of the three clustering stages, written for
# obviousness rather than speed, and what the clustering tests need besides.

# Whether a value links: NA and NaN on either side never do.
links <- function(value, threshold) isTRUE(value >= threshold)

# Seed groups, 0-based: for each row its partners in increasing order, then
# the row itself, when the group is big enough and half of the partner pairs
# are linked in the upper triangle.
r_row_seeds <- function(K, threshold, minSeedSize) {
  n <- nrow(K)
  stopifnot(ncol(K) == n)
  seeds <- list()
  for (i in seq_len(n)) {
    partners <- integer(0)
    for (j in seq_len(n)) {
      if (j != i && links(K[i, j], threshold)) partners <- c(partners, j)
    }
    p <- length(partners)
    if (p + 1 < minSeedSize) next
    if (p >= 2) {
      linked <- 0
      for (a in 1:(p - 1)) {
        for (b in (a + 1):p) {
          if (links(K[partners[a], partners[b]], threshold)) linked <- linked + 1
        }
      }
      if (!(linked >= 0.5 * (p * (p - 1) / 2))) next
    }
    seeds[[length(seeds) + 1]] <- as.integer(c(partners, i) - 1)
  }
  seeds
}

# Whether group a comes before group b in lexicographic order.
lex_before <- function(a, b) {
  for (pos in seq_len(min(length(a), length(b)))) {
    if (a[pos] != b[pos]) return(a[pos] < b[pos])
  }
  length(a) < length(b)
}

# Canonical form: members sorted and 1-based, groups in lexicographic order
# (a stable insertion sort), and runs of equal groups cut to their first.
r_unique_seeds <- function(seeds) {
  seeds <- lapply(seeds, function(g) as.integer(sort(g) + 1L))
  sorted <- list()
  for (g in seeds) {
    at <- length(sorted) + 1
    while (at > 1 && lex_before(g, sorted[[at - 1]])) at <- at - 1
    sorted <- append(sorted, list(g), after = at - 1)
  }
  kept <- list()
  for (g in sorted) {
    if (length(kept) == 0 || !identical(g, kept[[length(kept)]])) {
      kept[[length(kept) + 1]] <- g
    }
  }
  kept
}

# Rule numbers that name no merge rule of the package's list (merge_rules).
unknown_rules <- function() {
  last <- max(merge_rules$rule)
  c(0L, -1L, last + 1L, last + 2L, NA_integer_)
}

# The overlap test `rule` for groups A and B with the fraction x.
r_merge_test <- function(A, B, x, rule) {
  k <- length(intersect(A, B))
  a <- length(A)
  b <- length(B)
  u <- length(union(A, B))
  verdict <- switch(as.character(rule),
    "1" = k >= x * a || k >= x * b,
    "2" = k >= x * a && k >= x * b,
    "3" = k >= x * u,
    "4" = k^2 / (a * b) >= x * x,
    "5" = (k / a + k / b) / 2 >= x,
    stop("should not be here")
  )
  isTRUE(verdict)
}

# Passes over all pairs (A before B); the first pair that passes is merged
# into A's place, B is dropped, and the next pass starts from the top.
r_merge_seeds <- function(seeds, x, rule) {
  repeat {
    merged <- FALSE
    i <- 1
    while (!merged && i < length(seeds)) {
      for (j in (i + 1):length(seeds)) {
        if (r_merge_test(seeds[[i]], seeds[[j]], x, rule)) {
          seeds[[i]] <- sort(union(seeds[[i]], seeds[[j]]))
          seeds[[j]] <- NULL
          merged <- TRUE
          break
        }
      }
      i <- i + 1
    }
    if (!merged) return(seeds)
  }
}

r_david_clustering <- function(K, kappaThreshold, minSeedSize, mergeThreshold,
                               mergeRule) {
  seeds <- r_row_seeds(K, kappaThreshold, minSeedSize)
  r_merge_seeds(r_unique_seeds(seeds), mergeThreshold, mergeRule)
}

# A random n x n matrix of kappa-like values drawn from a small set, so that
# values equal to the thresholds are common; NA and NaN included.
random_kappa <- function(n, symmetric) {
  values <- c(-0.5, 0, 0.2, 0.35, 0.5, 0.8, 1, NA, NaN)
  weights <- c(2, 2, 2, 3, 3, 3, 2, 1, 1)
  K <- matrix(sample(values, n * n, replace = TRUE, prob = weights), n, n)
  if (symmetric) K[lower.tri(K)] <- t(K)[lower.tri(K)]
  K
}

# A random seed list of 0-based groups of distinct members, in any order.
random_seed_list <- function(groups, items) {
  lapply(seq_len(groups), function(g) {
    sample.int(items, sample.int(min(items, 6), 1)) - 1L
  })
}

# A random n x n kappa-like matrix with the items in blocks: a pair within a
# block reaches 0.35 with probability `within`, any other pair with 0.01, so
# that partner sets have about the size of a block and a density near
# `within`, on either side of one half.  NA and NaN sprinkled.
block_kappa <- function(n, blocks, within, symmetric) {
  block <- sample.int(blocks, n, replace = TRUE)
  chance <- ifelse(outer(block, block, "=="), within, 0.01)
  K <- matrix(sample(c(-0.2, 0, 0.2, 0.34), n * n, replace = TRUE), n, n)
  high <- runif(n * n) < chance
  K[high] <- sample(c(0.35, 0.5, 0.9, 1), sum(high), replace = TRUE)
  K[sample.int(n * n, n %/% 2)] <- rep_len(c(NA, NaN), n %/% 2)
  if (symmetric) K[lower.tri(K)] <- t(K)[lower.tri(K)]
  K
}

# A random list of strictly increasing groups that overlap often: each group
# takes up to 10 members near a random centre of `values` (sorted, distinct),
# so chains of merges and repeated groups are common.
random_overlapping_groups <- function(groups, values, spread) {
  n <- length(values)
  lapply(seq_len(groups), function(g) {
    centre <- sample.int(n, 1)
    near <- max(1, centre - spread):min(n, centre + spread)
    size <- sample.int(min(length(near), 10), 1)
    values[sort(near[sample.int(length(near), size)])]
  })
}

# The gene sets of the real-data fixture as a 0/1 incidence matrix, genes in
# rows and GO terms in columns.
go_incidence <- function() {
  sets <- readRDS(test_path("fixture-go-gene-sets.rds"))
  genes <- sort(unique(unlist(sets)))
  vapply(sets, function(s) as.numeric(genes %in% s), numeric(length(genes)))
}
