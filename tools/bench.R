# Benchmarks: filled in as the kernels get their fast paths.
library(velloria)
cat("BLAS:", extSoftVersion()[["BLAS"]], "\n")
set.seed(1)
x <- matrix(as.double(runif(2000 * 300) < 0.05), 2000, 300)
t_ours <- system.time(k <- colKappa(x, 0L))[["elapsed"]]
cat(sprintf("colKappa 2000 x 300: %.3f s\n", t_ours))
