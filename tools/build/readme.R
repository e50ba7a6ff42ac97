# Knits README.Rmd into README.md, running its examples against the
# installed velloria (`make docs` installs the package first):
#   Rscript tools/build/readme.R [README.Rmd [output]]
# tests/testthat/test-across-readme.R knits it the same way into a temporary file
# and fails when README.md differs.
args <- commandArgs(trailingOnly = TRUE)
input <- if (length(args) >= 1L) args[[1L]] else "README.Rmd"
output <- if (length(args) >= 2L) args[[2L]] else sub("\\.Rmd$", ".md", input)
# Sorting as on every other machine: the README must not depend on the locale.
invisible(Sys.setlocale("LC_COLLATE", "C"))
# knitr writes what it has when a chunk fails: the output is replaced only
# once the whole README has knitted.
knitted <- tempfile(fileext = ".md")
invisible(knitr::knit(input, knitted, quiet = TRUE, envir = new.env()))
if (!file.copy(knitted, output, overwrite = TRUE)) stop("cannot write ", output)
