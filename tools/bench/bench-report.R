# Benchmark of annotationReport(): the time to write the report in R, the
# size of the file (and how much of it is data), the time until the page is
# drawn in Debian's headless chromium (the mark the page sets once the map
# is drawn, from the start of navigation; the fastest of three openings, each
# in a new browser), and how long a step of zooming
# the map with the mouse wheel takes there (the mean frame time of 20
# steps), for
#   the bundled example (goEnrichment, 200 terms);
#   a 5,000-term made-up GO BP result (tools/shared/made-up-result.R, as the other
#     benchmarks make it), targets: written in under 2 s, ready in under 3 s;
#   every GO term (22,963, BP, MF and CC), each holding all its genes, with
#     random p-values, clustered with DAVID's defaults: it must open (a map
#     of more than 100,000 links would draw the strongest and say so).
# Run after `make install` (and `make deps`, which installs chromium and
# puppeteer-core):
#   Rscript tools/bench/bench-report.R [--data=DIR] [--keep=DIR]
# The GO tables come from the data folder (--data=DIR, else VELLORIA_DATA,
# else ../shared/data beside the repository); --keep=DIR keeps the reports.
suppressPackageStartupMessages(library(velloria))
options(width = 120)

tools_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                             value = TRUE)[1])))
source(file.path(tools_dir, "..", "shared", "data-folder.R"))
source(file.path(tools_dir, "..", "shared", "made-up-result.R"))
root <- file.path(tools_dir, "..", "..")
keep <- sub("^--keep=", "", grep("^--keep=", commandArgs(TRUE), value = TRUE))
folder <- if (length(keep)) keep[[1]] else tempfile("bench-report-")
dir.create(folder, showWarnings = FALSE, recursive = TRUE)

if (!requireNamespace("igraph", quietly = TRUE)) {
  cat("annotationReport() needs igraph: benchmark skipped\n")
  quit(status = 0)
}
driver <- file.path(tools_dir, "..", "browser", "drive.js")
browser_ready <- nzchar(Sys.which("node")) && file.exists("/usr/bin/chromium") &&
  dir.exists(file.path(tools_dir, "..", "browser", "node_modules", "puppeteer-core"))
if (!browser_ready) {
  cat("chromium, node or puppeteer-core (tools/browser) missing: times in the browser skipped\n")
}

# In the page once it is drawn: 20 turns of the mouse wheel on the map, 10
# in and 10 out, as a user zooms, one frame each; the mean time per step.
interaction_script <- '
  const r = window.velloriaReport;
  const cy = r.cy();
  const canvas = cy.container().querySelector("canvas");
  const box = canvas.getBoundingClientRect();
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  await frame();
  const start = performance.now();
  for (let i = 0; i < 20; i++) {
    canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: i < 10 ? -60 : 60, bubbles: true,
      cancelable: true, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 }));
    await frame();
  }
  const step = (performance.now() - start) / 20;
  return { step, counts: r.counts() };'

# Opens `page` in chromium and returns the ready time and the step time (ms).
in_chromium <- function(page) {
  script <- tempfile(fileext = ".js")
  out <- tempfile(fileext = ".json")
  on.exit(unlink(c(script, out)))
  writeLines(interaction_script, script)
  system2("node", shQuote(c(driver, "--page", page, "--out", out, "--script", script,
                            "--timeout", "300000")), stdout = FALSE, stderr = FALSE)
  if (!file.exists(out)) return(NULL)
  jsonlite::fromJSON(out)
}

rows <- list()
bench <- function(label, ac, target_write = NA, target_ready = NA) {
  file <- file.path(folder, paste0(gsub("[^a-z0-9]+", "-", tolower(label)), ".html"))
  gc()
  layout <- system.time(velloria:::map_model(ac, 12L, "cluster", TRUE, 1))[["elapsed"]]
  write <- system.time(annotationReport(ac, file = file, open = FALSE))[["elapsed"]]
  size <- file.size(file)
  data_size <- nchar(velloria:::report_json(velloria:::report_data(ac, NULL)), type = "bytes")
  # three openings: on a shared machine the fastest says what the page costs
  opened <- if (browser_ready) lapply(1:3, function(i) in_chromium(file)) else list(NULL)
  good <- Filter(function(seen) !is.null(seen) && isTRUE(seen$ready), opened)
  ready <- if (length(good)) min(vapply(good, `[[`, 0, "readyTime")) else NA
  slowest <- if (length(good)) max(vapply(good, `[[`, 0, "readyTime")) else NA
  step <- if (length(good)) min(vapply(good, function(seen) seen$result$step, 0)) else NA
  errors <- if (!length(good)) NA else sum(vapply(good, function(seen)
    length(seen$pageErrors) + length(seen$blockedRequests), 0L))
  met <- function(value, target) {
    if (is.na(target)) "" else if (is.na(value)) " (target: not measured)" else
      sprintf(" (target < %g s: %s)", target, if (value < target) "met" else "NOT MET")
  }
  cat(sprintf(paste0("%s: %d terms, %d links, %d genes, %d clusters\n",
                     "  written in %.2f s%s, of which the layout %.2f s\n",
                     "  file %.1f MB, of which data %.1f MB (%.0f bytes per term, link and ",
                     "term-gene pair)\n",
                     "  ready in chromium after %.2f s%s (slowest of 3 openings %.2f s); a step ",
                     "of the mouse wheel %.1f ms; errors and requests: %s\n"),
              label, nrow(ac$terms), nrow(ac$links), length(unique(unlist(ac$terms$genes))),
              length(ac$clusters), write, met(write, target_write), layout, size / 1e6,
              data_size / 1e6,
              data_size / (nrow(ac$terms) + nrow(ac$links) + sum(lengths(ac$terms$genes))),
              ready / 1000, met(ready / 1000, target_ready), slowest / 1000, step,
              format(errors)))
  rows[[label]] <<- data.frame(result = label, terms = nrow(ac$terms), links = nrow(ac$links),
                               write_s = write, layout_s = layout, size_MB = size / 1e6,
                               ready_s = ready / 1000, step_ms = step)
}

cat(sprintf("%s cores, load %s\n\n", parallel::detectCores(),
            tryCatch(strsplit(readLines("/proc/loadavg"), " ")[[1]][[1]], error = function(e) "?")))

example <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                          genes = goGenes)
bench("Bundled example", annotationClusters(example))

bp <- data_file("go_bp_human.tsv.gz", root)
if (!is.null(bp)) {
  set.seed(11)
  made <- made_up_go_result(bp)
  table <- data.frame(id = made$ids, name = made$term_names, pValue = made$p)
  table$genes <- made$genes
  result <- readEnrichment(table, id = "id", description = "name", pValue = "pValue",
                           genes = "genes")
  bench("5,000 GO BP terms", annotationClusters(result), target_write = 2, target_ready = 3)
  rm(made, table, result)
} else {
  cat("go_bp_human.tsv.gz not found in the data folder: the 5,000-term report skipped\n")
}

all_go <- data_file("go_all_human.tsv.gz", root)
if (!is.null(all_go)) {
  go <- utils::read.delim(all_go, colClasses = "character", quote = "")
  ids <- unique(go$term_id)
  set.seed(12)
  table <- data.frame(id = ids, name = go$term_name[match(ids, go$term_id)],
                      pValue = sort(10^-stats::rexp(length(ids), rate = 0.4)))
  table$genes <- unname(split(go$gene_symbol, factor(go$term_id, levels = ids)))
  rm(go)
  result <- readEnrichment(table, id = "id", description = "name", pValue = "pValue",
                           genes = "genes")
  clustering <- system.time(ac <- annotationClusters(result))[["elapsed"]]
  cat(sprintf("\n(every GO term clustered in %.1f s)\n", clustering))
  bench("All GO terms", ac)
} else {
  cat("go_all_human.tsv.gz not found in the data folder: the all-GO report skipped\n")
}

cat("\n")
print(format(do.call(rbind, unname(rows)), digits = 3), row.names = FALSE)
if (length(keep)) cat(sprintf("\nReports kept in %s\n", normalizePath(folder)))
