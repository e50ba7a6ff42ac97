# Interrupting a call in a child R process, for the tests of interrupts.

# Runs `setup` and then `call` in a child R; interrupts the call half a
# second after it starts; then evaluates `after` in the child; returns what
# the child reported ("interrupted" or "finished", and the value of `after`),
# or "no answer" when it did not answer within `patience` seconds (the call
# was not stopped, or `after` hung).
interrupt_child <- function(setup, call, patience = 20,
                            after = "setKappa(list(a = c('x', 'y'), b = c('x', 'y')), threads = 2)[1, 2]") {
  dir <- tempfile("interrupt")
  dir.create(dir)
  status <- file.path(dir, "status")
  script <- file.path(dir, "child.R")
  writeLines(c(
    sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")),
    "suppressPackageStartupMessages(library(velloria))",
    setup,
    sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(status)),
    sprintf("outcome <- tryCatch({ %s; 'finished' }, interrupt = function(e) 'interrupted')", call),
    sprintf("after <- { %s }", after),
    sprintf("cat(outcome, after, '\\n', file = %s, append = TRUE)", deparse(status))
  ), script)
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
          wait = FALSE, stdout = FALSE, stderr = FALSE)
  read_status <- function() if (file.exists(status)) readLines(status, warn = FALSE) else character(0)
  wait_for <- function(lines, seconds) {
    deadline <- Sys.time() + seconds
    while (length(read_status()) < lines && Sys.time() < deadline) Sys.sleep(0.05)
    read_status()
  }
  started <- wait_for(1, 120)
  if (length(started) < 1) return("did not start")
  pid <- as.integer(started[[1]])
  on.exit(tools::pskill(pid, tools::SIGKILL), add = TRUE)
  Sys.sleep(0.5)
  tools::pskill(pid, tools::SIGINT)
  answer <- wait_for(2, patience)
  if (length(answer) < 2) "no answer" else trimws(answer[[2]])
}
