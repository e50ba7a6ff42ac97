# Text for messages and pictures: lists of names, strings that print
# whatever their encoding, labels cut to fit.

# "a", "b", "c" (at most five names, then "and N more"), printable whatever
# their encoding.
name_list <- function(x) {
  x <- sprintf("\"%s\"", printable(as.character(x)))
  if (length(x) > 5L) x <- c(x[1:5], sprintf("and %d more", length(x) - 5L))
  paste(x, collapse = ", ")
}

# "a", "a or b", "a, b or c": the words `x` listed, the last two joined by
# `last`.
or_list <- function(x, last = "or") {
  x <- as.character(x)
  if (length(x) <= 1L) return(paste(x, collapse = ""))
  paste(paste(x[-length(x)], collapse = ", "), last, x[[length(x)]])
}

# Strings that can be measured and drawn: those in "bytes" encoding or not
# valid in their own encoding get their stray bytes written as <xx>.
printable <- function(x) {
  bad <- !is.na(x) & (Encoding(x) == "bytes" | !validEnc(x))
  if (any(bad)) x[bad] <- iconv(x[bad], "UTF-8", "UTF-8", sub = "byte")
  x
}

# Strings cut to at most `room` characters, the cut ones ending in "...".
shorten <- function(text, room) {
  long <- !is.na(text) & nchar(text) > room
  text[long] <- paste0(substr(text[long], 1L, room - 3L), "...")
  text
}

# Strings without surrounding white space, the no-break spaces that
# spreadsheets write included; NA stays NA. Only the strings that need it
# are rewritten, so that long vectors of clean genes cost one scan; strings
# not valid in their encoding lose their ASCII spaces only.
trim_space <- function(x) {
  valid <- validEnc(x)
  if (!all(valid)) {
    x[!valid] <- trimws(x[!valid])
    x[valid] <- trim_space(x[valid])
    return(x)
  }
  padded <- !is.na(x) & grepl("^[\\h\\v]|[\\h\\v]$", x, perl = TRUE)
  if (any(padded)) x[padded] <- trimws(x[padded], whitespace = "[\\h\\v]")
  x
}

# `a`, or `b` when `a` is NULL.
`%||%` <- function(a, b) if (is.null(a)) b else a

# `x` with its first letter in upper case.
upper_first <- function(x) paste0(toupper(substr(x, 1L, 1L)), substring(x, 2L))

# Labels wrapped at spaces into lines of at most `width` characters, at most
# `lines` of them, the last cut with "..." when the text goes on; a word
# longer than a line is cut too.
wrap_label <- function(text, width, lines = 2L) {
  vapply(text, function(one) {
    if (is.na(one)) return(NA_character_)
    parts <- strwrap(one, width = width + 1L)
    if (length(parts) > lines) {
      rest <- paste(parts[lines:length(parts)], collapse = " ")
      parts <- c(parts[seq_len(lines - 1L)], paste0(substr(rest, 1L, width - 3L), "..."))
    }
    paste(shorten(parts, width), collapse = "\n")
  }, "", USE.NAMES = FALSE)
}
