# Checks a table of failing calls of `fun`: each case holds the arguments,
# then the expected message, then the first class of the condition.
expect_failures <- function(fun, cases) {
  for (case in cases) {
    k <- length(case)
    e <- condition_of(do.call(fun, case[seq_len(k - 2)]))
    expect_identical(conditionMessage(e), case[[k - 1]], info = deparse(case))
    expect_identical(class(e)[1], case[[k]], info = deparse(case))
  }
}

# Integer and logical copies of the double matrix `x` give the same result
# as `x` itself, and no input is changed by the calls.
expect_storage_modes_agree <- function(fun, x, ...) {
  xi <- x
  storage.mode(xi) <- "integer"
  xl <- x
  storage.mode(xl) <- "logical"
  snapshot <- serialize(list(x, xi, xl), NULL)
  want <- fun(x, ...)
  expect_identical(fun(xi, ...), want)
  expect_identical(fun(xl, ...), want)
  expect_identical(serialize(list(x, xi, xl), NULL), snapshot)
}

# Checks a table of calls that must fail with an argument error: each case
# holds the quoted call, then a pattern of its message. The error must be
# of class velloria_error and carry the call as the user wrote it.
expect_user_errors <- function(cases, env = parent.frame()) {
  for (case in cases) {
    e <- tryCatch(eval(case[[1]], env), error = identity)
    info <- deparse(case[[1]])
    expect_identical(class(e), c("velloria_error", "error", "condition"), info = info)
    expect_match(conditionMessage(e), case[[2]], info = info)
    expect_identical(conditionCall(e), case[[1]], info = info)
  }
}
