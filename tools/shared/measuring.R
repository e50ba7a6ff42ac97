# Time and peak-memory helpers shared by the tools/bench/bench*.R scripts, which
# source this file.
#
# Peak memory is the resident set's high-water mark (VmHWM), reset through
# /proc/self/clear_refs where Linux allows it, above the resident set just
# before the call; elsewhere R's own "max used" counts (R allocations only).
# glibc keeps freed blocks below its growing mmap threshold resident and hands
# them out again unseen, so peaks are best taken in a fresh process (see
# run_rscript()) with a low fixed threshold (make bench sets one).

status_kb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}

can_reset_peak <- tryCatch({
  writeLines("5", "/proc/self/clear_refs")
  TRUE
}, error = function(e) FALSE, warning = function(w) FALSE)

# Runs `expr_fun()` up to `reps` times, stopping early once the runs have
# taken `budget` seconds; returns the fastest time, the processor time of
# that run (all threads of this process), the last value, and the least peak
# memory above what was resident before (in bytes), less the value's own size
# when `less_result`.
measure <- function(expr_fun, reps = 1, less_result = TRUE, budget = Inf) {
  best <- Inf
  cpu <- NA_real_
  extra <- NA_real_
  spent <- 0
  for (rep in seq_len(reps)) {
    value <- NULL
    invisible(gc(full = TRUE))
    if (can_reset_peak) {
      before <- status_kb("VmRSS") * 1024
      writeLines("5", "/proc/self/clear_refs")
    } else {
      before <- sum(gc(reset = TRUE)[, 2]) * 1024^2
    }
    times <- system.time(value <- expr_fun())
    elapsed <- times[["elapsed"]]
    peak <- if (can_reset_peak) status_kb("VmHWM") * 1024 else
      sum(gc()[, 6]) * 1024^2
    if (elapsed < best) cpu <- times[["user.self"]] + times[["sys.self"]]
    best <- min(best, elapsed)
    used <- peak - before - if (less_result) as.numeric(object.size(value)) else 0
    extra <- min(extra, max(0, used), na.rm = TRUE)
    spent <- spent + elapsed
    if (spent >= budget) break
  }
  list(time = best, cpu = cpu, value = value, extra = extra)
}

# Runs an R script in a fresh Rscript process with `args`; the glibc setting
# of make bench is passed on when the caller runs without it. With
# `timeout` (seconds, where the coreutils `timeout` exists) the child is
# stopped after that long. Returns the exit status (124 on timeout).
run_rscript <- function(script, args = character(), timeout = NULL) {
  env <- if (nzchar(Sys.getenv("GLIBC_TUNABLES"))) character() else
    "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072"
  command <- file.path(R.home("bin"), "Rscript")
  args <- c(shQuote(script), shQuote(args))
  if (!is.null(timeout) && nzchar(Sys.which("timeout"))) {
    args <- c(format(timeout), shQuote(command), args)
    command <- "timeout"
  }
  system2(command, args, env = env)
}

# The path of the running script (Rscript's --file=).
this_script <- function() {
  normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
}
