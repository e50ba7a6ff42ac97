# Cosine similarity walked position by position, as documented: skip NA
# positions while the flag (skipNA[1], NA counting as true) is set, stop at
# an NA dot product, divide by one norm and then by the other.
cossim_transcribed <- function(x, y, skipNA) {
  x <- as.double(x)
  y <- as.double(y)
  flag <- as.logical(skipNA)[1]  # NA for an empty skipNA
  flag <- is.na(flag) || flag
  is_r_na <- function(v) is.na(v) && !is.nan(v)
  dot <- 0
  sx <- 0
  sy <- 0
  examined <- 0
  for (i in seq_along(x)) {
    examined <- examined + 1
    if (flag && (is_r_na(x[i]) || is_r_na(y[i]))) next
    dot <- dot + x[i] * y[i]
    if (is_r_na(dot)) break
    sx <- sx + x[i] * x[i]
    sy <- sy + y[i] * y[i]
  }
  structure(dot / sqrt(sx) / sqrt(sy), examined = examined)
}

# The value of `expr` and the messages of the warnings it issued.
with_warnings <- function(expr) {
  messages <- character()
  value <- withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = messages)
}
