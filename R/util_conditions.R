# The conditions that velloria raises itself: errors of class
# "velloria_error" and warnings of class "velloria_warning" that carry the
# call of the function the user called, and messages of class
# "velloria_message", so that scripts can catch or muffle them by class. A
# message informs; a warning says that the answer may not be what the user
# thinks (the input is inconsistent, and the warning says how); an error
# stops what cannot be right. (The compiled routines raise their own
# errors, whose texts and classes callers match; they do not pass through
# here.)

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

# A short description of a value for error messages: the value itself when
# it is a short atomic vector, otherwise its class and length.
describe <- function(x) {
  if (is.atomic(x) && length(x) == 1L) return(deparse(x))
  if (is.null(x)) return("NULL")
  sprintf("a %s of length %d", class(x)[[1L]], length(x))
}

# Warns with a warning of class "velloria_warning" (then "warning",
# "condition") whose call is the user's call of the exported function whose
# frame is `env`. The message is `sprintf(...)`.
warn <- function(..., env = parent.frame()) {
  warning(warningCondition(sprintf(...), class = "velloria_warning", call = frame_call(env)))
}

# "1 term", "2 terms": a count with its noun, singular or plural (`plural`
# for nouns that do not take an "s").
count_of <- function(n, noun, plural = paste0(noun, "s")) {
  sprintf("%s %s", prettyNum(n, big.mark = ","), by_count(n, noun, plural))
}

# `one` for a count of 1, `many` for any other: the word that agrees with
# the count ("is" or "are").
by_count <- function(n, one, many) {
  ifelse(n == 1, one, many)
}

# A message of class "velloria_message", `sprintf(...)`.
inform <- function(...) {
  message(structure(class = c("velloria_message", "message", "condition"),
                    list(message = paste0(sprintf(...), "\n"), call = NULL)))
}
