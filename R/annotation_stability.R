#' How sure is an annotation cluster: stability under resampling of the genes
#'
#' Redoes the annotation clustering of [annotationClusters()] on bootstrap
#' resamples of the list genes and reports, for every cluster, how well it
#' comes back: `stability`, the mean over the resamples of the best Jaccard
#' similarity between the cluster's terms and any cluster of the resample,
#' and `recovered`, the fraction of resamples in which that best Jaccard
#' similarity is at least 0.5 (the convention of bootstrap cluster-stability
#' studies, Hennig 2007). The enrichment score says how significant a
#' cluster's terms are; the stability says whether the terms would gather
#' into that cluster again with another sample of genes. A cluster of many
#' weak terms can be as stable as one of a few strong ones, and a high score
#' on an unstable cluster is a theme that the clustering happened to draw
#' this way. For clusters of a gene list ([functionalChart()]) it also
#' draws random lists of the same size and reports how often they score
#' each cluster's terms as high (`scoreP`, `scorePAdjusted`).
#'
#' @section The resamples:
#' Every resample draws as many genes as `x$universe` holds (the genes over
#' which the kappa of `x` was counted, `length(x$universe)`), uniformly and
#' with replacement: the nonparametric bootstrap of the gene list. A gene
#' drawn twice counts twice in the kappa counts, exactly: each copy enters
#' as a gene of its own that belongs to exactly the terms of its gene, so
#' the kappa of two terms is the kappa over a list that holds the gene twice.
#' Each term keeps the drawn copies of its genes (a term none of whose genes
#' was drawn takes no part, as [annotationClusters()] leaves out terms
#' without genes); the p-values and parameters stay as in `x`, and the
#' clustering is redone with the parameters and rules of `x`
#' (`x$parameters`: `minOverlap`, `kappaThreshold` with `kappaDigits`,
#' `minSeedSize`, `seedRule`, `mergeThreshold`, `mergeRule`,
#' `finalGroupMembership`, and `direction = "split"` clustering the up and
#' the down terms apart), the terms in the order of their ids, on the route
#' that `route = "auto"` of [annotationClusters()] takes (the linked pairs
#' for more than 1,000 terms). Clusters of `method = "metascape"` are
#' redone as Metascape makes them: the clustered terms in the order of their
#' p-values and ids, kappa by agreement over the drawn copies, average
#' linkage cut at `1 - kappaThreshold`.
#'
#' Why the bootstrap rather than subsampling: the list genes are the sample
#' the clusters were drawn from, and the bootstrap resamples it at its own
#' size, so that each resample is a list as large as the one analysed,
#' with about 63% of its genes present once or more. Subsampling without
#' replacement at a fraction `f` gives lists of `f` times the size, whose
#' smaller overlaps fall under `minOverlap` and the kappa threshold more
#' often; the stability would then depend on a fraction that nothing in the
#' data fixes. Since the repeats of the bootstrap are counted exactly, there
#' is no reason to pay that price.
#'
#' @section Random numbers:
#' The draws come from R's Mersenne-Twister generator with rejection
#' sampling, seeded with `seed` for the duration of the call, whatever
#' [RNGkind()] the session uses: the same `seed` gives the same result on
#' any machine and for any `threads`. The caller's random-number stream
#' (`.Random.seed`, and the kind of generator) is left as it was. With
#' `seed = NULL` a seed is drawn from the clock and the process id (not
#' from R's stream, so [set.seed()] does not fix it) and kept in
#' `x$resampling$seed`: `clusterStability(x, seed = that)` repeats the run.
#'
#' @section Threads, interrupts and progress:
#' The resamples are clustered one after another, each on `threads` threads
#' in the compiled code (the search for linked pairs and the seed groups),
#' whose results do not depend on the thread count. Ctrl-C stops the call
#' between resamples and within them, leaving the caller's random-number
#' stream as it was; in interactive sessions a call of more than a second
#' shows how many resamples are done (unless the option `velloria.progress`
#' is `FALSE`).
#'
#' @section Beyond one machine:
#' With `cl` (a cluster of R's \pkg{parallel} package) or `BPPARAM` (a
#' back-end of \pkg{BiocParallel}: `SerialParam()`, `MulticoreParam()`,
#' `SnowParam()`, or `BatchtoolsParam()` for a cluster scheduler), the
#' resamples and the random lists are computed on workers, in about three
#' batches per worker, each worker clustering on `threads` threads. The
#' random numbers are all drawn in the caller, batch after batch in the
#' order of the resamples and of the random lists, and the workers draw
#' none: the result is identical to the one without workers, for any
#' back-end, number of workers and `seed`. Each batch carries the genes of
#' the terms (and, for the null, the charts' collections) and its draws:
#' the gene counts of its resamples, the genes of its random lists.
#' The workers must be able to load velloria. A batch that fails, a worker
#' that dies, a job that fails on the scheduler and an interrupt end the
#' call with an error, as in [kappaLinks()] (section Beyond one machine);
#' the caller's random numbers are left as they were.
#'
#' @section A null for the enrichment score:
#' When the clusters come from gene lists and a collection (a chart of
#' [functionalChart()], or a named list of charts), `nullLists` random lists
#' are drawn: for each chart a list of as many genes as its list has in the
#' universe, uniformly without replacement from the chart's universe. Every
#' cluster's score is recomputed on them: the same terms, with their EASE
#' scores for the random lists (the chart's populations and category totals,
#' the random list's counts), their mean `-log10` p-value (for several
#' charts, each term's best over the lists, as for the observed score). For
#' clusters of `method = "metascape"` the score is Metascape's: the best
#' `-log10` of the terms' hypergeometric (Fisher) p-values for the random
#' list.
#' * `scoreP` is the empirical p-value of the observed score, `(1 + the
#'   number of null scores at least as high) / (1 + nullLists)`: how often a
#'   random list of the same size scores these terms as high.
#' * `scorePAdjusted` compares the observed score with the highest score
#'   that each random list gives any cluster of the result, `(1 + the number
#'   of random lists whose highest cluster score is at least as high) / (1 +
#'   nullLists)`: a family-wise p-value over the clusters of the result.
#'
#' Read `scoreP` as a measure of how strongly the list holds these terms,
#' not as a test of the cluster: the terms of a cluster were chosen because
#' the list holds them, so even a random list has clusters whose `scoreP`
#' is small. `scorePAdjusted` takes that choice into account over the
#' clusters found, and is the one to judge whether a cluster stands out from
#' chance (the planted and random lists of the package's tests show the
#' difference: a random list's first clusters have a `scoreP` near
#' `1 / (1 + nullLists)` and a `scorePAdjusted` far above 0.05). Neither
#' accounts for the search over every possible group of terms that the
#' clustering makes, which only reclustering each random list would do.
#'
#' For a result read from another tool, or a list of results not all of
#' which are charts, there is no collection to draw random lists from: the
#' result says so (`x$null$available` is `FALSE`, `x$null$reason` says why,
#' and `print()` shows it) and has no `scoreP` column; nothing is made up.
#' The random lists come from R's L'Ecuyer-CMRG generator seeded with
#' `seed`, apart from the draws of the resamples, so that `nullLists` does
#' not change the stability; the caller's random numbers are left as they
#' were.
#'
#' @param x A result of [annotationClusters()].
#' @param resamples A single whole number from 1 to 2147483647: how many
#'   bootstrap resamples to cluster.
#' @param seed `NULL`, or a single whole number (as for [set.seed()]): the
#'   seed of the draws; see the section Random numbers.
#' @param threads The number of threads of the compiled routines, as in
#'   [clusterSets()]; the result does not depend on it.
#' @param nullLists A single whole number >= 0: how many random lists to draw
#'   for the null of the enrichment score, when the clusters come from gene
#'   lists (see the section A null for the enrichment score); 0 draws none.
#' @param cl,BPPARAM `NULL`, or a cluster of R's \pkg{parallel} package
#'   (`cl`) or a back-end of \pkg{BiocParallel} (`BPPARAM`, suggested)
#'   whose workers cluster the resamples and score the random lists (see
#'   the section Beyond one machine); give one or neither, by name (they
#'   follow `...`). The result does not depend on them.
#' @param ... Must be empty: the clustering of the resamples takes the
#'   parameters of `x`; to change them, call [annotationClusters()] with
#'   them first.
#' @return `x` with, for each cluster in rank order,
#' \describe{
#'   \item{stability}{the mean best Jaccard similarity over the resamples (a
#'     resample without clusters counts 0);}
#'   \item{recovered}{the fraction of the resamples whose best Jaccard
#'     similarity is at least 0.5;}
#' }
#' and for clusters of charts (with `nullLists > 0`)
#' \describe{
#'   \item{scoreP}{the empirical p-value of the cluster's score among the
#'     scores of its terms for the random lists;}
#'   \item{scorePAdjusted}{its empirical p-value among the highest cluster
#'     scores of the random lists;}
#' }
#' `null`, the settings of the null (`available`, `nullLists`, `seed`,
#' `generator`) or, where it is not available, `available = FALSE` and the
#' `reason`;
#' and `resampling`, the settings of the run: `scheme` (`"bootstrap"`),
#' `resamples`, `seed` (the one given or drawn) and `recoveredAt` (0.5),
#' also kept with `nullLists` in `x$provenance$stability`, which `print()`
#' shows as the call that repeats the run.
#' `print()` shows the stability and the recovered fraction beside each
#' cluster's score, `summary()` and `as.data.frame()` have them as columns
#' `stability` and `recovered`, and [plotEnrichmentMap()],
#' [plotAnnotationHeatmap()] and [plotClusterScores()] add the stability to
#' the cluster labels. A second call replaces them.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()], when `resamples` is not a single whole number of
#' at least 1, when `seed` is not `NULL` or a single whole number within the
#' range of R's integers, when `threads` is not valid (as in
#' [clusterSets()]), when `nullLists` is not a single whole number of at
#' least 0, when `cl` is not a cluster or `BPPARAM` not a back-end of
#' BiocParallel (or both are given), when `...` is not empty, and when the
#' workers fail (see the section Beyond one machine).
#' @references Hennig C (2007) Cluster-wise assessment of cluster stability.
#'   Computational Statistics & Data Analysis 52:258-271.
#' @seealso [annotationClusters()]; [plotEnrichmentMap()],
#'   [plotAnnotationHeatmap()], [plotClusterScores()].
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- clusterStability(annotationClusters(res), resamples = 50, seed = 1)
#' print(ac, clusters = 3, terms = 3)
#' summary(ac)[, c("cluster", "score", "stability", "recovered", "size")]
#'
#' # clusters that come back in fewer than half of the resamples
#' which(ac$recovered < 0.5)
#'
#' # from a gene list: the null of the score as well
#' sets <- goGenes
#' genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]]))
#' chart <- functionalChart(genes, sets)
#' sure <- clusterStability(annotationClusters(chart), resamples = 50, nullLists = 200,
#'                          seed = 1)
#' summary(sure)[, c("cluster", "score", "recovered", "scoreP", "scorePAdjusted")]
#'
#' # the same resamples and random lists on the workers of a BiocParallel back-end
#' if (requireNamespace("BiocParallel", quietly = TRUE)) {
#'   spread <- clusterStability(annotationClusters(chart), resamples = 50, nullLists = 200,
#'                              seed = 1, BPPARAM = BiocParallel::SerialParam())
#'   identical(spread, sure)
#' }
#' @export
clusterStability <- function(x, resamples = 200, seed = NULL, threads = NULL,
                             nullLists = 1000, ..., cl = NULL, BPPARAM = NULL) {
  env <- environment()
  check_annotation(x, env)
  if (...length()) {
    abort(paste0("`...` must be empty: the resamples are clustered with the parameters of `x`; ",
                 "to change them, call annotationClusters() with them first."), env = env)
  }
  resamples <- check_count(resamples, "resamples", env, lower = 1)
  nullLists <- check_count(nullLists, "nullLists", env)
  seed <- check_seed(seed, env) %||% fresh_seed()
  threads <- check_threads(threads, env)
  backend <- check_backend(cl, BPPARAM, env)
  # the whole computation in the seed's scope: the compiled routines' entry
  # creates a stream in a session that has none, which goes again with it
  # each method clusters the resamples as it clusters the terms: the best
  # Jaccard similarity of each cluster in each resample (clusters x resamples)
  resample <- annotation_method(x$parameters$method)$resample
  jaccard <- with_seed(seed, resample(x, resamples, threads, backend, env))
  x <- attach_stability(x, list(stability = rowMeans(jaccard),
                                recovered = rowMeans(jaccard >= recovered_at)),
                        list(scheme = "bootstrap", resamples = resamples,
                             seed = seed, recoveredAt = recovered_at))
  # the arguments that repeat the run (the seed drawn, when none was given)
  if (!is.null(x$provenance)) {
    x$provenance$stability <- list(resamples = resamples, seed = seed, nullLists = nullLists)
  }
  attach_score_null(x, nullLists, seed, backend, env)
}

# The best Jaccard similarities (clusters x resamples) of `resamples`
# bootstrap resamples of `n_genes` genes, computed in batches by the
# function that `job$run` names, from `job` and the batch's `counts` (genes
# x resamples of the batch). The counts are drawn in the caller as each
# batch is built, in the order of the resamples, so that every back-end and
# number of workers clusters the same resamples.
run_resamples <- function(job, n_genes, resamples, backend, env) {
  batches <- task_batches(resamples, backend)
  ends <- cumsum(lengths(batches))
  progress <- progress_line("clustering resamples", resamples, show_progress())
  on.exit(progress$close(), add = TRUE)
  batch <- function(t) {
    counts <- vapply(batches[[t]], function(r) {
      tabulate(sample.int(n_genes, n_genes, replace = TRUE), n_genes)
    }, integer(n_genes))
    c(job, list(counts = matrix(counts, nrow = n_genes)))
  }
  jaccard <- run_tasks(backend, length(batches), batch, function(done) progress$update(ends[[done]]),
                       "batch", "batches of resamples", env)
  matrix(unlist(jaccard, use.names = FALSE), nrow = length(job$sizes))
}

# The numbers 1 to `n` in batches of consecutive ones: `serial` at a time in
# the caller; on workers, about three batches per worker, so that uneven
# batches even out while each carries its shared data once.
task_batches <- function(n, backend, serial = 1L) {
  if (n == 0L) return(list())
  count <- if (is.null(backend)) ceiling(n / serial) else min(n, 3L * backend_workers(backend))
  unname(split(seq_len(n), ceiling(seq_len(n) * count / n)))
}

# The best Jaccard similarity at which a cluster counts as recovered in a
# resample (Hennig 2007).
recovered_at <- 0.5

# A seed from the clock and the process id, leaving R's stream alone.
fresh_seed <- function() {
  as.integer((as.numeric(Sys.time()) * 1e6 + Sys.getpid() * 7919) %% .Machine$integer.max)
}

# Adds per-cluster columns (named vectors in rank order) and the settings of
# the run that made them to an annotation result; settings already there
# under other names stay.
attach_stability <- function(x, columns, settings) {
  for (name in names(columns)) x[[name]] <- unname(columns[[name]])
  x$resampling <- utils::modifyList(x$resampling %||% list(), settings)
  x
}

# The collection of a bootstrap resample whose gene g was drawn counts[g]
# times: every copy of a gene is a gene of its own, numbered in gene order,
# and belongs to the sets of its gene. The genes stay increasing within a
# set, and the universe is the copies drawn.
bootstrap_sets <- function(collection, counts) {
  genes <- collection$i + 1L
  copies <- counts[genes]
  first <- c(0L, cumsum(counts))[genes]
  list(p = c(0L, cumsum(copies))[collection$p + 1L],
       i = rep.int(first, copies) + sequence(copies, from = 0L),
       n_genes = as.integer(sum(counts)), names = NULL, named = FALSE)
}

# The clusters of one resample's collection: each group of sets (positions
# in the collection) clustered apart, sets without genes left out, on the
# route of `plan` for the group's size. The clusters as positions.
cluster_resample <- function(sets, positions, minOverlap, settings, plan) {
  sizes <- diff(sets$p)
  found <- list()
  for (group in positions) {
    kept <- group[sizes[group] > 0L]
    if (!length(kept)) next
    run <- choose_route(plan, length(kept))
    clustered <- switch(run$route, dense = cluster_dense, links = cluster_linked)(
      keep_sets(sets, kept), minOverlap, settings, run, FALSE)
    found <- c(found, lapply(clustered$items, function(members) kept[members]))
  }
  found
}

# The best Jaccard similarity of each cluster of `x` in each of `resamples`
# bootstrap resamples of its `n_genes` genes (clusters x resamples):
# `found_of(counts)` clusters the terms with each gene counted as often as
# the resample drew it, and returns its clusters as vectors of rows.
resample_jaccard <- function(x, resamples, n_genes, found_of) {
  owners <- cluster_owners(x$clusters, nrow(x$terms))
  jaccard <- matrix(0, length(x$clusters), resamples)
  progress <- progress_line("clustering resamples", resamples, show_progress())
  on.exit(progress$close(), add = TRUE)
  for (r in seq_len(resamples)) {
    counts <- tabulate(sample.int(n_genes, n_genes, replace = TRUE), n_genes)
    jaccard[, r] <- best_jaccard(owners, lengths(x$clusters), found_of(counts))
    progress$update(r)
  }
  jaccard
}

# For each term (row), the clusters that hold it.
cluster_owners <- function(clusters, n_terms) {
  split(rep.int(seq_along(clusters), lengths(clusters)),
        factor(unlist(clusters, use.names = FALSE), levels = seq_len(n_terms)))
}

# The best Jaccard similarity between each of the clusters whose `owners`
# and `sizes` are given and any of the clusters `found` (vectors of rows);
# 0 where no cluster found shares a term with it.
best_jaccard <- function(owners, sizes, found) {
  best <- numeric(length(sizes))
  if (!length(found) || !length(sizes)) return(best)
  members <- unlist(found, use.names = FALSE)
  hits <- owners[members]
  cluster <- unlist(hits, use.names = FALSE)
  if (!length(cluster)) return(best)
  other <- rep.int(rep.int(seq_along(found), lengths(found)), lengths(hits))
  key <- (other - 1) * length(sizes) + cluster
  pairs <- unique(key)
  shared <- tabulate(match(key, pairs), length(pairs))
  k <- as.integer((pairs - 1) %% length(sizes)) + 1L
  j <- as.integer((pairs - 1) %/% length(sizes)) + 1L
  similarity <- shared / (sizes[k] + lengths(found)[j] - shared)
  order <- order(k, -similarity, method = "radix")
  first <- order[!duplicated(k[order])]
  best[k[first]] <- similarity[first]
  best
}

# Evaluates `code` with R's generator `kind` seeded by `seed` (Mersenne-Twister by default,
# rejection sampling), then puts back the caller's stream and kinds, also
# after an error or an interrupt.
with_seed <- function(seed, code, kind = "Mersenne-Twister") {
  restore <- keep_random_state()
  on.exit(restore())
  set.seed(seed, kind = kind, normal.kind = "Inversion", sample.kind = "Rejection")
  code
}

# A progress line on the console for `total` steps, as the compiled
# routines show theirs: nothing in the first second, then at most ten
# updates a second; close() clears it.
progress_line <- function(stage, total, show) {
  start <- proc.time()[["elapsed"]]
  last <- start
  shown <- FALSE
  width <- 60L
  list(
    update = function(done) {
      if (!show) return(invisible())
      now <- proc.time()[["elapsed"]]
      if (now - start < 1 || (shown && now - last < 0.1)) return(invisible())
      last <<- now
      shown <<- TRUE
      cat(sprintf("\r%-*s", width, sprintf("velloria: %s, %d of %d", stage, done, total)),
          file = stderr())
    },
    close = function() {
      if (shown) cat(sprintf("\r%*s\r", width, ""), file = stderr())
      shown <<- FALSE
    })
}
