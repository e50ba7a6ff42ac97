# Literal R transcriptions of the documented algorithms, kept deliberately
# simple so that they are obviously right; the compiled code is compared
# against them.

# Kappa of every pair of columns by the matrix algebra, in the documented
# order of operations.
kappa_algebra_cols <- function(x, minOverlap) {
  X <- matrix(as.double(x), nrow(x), ncol(x))
  n <- nrow(X)
  C <- 1 - X
  A <- crossprod(X)
  D <- crossprod(C)
  Po <- (A + D) / n
  r <- diag(A)
  z <- diag(D)
  Pe <- (outer(r, r) + outer(z, z)) / (as.double(n) * n)
  K <- (Po - Pe) / (1 - Pe)
  if (minOverlap > 0) K[!is.na(A) & A < minOverlap] <- NA
  dn <- as.list(dimnames(x))
  if (length(dn) > 1) dimnames(K) <- list(dn[[2]], dn[[2]])
  K[is.nan(K)] <- 1 # NaN but not NA
  K
}

# A random 0/1 matrix with a given share of ones.
random_incidence <- function(n, m, p = 0.3) {
  matrix(as.double(stats::runif(n * m) < p), n, m)
}

# The error condition raised by `expr`.
condition_of <- function(expr) {
  tryCatch({ expr; NULL }, error = function(e) e)
}

# simplifyEnrichment's binary cut, written recursively from its rules: the
# node's split, its score from stats::ecdf(), the second score bottom-up,
# the cut top-down; clusters by their first term.
binary_cut_direct <- function(sim, cutoff = 0.85, partition = "pam") {
  area <- function(v) {
    F <- stats::ecdf(v)
    s <- 0
    for (i in 1:100) s <- s + F(i / 100) / 100
    1 - s
  }
  node <- function(rows) {
    if (length(rows) == 1L) return(list(rows = rows, score = 0.5, score2 = 0.5))
    m <- sim[rows, rows, drop = FALSE]
    n <- length(rows)
    if (n == 2L) {
      cl <- c(1L, 2L)
    } else {
      cl <- try(if (partition == "pam") {
        if (n > 10) cluster::pam(m, 2, pamonce = 5)$clustering else cluster::pam(m, 2)$clustering
      } else stats::cutree(stats::hclust(stats::dist(m), "ward.D2"), 2), silent = TRUE)
      if (inherits(cl, "try-error")) cl <- c(rep(1, ceiling(n / 2)), rep(2, n - ceiling(n / 2)))
    }
    if (mean(m[cl == 1, cl == 1]) > mean(m[cl == 2, cl == 2])) cl <- 3 - cl
    x <- matrix(0, 2, 2)
    for (a in 1:2) for (b in 1:2) {
      block <- m[cl == a, cl == b, drop = FALSE]
      x[a, b] <- if (a == b) {
        if (nrow(block) == 1L) 1 else area(block[row(block) != col(block)])
      } else area(as.vector(block))
    }
    score <- (x[1, 1] + x[2, 2]) / sum(x)
    if (is.nan(score)) score <- 1
    kids <- list(node(rows[cl == 1]), node(rows[cl == 2]))
    sizes <- c(length(kids[[1]]$rows), length(kids[[2]]$rows))
    best <- max(kids[[1]]$score2, kids[[2]]$score2)
    score2 <- if (min(sizes) / n >= 0.1 && score > 0.8 * cutoff && score < best) best else score
    list(rows = rows, score = score, score2 = score2, kids = kids)
  }
  clusters <- list()
  cut <- function(nd) {
    if (!is.null(nd$kids) && nd$score2 >= cutoff) for (k in nd$kids) cut(k)
    else clusters[[length(clusters) + 1L]] <<- nd$rows
  }
  cut(node(seq_len(nrow(sim))))
  out <- integer(nrow(sim))
  firsts <- order(vapply(clusters, min, 0L))
  for (k in seq_along(firsts)) out[clusters[[firsts[k]]]] <- k
  names(out) <- rownames(sim)
  out
}

# A symmetric similarity matrix of `n` terms in `blocks` groups of alike
# terms, with noise, named t1, t2, ...
block_similarity <- function(n, blocks = 3, noise = 0.3) {
  group <- sample(blocks, n, replace = TRUE)
  s <- outer(group, group, function(a, b) ifelse(a == b, 0.7, 0.1)) +
    matrix(stats::runif(n * n, 0, noise), n)
  s <- pmin((s + t(s)) / 2, 1)
  diag(s) <- 1
  dimnames(s) <- list(paste0("t", seq_len(n)), paste0("t", seq_len(n)))
  s
}

# rrvgo's reduceSimMatrix() selection, step by step from its rules, on a
# matrix already rounded: the group of each term, its uniqueness (overall
# and within the group), its representative and dispensability.
rrvgo_direct <- function(sim, threshold, score = NULL) {
  n <- nrow(sim)
  group <- if (n == 1) 1L else as.integer(cutree(hclust(as.dist(1 - sim), "complete"), h = threshold))
  s0 <- sim
  diag(s0) <- 0
  uniqueness <- vapply(seq_len(n), function(i) 1 - sum(s0[i, ], na.rm = TRUE) / n, 0)
  within <- vapply(seq_len(n), function(i) {
    g <- which(group == group[i])
    1 - sum(s0[i, g], na.rm = TRUE) / length(g)
  }, 0)
  if (is.null(score)) score <- within
  o <- rev(order(score, within, na.last = FALSE))
  representative <- vapply(seq_len(n), function(i) o[group[o] == group[i]][1], 0L)
  dispensability <- vapply(seq_len(n), function(i)
    if (representative[i] == i) 0 else sim[i, representative[i]], 0)
  list(group = group, uniqueness = uniqueness, uniquenessWithinGroup = within,
       representative = representative, dispensability = dispensability)
}
