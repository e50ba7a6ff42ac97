# The browser tests (test-report_annotation-browser.R) open pages in Debian's headless
# chromium, driven by tools/browser/drive.js (puppeteer-core), which the
# set-up installs (make deps: chromium as root, npm ci in tools/browser).
# Where any part is missing they skip and say which.

repository_root <- function() {
  normalizePath(file.path(testthat::test_path(), "..", ".."), mustWork = FALSE)
}

# Why the browser tests cannot run here, or NULL when they can.
browser_missing <- function() {
  # the sanitizer and valgrind runs preload their libraries into R, which
  # would pass them on to node and chromium
  if (grepl("asan|ubsan|vgpreload", Sys.getenv("LD_PRELOAD"))) {
    return("this run preloads a sanitizer or valgrind (LD_PRELOAD), which the browser must not inherit")
  }
  browser_dir <- file.path(repository_root(), "tools", "browser")
  if (!file.exists(file.path(browser_dir, "drive.js"))) {
    return("tools/browser/drive.js is not there (the tests run outside the repository)")
  }
  if (!nzchar(Sys.which("node"))) return("node is not installed")
  if (!dir.exists(file.path(browser_dir, "node_modules", "puppeteer-core"))) {
    return("puppeteer-core is not installed in tools/browser (make deps runs npm ci there)")
  }
  if (!file.exists("/usr/bin/chromium")) {
    return("/usr/bin/chromium is not installed (make deps installs Debian's chromium as root)")
  }
  if (!requireNamespace("igraph", quietly = TRUE)) return("igraph is not installed")
  NULL
}

skip_without_browser <- function() {
  missing <- browser_missing()
  if (!is.null(missing)) testthat::skip(paste("browser tests skipped:", missing))
}

# Opens `page` in chromium, runs `script` (the body of an async function) in
# it once it is drawn, and returns what the driver saw: ready, readyTime,
# pageErrors, consoleErrors, blockedRequests, scriptError and result (the
# script's value, simplified to vectors). With VELLORIA_SCREENSHOTS set to
# a folder, a screenshot named `shot` is written there after the script.
# With `firefox` (the path of Firefox) the page opens in Firefox instead;
# with `downloads` (a folder) the files the page saves go there, and the
# driver waits until `expect_downloads` of them are saved.
in_browser <- function(page, script = "return null;", shot = NULL, width = 1500,
                       height = 1000, firefox = NULL, downloads = NULL, expect_downloads = 0L) {
  script_file <- tempfile(fileext = ".js")
  out_file <- tempfile(fileext = ".json")
  on.exit(unlink(c(script_file, out_file)))
  writeLines(script, script_file, useBytes = TRUE)
  args <- c(file.path(repository_root(), "tools", "browser", "drive.js"),
            "--page", page, "--out", out_file, "--script", script_file,
            "--width", width, "--height", height, if (!is.null(firefox)) c("--firefox", firefox),
            if (!is.null(downloads)) c("--downloads", downloads, "--expect-downloads", expect_downloads))
  folder <- Sys.getenv("VELLORIA_SCREENSHOTS")
  if (!is.null(shot) && nzchar(folder)) {
    dir.create(folder, showWarnings = FALSE, recursive = TRUE)
    args <- c(args, "--screenshot", file.path(folder, paste0(shot, ".png")))
  }
  log <- suppressWarnings(system2("node", shQuote(args), stdout = TRUE, stderr = TRUE))
  if (!file.exists(out_file)) stop("the browser driver failed:\n", paste(log, collapse = "\n"))
  jsonlite::fromJSON(out_file, simplifyVector = TRUE, simplifyDataFrame = FALSE,
                     simplifyMatrix = FALSE)
}

# The page opened cleanly: drawn, no error or warning, no request off the disk.
expect_clean_page <- function(seen) {
  expect_true(seen$ready)
  expect_null(seen$scriptError)
  expect_length(seen$pageErrors, 0L)
  expect_length(seen$consoleErrors, 0L)
  expect_length(seen$consoleWarnings, 0L)
  expect_length(seen$blockedRequests, 0L)
}

# A report of `x` in a temporary file, removed when the calling test ends.
report_file <- function(x, ..., env = parent.frame()) {
  file <- tempfile(fileext = ".html")
  withr::defer(unlink(file), envir = env)
  annotationReport(x, file = file, open = FALSE, ...)
  file
}
