# The state of R's random number generator, and a function that puts it
# back (for on.exit()): the stream as it was, or, in a session that had
# none, none again, with the generator's kinds as they were.
keep_random_state <- function() {
  global <- globalenv()
  had_seed <- exists(".Random.seed", envir = global, inherits = FALSE)
  old_seed <- if (had_seed) get(".Random.seed", envir = global, inherits = FALSE)
  old_kind <- RNGkind()
  function() {
    if (had_seed) {
      assign(".Random.seed", old_seed, envir = global)
    } else {
      suppressWarnings(RNGkind(old_kind[[1L]], old_kind[[2L]], old_kind[[3L]]))
      if (exists(".Random.seed", envir = global, inherits = FALSE)) {
        rm(".Random.seed", envir = global)
      }
    }
  }
}
