# Checks of the scalar arguments of the user-facing functions. Each one stops
# with a message that names the argument, so that users see which argument
# is wrong rather than a conversion error from the compiled code.

check_number <- function(x, name, lower = -Inf) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < lower) {
    bound <- if (is.finite(lower)) sprintf(" >= %s", format(lower)) else ""
    stop(sprintf("`%s` must be a single number%s, not %s.", name, bound, describe(x)),
         call. = FALSE)
  }
  as.double(x)
}

check_count <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 0 || x != trunc(x) ||
      x > .Machine$integer.max) {
    stop(sprintf("`%s` must be a single whole number >= 0, not %s.", name, describe(x)),
         call. = FALSE)
  }
  as.integer(x)
}

check_merge_rule <- function(x) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !(x %in% 1:5)) {
    stop(sprintf("`mergeRule` must be one of 1, 2, 3, 4 or 5, not %s.", describe(x)),
         call. = FALSE)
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
