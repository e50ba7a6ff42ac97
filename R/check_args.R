# Checks of the scalar arguments of the user-facing functions. Each one stops
# with a message that names the argument, so that users see which argument
# is wrong rather than a conversion error from the compiled code.

check_number <- function(x, name, lower = -Inf, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < lower) {
    bound <- if (is.finite(lower)) sprintf(" >= %s", format(lower)) else ""
    abort("`%s` must be a single number%s, not %s.", name, bound, describe(x), env = env)
  }
  as.double(x)
}

check_count <- function(x, name, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 0 || x != trunc(x) ||
      x > .Machine$integer.max) {
    abort("`%s` must be a single whole number >= 0, not %s.", name, describe(x), env = env)
  }
  as.integer(x)
}

check_encoding <- function(encoding, env = parent.frame()) {
  if (!is.null(encoding) && (!is.character(encoding) || length(encoding) != 1L ||
                             is.na(encoding) || encoding == "")) {
    abort("`encoding` must be NULL or the name of an encoding, such as \"latin1\", not %s.",
          describe(encoding), env = env)
  }
}

check_merge_rule <- function(x, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !(x %in% merge_rules$rule)) {
    abort("`mergeRule` must be one of %s, not %s.", merge_rule_choices(), describe(x),
          env = env)
  }
  as.integer(x)
}

# `x` must be a result of annotationClusters().
check_annotation <- function(x, env) {
  if (!inherits(x, "velloria_annotation")) {
    abort("`x` must be a result of annotationClusters(), not %s.", describe(x), env = env)
  }
}

# At most how many terms a clustering takes: a whole number >= 1, or Inf.
check_max_terms <- function(x, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 1 ||
      (is.finite(x) && x != trunc(x))) {
    abort("`maxTerms` must be a single whole number >= 1, or Inf, not %s.", describe(x),
          env = env)
  }
  as.double(x)
}

# The measures of setSimilarity() and similarityLinks(), the first the
# default.
similarity_measures <- c("kappa", "jaccard", "overlap", "combined", "dice")

# `measure` as match.arg() reads it without partial names: the whole vector
# of choices (the default) is its first element.
check_measure <- function(measure, env = parent.frame(), name = "measure") {
  if (identical(measure, similarity_measures)) return(similarity_measures[[1L]])
  if (!is.character(measure) || length(measure) != 1L || is.na(measure) ||
      !(measure %in% similarity_measures)) {
    abort("`%s` must be one of %s, not %s.", name,
          paste0("\"", similarity_measures, "\"", collapse = ", "), describe(measure),
          env = env)
  }
  measure
}

# A single number from 0 to 1.
check_weight <- function(x, name, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 0 || x > 1) {
    abort("`%s` must be a single number from 0 to 1, not %s.", name, describe(x), env = env)
  }
  as.double(x)
}
