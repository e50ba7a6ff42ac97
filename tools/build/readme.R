# Knits README.Rmd into README.md, running its examples against the
# installed velloria (`make docs` installs the package first), and writes
# the pictures its examples draw (man/figures/map.png) into `figures`:
#   Rscript tools/build/readme.R [README.Rmd [output [figures]]]
# tests/testthat/test-across-readme.R knits it the same way into temporary files
# and fails when README.md differs.
args <- commandArgs(trailingOnly = TRUE)
input <- if (length(args) >= 1L) args[[1L]] else "README.Rmd"
output <- if (length(args) >= 2L) args[[2L]] else sub("\\.Rmd$", ".md", input)
figures <- if (length(args) >= 3L) args[[3L]] else file.path(dirname(input), "man", "figures")
# Sorting as on every other machine: the README must not depend on the locale.
invisible(Sys.setlocale("LC_COLLATE", "C"))
# knitr writes what it has when a chunk fails: the output is replaced only
# once the whole README has knitted.
knitted <- tempfile(fileext = ".md")
readme <- new.env()
readme$readme_figures <- normalizePath(figures, mustWork = TRUE)
invisible(knitr::knit(input, knitted, quiet = TRUE, envir = readme))
if (!file.copy(knitted, output, overwrite = TRUE)) stop("cannot write ", output)
