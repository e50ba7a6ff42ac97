# A permutation test's p-value of 0 counts in the scores as the smallest
# non-zero p-value of its result, never as the smallest double.

test_that("p-values of 0 count as their result's resolution in the scores", {
  path <- fixture("gseapy_prerank_zero_p.csv")
  expect_message(ac <- annotationClusters(path),
                 paste("2 terms of the result have a p-value of 0: in the scores they count",
                       "as 1e-04, the smallest non-zero p-value of that result."),
                 class = "velloria_message", fixed = TRUE)
  # apoptosis (1e-4, 1e-4, 1e-2) and translation (1e-3, 1e-4, 1e-3)
  expect_equal(ac$score, c(10 / 3, 10 / 3))
  # the terms keep the p-values as read
  expect_identical(ac$terms$pValue[match(c("GO:0006915", "GO:0002181"), ac$terms$id)], c(0, 0))
  # with several results, each zero takes its own result's resolution
  expect_message(both <- annotationClusters(list(zero = path, hand = hand_result())),
                 "2 terms of result \"zero\" have a p-value of 0", class = "velloria_message")
  expect_equal(unname(both$scores[, "zero"]), c(10 / 3, 10 / 3))
  expect_equal(unname(both$scores[, "hand"]), c(5, 4))
  expect_true(all(both$score < 10))
  # a result of zeros only has no resolution to stand for them
  e <- tryCatch(annotationClusters(hand_result(p = rep(0, 7))), error = identity)
  expect_s3_class(e, "velloria_error")
  expect_match(conditionMessage(e), "Every p-value of the result is 0", fixed = TRUE)
  expect_identical(as.character(conditionCall(e)[[1]]), "annotationClusters")
})
