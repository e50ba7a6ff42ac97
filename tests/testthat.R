library(testthat)
library(velloria)

test_check("velloria")
