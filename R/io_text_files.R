# Users' text files, read whole and written safely. Files come from many
# tools and machines: gzip-compressed or not (a download cut short must not
# read as a shorter collection), UTF-8, Latin-1 or UTF-16 with a byte-order
# mark (Excel's "Unicode text"). Every connection opened here is closed on
# every way out, errors and interrupts included.

# The text of the file `path` as one UTF-8 string, byte-order mark removed:
# gzip-compressed files are decompressed and checked whole; UTF-16 files
# with a byte-order mark are decoded; other text that is not valid UTF-8 is
# read as `encoding`, by default Windows' code page 1252 (Latin-1 where
# CP1252 does not apply), with a message. Errors and messages start with
# `label` (such as 'File "x.txt"'); `expected` says what the file should
# be, for the error on a binary file.
read_text_file <- function(path, label, encoding, expected, env) {
  file_error <- function(...) abort("%s %s", label, sprintf(...), env = env)
  bytes <- read_file_bytes(path, label, env)
  if (looks_like_gzip(bytes)) {
    content <- .Call(`_velloria_inflateGzip`, bytes)
    if (content[[1L]] != "whole") {
      file_error("is a damaged gzip file: %s%s; nothing was read from it.", content[[3L]],
                 if (content[[1L]] == "truncated") " (was it cut short, as by an interrupted download?)"
                 else "")
    }
    bytes <- content[[2L]]
  } else if (looks_like_zip(bytes)) {
    file_error("is a zip archive, not %s: unzip it, then read the file it holds.", expected)
  } else if (looks_like_bzip2_or_xz(bytes)) {
    # R's gzfile() reads these too; they carry no check that R exposes
    bytes <- read_connection_bytes(gzfile(path), label, env)
  }
  # Decode what is surely not UTF-8 first: the encoding asked for, or UTF-16
  # by its byte-order mark. NUL bytes are looked for in the decoded bytes.
  from <- encoding %||% utf16_of_bom(bytes)
  if (!is.null(from)) {
    if (is.null(encoding)) {
      inform("%s is UTF-16 (it starts with a byte-order mark): read as %s.", label, from)
    }
    decoded <- tryCatch(iconv(list(bytes), from, "UTF-8", toRaw = TRUE)[[1L]],
                        error = function(e) NULL)
    if (is.null(decoded)) {
      if (is.null(encoding)) file_error("starts as UTF-16 but is not valid %s.", from)
      file_error("cannot be read as encoding \"%s\" (see iconvlist() for the names).", encoding)
    }
    bytes <- decoded
  }
  if (length(bytes) >= 3L && all(bytes[1:3] == as.raw(c(0xef, 0xbb, 0xbf)))) bytes <- bytes[-(1:3)]
  # rawToChar() refuses a NUL byte, which would end the text early
  text <- tryCatch(rawToChar(bytes), error = function(e) NULL)
  if (is.null(text)) {
    nul <- which(bytes == as.raw(0L))[[1L]]
    line <- sum(bytes[seq_len(nul - 1L)] == as.raw(0x0aL)) + 1L
    file_error("is a binary file, not %s: it holds a NUL byte on line %d.", expected, line)
  }
  if (is.null(from) && !validUTF8(text)) {
    from <- "CP1252"
    converted <- iconv(text, from, "UTF-8")
    if (is.na(converted)) {
      from <- "latin1"
      converted <- iconv(text, from, "UTF-8")
    }
    inform("%s is not UTF-8: read as %s (set `encoding` if that is wrong).", label, from)
    text <- converted
  }
  Encoding(text) <- "UTF-8"
  # a byte-order mark that decoding left (UTF-16 read as asked, say)
  if (startsWith(text, "\ufeff")) substring(text, 2L) else text
}

# The lines of `text`, split at LF, CRLF or a lone CR (the line end of
# Excel's "Tab delimited Text" on a Mac), so that line k is the file's own
# line k as an editor counts it.
text_lines <- function(text) {
  if (!nzchar(text)) return(character(0))
  if (grepl("\r", text, fixed = TRUE)) text <- gsub("\r\n?", "\n", text, perl = TRUE)
  strsplit(text, "\n", fixed = TRUE)[[1L]]
}

# A path that must name an existing file, not a folder.
check_file_exists <- function(path, label, env) {
  if (dir.exists(path)) abort("%s is a folder, not a file.", label, env = env)
  if (!file.exists(path)) abort("%s does not exist.", label, env = env)
}

# Every byte of the file `path`, as stored.
read_file_bytes <- function(path, label, env) {
  check_file_exists(path, label, env)
  read_connection_bytes(file(path, raw = TRUE), label, env)
}

# The first `n` bytes (by default every byte) that the unopened connection
# `con` gives; `con` is closed on every way out.
read_connection_bytes <- function(con, label, env, n = Inf) {
  on.exit(close(con))
  open_connection(con, "rb", label, "read", env)
  chunks <- list()
  tryCatch(
    while (n > 0) {
      chunk <- readBin(con, "raw", n = min(n, 16777216L))
      if (length(chunk) == 0L) break
      chunks[[length(chunks) + 1L]] <- chunk
      n <- n - length(chunk)
    },
    error = function(e) {
      abort("%s could not be read: %s", label, conditionMessage(e), env = env)
    })
  if (length(chunks) == 1L) chunks[[1L]] else unlist(chunks) %||% raw(0)
}

# Writes the UTF-8 `lines` to `path`, compressed by gzip when it ends in
# ".gz"; a file that cannot be written is the user's error, named by
# `label`.
write_text_file <- function(lines, path, env, label = sprintf("File \"%s\"", path)) {
  if (dir.exists(path)) abort("%s could not be written: it is a folder.", label, env = env)
  con <- if (grepl("\\.gz$", path)) gzfile(path) else file(path)
  on.exit(close(con))
  open_connection(con, "wb", label, "written", env)
  tryCatch(writeLines(lines, con, useBytes = TRUE),
           error = function(e) {
             abort("%s could not be written: %s", label, conditionMessage(e), env = env)
           })
}

# Opens the connection `con` in `mode`. R reports why a file cannot be
# opened in a warning, then fails with "cannot open the connection": the
# warning's reason goes into the user's error instead. The connection
# object stays with the caller, who closes it.
open_connection <- function(con, mode, label, verb, env) {
  reason <- NULL
  tryCatch(
    withCallingHandlers(open(con, mode), warning = function(w) {
      reason <<- conditionMessage(w)
      invokeRestart("muffleWarning")
    }),
    error = function(e) {
      why <- reason %||% conditionMessage(e)
      # R's reason repeats the path: keep what follows it
      why <- sub("^cannot open (compressed )?file '.*': ", "", why)
      abort("%s could not be %s: %s", label, verb, why, env = env)
    })
}

# Whether `bytes` begin with the bytes `magic`.
starts_with_bytes <- function(bytes, magic) {
  length(bytes) >= length(magic) && all(bytes[seq_along(magic)] == magic)
}

looks_like_gzip <- function(bytes) starts_with_bytes(bytes, as.raw(c(0x1f, 0x8b)))

# A zip archive's first local file header (MSigDB and other sites offer
# their collections zipped).
looks_like_zip <- function(bytes) starts_with_bytes(bytes, as.raw(c(0x50, 0x4b, 0x03, 0x04)))

# bzip2 ("BZh", the block size, then the first block's magic number) or xz.
looks_like_bzip2_or_xz <- function(bytes) {
  bzip2 <- starts_with_bytes(bytes, charToRaw("BZh")) && length(bytes) >= 10L &&
    bytes[[4L]] >= charToRaw("1") && bytes[[4L]] <= charToRaw("9") &&
    all(bytes[5:10] == as.raw(c(0x31, 0x41, 0x59, 0x26, 0x53, 0x59)))
  bzip2 || starts_with_bytes(bytes, as.raw(c(0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00)))
}

# "UTF-16LE" or "UTF-16BE" when `bytes` start with that byte-order mark.
utf16_of_bom <- function(bytes) {
  if (length(bytes) < 2L) return(NULL)
  if (bytes[[1L]] == as.raw(0xff) && bytes[[2L]] == as.raw(0xfe)) return("UTF-16LE")
  if (bytes[[1L]] == as.raw(0xfe) && bytes[[2L]] == as.raw(0xff)) return("UTF-16BE")
  NULL
}
