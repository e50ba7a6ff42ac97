# Objects that R's own functions refuse to build, but that readRDS() of a
# damaged or crafted file delivers, and a way to run code that might crash R.

# A 7 x 3 double matrix whose dim attribute claims `dim` instead, made by
# patching the serialized bytes (R refuses such a dim through `dim<-`).
damaged_matrix <- function(dim, storage = "double") {
  x <- matrix(c(1, 0, 1, 1, 0, 0, 1,  0, 1, 1, 0, 0, 1, 1,  1, 1, 0, 0, 1, 0, 1),
              7, 3)
  storage.mode(x) <- storage
  bytes <- serialize(x, NULL, xdr = TRUE)
  claimed <- writeBin(as.integer(c(7, 3)), raw(), endian = "big")
  at <- which(vapply(seq_len(length(bytes) - 7L), function(i) {
    identical(bytes[i:(i + 7L)], claimed)
  }, TRUE))
  stopifnot(length(at) == 1L)
  bytes[at:(at + 7L)] <- writeBin(as.integer(dim), raw(), endian = "big")
  unserialize(bytes)
}

# Runs `code` (a character vector of R lines) in a fresh R process that sees
# the same libraries, so that a crash shows as a non-zero exit status instead
# of ending the test run.  Returns the status and the printed lines.
# `address_space` (kB, through the shell's ulimit) makes large allocations
# fail.
run_in_fresh_r <- function(code, address_space = NULL) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c("suppressPackageStartupMessages(library(velloria))", code), script)
  libs <- paste(.libPaths(), collapse = .Platform$path.sep)
  program <- file.path(R.home("bin"), "Rscript")
  args <- c("--vanilla", shQuote(script))
  if (!is.null(address_space)) {
    args <- c("-c", shQuote(sprintf("ulimit -v %d && exec %s %s", address_space,
                                    shQuote(program), paste(args, collapse = " "))))
    program <- "sh"
  }
  output <- suppressWarnings(system2(
    program, args, stdout = TRUE, stderr = TRUE, env = paste0("R_LIBS=", shQuote(libs))
  ))
  list(status = attr(output, "status") %||% 0L, output = as.character(output))
}

`%||%` <- function(x, y) if (is.null(x)) y else x
