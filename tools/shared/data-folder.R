# The data folder of the benchmarks and data scripts (GO tables such as
# go_bp_human.tsv.gz), for the tools/ scripts that source this file:
#   --data=DIR on the script's command line, else
#   the environment variable VELLORIA_DATA, else
#   ../shared/data beside the repository (`root` is the repository root).
# A folder given as --data= is put into VELLORIA_DATA, so that the child
# processes a benchmark starts read the same folder.
data_folder <- function(root) {
  arg <- grep("^--data=", commandArgs(trailingOnly = TRUE), value = TRUE)
  if (length(arg) > 0) Sys.setenv(VELLORIA_DATA = sub("^--data=", "", arg[[1]]))
  folder <- Sys.getenv("VELLORIA_DATA")
  if (!nzchar(folder)) folder <- file.path(root, "..", "shared", "data")
  folder
}

# The path of `file` in the data folder, or NULL when it is not there.
data_file <- function(file, root) {
  path <- file.path(data_folder(root), file)
  if (file.exists(path)) normalizePath(path) else NULL
}

# The script's arguments without --data=.
script_args <- function() {
  grep("^--data=", commandArgs(trailingOnly = TRUE), value = TRUE, invert = TRUE)
}

# The path of `file` in the data folder; when it is not there, says that
# `what` (a benchmark) is skipped and ends the script with success.
data_file_or_skip <- function(file, what, root) {
  found <- data_file(file, root)
  if (is.null(found)) {
    message(file, " not found in ", data_folder(root), ": ", what, " skipped")
    quit(status = 0)
  }
  found
}
