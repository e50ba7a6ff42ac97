# Every routine, every argument replaced in turn by a hostile value: each call
# must return or raise an R error with a message, never crash, and never
# change the objects it was handed.

hostile_values <- list(
  "NULL" = NULL, "NA" = NA, NA_integer = NA_integer_, NA_real = NA_real_,
  NA_character = NA_character_, character = "a", list = list(1, 2),
  data.frame = data.frame(a = 1:2), fun = function(x) x, env = new.env(),
  complex = 1i, raw = as.raw(1), logical0 = logical(0), integer0 = integer(0),
  double0 = numeric(0), character0 = character(0), huge = 1e300, "Inf" = Inf,
  minus_Inf = -Inf, "NaN" = NaN, negative = -1, negative_frac = -2.5,
  two31 = 2^31, two32 = 2^32, array3 = array(0, c(2, 2, 2)),
  chr_matrix = matrix("a", 2, 2), list_matrix = matrix(list(1, 2, 3, 4), 2, 2)
)

# Three gene sets over four genes in compressed form: {1, 2}, {2}, {}.
compressed_sets <- list(p = c(0L, 2L, 3L, 3L), i = c(0L, 1L, 1L), n_genes = 4L,
                        names = c("a", "b", "c"), named = TRUE)

valid_arguments <- list(
  `_velloria_colKappa` = list(diag(3), 1L),
  `_velloria_rowKappa` = list(diag(3), 1L),
  `_velloria_colKappaSimp` = list(diag(3), 1L),
  `_velloria_cossimVec` = list(c(1, 2, NA), c(2, 1, 3), TRUE),
  `_velloria_empval` = list(c(0, 1, 5), c(3, 1, 2)),
  `_velloria_davidClustering_kappa` = list(matrix(0.5, 3, 3), 0.35, 2, 0.5, 1L),
  `_velloria_colKappa_threads` = list(diag(3), 1L, 2L, FALSE),
  `_velloria_rowKappa_threads` = list(diag(3), 1L, 2L, FALSE),
  `_velloria_colKappaSimp_threads` = list(diag(3), 1L, 2L, FALSE),
  `_velloria_compress_sets` = list(c(1L, 1L, 2L), c(1L, 3L, 3L), 2L, 3L),
  `_velloria_setKappa_sets` = list(compressed_sets, 0L, 2L, FALSE),
  `_velloria_kappaLinks_sets` = list(compressed_sets, NULL, 0L, 0L, 0.35, 0L, 2L, FALSE),
  `_velloria_clusterSets_links` = list(compressed_sets, 0.1, 0L, 2, 0.5, 1L, 2L, FALSE),
  `_velloria_cluster_links` = list(3L, c(1L, 2L), c(2L, 3L), 2, 0.5, 1L, 2L, FALSE),
  `_velloria_compress_list` = list(list(a = c("x", "y"), b = "y", c = NULL), c("y", "x")),
  `_velloria_davidClustering_kappa_threads` = list(matrix(0.5, 3, 3), 0.35, 2, 0.5, 1L, 2L, FALSE)
)

call_routine <- function(name, args) {
  routine <- get(name, envir = asNamespace("velloria"))  # carries the arity
  tryCatch(
    withCallingHandlers(list(value = do.call(.Call, c(list(routine), args))),
                        warning = function(w) invokeRestart("muffleWarning")),
    error = function(e) list(error = conditionMessage(e))
  )
}

test_that("hostile arguments give a value or an R error, inputs unchanged", {
  registered <- names(getDLLRegisteredRoutines("velloria")$.Call)
  tried <- 0L
  for (name in intersect(names(valid_arguments), registered)) {
    args <- valid_arguments[[name]]
    for (position in seq_along(args)) {
      for (label in names(hostile_values)) {
        trial <- args
        trial[position] <- list(hostile_values[[label]])
        snapshot <- serialize(trial, NULL)
        outcome <- call_routine(name, trial)
        tried <- tried + 1L
        info <- paste(name, "argument", position, "=", label)
        if ("error" %in% names(outcome)) {
          expect_true(is.character(outcome$error) && nzchar(outcome$error), info = info)
        } else {
          expect_false(is.null(outcome$value), info = info)
        }
        expect_identical(serialize(trial, NULL), snapshot, info = info)
      }
    }
  }
  expect_gt(tried, 0L)
})

test_that("too few or too many arguments are refused by R", {
  for (name in names(getDLLRegisteredRoutines("velloria")$.Call)) {
    args <- valid_arguments[[name]]
    for (wrong in list(args[-1], c(args, 1))) {
      expect_match(call_routine(name, wrong)$error, "Incorrect number of arguments",
                   info = name)
    }
  }
})

test_that("an R error inside a coercion releases what the call held", {
  # Under warn = 2 the coercion of the complex argument fails with an R
  # error while the first argument's coerced copy is held; that copy must be
  # released, not kept alive for the rest of the session.
  big <- seq_len(1e6) %% 7L
  live_cells <- function() { gc(); sum(gc()[, "used"]) }
  op <- options(warn = 2)
  on.exit(options(op), add = TRUE)
  calls <- list(
    function() empval(big, c(1 + 1i, 2)),
    function() cossimVec(big, c(1 + 1i, 2), TRUE)
  )
  for (call in calls) {
    expect_error(call(), "imaginary parts discarded")
    before <- live_cells()
    for (i in 1:10) try(call(), silent = TRUE)
    expect_lt(live_cells() - before, 5e5)  # one leaked copy is 1e6 cells
  }
})
