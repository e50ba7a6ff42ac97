# Benchmark of the user's route on large collections: a named list of gene
# sets in, kappa values or clusters out, with seconds, peak extra memory and
# ratios measured in the same run, against the targets:
#   GO BP (6,482 sets)   setKappa() within 1.5x of a plain fill of its result;
#                        clusterSets() at least 10x faster than the dense
#                        route (incidenceMatrix() + colKappa() +
#                        clusterKappa(), what setKappa() did before it read
#                        the sets directly); two threads at least 1.7x faster
#                        than one on the counting;
#   all GO (22,963 sets) clusterSets() under 2 s and 1 GB; the dense
#                        colKappa() within 3x of a plain fill of its result;
#                        two threads at least 1.7x faster than one;
#   both                 clusterSets(seedRule = "members") within 1.2x of
#                        the pairs rule;
#   synthetic (200,000 sets over 20,000 genes) clusterSets() under 2 minutes
#                        and 4 GB.
# What the installed velloria lacks (a `threads` argument, the linked-pairs
# route) is reported "not available yet".
#
#   Rscript tools/bench/bench-large.R [--quick]     (or BENCH_QUICK=1; make bench)
# --quick runs GO BP, and all GO only where the linked-pairs route spares the
# dense matrix. The collections come from tools/shared/make-collections.R (built
# into build/collections/ on first use).
#
# Every measurement runs in a fresh process (this script with --case): the
# collection is read, the heap collected, then the call is timed (the best
# of up to seven runs within 15 s: calls of a fraction of a second
# vary by tens of percent on a shared machine) and its peak memory taken above
# the resident set before it, result included.

tools_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                value = TRUE)[1]))
source(file.path(tools_dir, "..", "shared", "measuring.R"))
source(file.path(tools_dir, "..", "shared", "make-collections.R"))
suppressPackageStartupMessages(library(velloria))

# ---- what the installed package offers ---------------------------------------

exported <- function(fun) fun %in% getNamespaceExports("velloria")
has_arg <- function(fun, arg) exported(fun) && arg %in% names(formals(getExportedValue("velloria", fun)))
features <- list(
  kappa_threads = has_arg("setKappa", "threads"),
  links = exported("kappaLinks"),
  links_threads = has_arg("kappaLinks", "threads"),
  route = has_arg("clusterSets", "route"),
  seed_rule = has_arg("clusterSets", "seedRule")
)
# colKappa() reading a sparse Matrix without making it dense
sparse_col_kappa <- function() {
  if (!requireNamespace("Matrix", quietly = TRUE)) return(FALSE)
  x <- Matrix::sparseMatrix(i = c(1, 2, 2, 3), j = c(1, 1, 2, 2), x = 1, dims = c(4, 2))
  dense <- matrix(as.matrix(x), 4, 2)
  isTRUE(tryCatch(identical(colKappa(x), colKappa(dense)), error = function(e) FALSE))
}

# The counting on all GO with one or two threads: the search for linked
# pairs on the sets already compressed (reading the list into that form is
# the same work for any thread count), or else the whole call.
compressed_input <- function(sets) {
  ns <- asNamespace("velloria")
  if (exists("sparse_sets", ns)) get("sparse_sets", ns)(sets) else sets
}
kappa_counting <- function(x, threads) {
  .Call(get("_velloria_setKappa", asNamespace("velloria")), x, 0L, threads, FALSE)
}
link_search <- function(x, threads) {
  .Call(get("_velloria_kappaLinks", asNamespace("velloria")), x, NULL, 0L, 0L,
        0.35, 0L, "auto", threads, FALSE)
}
counting_alone <- features$links_threads &&
  exists("_velloria_kappaLinks", asNamespace("velloria"))
threaded_call <- if (counting_alone) "link search on the compressed sets, kappaLinks' counting" else
  if (features$links_threads) "kappaLinks" else
  if (has_arg("clusterSets", "threads") && features$route) "clusterSets" else "kappaLinks"
threaded <- if (counting_alone) link_search else
  if (features$links_threads) function(s, t) kappaLinks(s, threads = t) else
  if (threaded_call == "clusterSets") function(s, t) clusterSets(s, threads = t)

# ---- the cases --------------------------------------------------------------------

# Each case reads a collection and runs one call; `summary` keeps what the
# parent compares or prints (the clusters of the smaller collections).
clusters_of <- function(x) x
count_of <- function(x) list(n = length(x), mean_size = mean(lengths(x)))
no_value <- function(x) NULL

case <- function(what, collection, run, summary = no_value, available = TRUE,
                 memory_gb = 0, full_only = FALSE, timeout = 900, prepare = NULL) {
  list(what = what, collection = collection, run = run, summary = summary,
       available = available, memory_gb = memory_gb, full_only = full_only,
       timeout = timeout, prepare = prepare)
}
not_yet <- "not available yet"

# the incidence colKappa() reads: sparse where it can, otherwise dense
kappa_input <- function(sets) {
  x <- incidenceMatrix(sets)
  if (!sparse_col_kappa()) return(x)
  Matrix::Matrix(x, sparse = TRUE)
}

cases <- list(
  bp_incidence = case("incidenceMatrix()", "go_bp", function(s) incidenceMatrix(s)),
  bp_fill = case("plain fill of the result (reference)", "go_bp",
                 function(s) matrix(0.5, length(s), length(s))),
  bp_kappa = case("setKappa()", "go_bp", function(s) setKappa(s)),
  bp_dense = case("setKappa() + clusterKappa()", "go_bp",
                  function(s) clusterKappa(setKappa(s)), clusters_of),
  bp_dense_route = case("incidenceMatrix() + colKappa() + clusterKappa(), the dense route",
                        "go_bp", function(s) clusterKappa(colKappa(incidenceMatrix(s))),
                        clusters_of),
  bp_cluster = case("clusterSets()", "go_bp", function(s) clusterSets(s), clusters_of),
  bp_members = case("clusterSets(seedRule = \"members\")", "go_bp",
                    function(s) clusterSets(s, seedRule = "members"), clusters_of,
                    available = features$seed_rule),
  bp_links = case("kappaLinks() (the links clusterSets() needs)", "go_bp",
                  function(s) kappaLinks(s), function(x) NROW(x), available = features$links),
  bp_kappa_1 = case("setKappa(threads = 1)", "go_bp",
                    function(s) setKappa(s, threads = 1), available = features$kappa_threads),
  bp_kappa_2 = case("setKappa(threads = 2)", "go_bp",
                    function(s) setKappa(s, threads = 2), available = features$kappa_threads),
  # the counting alone: setKappa()'s kernel on the sets already compressed
  # (reading the list into that form is the same work for any thread count)
  bp_count_1 = case("setKappa()'s counting on the compressed sets (threads = 1)", "go_bp",
                    function(s) kappa_counting(s, 1L), available = counting_alone,
                    prepare = compressed_input),
  bp_count_2 = case("setKappa()'s counting on the compressed sets (threads = 2)", "go_bp",
                    function(s) kappa_counting(s, 2L), available = counting_alone,
                    prepare = compressed_input),
  # without the linked-pairs route clusterSets() holds the dense incidence
  # (3.8 GB) and kappa matrix (4.2 GB) at once
  all_cluster = case("clusterSets()", "go_all", function(s) clusterSets(s), count_of,
                     memory_gb = if (features$route || features$links) 0 else 10,
                     full_only = !(features$route || features$links)),
  all_members = case("clusterSets(seedRule = \"members\")", "go_all",
                     function(s) clusterSets(s, seedRule = "members"), count_of,
                     available = features$seed_rule),
  all_fill = case("plain fill of the result (reference)", "go_all",
                  function(s) matrix(0.5, length(s), length(s)),
                  memory_gb = 5, full_only = TRUE),
  all_colkappa = case("colKappa() on the incidence, dense result", "go_all",
                      function(x) colKappa(x), memory_gb = 10, full_only = TRUE,
                      prepare = kappa_input),
  all_threads_1 = case(paste0(threaded_call, " (threads = 1)"), "go_all",
                       function(s) threaded(s, 1L), available = !is.null(threaded),
                       prepare = if (counting_alone) compressed_input),
  all_threads_2 = case(paste0(threaded_call, " (threads = 2)"), "go_all",
                       function(s) threaded(s, 2L), available = !is.null(threaded),
                       prepare = if (counting_alone) compressed_input),
  syn_cluster = case("clusterSets()", "synthetic", function(s) clusterSets(s), count_of,
                     available = features$route || features$links, memory_gb = 4,
                     full_only = TRUE, timeout = 600)
)
if (features$route || features$links) {
  cases$all_cluster$available <- TRUE
}

# ---- child: one measurement -----------------------------------------------------

args <- commandArgs(trailingOnly = TRUE)
if (length(args) == 3 && args[[1]] == "--case") {
  this <- cases[[args[[2]]]]
  input <- readRDS(collection_file(this$collection))
  if (!is.null(this$prepare)) input <- this$prepare(input)
  m <- measure(function() this$run(input), reps = 7, less_result = FALSE, budget = 15)
  saveRDS(list(time = m$time, cpu = m$cpu, extra = m$extra, summary = this$summary(m$value),
               input = class(input)[[1]]), args[[3]])
  quit(save = "no")
}

# ---- parent: run the cases, compare, tabulate --------------------------------------

quick <- "--quick" %in% args || nzchar(Sys.getenv("BENCH_QUICK"))
available_gb <- function() {
  line <- grep("^MemAvailable:", readLines("/proc/meminfo"), value = TRUE)
  if (length(line) == 0) return(Inf)
  as.numeric(gsub("[^0-9]", "", line)) / 1024^2
}

# the collections are built beforehand, in a process of their own
for (name in unique(vapply(cases, `[[`, "", "collection"))) {
  if (quick && name == "synthetic") next
  invisible(run_rscript(file.path(tools_dir, "..", "shared", "make-collections.R"), c("--quiet", name)))
}

load_now <- function() {
  tryCatch(strsplit(readLines("/proc/loadavg"), " ")[[1]][[1]], error = function(e) "unknown")
}
load_average <- load_now()
results <- list()
for (id in names(cases)) {
  this <- cases[[id]]
  skip <- if (!this$available) not_yet else
    if (quick && this$full_only) "skipped (--quick)" else
    if (this$memory_gb > 0 && available_gb() < 1.2 * this$memory_gb)
      sprintf("skipped: needs ~%g GB, %.1f GB available", this$memory_gb, available_gb())
  if (!is.null(skip)) {
    results[[id]] <- list(note = skip)
    next
  }
  out <- tempfile(fileext = ".rds")
  status <- run_rscript(this_script(), c("--case", id, out), timeout = this$timeout)
  results[[id]] <- if (file.exists(out)) readRDS(out) else
    list(note = if (status == 124) sprintf("stopped after %d s", this$timeout) else
      sprintf("failed (exit status %d)", status))
  unlink(out)
}

seconds <- function(id) if (is.null(results[[id]]$time)) NA_real_ else results[[id]]$time
cpu_seconds <- function(id) if (is.null(results[[id]]$cpu)) NA_real_ else results[[id]]$cpu
peak_mb <- function(id) if (is.null(results[[id]]$extra)) NA_real_ else results[[id]]$extra / 1024^2

rows <- list()
add_row <- function(collection, id, ratio = NA, ratio_label = "", target = "",
                    pass = NA, note = results[[id]]$note) {
  rows[[length(rows) + 1]] <<- data.frame(
    what = paste(collection, cases[[id]]$what), seconds = seconds(id),
    cpu_s = cpu_seconds(id),
    peak_MB = peak_mb(id),
    ratio = if (is.na(ratio)) "" else sprintf("%.2f%s", ratio, ratio_label),
    target = target, pass = if (is.na(pass)) "" else if (pass) "pass" else "FAIL",
    note = if (is.null(note)) "" else note, stringsAsFactors = FALSE)
}
within <- function(value, limit) if (is.na(value)) NA else value <= limit
at_least <- function(value, limit) if (is.na(value)) NA else value >= limit

bp <- "GO BP:"
add_row(bp, "bp_incidence")
add_row(bp, "bp_fill")
r <- seconds("bp_kappa") / seconds("bp_fill")
add_row(bp, "bp_kappa", r, " x fill", "<= 1.5 x fill", within(r, 1.5))
add_row(bp, "bp_dense")
add_row(bp, "bp_dense_route")
r <- seconds("bp_dense_route") / seconds("bp_cluster")
same <- results$bp_cluster$summary
same <- if (is.null(same) || is.null(results$bp_dense$summary) ||
            is.null(results$bp_dense_route$summary)) NULL else
  identical(same, results$bp_dense$summary) && identical(same, results$bp_dense_route$summary)
add_row(bp, "bp_cluster", r, "x faster", ">= 10x faster than the dense route", at_least(r, 10),
        note = if (!is.null(same)) sprintf("%d clusters, %s; %.1fx faster than setKappa() + clusterKappa()",
                                           length(results$bp_cluster$summary),
                                           if (same) "identical to both" else "DIFFER",
                                           seconds("bp_dense") / seconds("bp_cluster")))
r <- seconds("bp_members") / seconds("bp_cluster")
add_row(bp, "bp_members", r, " x pairs", "<= 1.2 x the pairs rule", within(r, 1.2),
        note = if (is.null(results$bp_members$note))
          sprintf("%d clusters", length(results$bp_members$summary)) else results$bp_members$note)
add_row(bp, "bp_links", note = if (is.null(results$bp_links$note) && !is.null(results$bp_links$summary))
  sprintf("%d links", results$bp_links$summary) else results$bp_links$note)
add_row(bp, "bp_kappa_1")
r <- seconds("bp_kappa_1") / seconds("bp_kappa_2")
add_row(bp, "bp_kappa_2", r, "x faster")
add_row(bp, "bp_count_1")
r <- seconds("bp_count_1") / seconds("bp_count_2")
add_row(bp, "bp_count_2", r, "x faster", ">= 1.7x faster than 1", at_least(r, 1.7))

all <- "All GO:"
s <- seconds("all_cluster")
add_row(all, "all_cluster", target = "< 2 s, < 1024 MB",
        pass = if (is.na(s)) NA else s < 2 && peak_mb("all_cluster") < 1024,
        note = if (is.null(results$all_cluster$note))
          sprintf("%d clusters", results$all_cluster$summary$n) else results$all_cluster$note)
r <- seconds("all_members") / seconds("all_cluster")
add_row(all, "all_members", r, " x pairs", "<= 1.2 x the pairs rule", within(r, 1.2),
        note = if (is.null(results$all_members$note))
          sprintf("%d clusters", results$all_members$summary$n) else results$all_members$note)
add_row(all, "all_fill")
r <- seconds("all_colkappa") / seconds("all_fill")
add_row(all, "all_colkappa", r, " x fill", "<= 3 x fill", within(r, 3),
        note = if (is.null(results$all_colkappa$note))
          paste("input", results$all_colkappa$input) else results$all_colkappa$note)
add_row(all, "all_threads_1")
r <- seconds("all_threads_1") / seconds("all_threads_2")
add_row(all, "all_threads_2", r, "x faster", ">= 1.7x faster than 1", at_least(r, 1.7))

s <- seconds("syn_cluster")
add_row("Synthetic 200k:", "syn_cluster", target = "< 120 s, < 4096 MB",
        pass = if (is.na(s)) NA else s < 120 && peak_mb("syn_cluster") < 4096,
        note = if (is.null(results$syn_cluster$note))
          sprintf("%d clusters", results$syn_cluster$summary$n) else results$syn_cluster$note)

table <- do.call(rbind, rows)
table$seconds <- ifelse(is.na(table$seconds), "", sprintf("%.3f", table$seconds))
table$cpu_s <- ifelse(is.na(table$cpu_s), "", sprintf("%.2f", table$cpu_s))
table$peak_MB <- ifelse(is.na(table$peak_MB), "", sprintf("%.0f", table$peak_MB))
cat(sprintf(paste("Large collections%s: %d cores, load average %s at the start, %s at the end;",
                  "threads argument %s; linked-pairs route %s\n"),
            if (quick) " (quick)" else "", parallel::detectCores(), load_average, load_now(),
            if (features$kappa_threads) "yes" else "no",
            if (features$route || features$links) "yes" else "no"))
options(width = 200)
print(table, row.names = FALSE, right = FALSE)
cat("seconds: elapsed, best of up to 7 runs (within 15 s) in a fresh process; cpu_s: the",
    "processor time of that run, all threads; peak MB: resident high-water mark above the",
    "resident set before the call, result included.\n")
busy <- suppressWarnings(max(as.numeric(c(load_average, load_now()))))
if (!is.na(busy) && busy > 1.5) {
  cat(sprintf(paste("The machine was busy (load average up to %.1f on %d cores): elapsed",
                    "times are inflated and two threads cannot show their full gain.\n"),
              busy, parallel::detectCores()))
}
