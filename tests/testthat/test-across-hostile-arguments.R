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
  `_velloria_dc_kappaRowSeeds` = list(matrix(0.5, 3, 3), 0.35, 2),
  `_velloria_dc_uniqueSeeds` = list(list(c(2L, 0L), 1L)),
  `_velloria_dc_mergeSeeds` = list(list(1:2, 2:3), 0.5, 1L),
  `_velloria_kappaMatrix` = list(diag(3), 1L, TRUE, 2L, FALSE),
  `_velloria_simpleKappaMatrix` = list(diag(3), 1L, 2L, FALSE),
  `_velloria_compressPairs` = list(c(1L, 1L, 2L), c(1L, 3L, 3L), 2L, 3L),
  `_velloria_setKappa` = list(compressed_sets, 0L, 2L, FALSE),
  `_velloria_kappaLinks` = list(compressed_sets, NULL, 0L, 0L, 0.35, 0L, "auto", 2L, FALSE),
  `_velloria_similarityMeasures` = list(),
  `_velloria_setSimilarity` = list(compressed_sets, "combined", 0.5, 0L, 2L, FALSE),
  `_velloria_similarityLinks` = list(compressed_sets, NULL, 0L, 0L, "jaccard", 0.25, 0.5, 0L, 2L, FALSE),
  `_velloria_clusterSets` = list(compressed_sets, 0.1, 0L, 2, 0.5, 1L, "members", "auto", 2L, FALSE),
  `_velloria_clusterLinks` = list(3L, c(1L, 2L), c(2L, 3L), 2, 0.5, 1L, "members", 2L, FALSE),
  `_velloria_compressList` = list(list(a = c("x", "y"), b = "y", c = NULL), c("y", "x")),
  # "a\tb\n" compressed by gzip
  `_velloria_inflateGzip` = list(as.raw(c(0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                                          0x4b, 0xe4, 0x4c, 0xe2, 0x02, 0x00, 0xce, 0x94, 0x11, 0x1a,
                                          0x04, 0x00, 0x00, 0x00))),
  `_velloria_clusterKappa` = list(matrix(0.5, 3, 3), 0.35, 2, 0.5, 1L, "members", 2L, FALSE),
  `_velloria_averageLinkage` = list(c(0.3, 0.5, 0.4), 3L, 0.45, FALSE),
  `_velloria_agreementClusters` = list(compressed_sets, "kappa", 0.5, 0.3, 2L, FALSE),
  # an ontology of three terms: 1 and 2 below 3
  `_velloria_ontologyCycle` = list(c(0L, 1L, 2L, 2L), c(2L, 2L)),
  `_velloria_ontologyCounts` = list(c(0L, 1L, 2L, 2L), c(2L, 2L), c(1L, 2L, 2L), c(1L, 2L, 1L), 2L, TRUE),
  `_velloria_semanticMatrix` = list(c(0L, 1L, 2L, 2L), c(2L, 2L), c(0L, 0L), c(1L, 2L, 3L), "wang",
                                    c(0.5, 0.5, 0), 1, 0.8, 2:1, c("x", "y", "z"), 2L, FALSE),
  `_velloria_semanticLinks` = list(c(0L, 1L, 2L, 2L), c(2L, 2L), c(0L, 0L), c(1L, 2L, 3L), "lin",
                                   c(0.5, 0.5, 0), 1, 0.8, NULL, 0.3, 2L, FALSE)
)

# The valid arguments of a registered routine; a routine missing from the
# table above fails the test by name rather than going untried.
arguments_of <- function(name) {
  args <- valid_arguments[[name]]
  if (is.null(args)) fail(paste("no valid arguments listed for", name))
  args
}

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
  expect_setequal(names(valid_arguments), registered)
  tried <- 0L
  for (name in registered) {
    args <- arguments_of(name)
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
    args <- arguments_of(name)
    if (is.null(args)) next
    # a routine without arguments has none to leave out
    fewer <- if (length(args) > 0L) list(args[-1])
    for (wrong in c(fewer, list(c(args, 1)))) {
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

test_that("a matrix whose dim claims more cells than it holds is refused", {
  # R cannot build one, but readRDS() of a damaged file hands it over; the
  # routines must refuse it before reading a single cell.
  message <- function(rows, cols) {
    sprintf("Damaged matrix: its dim attribute claims %s x %s cells, but it holds 21 values.",
            rows, cols)
  }
  damaged <- list(
    list(c(10000000L, 100L), message("10000000", 100)),
    list(c(100000L, 100000L), message("100000", "100000")),  # square, for the clustering
    list(c(-7L, -3L), message(-7, -3)),                   # the product is right
    list(c(NA, 3L), message("NA", 3)),
    list(c(3L, 7L), NULL)                                 # a sound 3 x 7 matrix
  )
  routines <- list(
    colKappa = function(x) colKappa(x), rowKappa = function(x) rowKappa(x),
    colKappaSimp = function(x) colKappaSimp(x),
    davidClustering_kappa = function(x) davidClustering_kappa(x, 0.35, 0, 0.5, 1)
  )
  for (case in damaged) {
    for (storage in c("double", "integer", "logical")) {
      x <- damaged_matrix(case[[1]], storage)
      for (name in names(routines)) {
        info <- paste(name, storage, toString(case[[1]]))
        e <- condition_of(routines[[name]](x))
        if (is.null(case[[2]])) {
          # only the square check may refuse the sound matrix
          expect_true(is.null(e) || grepl("square", conditionMessage(e)), info = info)
        } else {
          expect_identical(conditionMessage(e), case[[2]], info = info)
          expect_s3_class(e, "Rcpp::not_compatible")
        }
      }
    }
  }
})

test_that("an argument that cannot be materialised releases what the call held", {
  # A compact sequence holds no memory until its values are read; this one
  # would need 32 PB, so reading it fails with R's allocation error while
  # the call holds its first argument (a fresh object, or a coerced copy).
  # Under a vector heap limit R refuses it before asking the C library
  # (which a sanitizer would stop at such a size).
  huge <- seq_len(4e15)
  live_cells <- function() { gc(); sum(gc()[, "used"]) }
  limit <- mem.maxVSize()
  on.exit(mem.maxVSize(limit), add = TRUE)
  mem.maxVSize(ceiling(sum(gc()[, "(Mb)"])) + 1000)
  calls <- list(
    empval_copy = function() empval(seq_len(1e6) %% 7L, huge),
    empval_fresh = function() empval(stats::runif(1e6), huge),
    cossimVec_fresh = function() cossimVec(stats::runif(1e6), huge, TRUE),
    cossimVec_ints = function() cossimVec(seq_len(1e6) %% 7L, huge, TRUE),
    cossimVec_flag = function() cossimVec(stats::runif(1e6), stats::runif(1e6), huge)
  )
  for (name in names(calls)) {
    expect_error(calls[[name]](), "vector memory exhausted", info = name)
    before <- live_cells()
    for (i in 1:5) try(calls[[name]](), silent = TRUE)
    expect_lt(live_cells() - before, 5e5, label = name)  # one leak is 1e6 cells
  }
})
