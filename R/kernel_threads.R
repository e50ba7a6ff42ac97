# Thread counts and progress display of the compiled routines.

# The thread count of a call: `threads` when given, else the option
# velloria.threads, else at most 2 (CRAN's limit for examples and checks)
# and no more than the machine's cores; never above the environment variable
# OMP_THREAD_LIMIT when that is set.
check_threads <- function(threads, env = parent.frame()) {
  # a bad value of the option is the option's fault, not the argument's
  from_option <- is.null(threads) && !is.null(getOption("velloria.threads"))
  if (is.null(threads)) threads <- getOption("velloria.threads", default_thread_count())
  if (!is.numeric(threads) || length(threads) != 1L || is.na(threads) ||
      threads < 1 || threads > 1024 || threads != trunc(threads)) {
    if (from_option) {
      abort(paste0("The option velloria.threads must be a single whole number from 1 to ",
                   "1024, not %s: set it with options(velloria.threads = ), or ",
                   "options(velloria.threads = NULL) for the default."),
            describe(threads), env = env)
    }
    abort("`threads` must be a single whole number from 1 to 1024, not %s.",
          describe(threads), env = env)
  }
  min(as.integer(threads), thread_limit())
}

# Counted once per session: detectCores() runs a shell command on some
# systems, which would cost more than a small kappa matrix.
default_thread_count <- local({
  count <- NULL
  function() {
    if (is.null(count)) {
      cores <- parallel::detectCores()
      count <<- if (is.na(cores)) 1L else as.integer(min(2L, cores))
    }
    count
  }
})

thread_limit <- function() {
  limit <- suppressWarnings(as.integer(Sys.getenv("OMP_THREAD_LIMIT")))
  if (is.na(limit) || limit < 1L) 1024L else limit
}

# Long calls show their progress in interactive sessions, unless the option
# velloria.progress is FALSE.
show_progress <- function() {
  interactive() && !isFALSE(getOption("velloria.progress"))
}
