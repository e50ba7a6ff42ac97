# A random vector (or n x m matrix) of values drawn from `pool`, which may
# hold NA, NaN and infinities.
draw_from <- function(pool, n, m = NULL) {
  v <- sample(pool, if (is.null(m)) n else n * m, replace = TRUE)
  if (is.null(m)) v else matrix(v, n, m)
}
