# Where the independent tasks of a call run: in the caller, on the workers
# of a cluster of R's parallel package (`cl`), or on a back-end of
# BiocParallel (`BPPARAM`: SerialParam, MulticoreParam, SnowParam,
# BatchtoolsParam, ...). Every caller builds its tasks in order, drawing
# whatever random numbers they need as it builds them, so that the results
# depend neither on the back-end nor on its workers; the tasks themselves
# draw none.

# The back-end of a call from its arguments `cl` and `BPPARAM`, checked:
# NULL (the caller computes), or list(kind = "cluster" or "bpparam", the
# cluster or the parameter, and `arg`, the argument's name for messages).
check_backend <- function(cl, BPPARAM, env = parent.frame()) {
  check_cluster(cl, env)
  if (is.null(BPPARAM)) {
    return(if (!is.null(cl)) list(kind = "cluster", cl = cl, arg = "`cl`"))
  }
  if (!is.null(cl)) {
    abort(paste("Give `cl` (a cluster of the parallel package) or `BPPARAM` (a back-end of",
                "BiocParallel), not both."), env = env)
  }
  if (!requireNamespace("BiocParallel", quietly = TRUE)) {
    abort(paste("`BPPARAM` needs the BiocParallel package, which is not installed",
                "(Debian: r-bioc-biocparallel)."), env = env)
  }
  if (!inherits(BPPARAM, "BiocParallelParam")) {
    abort(paste("`BPPARAM` must be NULL or a back-end of BiocParallel (such as",
                "SerialParam(), MulticoreParam(), SnowParam() or BatchtoolsParam()), not %s."),
          describe(BPPARAM), env = env)
  }
  list(kind = "bpparam", param = BPPARAM, arg = "`BPPARAM`")
}

# How many workers the back-end has (1 for the caller itself).
backend_workers <- function(backend) {
  if (is.null(backend)) return(1L)
  if (backend$kind == "cluster") return(length(backend$cl))
  as.integer(BiocParallel::bpnworkers(backend$param))
}

# The values of `n` tasks in their order. Task `t` is built by
# `make_task(t)`, for t = 1, ..., n in that order whatever the back-end, and
# computed by the velloria function named by its field `run`. `progress(done)`
# runs as results come in; `noun` and `nouns` name a task and the tasks in
# messages ("block", "blocks of pairs").
run_tasks <- function(backend, n, make_task, progress = function(done) NULL,
                      noun = "task", nouns = paste0(noun, "s"), env = parent.frame()) {
  if (is.null(backend)) {
    values <- vector("list", n)
    for (t in seq_len(n)) {
      task <- make_task(t)
      values[[t]] <- get(task$run)(task)
      progress(t)
    }
    return(values)
  }
  if (backend$kind == "cluster") {
    return(run_on_cluster(backend$cl, worker_task, n, make_task, progress, env))
  }
  run_on_bpparam(backend$param, n, make_task, progress, c(noun, nouns), env)
}

# What a worker runs for each task: the velloria function the task names.
# Its environment is the base namespace, so it reaches the worker even where
# velloria is not installed; there it answers with a mark that the caller
# turns into a clear error (a function of velloria's namespace would arrive
# with the global environment in its place and fail on the name of a
# compiled routine).
worker_task <- function(task) {
  if (!requireNamespace("velloria", quietly = TRUE)) {
    return(structure(list(), class = "velloria_worker_without_package"))
  }
  get(task$run, envir = asNamespace("velloria"))(task)
}
environment(worker_task) <- baseenv()

# The tasks on a BiocParallel back-end, all built first (bplapply() takes
# them at once). A back-end that is not running is started for the call and
# stopped after it. When a task fails, a worker dies, a job fails on the
# scheduler or the user interrupts, the error says which and that the
# call's results are lost, and the back-end is stopped (and started again if
# it was running), so that workers still busy with this call, dead workers
# and half-filled registries do not reach the next call.
run_on_bpparam <- function(param, n, make_task, progress, nouns, env) {
  tasks <- lapply(seq_len(n), make_task)
  # bplapply() may seed its own streams from the caller's generator: the
  # caller's random numbers stay as they were, as on the other back-ends
  restore <- keep_random_state()
  on.exit(restore(), add = TRUE)
  was_up <- BiocParallel::bpisup(param)
  if (!was_up) {
    # stopped afterwards, also when it starts only in part
    on.exit(stop_backend(param), add = TRUE)
    started <- tryCatch(BiocParallel::bpstart(param), error = identity)
    if (inherits(started, "error")) {
      abort("`BPPARAM` (%s) could not start its workers: %s", class(param)[[1L]],
            trimws(conditionMessage(started)), env = env)
    }
  }
  # the warnings of a failed call (connections and jobs that came to
  # nothing) say less than its error; those of a call that succeeds are
  # passed on
  warnings <- list()
  values <- tryCatch(withCallingHandlers(
    BiocParallel::bplapply(tasks, worker_task, BPPARAM = param),
    warning = function(w) {
      warnings[[length(warnings) + 1L]] <<- w
      invokeRestart("muffleWarning")
    }), error = identity, interrupt = identity)
  if (!inherits(values, "condition")) for (w in warnings) warning(w)
  if (inherits(values, "condition")) {
    failure <- backend_failure(values, param, n, nouns)
    stop_backend(param)
    if (was_up) try(BiocParallel::bpstart(param), silent = TRUE)
    if (was_up && !BiocParallel::bpisup(param)) {
      failure <- sub("`BPPARAM` is ready for the next call.",
                     "`BPPARAM` could not be started again: bpstart() it before the next call.",
                     failure, fixed = TRUE)
    }
    abort("%s", failure, env = env)
  }
  if (any(vapply(values, inherits, TRUE, "velloria_worker_without_package"))) {
    abort(paste("The workers of `BPPARAM` (%s) cannot load velloria: install velloria where",
                "they run (every machine of the cluster, or the scheduler's nodes)."),
          class(param)[[1L]], env = env)
  }
  progress(n)
  values
}

# What went wrong on a BiocParallel back-end, in words: tasks that stopped
# with an error (BiocParallel's list of errors names them), a worker or a
# job that was lost, or an interrupt. `nouns`: a task and the tasks, as in
# "block" and "blocks of pairs".
backend_failure <- function(condition, param, n, nouns) {
  backend <- sprintf("`BPPARAM` (%s)", class(param)[[1L]])
  tasks <- count_of(n, nouns[[1L]], nouns[[2L]])
  after <- "`BPPARAM` is ready for the next call."
  if (inherits(condition, "interrupt")) {
    return(sprintf("Interrupted while %s computed %s: their results are lost. %s",
                   backend, tasks, after))
  }
  results <- attr(condition, "result")
  if (inherits(condition, "bplist_error") && is.list(results)) {
    failed <- which(vapply(results, inherits, TRUE, "remote_error"))
    if (length(failed)) {
      first <- trimws(conditionMessage(results[[failed[[1L]]]]))
      return(sprintf("%s %s of the %s failed on %s: %s. The results of all %d are lost. %s",
                     upper_first(by_count(length(failed), nouns[[1L]], sub(" .*", "", nouns[[2L]]))),
                     or_list(failed, "and"), tasks, backend, first, n, after))
    }
  }
  jobs <- batchtools_lost_jobs(param)
  sprintf("%s while %s computed %s (BiocParallel: %s). Their results are lost. %s",
          if (length(jobs)) sprintf("%s failed or expired on the scheduler", jobs)
          else "A worker died, or its job was lost,",
          backend, tasks, trimws(conditionMessage(condition)), after)
}

# For a BatchtoolsParam, the jobs of its registry that failed or expired
# (a scheduler's job that ended without a result), in words ("Jobs 1 and
# 3"); nothing otherwise.
batchtools_lost_jobs <- function(param) {
  if (!inherits(param, "BatchtoolsParam")) return(character(0))
  registry <- tryCatch(param$registry, error = function(e) NULL)
  if (!inherits(registry, "Registry") || inherits(registry, "NULLRegistry")) return(character(0))
  ids <- tryCatch(suppressMessages(c(batchtools::findErrors(reg = registry)$job.id,
                                     batchtools::findExpired(reg = registry)$job.id)),
                  error = function(e) integer(0))
  if (!length(ids)) return(character(0))
  sprintf("%s %s", by_count(length(ids), "Job", "Jobs"), or_list(sort(unique(ids)), "and"))
}

# Stops a BiocParallel back-end whatever state a failure left it in: jobs
# still on a scheduler are killed, and where bpstop() itself fails (a dead
# worker's connection, a registry without its files), the connections are
# closed and the back-end is marked as stopped, so that bpstart() makes a
# fresh one.
stop_backend <- function(param) {
  if (!BiocParallel::bpisup(param)) return(invisible())
  if (inherits(param, "BatchtoolsParam")) {
    try(suppressMessages(batchtools::killJobs(reg = param$registry)), silent = TRUE)
  }
  stopped <- tryCatch(suppressWarnings({
    BiocParallel::bpstop(param)
    TRUE
  }), error = function(e) FALSE)
  if (stopped && !BiocParallel::bpisup(param)) return(invisible())
  if (inherits(param, "BatchtoolsParam")) {
    # a registry of the session's own temporary folder goes; one the user
    # placed stays, with the logs of the jobs that failed
    directory <- tryCatch(param$registry$file.dir, error = function(e) NULL)
    if (is.character(directory) && startsWith(normalizePath(directory, mustWork = FALSE),
                                              normalizePath(tempdir()))) {
      unlink(directory, recursive = TRUE)
    }
    param$registry <- structure(list(), class = c("NULLRegistry", "Registry"))
  } else if (inherits(param, "SnowParam")) {
    for (node in BiocParallel::bpbackend(param)) {
      connection <- if (is.list(node)) node$con
      if (inherits(connection, "connection")) try(close(connection), silent = TRUE)
    }
    BiocParallel::bpbackend(param) <- structure(list(), class = c("SOCKcluster", "cluster"))
  }
  invisible()
}
