# Checks of the scalar arguments of the user-facing functions. Each one stops
# with a message that names the argument, so that users see which argument
# is wrong rather than a conversion error from the compiled code.

# Stops with an error of class "velloria_error" (then "error", "condition")
# whose call is the user's call of the exported function whose frame is
# `env`, so scripts can catch the package's errors and users see which
# function complained. The message is `sprintf(...)`.
abort <- function(..., env = parent.frame()) {
  stop(errorCondition(sprintf(...), class = "velloria_error", call = frame_call(env)))
}

# The call that created the frame `env`, or NULL when it is not on the stack.
frame_call <- function(env) {
  frames <- sys.frames()
  for (i in rev(seq_along(frames))) {
    if (identical(frames[[i]], env)) return(sys.call(i))
  }
  NULL
}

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

check_merge_rule <- function(x, env = parent.frame()) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !(x %in% merge_rules$rule)) {
    abort("`mergeRule` must be one of %s, not %s.", merge_rule_choices(), describe(x),
          env = env)
  }
  as.integer(x)
}

# A short description of a value for error messages: the value itself when
# it is a short atomic vector, otherwise its class and length.
describe <- function(x) {
  if (is.atomic(x) && length(x) == 1L) return(deparse(x))
  if (is.null(x)) return("NULL")
  sprintf("a %s of length %d", class(x)[[1L]], length(x))
}
