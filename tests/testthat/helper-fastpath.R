# Inputs shared by the tests of the counting routes of the kappa matrices.

# Shapes and densities that steer the route choice: long sparse vectors go
# the sparse way, dense or short ones the bit way.  Lengths straddle the
# 64-bit words, counts of vectors straddle the blocks of four and the 64-wide
# tiles of the finish, and the longest vectors span several partner tiles.
fastpath_shapes <- list(
  list(label = "sparse, long vectors", len = 300, k = 80, p = 0.02),
  list(label = "sparse, ragged length", len = 257, k = 67, p = 0.03),
  list(label = "bits, dense", len = 130, k = 70, p = 0.5),
  list(label = "bits, word-sized", len = 64, k = 9, p = 0.3),
  list(label = "bits, short vectors", len = 5, k = 9, p = 0.5),
  list(label = "bits, many words", len = 131072, k = 37, p = 0.5)
)

# A random 0/1 matrix of a shape, with some constant and some all-ones rows
# or columns mixed in, and a random minOverlap.
fastpath_trial <- function(shape, vectors_are_columns) {
  x <- random_incidence(shape$len, shape$k, shape$p * runif(1, 0.5, 1.5))
  if (runif(1) < 0.5) x[, sample(shape$k, 1)] <- sample(0:1, 1)
  if (runif(1) < 0.5) x[sample(shape$len, 1), ] <- 1
  if (!vectors_are_columns) x <- t(x)
  list(x = x, mo = sample(c(NA, -1L, 0L, 1L, 2L, 3L, 10L), 1))
}

# One cell of a 0/1 matrix replaced: values other than 0 and 1 must leave the
# counting routes for the products, and -0 must count as 0.  The cell sits at
# the start, in the middle or at the very end of the data.
detection_values <- list(
  list(value = NA_real_, poisons = TRUE),
  list(value = NaN, poisons = TRUE),
  list(value = Inf, poisons = TRUE),
  list(value = 2, poisons = FALSE),
  list(value = -1, poisons = FALSE),
  list(value = 0.5, poisons = FALSE),
  list(value = -0, poisons = FALSE)
)
