# Benchmark of the two searches for kappa's linked pairs, the scan of whole
# sets and the prefix filter (src/core/prefix_search.h), on large
# collections: clusterSets() as the user calls it (the search chosen by its
# estimate of the work), and the search alone on the compressed sets with
# each search forced (option velloria.linkSearch), on 1 and 2 threads, with
# the links found, seconds, peak memory and the speed-up over the scan in
# the same run. Targets: 10^6 sets clustered on two threads in under 60 s
# and 4 GB; time growing at most 20x for 10x more sets; no slowdown on all
# GO.
#
#   Rscript tools/bench/bench-prefix.R [--quick] [--large] [--only=NAME,...] [--limit=SECONDS] [--threshold=T]
#
# Default: all GO and the two generators of tools/shared/make-collections.R at 10^5
# sets (synthetic_100k: GO-like; skewed_100k: stronger gene skew and
# families of nested sets). --large adds them at 10^6 sets (the collections
# take minutes to build and about 1 GB each in build/collections/; each
# case runs once, and a search still running after --limit seconds,
# default 600, is reported "over N s"). --quick runs all GO alone; --only
# the collections named (for instance --only=skewed_1m). Every
# case runs in a fresh process, one at a time; the load average is printed
# before and after each.

tools_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                value = TRUE)[1]))
source(file.path(tools_dir, "..", "shared", "measuring.R"))
source(file.path(tools_dir, "..", "shared", "make-collections.R"))
suppressPackageStartupMessages(library(velloria))
ns <- asNamespace("velloria")

# the search alone, on the sets already compressed
search_links <- function(collection, how, threads, threshold) {
  .Call(ns$`_velloria_kappaLinks`, collection, NULL, 0L, 0L, threshold, 0L, how,
        as.integer(threads), FALSE)
}
cluster_sets <- function(sets, how, threads, threshold) {
  old <- options(velloria.linkSearch = how)
  on.exit(options(old))
  clusterSets(sets, threshold, threads = threads, route = "links")
}

# ---- child: one measurement -----------------------------------------------------

args <- commandArgs(trailingOnly = TRUE)
if (length(args) >= 1 && args[[1]] == "--case") {
  what <- args[[2]]
  name <- args[[3]]
  how <- args[[4]]
  threads <- as.integer(args[[5]])
  threshold <- as.numeric(args[[6]])
  sets <- readRDS(collection_file(name))
  memberships <- sum(lengths(sets))
  input <- if (what == "search") ns$sparse_sets(sets, NULL) else sets
  if (what == "search") rm(sets)
  reps <- if (length(input) > 200000L) 1 else 5
  m <- measure(function() {
    if (what == "search") search_links(input, how, threads, threshold) else
      cluster_sets(input, how, threads, threshold)
  }, reps = reps, less_result = FALSE, budget = 15)
  summary <- if (what == "search") list(links = length(m$value$from), value = m$value) else
    list(clusters = length(m$value), value = m$value)
  saveRDS(list(time = m$time, cpu = m$cpu, extra = m$extra, summary = summary,
               memberships = memberships), args[[7]])
  quit(save = "no")
}

# ---- parent --------------------------------------------------------------------

option_value <- function(flag, default) {
  hit <- grep(paste0("^--", flag, "="), args, value = TRUE)
  if (length(hit) == 0) default else sub(paste0("^--", flag, "="), "", hit[[1]])
}
quick <- "--quick" %in% args || nzchar(Sys.getenv("BENCH_QUICK"))
large <- "--large" %in% args
limit <- as.numeric(option_value("limit", "600"))
threshold <- as.numeric(option_value("threshold", "0.35"))
collections <- if (quick) "go_all" else
  c("go_all", "synthetic_100k", "skewed_100k", if (large) c("synthetic_1m", "skewed_1m"))
only <- option_value("only", "")
if (nzchar(only)) collections <- strsplit(only, ",")[[1]]
heavy <- function(name) grepl("_1m$", name)

load_now <- function() {
  tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
           error = function(e) "unknown")
}

rows <- list()
run_case <- function(what, name, how, threads) {
  out <- tempfile(fileext = ".rds")
  load_before <- load_now()
  status <- run_rscript(this_script(), c("--case", what, name, how, threads, threshold, out),
                        timeout = limit)
  result <- if (file.exists(out)) readRDS(out) else
    list(note = if (status == 124) sprintf("over %g s", limit) else sprintf("failed (%d)", status))
  unlink(out)
  result$load <- paste(load_before, "/", load_now())
  result
}

for (name in collections) {
  invisible(run_rscript(file.path(tools_dir, "..", "shared", "make-collections.R"), c("--quiet", name)))
  plan <- expand.grid(how = c("auto", "scan", "prefix"), threads = 1:2, stringsAsFactors = FALSE)
  plan <- rbind(data.frame(what = "clusterSets", how = "auto", threads = 2L),
                cbind(what = "search", plan))
  # at 10^6 sets: clusterSets(), the scan on two threads, the prefix search on one and two
  if (heavy(name)) {
    plan <- plan[plan$what == "clusterSets" | plan$how == "prefix" |
                   plan$how == "scan" & plan$threads == 2L, ]
  }
  results <- list()
  for (r in seq_len(nrow(plan))) {
    id <- paste(plan$what[[r]], plan$how[[r]], plan$threads[[r]])
    results[[id]] <- run_case(plan$what[[r]], name, plan$how[[r]], plan$threads[[r]])
  }
  scan_links <- function(threads) results[[paste("search scan", threads)]]$summary$value
  for (id in names(results)) {
    x <- results[[id]]
    parts <- strsplit(id, " ")[[1]]
    scan <- results[[paste("search scan", parts[[3]])]]
    same <- if (parts[[1]] == "search" && parts[[2]] != "scan" && !is.null(x$summary) &&
                !is.null(scan$summary)) identical(x$summary$value, scan$summary$value) else NA
    rows[[length(rows) + 1]] <- data.frame(
      collection = name, call = if (parts[[1]] == "search") paste0("search: ", parts[[2]]) else
        "clusterSets()", threads = as.integer(parts[[3]]),
      seconds = if (is.null(x$time)) NA_real_ else x$time,
      peak_MB = if (is.null(x$extra)) NA_real_ else x$extra / 1024^2,
      bytes_per_membership = if (is.null(x$extra)) NA_real_ else x$extra / x$memberships,
      found = if (is.null(x$summary)) "" else if (!is.null(x$summary$links))
        sprintf("%d links", x$summary$links) else sprintf("%d clusters", x$summary$clusters),
      vs_scan = if (is.null(x$time) || is.null(scan$time) || parts[[1]] != "search") "" else
        sprintf("%.2fx", scan$time / x$time),
      same_links = if (is.na(same)) "" else if (same) "yes" else "DIFFER",
      note = paste0(if (is.null(x$note)) "" else paste0(x$note, "; "), "load ", x$load),
      stringsAsFactors = FALSE)
  }
}

table <- do.call(rbind, rows)
table$seconds <- ifelse(is.na(table$seconds), "", sprintf("%.2f", table$seconds))
table$peak_MB <- ifelse(is.na(table$peak_MB), "", sprintf("%.0f", table$peak_MB))
table$bytes_per_membership <- ifelse(is.na(table$bytes_per_membership), "",
                                     sprintf("%.1f", table$bytes_per_membership))
cat(sprintf("Link searches at kappa %g: %d cores; load average (1, 5, 15 min) before / after each case\n",
            threshold, parallel::detectCores()))
options(width = 250)
print(table, row.names = FALSE, right = FALSE)
cat("seconds: elapsed, best of up to 5 runs within 15 s (one run past 200,000 sets) in a fresh",
    "process; peak MB: resident high-water mark above the resident set before the call, result",
    "included; bytes_per_membership: that peak over the collection's memberships; vs_scan: the",
    "forced scan's seconds over this row's, same thread count.\n")
