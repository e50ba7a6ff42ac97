#' Linked pairs of gene sets
#'
#' The pairs of gene sets whose kappa reaches `kappaThreshold`, with their
#' kappa and the number of genes they share: the edges of the network that
#' [clusterSets()] works on, as a table that igraph
#' (`igraph::graph_from_data_frame(links, directed = FALSE)`) and Cytoscape
#' (import as a network table: source `from`, target `to`) read as it is.
#'
#' The pairs are found from the genes the sets share, set by set, without
#' the kappa matrix: for a positive threshold, two sets that share no gene
#' never link (their kappa is at most 0), so the time grows with the pairs
#' of sets that share a gene and the memory with the links. Two sets without
#' any gene (in the universe) have kappa 1, as in [setKappa()], and link.
#' Every `kappa` is the very value of the corresponding cell of
#' [setKappa()]; a threshold of 0 or less lists (nearly) every pair.
#'
#' Large collections may be searched by a prefix filter instead: a pair
#' linking at threshold t shares at least t(|A| + |B|)/2 + (1 - t)|A||B|/n
#' genes (n the universe), so with the genes ordered from the rarest, two
#' sets can link only if they share a gene among the first genes of each,
#' and the popular genes, which make the work grow with the square of their
#' sets, are mostly left out; the candidates are then verified on their
#' exact overlap. The search is chosen by an estimate of the work of each
#' (pairs of memberships sharing a gene against pairs of prefix
#' memberships, both within the windows of sizes that can link, counted
#' by size class): the whole-set search stays for small collections (such as
#' all GO) and where the prefixes hold most genes; the prefix filter takes
#' over for large collections with popular genes or at high thresholds.
#' Both give the same links and values.
#'
#' @inheritParams setKappa
#' @param kappaThreshold A single number from -1 to 1 (kappa's range): two
#'   sets are linked when their kappa is at least this value. The default,
#'   0.35, is that of
#'   [clusterSets()] (see "Two kappa thresholds, 0.35 and 0.50" in
#'   [velloria-package]).
#' @param cl `NULL`, or a cluster of R's \pkg{parallel} package (for instance
#'   from `parallel::makePSOCKcluster()`) whose workers compute blocks of
#'   the pairs; the workers must be able to load velloria. See the section
#'   Beyond one machine.
#' @param BPPARAM `NULL`, or a back-end of the \pkg{BiocParallel} package
#'   (suggested) whose workers compute the blocks instead: `SerialParam()`,
#'   `MulticoreParam()`, `SnowParam()`, or `BatchtoolsParam()`, whose jobs
#'   go to a cluster scheduler (SLURM, SGE, LSF, ...; see
#'   `vignette("performance", package = "velloria")`). Give `cl` or
#'   `BPPARAM`, not both. The result does not depend on either.
#' @return A data frame with one row per linked pair and the columns `from`
#'   and `to` (character: the set names, `from` before `to` in the order of
#'   the sets), `kappa` (double) and `overlap` (integer: the genes the two
#'   sets share), in the order of `from`, then `to`.
#' @section Beyond one machine:
#' With `cl`, the sets are cut into blocks of about equal numbers of
#' memberships, and each pair of blocks (the pairs within a block, or
#' between two blocks) is one task: the worker receives the genes of the
#' sets of its two blocks, finds their linked pairs and sends them back;
#' the caller gathers them. Each worker holds at a time two blocks, an index
#' of one of them and its links; the data shipped are, for b blocks, about b
#' times the collection's memberships (4 bytes each) plus the links (20
#' bytes each). Workers run one thread each: start as many workers per
#' machine as it has cores.
#'
#' `BPPARAM` runs the same tasks through \pkg{BiocParallel}'s `bplapply()`,
#' which takes them all at once: the caller builds every task first (the
#' b-fold copy of the memberships above is then held at once). A back-end
#' that is not running is started for the call and stopped after it (a
#' `BatchtoolsParam` makes its registry for the call, which the option
#' `BIOCPARALLEL_BATCHTOOLS_REMOVE_REGISTRY_WAIT`, 5 seconds by default,
#' delays the removal of); one started with `BiocParallel::bpstart()` stays
#' up for the next call. When a task fails, a worker dies, a job fails or
#' expires on the scheduler, or the user interrupts, the call ends with an
#' error that says which (the numbers of the failed tasks, or the lost
#' jobs) and that the results of the call are lost, and the back-end is
#' stopped, and started again when it was running before: workers still
#' busy with the lost call, dead workers and jobs left on the scheduler do
#' not reach the next call.
#'
#' Every call tags its tasks with a token of its own and ignores results
#' that carry another: after a call on `cl` was interrupted (Ctrl-C), the
#' results its workers still send are dropped, and the next call on the same
#' cluster is right (it waits for the workers to finish the interrupted
#' tasks). Workers that cannot load velloria stop the call with an error
#' saying so.
#' @section Errors:
#' The errors of [incidenceMatrix()]; an error naming the argument when
#' `kappaThreshold` is not a single number from -1 to 1, `minOverlap` is not
#' a whole number of at least 0, `threads` is not a whole number from 1 to 1024, or
#' `cl` is not a cluster, `BPPARAM` not a back-end of BiocParallel, or
#' both are given; an error when the sets have no names; and an error when
#' the workers of `cl` or `BPPARAM` cannot load velloria (install it on
#' every machine of the cluster) or a worker fails (see Beyond one machine).
#' @inheritSection setKappa Interrupts and progress
#' @seealso [clusterSets()], which clusters the sets on these links.
#' @examples
#' sets <- list(
#'   casp1 = c("CASP3", "CASP8", "BAX", "BCL2", "FAS"),
#'   casp2 = c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
#'   ribo1 = c("RPL3", "RPL4", "RPS6", "RPS3"),
#'   ribo2 = c("RPL3", "RPL4", "RPS6", "EEF2"),
#'   glyco = c("HK1", "PFKM", "PKM")
#' )
#' kappaLinks(sets)
#'
#' # the bundled enrichment example: a network of 200 GO terms
#' links <- kappaLinks(goGenes, kappaThreshold = 0.5, threads = 1)
#' head(links)
#'
#' # the same links from the workers of a BiocParallel back-end
#' if (requireNamespace("BiocParallel", quietly = TRUE)) {
#'   spread <- kappaLinks(goGenes, kappaThreshold = 0.5,
#'                        BPPARAM = BiocParallel::SerialParam())
#'   identical(spread, links)
#' }
#' @export
kappaLinks <- function(sets, kappaThreshold = 0.35, minOverlap = 0L,
                       universe = NULL, threads = NULL, cl = NULL, BPPARAM = NULL) {
  kappaThreshold <- check_threshold(kappaThreshold, "kappaThreshold", "kappa")
  minOverlap <- check_count(minOverlap, "minOverlap")
  threads <- check_threads(threads)
  backend <- check_backend(cl, BPPARAM)
  collection <- sparse_sets(sets, universe)
  set_names <- collection_names(collection)
  links_table(find_links(collection, kappaThreshold, minOverlap, threads, backend), set_names)
}

# The links list(from, to, <value>, overlap) as the data frame of the
# exported functions: the sets by name, the value column keeping its name.
links_table <- function(links, set_names) {
  table <- data.frame(from = set_names[links$from], to = set_names[links$to],
                      value = links[[3L]], overlap = links$overlap,
                      stringsAsFactors = FALSE)
  names(table)[[3L]] <- names(links)[[3L]]
  table
}

# The linked pairs of a collection as list(from, to, kappa, overlap), set
# numbers from 1, in order of (from, to): on this machine's threads, or in
# blocks on the workers of `backend` (check_backend()).
find_links <- function(collection, kappaThreshold, minOverlap, threads, backend = NULL,
                       env = parent.frame()) {
  if (is.null(backend)) {
    return(.Call(`_velloria_kappaLinks`, collection, NULL, 0L, 0L,
                 kappaThreshold, minOverlap, link_search_choice(), threads,
                 show_progress()))
  }
  links_on_workers(collection, link_query("kappa", kappaThreshold, 0.5, minOverlap), backend, env)
}

# How the core searches for kappa's links: the option velloria.linkSearch,
# "auto" (the default: the core picks the scan or the prefix filter by an
# estimate of their work), or "scan" or "prefix" to force one, so that tests
# and benchmarks can set the two against each other. Not a public setting:
# both give the same links.
link_search_choice <- function() {
  how <- getOption("velloria.linkSearch", "auto")
  if (is.character(how) && length(how) == 1L && how %in% c("auto", "scan", "prefix")) how else "auto"
}

# What a block of the pairs is searched for: the measure ("kappa" or one of
# similarity_measures), the cut-off at or above which pairs link, the
# weight of the combined measure, minOverlap and kappa's search.
link_query <- function(measure, cutoff, combinedK, minOverlap) {
  list(measure = measure, cutoff = cutoff, combinedK = combinedK, minOverlap = minOverlap,
       search = link_search_choice())
}

check_cluster <- function(cl, env = parent.frame()) {
  if (!is.null(cl) && !inherits(cl, "cluster")) {
    abort("`cl` must be NULL or a cluster of the parallel package, not %s.",
          describe(cl), env = env)
  }
}

# The set names of a collection, which the results name the sets by.
collection_names <- function(collection, env = parent.frame()) {
  set_names <- collection$names
  if (n_sets_of(collection) == 0L) return(character(0))
  if (is.null(set_names) || anyNA(set_names)) {
    abort("`sets` must name its sets (list names, or column names of a matrix).",
          env = env)
  }
  if (anyDuplicated(set_names)) {
    abort("`sets` has duplicated set names: %s.",
          name_list(unique(set_names[duplicated(set_names)])), env = env)
  }
  as.character(set_names)
}

# ---- blocks on the workers of a cluster --------------------------------------

# The first set of each of `n_blocks` blocks of about equal memberships.
block_starts <- function(collection, n_blocks) {
  k <- n_sets_of(collection)
  cumulative <- collection$p[-1L] + seq_len(k)  # members, and one per set
  targets <- cumulative[[k]] * seq_len(n_blocks - 1L) / n_blocks
  unique(c(1L, findInterval(targets, cumulative) + 1L))
}

# One task: the links between the sets of two blocks (or within one).
links_block <- function(task) {
  query <- task$query
  if (query$measure == "kappa") {
    return(.Call(`_velloria_kappaLinks`, task$rows, task$cols, task$row_offset,
                 task$col_offset, query$cutoff, query$minOverlap, query$search, 1L, FALSE))
  }
  .Call(`_velloria_similarityLinks`, task$rows, task$cols, task$row_offset,
        task$col_offset, query$measure, query$cutoff, query$combinedK,
        query$minOverlap, 1L, FALSE)
}

# parallel's own message passing, on which clusterApplyLB() is built: a
# call goes out to one worker with a tag that its result carries back.
# clusterApplyLB() tags the tasks 1, 2, ... of every call alike, so after a
# call was interrupted the results it left pending would be taken for those
# of the next call; here every call tags its tasks with a token of its own
# and drops any result that carries another.
#
# parallel's sendCall() serialises a task straight into the worker's
# connection, a few kilobytes at a time, and each write first waits on the
# socket, where R acts on a pending interrupt. A Ctrl-C during the
# serialisation thus stopped the call with half a task in the worker's
# stream, and the next call on the cluster waited for ever. Here the task
# is serialised in memory first (the message sendCall() writes) and then
# written in one go: an interrupt during the serialisation now stops the
# call before the first byte goes out. Nodes other than parallel's socket
# nodes keep their own sendCall().
send_call <- function(node, fun, args, tag) {
  xdr <- if (inherits(node, "SOCK0node")) FALSE else if (inherits(node, "SOCKnode")) TRUE else NA
  if (is.na(xdr) || !inherits(node$con, "connection")) {
    return(get("sendCall", envir = asNamespace("parallel"))(node, fun, args, tag = tag))
  }
  message <- list(type = "EXEC", data = list(fun = fun, args = args, return = TRUE, tag = tag),
                  tag = NULL)
  writeBin(serialize(message, NULL, xdr = xdr), node$con)
  invisible()
}
receive_result <- function(cl) {
  get("recvOneResult", envir = asNamespace("parallel"))(cl)
}

# A token that no other call of this session, nor any other session, uses:
# the process, the time and a count (not the random numbers, which are the
# user's).
call_token <- local({
  count <- 0
  function() {
    count <<- count + 1
    paste(Sys.getpid(), format(Sys.time(), "%Y%m%d%H%M%OS6"), count)
  }
})

# The values of `n` tasks, task `t` built by `make_task(t)` just before it is
# sent, computed by `fun` on the workers of `cl`, each worker holding one
# task at a time; in the order of the tasks. `progress(done)` runs after
# each result.
run_on_cluster <- function(cl, fun, n, make_task, progress = function(done) NULL,
                           env = parent.frame()) {
  if (!length(cl)) abort("`cl` has no workers.", env = env)
  token <- call_token()
  values <- vector("list", n)
  busy <- logical(length(cl))
  sent <- 0L
  done <- 0L
  submit <- function(node) {
    sent <<- sent + 1L
    send_call(cl[[node]], fun, list(make_task(sent)), tag = list(token, sent))
    busy[[node]] <<- TRUE
  }
  for (node in seq_len(min(n, length(cl)))) submit(node)
  while (done < n) {
    result <- receive_result(cl)
    tag <- result$tag
    if (!is.list(tag) || length(tag) != 2L || !identical(tag[[1L]], token)) {
      next  # a result of an earlier, interrupted call
    }
    value <- result$value
    if (inherits(value, "velloria_worker_without_package")) {
      drain(cl, token, busy, result$node)
      abort(paste0("The workers of `cl` cannot load velloria: install velloria on every ",
                   "machine of the cluster, and check with ",
                   "parallel::clusterEvalQ(cl, library(velloria))."), env = env)
    }
    if (inherits(value, "try-error")) {
      drain(cl, token, busy, result$node)
      abort("A worker of `cl` failed: %s", trimws(as.character(value)), env = env)
    }
    values[[tag[[2L]]]] <- value
    done <- done + 1L
    busy[[result$node]] <- FALSE
    progress(done)
    if (sent < n) submit(result$node)
  }
  values
}

# Waits for the results of this call still out on the workers (other than
# `node`, whose result came), so that the cluster is left without them.
drain <- function(cl, token, busy, node) {
  busy[[node]] <- FALSE
  while (any(busy)) {
    result <- receive_result(cl)
    if (is.list(result$tag) && identical(result$tag[[1L]], token)) busy[[result$node]] <- FALSE
  }
}

# The links of `query` (link_query()) found in blocks on the workers of
# `backend`, their values named "kappa" for kappa and "similarity" for the
# other measures.
links_on_workers <- function(collection, query, backend, env = parent.frame()) {
  k <- n_sets_of(collection)
  value_name <- if (query$measure == "kappa") "kappa" else "similarity"
  columns <- stats::setNames(1:4, c("from", "to", value_name, "overlap"))
  if (k == 0L) {
    return(stats::setNames(list(integer(0), integer(0), double(0), integer(0)),
                           names(columns)))
  }
  # About three tasks per worker, so that uneven blocks even out.
  n_blocks <- min(k, max(1L, ceiling(sqrt(6 * backend_workers(backend)))))
  starts <- block_starts(collection, n_blocks)
  ends <- c(starts[-1L] - 1L, k)
  pairs <- which(upper.tri(diag(length(starts)), diag = TRUE), arr.ind = TRUE)
  pairs <- pairs[order(pairs[, "row"], pairs[, "col"]), , drop = FALSE]
  # A task is built just before it is sent, so that the caller never holds
  # more than one copy per worker (and, while one is written, its
  # serialised bytes).
  task <- function(t) {
    a <- pairs[t, "row"]
    b <- pairs[t, "col"]
    list(run = "links_block", rows = slice_sets(collection, starts[[a]], ends[[a]]),
         cols = if (a == b) NULL else slice_sets(collection, starts[[b]], ends[[b]]),
         row_offset = starts[[a]] - 1L, col_offset = starts[[b]] - 1L, query = query)
  }
  progress <- function(done) {
    if (show_progress()) {
      inform("velloria: finding linked pairs, %d of %s", done, count_of(nrow(pairs), "block"))
    }
  }
  results <- run_tasks(backend, nrow(pairs), task, progress, "block", "blocks of pairs", env)
  gathered <- lapply(columns, function(e) {
    unlist(lapply(results, `[[`, e), use.names = FALSE)
  })
  order <- order(gathered$from, gathered$to, method = "radix")
  lapply(gathered, function(column) column[order])
}
