# Kappa between gene sets.

test_that("set kappa is the column kappa of the incidence, over the chosen universe", {
  sets <- list(a = c("x", "y"), b = c("y", "z"), c = c("x", "y", "w"))
  expect_identical(setKappa(sets), colKappa(incidenceMatrix(sets), 0L))
  expect_identical(setKappa(sets, minOverlap = 2), colKappa(incidenceMatrix(sets), 2L))
  # a and b over {x, y, z}: one gene in common, none lacked by both
  two <- sets[1:2]
  expect_equal(setKappa(two)["a", "b"], -0.5)
  # a gene that both lack raises the agreement: kappa 0 over {x, y, z, w}
  expect_equal(setKappa(two, universe = c("x", "y", "z", "w"))["a", "b"], 0)
  expect_identical(setKappa(two, minOverlap = 2)["a", "b"], NA_real_)
})

test_that("minOverlap must be a single whole number >= 0", {
  sets <- list(a = "x", b = "y")
  for (bad in list(-1, 1.5, NA, "2", c(1, 2), NULL)) {
    expect_error(setKappa(sets, minOverlap = bad), "`minOverlap` must be a single whole number >= 0")
  }
})
