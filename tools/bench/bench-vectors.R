# Benchmark of the vector kernels against their plain-R equivalents at 10^6
# elements: for each case the median time of ours and of R, their ratio, and
# the peak memory that one call adds.  Run after `make install` (make bench).
#
# Times are taken in this process.  The peaks come from a second run of this
# script (Linux): glibc keeps freed blocks below its growing mmap threshold
# resident and hands them out again, which hides a call's memory from the
# resident set's high-water mark, so that run maps every large block afresh.
suppressPackageStartupMessages(library(velloria))
peaks_file <- commandArgs(TRUE)[1]  # set in the run that measures memory
measuring_memory <- !is.na(peaks_file)

# Median elapsed seconds of one evaluation of `expr`, evaluated `inner`
# times per timing so that fast calls rise above the clock's resolution.
median_time <- function(expr, env, inner, reps = 5) {
  times <- replicate(reps, system.time(
    for (i in seq_len(inner)) eval(expr, env), gcFirst = TRUE
  )[["elapsed"]])
  median(times) / inner
}

# Memory in MB that one evaluation adds at its peak.
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                    value = TRUE)[1])), "..", "shared", "measuring.R"))
peak_mb <- function(expr, env) {
  measure(function() eval(expr, env), less_result = FALSE)$extra / 1024^2
}

set.seed(1)
n <- 1e6
cases <- list()
add_case <- function(name, ours, base, inner = 1, agree = identical) {
  cases[[length(cases) + 1]] <<- list(name = name, ours = substitute(ours),
                                      base = substitute(base), inner = inner,
                                      agree = agree, env = parent.frame())
}

# empval: the null sample holds a few NA, which both sides leave out.
r_empval <- function(stats, null) {
  null <- null[!is.na(null)]
  (findInterval(stats, sort(null)) + 1) / (length(null) + 1)
}
stats_big <- rnorm(n)
stats_small <- rnorm(1e3)
null_big <- replace(rnorm(n), sample(n, 100), NA)
null_small <- rnorm(1e3)
add_case("empval 1e6 stats, 1e6 null",
         empval(stats_big, null_big), r_empval(stats_big, null_big))
add_case("empval 1e3 stats, 1e6 null",
         empval(stats_small, null_big), r_empval(stats_small, null_big))
add_case("empval 1e6 stats, 1e3 null",
         empval(stats_big, null_small), r_empval(stats_big, null_small))

# cossimVec: our sums run in index order in double precision, R's sum in
# long double, so the two agree to the last few bits only.
r_cossim_skip <- function(x, y) {
  keep <- !(is.na(x) & !is.nan(x)) & !(is.na(y) & !is.nan(y))
  x <- x[keep]
  y <- y[keep]
  sum(x * y) / sqrt(sum(x^2)) / sqrt(sum(y^2))
}
r_cossim <- function(x, y) sum(x * y) / sqrt(sum(x^2)) / sqrt(sum(y^2))
close <- function(a, b) abs(a - b) <= 1e-12 * abs(b)
x_dbl <- rnorm(n)
y_dbl <- rnorm(n)
x_int <- sample(-100:100, n, replace = TRUE)
y_int <- sample(-100:100, n, replace = TRUE)
x_dbl_na <- replace(x_dbl, sample(n, 1000), NA)
x_int_na <- replace(x_int, sample(n, 1000), NA)
add_case("cossimVec double, skipNA", cossimVec(x_dbl_na, y_dbl, TRUE),
         r_cossim_skip(x_dbl_na, y_dbl), inner = 20, agree = close)
add_case("cossimVec double, no skip", cossimVec(x_dbl, y_dbl, FALSE),
         r_cossim(x_dbl, y_dbl), inner = 20, agree = close)
add_case("cossimVec integer, skipNA", cossimVec(x_int_na, y_int, TRUE),
         r_cossim_skip(x_int_na, y_int), inner = 20, agree = close)
add_case("cossimVec integer, no skip", cossimVec(x_int, y_int, FALSE),
         r_cossim(x_int, y_int), inner = 20, agree = close)

if (measuring_memory) {
  peaks <- t(vapply(cases, function(k) {
    c(peak_mb(k$ours, k$env), peak_mb(k$base, k$env))
  }, numeric(2)))
  saveRDS(peaks, peaks_file)
  quit(save = "no")
}

peaks <- matrix(NA_real_, length(cases), 2)
if (file.exists("/proc/self/clear_refs")) {
  file <- tempfile(fileext = ".rds")
  run_rscript(this_script(), file)
  if (file.exists(file)) peaks <- readRDS(file)
  unlink(file)
}

table <- do.call(rbind, lapply(seq_along(cases), function(i) {
  k <- cases[[i]]
  t_ours <- median_time(k$ours, k$env, k$inner)
  t_base <- median_time(k$base, k$env, k$inner)
  data.frame(case = k$name, ours_ms = 1000 * t_ours, R_ms = 1000 * t_base,
             ratio = t_ours / t_base, ours_peak_MB = peaks[i, 1],
             R_peak_MB = peaks[i, 2],
             agree = k$agree(eval(k$ours, k$env), eval(k$base, k$env)))
}))
cat("Vector kernels at 10^6 elements: median times; peak = resident memory",
    "that one call adds\n")
print(format(table, digits = 3), row.names = FALSE)
slower <- table$case[table$ratio > 1]
if (length(slower) > 0) cat("slower than R:", paste(slower, collapse = "; "), "\n")
