# The clustering methods of annotationClusters(), one record per method,
# each defined in a file of its own (annotation_david.R,
# annotation_metascape.R, annotation_binarycut.R, annotation_rrvgo.R).
# Nothing outside a method's file and this table branches on a method's
# name: the front door, clusterStability(), the null of the scores and
# print() ask the record.
#
# Fields of a record:
# - label: the method's name in words;
# - arguments: the arguments of annotationClusters() that only this method
#   reads (any measure);
# - measure_arguments: those it reads only with EnrichmentMap's measures
#   (`similarity` other than "kappa");
# - kappa_refusal: how a refusal of a measure argument under kappa names
#   the method;
# - threshold: the default kappaThreshold for kappa;
# - cluster(x, args, options, env): the annotation result (see
#   new_annotation()) of the results `x`, from the checked `similarity` and
#   `combinedK` and the other arguments of annotationClusters() in `args`,
#   `options` the arguments of readEnrichment() in `...`;
# - resample(x, resamples, threads, backend, env): the best Jaccard
#   similarity of each cluster of `x` in each of `resamples` bootstrap
#   resamples of its universe, clustered as the method clusters (clusters x
#   resamples), the resamples in batches on `backend` (run_resamples());
# - null: how the scores of a random list are counted: `p`, the p-value of a
#   chart's term ("ease", DAVID's EASE score, or "fisher"), and
#   `score(strength, members, cluster_of, sizes)`, each cluster's score from
#   the -log10 p-values of its members;
# - report(x): the lines of print() that say how the clusters were made.
annotation_methods <- function() {
  list(david = david_method, metascape = metascape_method, binarycut = binarycut_method,
       rrvgo = rrvgo_method)
}

# The record of the method `name` (a result made before methods were named
# is DAVID's).
annotation_method <- function(name) {
  annotation_methods()[[name %||% "david"]]
}

# The clustering method, checked, and an error for an argument given that
# the method does not read with `similarity` (`given`: the names of the
# arguments the caller gave). The message names the methods that read it.
check_method <- function(method, given, env, similarity = "kappa") {
  methods <- annotation_methods()
  method <- check_choice(method, "method", names(methods), env)
  record <- methods[[method]]
  read <- c(record$arguments, if (similarity != "kappa") record$measure_arguments)
  particular <- unique(unlist(lapply(methods, function(m) c(m$arguments, m$measure_arguments)),
                              use.names = FALSE))
  stray <- intersect(given, setdiff(particular, read))
  if (!length(stray)) return(method)
  argument <- stray[[1L]]
  measures <- other_measures()
  plain <- names(methods)[vapply(methods, function(m) argument %in% m$arguments, TRUE)]
  with_measures <- names(methods)[vapply(methods, function(m) argument %in% m$measure_arguments, TRUE)]
  others <- sprintf("\"%s\"", measures[-1L])
  listed <- sprintf("`similarity = \"%s\"`, %s or %s", measures[[1L]],
                    paste(others[-length(others)], collapse = ", "), others[[length(others)]])
  readers <- c(sprintf("`method = \"%s\"`", plain),
               sprintf("EnrichmentMap's similarities under `method = \"%s\"` (%s)",
                       with_measures, listed))
  not <- if (argument %in% record$measure_arguments) record$kappa_refusal
         else sprintf("`method = \"%s\"`", method)
  abort("`%s` applies to %s%s, not to %s.", argument, paste(readers, collapse = " and to "),
        if (length(readers) == 1L && length(plain) == 1L) " only" else "", not, env = env)
}

# The help's sentence on the arguments that each method alone reads, from
# the records.
method_arguments_doc <- function() {
  code <- function(names) {
    names <- sprintf("`%s`", names)
    if (length(names) > 1L) paste(paste(names[-length(names)], collapse = ", "), "and", names[[length(names)]])
    else names
  }
  methods <- annotation_methods()
  parts <- vapply(names(methods), function(name) {
    m <- methods[[name]]
    sprintf("%s (`method = \"%s\"`) reads %s%s", m$label, name, code(m$arguments),
            if (length(m$measure_arguments)) sprintf(
              " and, with EnrichmentMap's measures, %s (see the section Other similarities)",
              code(m$measure_arguments)) else "")
  }, "")
  paste0("Of the arguments that not every method reads, ", paste(parts, collapse = "; "), ".")
}
