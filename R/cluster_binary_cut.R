#' Binary cut of a similarity matrix, as simplifyEnrichment clusters terms
#'
#' Clusters the terms of a similarity matrix by simplifyEnrichment's binary
#' cut (Gu and Hübschmann 2022), with the defaults of its 1.x releases: the
#' terms are split in two again and again, each split is scored by how much
#' more alike the terms are within its two halves than across them, and the
#' tree is cut where the splits stop being worth it.
#'
#' * **Splits.** Breadth-first from the whole set, each node (a set of
#'   terms) is split in two: two terms as one and one; more by the
#'   partition on the rows of the node's submatrix, with `partition =
#'   "pam"` (the default) `cluster::pam(m, 2, pamonce = 5)` above 10 rows
#'   and `cluster::pam(m, 2)` otherwise, with `"hclust"` Ward's linkage
#'   (`"ward.D2"`) of the rows' Euclidean distances cut in two. Where the
#'   partition fails, the first `ceiling(n / 2)` rows form one group and
#'   the others the second. The group whose submatrix has the higher mean
#'   (diagonal included) is group 2 (on equal means, the partition's own
#'   second group). The nodes are split down to single terms.
#' * **Scores.** A node's score is `(x11 + x22) / (x11 + x12 + x21 +
#'   x22)`, each `x` the area above the empirical distribution function
#'   `F` of one block of the node's submatrix (rows of one group, columns
#'   of one group), `1 - sum(F(i / 100), i = 1..100) / 100`; `x11` and
#'   `x22` read the block's values off its diagonal, and are 1 for a group
#'   of one term. A score that is not a number (`NaN`) is 1. A single
#'   term (a leaf) scores 0.5.
#' * **Bottom-up.** Each node gets a second score, its score, except that
#'   when its smaller child holds at least 10% of its terms and its score
#'   exceeds `0.8 * cutoff` but is below the larger of its children's
#'   second scores, it takes that larger value. Leaves have 0.5.
#' * **Cut.** From the top, a node is split when its second score is at
#'   least `cutoff` and every node above it was split; each node that is
#'   not split (a leaf never is) but whose parent was is one cluster, and
#'   the whole set is one cluster when the top node is not split.
#' * **Numbers.** Clusters are numbered 1, 2, ... in the order of their
#'   first term in the matrix.
#'
#' The matrix need not be symmetric (the blocks are read as they stand) but
#' must be finite: a semantic similarity with `NA` (a term without an
#' information content) should have those cells set first, for instance to
#' 0. The whole tree is built, one partition per node, so time grows
#' faster than the square of the terms: 500 terms take a fraction of a
#' second, 2,000 about 15 s.
#'
#' @param sim A square numeric matrix of similarities, rows and columns in
#'   the same order of terms (its row names, when it has them, name the
#'   result), with no missing or infinite value.
#' @param cutoff A number from 0 to 1 (default 0.85, simplifyEnrichment's):
#'   the least second score of a node that is split. Higher values give
#'   fewer clusters.
#' @param partition How a node of more than two terms is split: `"pam"`
#'   (the default) or `"hclust"`.
#' @return An integer vector with one cluster number per row of `sim`, named
#'   by its row names. Its attribute `"tree"` is a data frame with one row
#'   per node, in breadth-first order: `node`, `parent` (0 for the top),
#'   `size`, `score`, `score2` and `split` (whether the cut split it).
#' @section Errors:
#' An error of class `velloria_error` when `sim` is not a square numeric
#' matrix of finite values with at least one row, `cutoff` is not a number
#' from 0 to 1, or `partition` is not one of its choices.
#' @references Gu Z, Hübschmann D (2022) simplifyEnrichment: a
#'   Bioconductor package for clustering and visualizing functional
#'   enrichment results. Genomics, Proteomics & Bioinformatics 21:190-202.
#' @seealso [annotationClusters()] with `method = "binarycut"`, which cuts
#'   an enrichment result's terms this way; [termSimilarity()] for the
#'   semantic similarity of GO terms.
#' @examples
#' set.seed(1)
#' blocks <- matrix(0.1, 12, 12)
#' blocks[1:5, 1:5] <- 0.9
#' blocks[6:12, 6:12] <- 0.8
#' sim <- pmin(blocks + matrix(runif(144, 0, 0.1), 12), 1)
#' sim <- (sim + t(sim)) / 2
#' diag(sim) <- 1
#' dimnames(sim) <- list(paste0("t", 1:12), paste0("t", 1:12))
#' c(binaryCut(sim))   # c() drops the tree, keeps the names
#' c(binaryCut(sim, partition = "hclust"))
#' attr(binaryCut(sim), "tree")[1:3, ]
#' @importFrom cluster pam
#' @export
binaryCut <- function(sim, cutoff = 0.85, partition = c("pam", "hclust")) {
  env <- environment()
  sim <- check_similarity_matrix(sim, "sim", env)
  cutoff <- check_number(cutoff, "cutoff", 0, 1, env = env)
  partition <- check_choice(partition, "partition", c("pam", "hclust"), env)
  tree <- binary_cut_tree(sim, binary_cut_partitions[[partition]])
  tree$score2 <- binary_cut_score2(tree, cutoff)
  cut <- binary_cut_clusters(tree, nrow(sim), cutoff)
  clusters <- cut$clusters
  names(clusters) <- rownames(sim)
  attr(clusters, "tree") <- data.frame(node = seq_along(tree$size), parent = tree$parent,
                                       size = tree$size, score = tree$score,
                                       score2 = tree$score2, split = cut$split)
  clusters
}

# `sim` as a plain double matrix when it is a square matrix of finite
# numbers with at least one row.
check_similarity_matrix <- function(sim, name, env) {
  if (inherits(sim, "Matrix")) sim <- as.matrix(sim)
  if (!is.matrix(sim) || !is.numeric(sim) || nrow(sim) != ncol(sim) || !nrow(sim)) {
    abort("`%s` must be a square numeric matrix with at least one row, not %s.", name,
          if (is.matrix(sim)) sprintf("a %s matrix of %d x %d", typeof(sim), nrow(sim), ncol(sim))
          else describe(sim), env = env)
  }
  bad <- sum(!is.finite(sim))
  if (bad) {
    abort("`%s` must hold finite numbers: %s %s missing or infinite.", name,
          count_of(bad, "cell"), by_count(bad, "is", "are"), env = env)
  }
  storage.mode(sim) <- "double"
  sim
}

# The area above the empirical distribution function of `values` over
# 0.01, 0.02, ..., 1: F(t) is the share of the values at most t.
ecdf_area <- function(values) {
  below <- findInterval((1:100) / 100, sort(values)) / length(values)
  1 - sum(below / 100)
}

# The partitions of a node of more than two terms in two groups (1 and 2),
# on the rows of its submatrix `m`.
binary_cut_partitions <- list(
  pam = function(m) {
    fit <- if (nrow(m) > 10L) cluster::pam(m, 2L, pamonce = 5L) else cluster::pam(m, 2L)
    fit$clustering
  },
  hclust = function(m) stats::cutree(stats::hclust(stats::dist(m), method = "ward.D2"), k = 2L)
)

# The two groups (1 and 2) of the rows of `m` by the function `partition`
# (the first half against the rest where it fails), group 2 having the
# submatrix of the higher mean.
binary_cut_split <- function(m, partition) {
  n <- nrow(m)
  groups <- if (n == 2L) 1:2 else tryCatch(as.integer(partition(m)), error = function(e) NULL)
  if (length(groups) != n || !setequal(groups, 1:2)) {
    groups <- rep(1:2, c(ceiling(n / 2), n - ceiling(n / 2)))
  }
  one <- groups == 1L
  if (mean(m[one, one]) > mean(m[!one, !one])) groups <- 3L - groups
  groups
}

# The score of a split of `m` into `groups` (1 and 2).
binary_cut_score <- function(m, groups) {
  one <- groups == 1L
  within <- function(rows) {
    if (sum(rows) == 1L) return(1)
    block <- m[rows, rows]
    ecdf_area(block[row(block) != col(block)])
  }
  x11 <- within(one)
  x22 <- within(!one)
  x12 <- ecdf_area(m[one, !one])
  x21 <- ecdf_area(m[!one, one])
  score <- (x11 + x22) / (x11 + x12 + x21 + x22)
  if (is.nan(score)) 1 else score
}

# The whole tree of splits, breadth-first: for each node its rows of `sim`,
# its parent (0 for the top), its two children (0 for a leaf), its size
# and its score; `partition` one of binary_cut_partitions.
binary_cut_tree <- function(sim, partition) {
  members <- list(seq_len(nrow(sim)))
  parent <- 0L
  children <- list()
  score <- numeric(0)
  node <- 1L
  while (node <= length(members)) {
    rows <- members[[node]]
    if (length(rows) == 1L) {
      children[[node]] <- c(0L, 0L)
      score[[node]] <- 0.5
    } else {
      m <- sim[rows, rows, drop = FALSE]
      groups <- binary_cut_split(m, partition)
      score[[node]] <- binary_cut_score(m, groups)
      first <- length(members) + 1L
      members[first + 0:1] <- list(rows[groups == 1L], rows[groups == 2L])
      parent[first + 0:1] <- node
      children[[node]] <- first + 0:1
    }
    node <- node + 1L
  }
  list(members = members, parent = parent, children = do.call(rbind, children),
       size = lengths(members), score = score)
}

# The second scores, bottom-up (children come after their parent in the
# breadth-first order).
binary_cut_score2 <- function(tree, cutoff) {
  score2 <- tree$score
  for (node in rev(seq_along(tree$size))) {
    kids <- tree$children[node, ]
    if (kids[[1L]] == 0L) {
      score2[[node]] <- 0.5
      next
    }
    best <- max(score2[kids])
    if (min(tree$size[kids]) >= 0.1 * tree$size[[node]] && tree$score[[node]] > 0.8 * cutoff &&
        tree$score[[node]] < best) {
      score2[[node]] <- best
    }
  }
  score2
}

# The cut from the top: which nodes are split, and each row's cluster,
# numbered by the first row of each cluster.
binary_cut_clusters <- function(tree, n, cutoff) {
  split <- logical(length(tree$size))
  cluster_of <- integer(n)
  for (node in seq_along(tree$size)) {
    up <- tree$parent[[node]]
    if (up > 0L && !split[[up]]) next
    if (tree$children[node, 1L] > 0L && tree$score2[[node]] >= cutoff) {
      split[[node]] <- TRUE
    } else {
      cluster_of[tree$members[[node]]] <- node
    }
  }
  list(clusters = match(cluster_of, unique(cluster_of)), split = split)
}
