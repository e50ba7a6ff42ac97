#' velloria's command line, for pipelines
#'
#' `velloriaMain()` runs velloria as a command-line tool, as workflow
#' engines (Snakemake, Nextflow) and scripts in other languages call it: on
#' files, with options named as the arguments of the R functions, results
#' written where they are asked for, messages and errors on standard error,
#' and an exit status that says how it went. The package installs it as
#' the script `exec/velloria`
#' (`system.file("exec", "velloria", package = "velloria")`, to be linked
#' into a folder on the `PATH`); `Rscript -e 'velloria::velloriaMain()' ARGS`
#' runs the same.
#'
#' @section Commands:
#' \describe{
#'   \item{`velloria chart --sets GMT [options] LIST...`}{DAVID's functional
#'     annotation chart ([functionalChart()]) of each gene list file
#'     against the collection of the GMT file. A gene list file holds gene
#'     identifiers separated by line breaks, spaces, tabs, commas or
#'     semicolons; lines that start with `#` are comments. Several lists
#'     give one chart each, named by their file name without its extension,
#'     or by `NAME=FILE`. Prints the chart in DAVID's layout (the file that
#'     [writeEnrichment()] writes, with a first column `List` for several
#'     lists), or as JSON; with `--out DIR`, writes its files into `DIR`
#'     instead.}
#'   \item{`velloria cluster [options] RESULT...`}{the annotation clusters
#'     ([annotationClusters()]) of enrichment results of any tool, read by
#'     [readEnrichment()]: several files are several conditions, clustered
#'     together and named as gene lists are. With `--sets GMT`, the files
#'     are gene lists instead: each is charted as by `chart`, and the charts
#'     clustered, as DAVID clusters a list. Prints the table of clusters
#'     (one row per cluster, as `summary()` gives it), or with `--table` the
#'     table of terms, nodes or edges; with `--out DIR`, writes its files
#'     into `DIR` instead.}
#'   \item{`velloria help [COMMAND]`}{the usage of velloria or of a command,
#'     as `--help` gives it.}
#' }
#'
#' Options take their value as `--name value` or `--name=value`; they are
#' the arguments of [readEnrichment()], [functionalChart()] and
#' [annotationClusters()] of the same names (`--kappaThreshold 0.35
#' --method metascape`), and a value `NULL` stands for R's `NULL` where the
#' argument takes it. `--universe` names a file of genes. `--help` lists the
#' options of each command.
#'
#' @section Outputs:
#' Without `--out`, the command prints one table on standard output:
#' tab-separated with a header line (`--format tsv`, the default; list
#' columns joined by `"/"`, numbers with all their digits, missing values
#' `NA`), or JSON (`--format json`: an array of rows, each an object, list
#' columns as arrays, missing values `null`; for several charts, an object
#' of such arrays by list). With `--out DIR` (created if needed) nothing is
#' printed; the files that `--write` names (a comma-separated list, by
#' default all of them) go into `DIR`, and `manifest.json` says what was
#' written, from what, and how many clusters and terms there are:
#' \describe{
#'   \item{`chart`}{`chart.txt` (for several lists `chart_<list>.txt`), in
#'     DAVID's layout, as [writeEnrichment()] writes it.}
#'   \item{`clusters`, `terms`}{`clusters.tsv`, one row per cluster
#'     (`summary()`), and `terms.tsv`, one row per cluster and term
#'     (`as.data.frame()`), or `.json` with `--format json`.}
#'   \item{`gmt`}{`clusters.gmt`: each cluster's genes, named by its
#'     representative ([asGeneSetCollection()]).}
#'   \item{`cytoscape`}{`cytoscape_nodes.tsv` and `cytoscape_edges.tsv`, the
#'     tables of [cytoscapeTables()].}
#'   \item{`report`}{`report.html`, the report of [annotationReport()]
#'     (which needs \pkg{igraph}: by default it is left out, with a warning,
#'     when igraph is not installed).}
#'   \item{`enrichmentmap`}{`enrichmentmap.txt` (for several results
#'     `enrichmentmap_<result>.txt`) and `enrichmentmap.gmt`, EnrichmentMap's
#'     generic files ([writeEnrichment()]).}
#' }
#' `chart` writes `chart` and `enrichmentmap`, by default `chart`;
#' `cluster` writes the others, by default all but `chart` (which it
#' writes, when asked, from gene lists).
#'
#' @section Exit status:
#' 0 on success; 1 when the work fails (an input that cannot be read, a
#' value that the R function refuses: the error says which, as in R); 2 for
#' a wrong command line (an unknown command or option, a missing or
#' malformed value), with a line pointing to `--help`; 130 when interrupted
#' (Ctrl-C, or SIGINT from a workflow engine). Messages and warnings
#' go to standard error, each prefixed by `velloria:`; the command never
#' asks anything.
#'
#' @param args The command line: a character vector of the command and its
#'   options, as [commandArgs()] gives them.
#' @param exit Whether to end the R process with the exit status (the
#'   default when R is not interactive, as under `Rscript`); otherwise the
#'   status is returned.
#' @return The exit status (0, 1, 2 or 130), invisibly, when `exit` is `FALSE`.
#' @seealso [annotationClusters()], [functionalChart()], [writeEnrichment()]
#' @examples
#' dir <- tempfile()
#' dir.create(dir)
#' result <- file.path(dir, "result.tsv")
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' res$genes <- vapply(res$genes, paste, "", collapse = "/")
#' write.table(res, result, sep = "\t", quote = FALSE, row.names = FALSE)
#'
#' # the table of clusters on standard output
#' velloriaMain(c("cluster", "--kappaThreshold", "0.4", result), exit = FALSE)
#' # every file into a folder
#' velloriaMain(c("cluster", "--out", file.path(dir, "out"), "--write", "clusters,gmt",
#'                result), exit = FALSE)
#' list.files(file.path(dir, "out"))
#' # a wrong option: status 2
#' velloriaMain(c("cluster", "--kappa", "0.4", result), exit = FALSE)
#' @export
velloriaMain <- function(args = commandArgs(TRUE), exit = !interactive()) {
  status <- run_command_line(as.character(args))
  if (isTRUE(exit)) quit(save = "no", status = status, runLast = FALSE)
  invisible(status)
}

# The options of the commands, one record each: `kind` says how the value
# reads ("text", "number" (or NULL), "file" (genes read from a file),
# "flag"); `to` names the function that takes it ("read": readEnrichment(),
# "chart": functionalChart(), "cluster": annotationClusters(), "cli": the
# command line itself); `commands` the commands that take it.
cli_options <- list(
  sets = list(kind = "text", to = "chart", commands = c("chart", "cluster"),
              help = "the collection: a GMT file (for cluster: the files are then gene lists)"),
  universe = list(kind = "file", to = "cluster", commands = c("chart", "cluster"),
                  help = "a file of genes: the population of a chart, or the genes kappa is counted over"),
  minCount = list(kind = "number", to = "chart", commands = c("chart", "cluster"),
                  help = "chart: the smallest count of a term shown; cluster: Metascape's least list genes"),
  easeThreshold = list(kind = "number", to = "chart", commands = c("chart", "cluster"),
                       help = "the largest EASE score of a term shown in a chart"),
  layout = list(kind = "text", to = "read", commands = "cluster",
                help = "the layout of the results (default: recognised)"),
  id = list(kind = "text", to = "read", commands = "cluster", help = "the column of term ids"),
  pValue = list(kind = "text", to = "read", commands = "cluster", help = "the column of p-values"),
  genes = list(kind = "text", to = "read", commands = "cluster",
               help = "the column of each term's list genes"),
  sep = list(kind = "text", to = "read", commands = "cluster",
             help = "the separator of the genes in that column"),
  description = list(kind = "text", to = "read", commands = "cluster",
                     help = "the column of term descriptions"),
  pAdjust = list(kind = "text", to = "read", commands = "cluster",
                 help = "the column of adjusted p-values"),
  split = list(kind = "text", to = "read", commands = "cluster",
               help = "the column that tells apart results stacked in one table"),
  sheet = list(kind = "text", to = "read", commands = "cluster",
               help = "the sheet of an Excel workbook"),
  encoding = list(kind = "text", to = "read", commands = "cluster",
                  help = "the encoding of the files"),
  method = list(kind = "text", to = "cluster", commands = "cluster",
                help = function() choices_help(names(annotation_methods()))),
  similarity = list(kind = "text", to = "cluster", commands = "cluster",
                    help = function() choices_help(similarity_measures)),
  kappaThreshold = list(kind = "number", to = "cluster", commands = "cluster",
                        help = "the similarity at which terms link (default: the method's)"),
  minOverlap = list(kind = "number", to = "cluster", commands = "cluster",
                    help = "terms sharing fewer list genes are not linked (3)"),
  minSeedSize = list(kind = "number", to = "cluster", commands = "cluster",
                     help = "the least terms of a seed group (3)"),
  finalGroupMembership = list(kind = "number", to = "cluster", commands = "cluster",
                              help = "the least terms of a cluster (3)"),
  mergeThreshold = list(kind = "number", to = "cluster", commands = "cluster",
                        help = "the merge test's fraction (0.5)"),
  mergeRule = list(kind = "number", to = "cluster", commands = "cluster",
                   help = "the merge test, 1 to 5 (1, DAVID's)"),
  representative = list(kind = "text", to = "cluster", commands = "cluster",
                        help = "\"significant\" (default), \"largest\" or \"central\""),
  seedRule = list(kind = "text", to = "cluster", commands = "cluster",
                  help = "\"members\" (default) or \"pairs\""),
  kappaDigits = list(kind = "number", to = "cluster", commands = "cluster",
                     help = "decimals kappa is rounded to, or NULL (2)"),
  direction = list(kind = "text", to = "cluster", commands = "cluster",
                   help = "\"together\" (default) or \"split\""),
  threads = list(kind = "number", to = "cluster", commands = "cluster",
                 help = "the threads of the compiled kernels"),
  route = list(kind = "text", to = "cluster", commands = "cluster",
               help = "\"auto\" (default), \"dense\" or \"links\""),
  combinedK = list(kind = "number", to = "cluster", commands = "cluster",
                   help = "the overlap's weight in the combined similarity (0.5)"),
  maxTerms = list(kind = "number", to = "cluster", commands = "cluster",
                  help = "Metascape: at most how many terms are clustered (2000)"),
  pValueCutoff = list(kind = "number", to = "cluster", commands = "cluster",
                      help = "the p-value cut-off of a chart's terms, or NULL"),
  qValueCutoff = list(kind = "number", to = "cluster", commands = "cluster",
                      help = "EnrichmentMap's q-value cut-off of a chart's terms (0.1)"),
  minEnrichment = list(kind = "number", to = "cluster", commands = "cluster",
                       help = "Metascape: the least fold enrichment (1.5)"),
  title = list(kind = "text", to = "cli", commands = "cluster", help = "the report's title"),
  table = list(kind = "text", to = "cli", commands = "cluster",
               help = "the table printed: clusters (default), terms, nodes or edges"),
  out = list(kind = "text", to = "cli", commands = c("chart", "cluster"),
             help = "the folder to write the files into (nothing is printed)"),
  write = list(kind = "text", to = "cli", commands = c("chart", "cluster"),
               help = "the files written into --out, comma-separated (default: see below)"),
  format = list(kind = "text", to = "cli", commands = c("chart", "cluster"),
                help = "tsv (default) or json: of the tables printed or written"),
  help = list(kind = "flag", to = "cli", commands = c("chart", "cluster"),
              help = "this help")
)

cli_commands <- c(chart = "DAVID's functional annotation chart of gene lists against a GMT collection",
                  cluster = "the annotation clusters of enrichment results (or of gene lists' charts)",
                  help = "the usage of velloria or of a command")

# The files each command writes into --out, and those it writes by default.
cli_outputs <- list(
  chart = list(all = c("chart", "enrichmentmap"), default = "chart"),
  cluster = list(all = c("clusters", "terms", "gmt", "cytoscape", "report", "enrichmentmap",
                         "chart"),
                 default = c("clusters", "terms", "gmt", "cytoscape", "report", "enrichmentmap"))
)

# A wrong command line: exit status 2.
usage_error <- function(command, ...) {
  stop(errorCondition(sprintf(...), class = "velloria_usage", call = NULL,
                      data = list(command = command)))
}

# Runs the command line and gives its exit status; every condition is
# turned into a line on standard error.
run_command_line <- function(args) {
  command <- if (length(args)) args[[1L]] else ""
  say <- function(kind, text) {
    cat(sprintf("velloria%s: %s%s\n", if (command %in% names(cli_outputs)) paste0(" ", command) else "",
                kind, text), file = stderr())
  }
  tryCatch(
    withCallingHandlers({
      dispatch_command(args)
      0L
    },
    warning = function(w) {
      say("warning: ", conditionMessage(w))
      invokeRestart("muffleWarning")
    },
    message = function(m) {
      say("", sub("\n$", "", conditionMessage(m)))
      invokeRestart("muffleMessage")
    }),
    velloria_usage = function(e) {
      say("error: ", conditionMessage(e))
      hint <- if (command %in% names(cli_outputs)) paste0(command, " --help") else "--help"
      cat(sprintf("Run 'velloria %s' for the usage.\n", hint), file = stderr())
      2L
    },
    error = function(e) {
      say("error: ", conditionMessage(e))
      1L
    },
    interrupt = function(e) {
      say("error: ", "interrupted")
      130L
    })
}

dispatch_command <- function(args) {
  if (!length(args)) usage_error("", "no command given: velloria chart|cluster|help ...")
  command <- args[[1L]]
  rest <- args[-1L]
  if (command %in% c("--help", "-h", "help")) {
    topic <- if (command == "help" && length(rest)) rest[[1L]]
    if (!is.null(topic) && !(topic %in% names(cli_outputs))) {
      usage_error("", "no command \"%s\": the commands are %s.", topic,
                  or_list(names(cli_commands), "and"))
    }
    return(write_stdout(command_help(topic)))
  }
  if (command == "--version") {
    return(write_stdout(sprintf("velloria %s", utils::packageVersion("velloria"))))
  }
  if (!(command %in% names(cli_outputs))) {
    usage_error("", "no command \"%s\": the commands are %s.", command,
                or_list(names(cli_commands), "and"))
  }
  parsed <- parse_options(rest, command)
  if (isTRUE(parsed$options$help)) return(write_stdout(command_help(command)))
  switch(command, chart = run_chart(parsed), cluster = run_cluster(parsed))
}

# The options and the positional arguments of a command's arguments.
parse_options <- function(args, command) {
  options <- list()
  files <- character(0)
  i <- 1L
  while (i <= length(args)) {
    arg <- args[[i]]
    if (arg == "--") {
      files <- c(files, args[-seq_len(i)])
      break
    }
    if (!startsWith(arg, "--") || arg == "-") {
      if (startsWith(arg, "-") && arg != "-") {
        usage_error(command, "unknown option \"%s\" (options are written --name).", arg)
      }
      files <- c(files, arg)
      i <- i + 1L
      next
    }
    name <- sub("^--", "", arg)
    value <- NULL
    if (grepl("=", name, fixed = TRUE)) {
      value <- sub("^[^=]*=", "", name)
      name <- sub("=.*$", "", name)
    }
    record <- cli_options[[name]]
    if (is.null(record) || !(command %in% record$commands)) {
      close <- names(cli_options)[vapply(cli_options, function(o) command %in% o$commands, TRUE)]
      # the options it starts, or that are a few typos away
      near <- close[startsWith(tolower(close), tolower(name)) |
                      utils::adist(name, close, ignore.case = TRUE)[1L, ] <= max(1L, nchar(name) %/% 4L)]
      usage_error(command, "unknown option \"--%s\"%s.", name,
                  if (length(near)) sprintf(" (did you mean %s?)", or_list(paste0("--", near)))
                  else "")
    }
    if (!is.null(options[[name]])) usage_error(command, "the option \"--%s\" is given twice.", name)
    if (record$kind == "flag") {
      if (!is.null(value)) usage_error(command, "the option \"--%s\" takes no value.", name)
      options[[name]] <- TRUE
      i <- i + 1L
      next
    }
    if (is.null(value)) {
      if (i == length(args)) usage_error(command, "the option \"--%s\" needs a value.", name)
      value <- args[[i + 1L]]
      i <- i + 1L
    }
    options[[name]] <- option_value(value, name, record, command)
    i <- i + 1L
  }
  list(command = command, options = options, files = files)
}

# The value of an option as its R argument takes it.
option_value <- function(value, name, record, command) {
  if (identical(value, "NULL") && record$kind == "number") return(list(NULL))
  if (record$kind == "number") {
    number <- suppressWarnings(as.numeric(value))
    if (is.na(number) && !identical(value, "NA")) {
      usage_error(command, "the option \"--%s\" needs a number, not \"%s\".", name, value)
    }
    return(number)
  }
  if (!nzchar(value)) usage_error(command, "the option \"--%s\" needs a value.", name)
  value
}

# The arguments of the options meant for the function `to`; a value NULL
# (given as list(NULL)) stays in the list as NULL.
options_for <- function(options, to) {
  mine <- names(options)[vapply(names(options), function(n) cli_options[[n]]$to == to, TRUE)]
  out <- lapply(options[mine], function(v) if (is.list(v)) NULL else v)
  stats::setNames(out, mine)
}

# The help text of velloria (`command` NULL) or of a command.
command_help <- function(command) {
  if (is.null(command)) {
    return(c("Usage: velloria <command> [options] [files]",
             "",
             "Commands:",
             sprintf("  %-8s %s", names(cli_commands), cli_commands),
             "",
             "Run 'velloria <command> --help' for the options of a command.",
             "Exit status: 0 on success, 1 when the work fails, 2 for a wrong command line, 130 when interrupted.",
             "Messages and errors go to standard error; results to standard output or --out."))
  }
  usage <- switch(command,
    chart = c("Usage: velloria chart --sets GMT [options] LIST...",
              "",
              "DAVID's functional annotation chart of each gene list file (genes separated by",
              "line breaks, spaces, tabs, commas or semicolons; # starts a comment line)",
              "against the gene sets of the GMT file. Name a list with NAME=FILE."),
    cluster = c("Usage: velloria cluster [options] RESULT...",
                "       velloria cluster --sets GMT [options] LIST...",
                "",
                "The annotation clusters of enrichment results of any tool (several files:",
                "several conditions, named by file or NAME=FILE), or with --sets of the",
                "charts of gene lists. The options are those of readEnrichment() and",
                "annotationClusters() in R (see their help pages)."))
  names <- names(cli_options)[vapply(cli_options, function(o) command %in% o$commands, TRUE)]
  value <- vapply(names, function(n) switch(cli_options[[n]]$kind, flag = "",
                                            number = " NUMBER", file = " FILE", " VALUE"), "")
  outputs <- cli_outputs[[command]]
  c(usage, "", "Options:",
    sprintf("  --%-28s %s", paste0(names, value),
            vapply(names, function(n) option_help(cli_options[[n]]), "")),
    "",
    sprintf("Files written into --out (--write): %s; by default %s.",
            paste(outputs$all, collapse = ", "), paste(outputs$default, collapse = ", ")),
    "Without --out, one table is printed on standard output.",
    "Exit status: 0 on success, 1 when the work fails, 2 for a wrong command line, 130 when interrupted.")
}

write_stdout <- function(lines) {
  writeLines(enc2utf8(lines), stdout(), useBytes = TRUE)
  invisible()
}

# The named inputs of a command: NAME=FILE, or FILE named by its base name
# without its extensions.
named_files <- function(files, command, what) {
  if (!length(files)) usage_error(command, "no %s file given.", what)
  named <- grepl("^[^=/\\\\]+=", files)
  labels <- ifelse(named, sub("=.*$", "", files),
                   sub("\\.[[:alnum:]]+(\\.gz)?$", "", basename(files)))
  paths <- ifelse(named, sub("^[^=]*=", "", files), files)
  # the names name the files written too: two that the file system would
  # spell alike would overwrite one another
  same <- duplicated(labels) | duplicated(safe_file_name(labels))
  if (any(same)) {
    usage_error(command, "two %s files have the name \"%s\": name them with NAME=FILE.",
                what, labels[same][[1L]])
  }
  for (p in paths) {
    if (!file.exists(p) || dir.exists(p)) abort("No %s file \"%s\" exists.", what, p, env = NULL)
  }
  stats::setNames(paths, labels)
}

# The genes of a gene list file.
read_gene_file <- function(path, what) {
  label <- sprintf("The %s file \"%s\"", what, path)
  check_file_exists(path, label, NULL)
  lines <- text_lines(read_text_file(path, label, NULL, "a file of genes", NULL))
  lines <- lines[!grepl("^\\s*#", lines)]
  genes <- unlist(strsplit(lines, "[[:space:],;]+"), use.names = FALSE)
  genes <- unique(genes[nzchar(genes)])
  if (!length(genes)) abort("%s holds no gene.", label, env = NULL)
  genes
}

# The files the command writes into --out (`--write`).
chosen_outputs <- function(parsed) {
  outputs <- cli_outputs[[parsed$command]]
  asked <- parsed$options$write
  if (is.null(asked)) return(list(which = outputs$default, asked = FALSE))
  which <- trimws(strsplit(asked, ",", fixed = TRUE)[[1L]])
  which <- which[nzchar(which)]
  if (identical(which, "all")) return(list(which = outputs$all, asked = TRUE))
  bad <- setdiff(which, outputs$all)
  if (!length(which) || length(bad)) {
    usage_error(parsed$command, "--write takes %s (comma-separated), or all; not %s.",
                or_list(outputs$all), if (length(bad)) name_list(bad) else "nothing")
  }
  list(which = which, asked = TRUE)
}

cli_choice <- function(parsed, name, choices) {
  value <- parsed$options[[name]] %||% choices[[1L]]
  if (!(value %in% choices)) {
    usage_error(parsed$command, "--%s takes %s, not \"%s\".", name, or_list(choices), value)
  }
  value
}

# The charts of the gene list files against the GMT file of --sets.
cli_charts <- function(parsed) {
  if (is.null(parsed$options$sets)) usage_error(parsed$command, "--sets GMT is needed for gene lists.")
  lists <- named_files(parsed$files, parsed$command, "gene list")
  genes <- lapply(lists, read_gene_file, what = "gene list")
  args <- options_for(parsed$options, "chart")
  if (!is.null(parsed$options$universe)) {
    args$universe <- read_gene_file(parsed$options$universe, "universe")
  }
  # Metascape's minCount is the clustering's; the chart keeps its own default
  if (parsed$command == "cluster") args$minCount <- NULL
  sets <- args$sets
  check_file_exists(sets, sprintf("The GMT file \"%s\"", sets), NULL)
  args$sets <- read_gmt(sets, "sets", NULL, NULL)
  genes_arg <- if (length(genes) == 1L) genes[[1L]] else genes
  charts <- do.call(functionalChart, c(list(genes_arg), args))
  list(charts = if (length(genes) == 1L) list(charts) else charts, names = names(lists),
       single = length(genes) == 1L, inputs = unname(lists))
}

run_chart <- function(parsed) {
  format <- cli_choice(parsed, "format", c("tsv", "json"))
  outputs <- chosen_outputs(parsed)
  charted <- cli_charts(parsed)
  charts <- charted$charts
  if (is.null(parsed$options$out)) {
    return(write_stdout(chart_output(charts, charted$names, charted$single, format)))
  }
  dir <- output_folder(parsed$options$out)
  written <- list()
  if ("chart" %in% outputs$which) {
    files <- file.path(dir, if (charted$single) "chart.txt"
                            else sprintf("chart_%s.txt", safe_file_name(charted$names)))
    writeEnrichment(if (charted$single) charts[[1L]] else stats::setNames(charts, charted$names),
                    files)
    written$chart <- basename(files)
  }
  if ("enrichmentmap" %in% outputs$which) {
    written$enrichmentmap <- write_map_files(charts, charted$names, charted$single, dir)
  }
  write_manifest(dir, parsed, written, charted$inputs,
                 list(terms = stats::setNames(lapply(charts, nrow), charted$names)))
}

# A chart (or several) as the printed table.
chart_output <- function(charts, labels, single, format) {
  if (format == "json") {
    rows <- lapply(charts, function(chart) json_rows(chart_table(chart)))
    keys <- vapply(labels, function(l) as.character(jsonlite::toJSON(l, auto_unbox = TRUE)), "")
    json <- if (single) rows[[1L]] else
      paste0("{", paste(sprintf("%s:%s", keys, unlist(rows)), collapse = ","), "}")
    return(json)
  }
  if (single) return(david_chart_lines(charts[[1L]], NULL))
  lines <- lapply(seq_along(charts), function(k) {
    body <- david_chart_lines(charts[[k]], NULL)
    c(if (k == 1L) paste0("List\t", body[[1L]]), if (length(body) > 1L)
      paste0(quote_field(labels[[k]]), "\t", body[-1L]))
  })
  unlist(lines, use.names = FALSE)
}

# A chart as a plain table, its attributes dropped.
chart_table <- function(chart) {
  table <- chart
  attributes(table) <- list(names = names(chart), row.names = seq_len(nrow(chart)),
                            class = "data.frame")
  table
}

run_cluster <- function(parsed) {
  format <- cli_choice(parsed, "format", c("tsv", "json"))
  shown <- cli_choice(parsed, "table", c("clusters", "terms", "nodes", "edges"))
  outputs <- chosen_outputs(parsed)
  args <- options_for(parsed$options, "cluster")
  from_lists <- !is.null(parsed$options$sets)
  if (from_lists) {
    charted <- cli_charts(parsed)
    inputs <- charted$charts
    labels <- charted$names
    files <- charted$inputs
    single <- charted$single
    args$universe <- NULL
  } else {
    if (!is.null(parsed$options$easeThreshold)) {
      usage_error("cluster", "--easeThreshold is an option of charts: give --sets and gene lists.")
    }
    results <- named_files(parsed$files, "cluster", "result")
    read_args <- options_for(parsed$options, "read")
    inputs <- lapply(names(results), function(label) {
      do.call(readEnrichment, c(list(results[[label]]), read_args))
    })
    labels <- names(results)
    files <- unname(results)
    single <- length(results) == 1L
    if (!is.null(parsed$options$universe)) {
      args$universe <- read_gene_file(parsed$options$universe, "universe")
    }
  }
  # Metascape's minCount, which a chart of gene lists leaves at its default
  if (!is.null(parsed$options$minCount)) {
    args["minCount"] <- list(options_for(parsed$options["minCount"], "chart")$minCount)
  }
  x <- if (single) inputs[[1L]] else stats::setNames(inputs, labels)
  ac <- do.call(annotationClusters, c(list(x), args))
  if (is.null(parsed$options$out)) {
    return(write_stdout(format_table(cluster_table(ac, shown), format)))
  }
  dir <- output_folder(parsed$options$out)
  which <- outputs$which
  if ("report" %in% which && !requireNamespace("igraph", quietly = TRUE)) {
    if (outputs$asked) {
      abort("The report needs the igraph package, which is not installed.", env = NULL)
    }
    warn("The report is left out: it needs the igraph package, which is not installed.",
         env = NULL)
    which <- setdiff(which, "report")
  }
  written <- list()
  extension <- if (format == "json") "json" else "tsv"
  for (table in intersect(c("clusters", "terms"), which)) {
    file <- sprintf("%s.%s", table, extension)
    write_output_lines(format_table(cluster_table(ac, table), format), file.path(dir, file))
    written[[table]] <- file
  }
  if ("gmt" %in% which) {
    writeGMT(cluster_sets_list(ac), file.path(dir, "clusters.gmt"))
    written$gmt <- "clusters.gmt"
  }
  if ("cytoscape" %in% which) {
    names <- sprintf("cytoscape_%s.%s", c("nodes", "edges"), extension)
    for (k in 1:2) {
      write_output_lines(format_table(cluster_table(ac, c("nodes", "edges")[[k]]), format),
                         file.path(dir, names[[k]]))
    }
    written$cytoscape <- names
  }
  if ("report" %in% which) {
    annotationReport(ac, file.path(dir, "report.html"), title = parsed$options$title,
                     open = FALSE)
    written$report <- "report.html"
  }
  if ("enrichmentmap" %in% which) {
    written$enrichmentmap <- write_map_files(inputs, labels, single, dir)
  }
  if ("chart" %in% which) {
    if (!from_lists) usage_error("cluster", "--write chart needs gene lists and --sets.")
    chart_files <- if (single) "chart.txt" else sprintf("chart_%s.txt", safe_file_name(labels))
    writeEnrichment(if (single) inputs[[1L]] else stats::setNames(inputs, labels),
                    file.path(dir, chart_files))
    written$chart <- chart_files
  }
  write_manifest(dir, parsed, written, files,
                 list(clusters = length(ac$clusters), terms = nrow(ac$terms),
                      results = if (!single) labels))
}

# The table `which` of an annotation result, as a plain data frame.
cluster_table <- function(ac, which) {
  switch(which,
         clusters = summary(ac),
         terms = as.data.frame(ac, sep = NULL),
         nodes = cytoscapeTables(ac)$nodes,
         edges = cytoscapeTables(ac)$edges)
}

# EnrichmentMap's files of the results (or charts) into `dir`.
write_map_files <- function(inputs, labels, single, dir) {
  files <- if (single) "enrichmentmap.txt"
           else sprintf("enrichmentmap_%s.txt", safe_file_name(labels))
  writeEnrichment(if (single) inputs[[1L]] else stats::setNames(inputs, labels),
                  file.path(dir, files), layout = "EnrichmentMap",
                  gmt = file.path(dir, "enrichmentmap.gmt"))
  c(files, "enrichmentmap.gmt")
}

# Labels as parts of file names: only letters, digits, ".", "-" and "_".
safe_file_name <- function(x) gsub("[^[:alnum:]._-]", "_", x)

output_folder <- function(dir) {
  if (file.exists(dir) && !dir.exists(dir)) {
    abort("--out \"%s\" is a file, not a folder.", dir, env = NULL)
  }
  if (!dir.exists(dir) && !dir.create(dir, recursive = TRUE, showWarnings = FALSE)) {
    abort("The folder \"%s\" (--out) could not be created.", dir, env = NULL)
  }
  dir
}

write_output_lines <- function(lines, path) {
  lines <- enc2utf8(lines)
  write_text_file(lines, path, NULL)
}

# manifest.json: what was written into the folder, from which inputs, with
# which options, and the counts.
write_manifest <- function(dir, parsed, written, inputs, counts) {
  options <- lapply(parsed$options, function(v) if (is.list(v)) NA else v)
  manifest <- list(command = parsed$command,
                   version = as.character(utils::packageVersion("velloria")),
                   inputs = as.list(inputs), options = options,
                   files = lapply(written, as.list))
  manifest <- c(manifest, Filter(Negate(is.null), counts))
  json <- jsonlite::toJSON(manifest, auto_unbox = TRUE, pretty = TRUE, null = "null",
                           na = "null", digits = I(17))
  write_output_lines(as.character(json), file.path(dir, "manifest.json"))
  n <- length(unlist(written)) + 1L
  inform("wrote %s into \"%s\".", count_of(n, "file"), dir)
}

# A table as lines of TSV or as JSON.
format_table <- function(table, format) {
  if (format == "json") return(json_rows(table))
  tsv_lines(table)
}

# A table as a JSON array of rows, one object each. Written here rather
# than by jsonlite, which keeps at most 15 significant digits: numbers get
# as many as they need to read back as the same doubles.
json_rows <- function(table) {
  if (!nrow(table)) return("[]")
  values <- lapply(table, function(column) {
    if (is.list(column)) {
      return(vapply(column, function(v) {
        paste0("[", paste(json_values(unlist(v, use.names = FALSE)), collapse = ","), "]")
      }, ""))
    }
    json_values(column)
  })
  keys <- json_values(names(table))
  cells <- mapply(function(key, value) paste0(key, ":", value), keys, values,
                  SIMPLIFY = FALSE, USE.NAMES = FALSE)
  rows <- do.call(paste, c(cells, sep = ","))
  paste0("[", paste0("{", rows, "}", collapse = ","), "]")
}

# Atomic values as JSON: numbers with all their digits, strings escaped,
# missing and infinite values null.
json_values <- function(x) {
  if (!length(x)) return(character(0))
  if (is.factor(x)) x <- as.character(x)
  out <- if (is.logical(x)) ifelse(x, "true", "false")
         else if (is.double(x)) ifelse(is.finite(x), full_doubles(x), NA)
         else if (is.numeric(x)) as.character(x)
         else json_strings(as.character(x))
  out[is.na(x) | is.na(out)] <- "null"
  out
}

json_strings <- function(x) {
  x <- enc2utf8(x)
  x <- gsub("\\", "\\\\", x, fixed = TRUE)
  x <- gsub("\"", "\\\"", x, fixed = TRUE)
  x <- gsub("\n", "\\n", x, fixed = TRUE)
  x <- gsub("\r", "\\r", x, fixed = TRUE)
  x <- gsub("\t", "\\t", x, fixed = TRUE)
  control <- !is.na(x) & grepl("[\x01-\x1f]", x, perl = TRUE)
  if (any(control)) {
    x[control] <- vapply(x[control], function(s) {
      chars <- strsplit(s, "")[[1L]]
      codes <- vapply(chars, utf8ToInt, 0L)
      chars[codes < 32L] <- sprintf("\\u%04x", codes[codes < 32L])
      paste(chars, collapse = "")
    }, "")
  }
  paste0("\"", x, "\"")
}

# A table as tab-separated lines with a header: numbers with all their
# digits, list columns joined by "/", fields that a reader would change
# quoted.
tsv_lines <- function(table) {
  fields <- lapply(table, function(column) {
    if (is.list(column)) {
      column <- vapply(column, function(v) paste(gene_text(unlist(v, use.names = FALSE)),
                                                 collapse = "/"), "")
    }
    text <- if (is.double(column)) full_doubles(column) else as.character(column)
    text <- quote_field(text)
    ifelse(is.na(text), "NA", text)
  })
  header <- paste(quote_field(names(table)), collapse = "\t")
  body <- if (nrow(table)) do.call(paste, c(unname(fields), sep = "\t")) else character(0)
  c(header, body)
}

# An option's help: its text, or for the choices that come from the tables
# of methods and measures, the text made from them when asked.
option_help <- function(option) {
  if (is.function(option$help)) option$help() else option$help
}

# "\"a\" (default), \"b\" or \"c\"": the choices of an option, the first its
# default.
choices_help <- function(choices) {
  quoted <- sprintf("\"%s\"", choices)
  quoted[[1L]] <- paste(quoted[[1L]], "(default)")
  if (length(quoted) == 1L) return(quoted)
  paste(paste(utils::head(quoted, -1L), collapse = ", "), "or", utils::tail(quoted, 1L))
}
