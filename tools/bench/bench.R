# Benchmarks of the kappa kernels against the plain-R matrix algebra, in one
# process: time, ratio to the baseline, peak extra memory, and whether the
# results are identical.  Run from the repository root (`make bench`).
#
# Inputs: the human GO BP incidence (genes x sets) from the data folder
# (--data=DIR, else VELLORIA_DATA, else ../shared/data beside the
# repository; see tools/shared/data-folder.R) when present, otherwise a synthetic
# stand-in of the same size and sparsity; and a dense random matrix for the
# bit-counting route.

# ---- inputs -----------------------------------------------------------------

go_bp_file <- function() data_file("go_bp_human.tsv.gz", root = ".")

# Genes x sets, 0/1 doubles.
go_bp_incidence <- function(path) {
  d <- utils::read.delim(gzfile(path), stringsAsFactors = FALSE)
  gene <- factor(d$gene_symbol)
  term <- factor(d$term_id)
  x <- matrix(0, nlevels(gene), nlevels(term),
              dimnames = list(levels(gene), levels(term)))
  x[cbind(as.integer(gene), as.integer(term))] <- 1
  x
}

# Same shape and sparsity as GO BP: set sizes from 10 to 500, most of them
# small, genes drawn with skewed popularity (with replacement, which is fast
# for weighted draws, then the repeats dropped).
synthetic_incidence <- function(n_genes = 16041, n_sets = 6482) {
  set.seed(42)
  sizes <- round(10 * 50^(stats::runif(n_sets)^2.2))
  weight <- 1 / seq_len(n_genes)^0.4
  x <- matrix(0, n_genes, n_sets)
  for (j in seq_len(n_sets)) {
    genes <- unique(sample.int(n_genes, 2 * sizes[j], replace = TRUE, prob = weight))
    x[utils::head(genes, sizes[j]), j] <- 1
  }
  x
}

# The inputs are built in a child process (this script with --build-input)
# and read back whole: building them in the measuring process would leave its
# heap full of freed fragments that later allocations reuse unseen, hiding
# them from the peak-memory figures.
build_input <- function() {
  path <- go_bp_file()
  if (!is.null(path)) list(x = go_bp_incidence(path), name = "GO BP")
  else list(x = synthetic_incidence(), name = "synthetic GO BP")
}
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                    value = TRUE)[1])), "..", "shared", "measuring.R"))
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                    value = TRUE)[1])), "..", "shared", "data-folder.R"))
args <- script_args()
if (length(args) == 2 && args[[1]] == "--build-input") {
  saveRDS(build_input(), args[[2]], compress = FALSE)
  quit(save = "no")
}

suppressPackageStartupMessages(library(velloria))
blas <- extSoftVersion()[["BLAS"]]
tuned_blas <- grepl("openblas|mkl|blis|atlas|accelerate|veclib", tolower(blas))
cat("BLAS:", if (nzchar(blas)) blas else "R's internal BLAS",
    if (tuned_blas) "(tuned)" else "(reference)", "\n")
have_rows <- exists("rowKappa", asNamespace("velloria"))

# ---- baseline: the matrix algebra in R --------------------------------------

# What an R user writes: two cross-products (tcrossprod for rows), outer
# products and element-wise steps, on the input as it is.  The tests keep a
# transcription of their own that first coerces the input, which here would
# add a copy to the baseline's time and memory.
kappa_products <- function(x, by) {
  if (by == "columns") {
    n <- nrow(x)
    A <- crossprod(x)
    D <- crossprod(1 - x)
  } else {
    n <- ncol(x)
    A <- tcrossprod(x)
    D <- tcrossprod(1 - x)
  }
  Po <- (A + D) / n
  r <- diag(A)
  z <- diag(D)
  Pe <- (outer(r, r) + outer(z, z)) / (as.double(n) * n)
  list(A = A, K = (Po - Pe) / (1 - Pe))
}

kappa_algebra <- function(x, minOverlap, by = c("columns", "rows")) {
  by <- match.arg(by)
  p <- kappa_products(x, by)
  K <- p$K
  if (minOverlap > 0) K[!is.na(p$A) & p$A < minOverlap] <- NA
  names <- dimnames(x)[[if (by == "columns") 2 else 1]]
  if (length(dimnames(x)) > 1) dimnames(K) <- list(names, names)
  K[is.nan(K)] <- 1
  K
}

# colKappaSimp's contract: the memberships (value > 0; NA is not one) as a
# double matrix, the same algebra, NA below minOverlap whatever its sign,
# undefined values left NaN and the diagonal 1.
kappa_simple_algebra <- function(x, minOverlap) {
  X <- !is.na(x) & x > 0
  storage.mode(X) <- "double"
  p <- kappa_products(X, "columns")
  rm(X)
  K <- p$K
  K[p$A < minOverlap] <- NA
  diag(K) <- 1
  names <- dimnames(x)[[2]]
  if (length(dimnames(x)) > 1) dimnames(K) <- list(names, names)
  K
}

# ---- measuring ----------------------------------------------------------------

mb <- function(bytes) sprintf("%.1f MB", bytes / 1024^2)

report <- function(kernel, input, x, ours, base = NULL) {
  cat(sprintf("\n%s on %s (%s; result %s):\n  ours %8.3f s, extra memory %s\n",
              kernel, input, paste(dim(x), collapse = " x "),
              mb(object.size(ours$value)), ours$time, mb(ours$extra)))
  if (is.null(base)) {
    cat("  R baseline not run on this input\n")
  } else {
    cat(sprintf("  R    %8.3f s, extra memory %s\n  ratio %.1f, identical %s\n",
                base$time, mb(base$extra), base$time / ours$time,
                identical(ours$value, base$value)))
  }
}

# ---- runs ---------------------------------------------------------------------

input_file <- tempfile(fileext = ".rds")
status <- run_rscript(this_script(), c("--build-input", input_file))
if (status != 0) stop("building the benchmark input failed")
input <- readRDS(input_file)
unlink(input_file)
go <- input$x
source_name <- input$name
rm(input)
cat(sprintf("%s incidence: %d genes x %d sets, %.2f%% ones, input %s\n",
            source_name, nrow(go), ncol(go), 100 * mean(go), mb(object.size(go))))
min_overlap <- 3L

# With the reference BLAS the products on the whole collection take many
# minutes: the baseline then runs on the first 1,000 sets, and ours on both.
sets <- if (tuned_blas) seq_len(ncol(go)) else seq_len(min(1000, ncol(go)))
slice <- go[, sets, drop = FALSE]
slice_name <- if (length(sets) == ncol(go)) source_name else
  paste0(source_name, ", ", length(sets), " sets")

ours <- measure(function() colKappa(slice, min_overlap), reps = 3)
base <- measure(function() kappa_algebra(slice, min_overlap, "columns"))
report("colKappa", slice_name, slice, ours, base)
ours <- measure(function() colKappaSimp(slice, min_overlap), reps = 3)
base <- measure(function() kappa_simple_algebra(slice, min_overlap))
report("colKappaSimp", slice_name, slice, ours, base)
if (have_rows) {
  slice_t <- t(slice)
  ours <- measure(function() rowKappa(slice_t, min_overlap), reps = 3)
  base <- measure(function() kappa_algebra(slice_t, min_overlap, "rows"))
  report("rowKappa", paste0(slice_name, ", sets x genes"), slice_t, ours, base)
  rm(slice_t)
}
rm(base, ours, slice)
invisible(gc())

if (length(sets) < ncol(go)) {
  # Ours alone on the whole collection, to show how it scales.
  whole <- measure(function() colKappa(go, min_overlap), reps = 2)
  report("colKappa", source_name, go, whole)
  whole <- measure(function() colKappaSimp(go, min_overlap), reps = 2)
  report("colKappaSimp", source_name, go, whole)
  rm(whole)
  if (have_rows) {
    go_t <- t(go)
    whole <- measure(function() rowKappa(go_t, min_overlap), reps = 2)
    report("rowKappa", paste0(source_name, ", sets x genes"), go_t, whole)
    rm(whole, go_t)
  }
}
rm(go)
invisible(gc())

# Dense random data: the bit-counting route.
set.seed(7)
dense <- matrix(as.double(stats::runif(5000 * 1000) < 0.3), 5000, 1000)
ours <- measure(function() colKappa(dense, min_overlap), reps = 3)
base <- measure(function() kappa_algebra(dense, min_overlap, "columns"))
report("colKappa", "dense random 30%", dense, ours, base)
ours <- measure(function() colKappaSimp(dense, min_overlap), reps = 3)
base <- measure(function() kappa_simple_algebra(dense, min_overlap))
report("colKappaSimp", "dense random 30%", dense, ours, base)
if (have_rows) {
  dense_t <- t(dense)
  ours <- measure(function() rowKappa(dense_t, min_overlap), reps = 3)
  base <- measure(function() kappa_algebra(dense_t, min_overlap, "rows"))
  report("rowKappa", "dense random 30%", dense_t, ours, base)
}

cat("\nTimes: the fastest of the runs. Extra memory: peak resident memory",
    "above what was resident before the call, less the result;",
    if (can_reset_peak) "from /proc/self/status (VmHWM)." else
      "from R's gc() max used (R allocations only).", "\n")
