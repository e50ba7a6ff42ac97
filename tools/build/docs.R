# Regenerates man/ and NAMESPACE from the roxygen comments (`make docs`).
# The documentation needs the R functions and the example data, not the
# compiled code: loading the R sources and data/ as they are spares a build.
load_sources_and_data <- function(path) {
  env <- roxygen2::load_source(path)
  for (file in list.files(file.path(path, "data"), pattern = "\\.rda$", full.names = TRUE)) {
    load(file, envir = env)
  }
  env
}
suppressPackageStartupMessages(roxygen2::roxygenise(load_code = load_sources_and_data))
