# Checks of the scalar arguments of the user-facing functions. Each one stops
# with a message that names the argument, so that users see which argument
# is wrong rather than a conversion error from the compiled code.

# A single number from `lower` to `upper`, both included (either may be
# infinite); `finite = TRUE` refuses Inf and -Inf as well. The message states
# the range, and `about`, when given, says in brackets what it is the range of
# ("kappa's range").
check_number <- function(x, name, lower = -Inf, upper = Inf, env = parent.frame(),
                         about = NULL, finite = FALSE) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < lower || x > upper ||
      (finite && !is.finite(x))) {
    abort("`%s` must be a single %snumber%s, not %s.", name, if (finite) "finite " else "",
          range_text(lower, upper, about), describe(x), env = env)
  }
  as.double(x)
}

# A count: a single whole number from `lower` up, as an integer; with
# `infinite = TRUE` Inf too (and any whole number), as a double.
check_count <- function(x, name, env = parent.frame(), lower = 0, infinite = FALSE) {
  upper <- if (infinite) Inf else .Machine$integer.max
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < lower || x > upper ||
      (is.finite(x) && x != trunc(x))) {
    # the largest count is named only to the caller who went past it
    above <- is.numeric(x) && length(x) == 1L && !is.na(x) && x > upper
    abort("`%s` must be a single whole number%s%s, not %s.", name,
          range_text(lower, if (above) upper else Inf), if (infinite) ", or Inf" else "",
          describe(x), env = env)
  }
  if (infinite) as.double(x) else as.integer(x)
}

# The range of a number in words: " from 0 to 1", " >= 1", " <= 5" or ""
# for no bound, then " (about)" when `about` is given.
range_text <- function(lower, upper, about = NULL) {
  bounds <- vapply(c(lower, upper), format, "", big.mark = ",", scientific = FALSE)
  text <- if (is.finite(lower) && is.finite(upper))
            sprintf(" from %s to %s", bounds[[1L]], bounds[[2L]])
          else if (is.finite(lower)) sprintf(" >= %s", bounds[[1L]])
          else if (is.finite(upper)) sprintf(" <= %s", bounds[[2L]])
          else ""
  if (is.null(about)) text else sprintf("%s (%s)", text, about)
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
  check_count(x, "maxTerms", env, lower = 1, infinite = TRUE)
}

# How many clusters, terms or rows print() shows: a whole number >= 0, or Inf.
check_print_count <- function(value, name, env) {
  check_count(value, name, env, infinite = TRUE)
}

# A cut-off on p-values (or EASE scores): a number from 0 to 1.
check_p_cutoff <- function(x, name, env = parent.frame()) {
  check_number(x, name, 0, 1, env = env, about = "the range of p-values")
}

# A seed of R's generator: a whole number that set.seed() takes as it is,
# or with `null = TRUE` NULL too.
check_seed <- function(seed, env, null = TRUE) {
  if (null && is.null(seed)) return(NULL)
  if (!is.numeric(seed) || length(seed) != 1L || is.na(seed) || seed != trunc(seed) ||
      abs(seed) > .Machine$integer.max) {
    abort("`seed` must be %sa single whole number from -2147483647 to 2147483647, not %s.",
          if (null) "NULL or " else "", describe(seed), env = env)
  }
  as.integer(seed)
}

# TRUE or FALSE (or NULL, with `null`), for an argument `name`.
check_flag <- function(x, name, env = parent.frame(), null = FALSE) {
  if (null && is.null(x)) return(NULL)
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    abort("`%s` must be %sTRUE or FALSE, not %s.", name, if (null) "NULL, " else "",
          describe(x), env = env)
  }
  x
}

# A size of a web page's element, as htmlwidgets takes it: NULL, a CSS size
# such as "100%" or "640px", or a number of pixels.
check_css_size <- function(x, name, env) {
  if (is.null(x) || (is.character(x) && length(x) == 1L && !is.na(x) && nzchar(x))) return(x)
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !is.finite(x) || x < 1) {
    abort(paste("`%s` must be NULL, a CSS size such as \"100%%\", or a single number of",
                "pixels >= 1, not %s."), name, describe(x), env = env)
  }
  x
}

# A threshold on the values of `measure` (a name of similarity_measures): a
# number in the measure's range; with `measure = NULL` (values of unknown
# range) any number.
check_threshold <- function(x, name, measure, env = parent.frame()) {
  if (is.null(measure)) return(check_number(x, name, env = env))
  info <- measure_info(measure)
  check_number(x, name, info$lower, info$upper, env = env,
               about = measure_range_words(measure))
}

# A name of similarity_measures; the whole vector of them (the default of
# the functions' signatures) is its first, the default measure.
check_measure <- function(measure, env = parent.frame(), name = "measure") {
  check_choice(measure, name, similarity_measures, env)
}

# One of `choices`, as match.arg() reads it but without partial names: a
# single string among them, or all of them at once (a function's default
# vector, which lists the choices with the default first), which means its
# first element. All of them may come in any order, since two functions
# may list the same choices with different defaults first.
check_choice <- function(x, name, choices, env = parent.frame()) {
  if (is.character(x) && length(x) > 1L && length(x) == length(choices) &&
      setequal(x, choices)) {
    return(as.vector(x[[1L]], "character"))
  }
  if (!is.character(x) || length(x) != 1L || is.na(x) || !(x %in% choices)) {
    abort("`%s` must be one of %s, not %s.", name, or_list(sprintf("\"%s\"", choices)),
          describe(x), env = env)
  }
  as.vector(x, "character")
}

# A single number from 0 to 1.
check_weight <- function(x, name, env = parent.frame()) {
  check_number(x, name, 0, 1, env = env)
}
