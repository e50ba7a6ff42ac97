# Reading the list genes of each term from a column of a result table: the
# separator, and the counts that the table gives beside the genes.
#
# Tools write the genes of a term in one cell, joined by their own
# separator, but tables pass through other tools and spreadsheets that join
# them by another ("A;B;C" where clusterProfiler writes "A/B/C"). Split at
# the layout's separator, such a cell is one gene, and every term holds one
# gene: the clustering then finds nothing, and says nothing. So when the
# layout's separator occurs in no cell but another common one does, the
# genes are split at the other one, with a message, provided that it gives
# the counts of the table's count column where the table has one; when none
# does, the reading stops and says how to give the separator.

# The separators tried, in order, when the layout's own occurs in no cell:
# each as the pattern that finds it and the `sep` that splits at it.
other_separators <- list(
  list(label = "\";\"", pattern = ";", sep = ";"),
  list(label = "\",\"", pattern = ",", sep = ","),
  list(label = "\"|\"", pattern = "|", sep = "|"),
  list(label = "\"/\"", pattern = "/", sep = "/"),
  list(label = "white space", pattern = "[[:space:]]", sep = " ")
)

# The genes of every term from column `column` of `table`, split at `sep`
# (the caller's) or at the layout's separator, checked against the layout's
# count column. `chosen` is the layout as choose_layout() gives it.
read_gene_column <- function(table, column, sep, chosen, what, env) {
  values <- table[[column]]
  counts <- gene_counts(table, chosen$counts)
  genes <- parse_genes(values, sep %||% chosen$sep)
  if (is.null(sep) && !is.null(chosen$sep) && !is.list(values)) {
    text <- gene_text(values)
    text <- text[!is.na(text)]
    if (length(text) && !any(grepl(trimws(chosen$sep), text, fixed = TRUE))) {
      genes <- other_separator(text, values, genes, counts, column, chosen, what, env)
    }
  }
  check_gene_counts(genes, counts, column, table, what, env)
  genes
}

# The genes split at the first separator of other_separators that occurs in
# the column and gives the counts (or, without counts, that occurs in the
# most cells), with a message; `genes` as they are when no other separator
# occurs; an error when one occurs but none gives the counts.
other_separator <- function(text, values, genes, counts, column, chosen, what, env) {
  cells <- vapply(other_separators, function(s) {
    sum(grepl(s$pattern, text, fixed = s$pattern != "[[:space:]]"))
  }, 0)
  present <- which(cells > 0)
  if (!length(present)) return(genes)
  fits <- function(candidate) is.null(counts) || !length(count_mismatches(candidate, counts))
  tried <- lapply(other_separators[present], function(s) parse_genes(values, s$sep))
  consistent <- present[vapply(tried, fits, TRUE)]
  own <- sprintf("\"%s\"", chosen$sep)
  if (!length(consistent)) {
    row <- count_mismatches(tried[[1L]], counts)[[1L]]
    abort(paste0("%s: column \"%s\" holds no %s, the separator of the %s layout, and no other ",
                 "separator (%s) splits its genes into the counts of column \"%s\" (row %d ",
                 "holds \"%s\" where \"%s\" says %s). Give the separator with `sep = `, ",
                 "such as readEnrichment(x, sep = \";\")."),
          what, column, own, chosen$name,
          paste(vapply(other_separators[present], `[[`, "", "label"), collapse = ", "),
          counts$column, row, shorten(printable(gene_text(values[[row]])), 60L),
          counts$column, format(counts$values[[row]]), env = env)
  }
  best <- if (is.null(counts)) present[which.max(cells[present])] else consistent[[1L]]
  inform("%s: column \"%s\" holds no %s, the separator of the %s layout: its genes are read as separated by %s%s.",
         what, column, own, chosen$name, other_separators[[best]]$label,
         if (is.null(counts)) " (set `sep` if that is wrong)"
         else sprintf(", which gives the counts of column \"%s\"", counts$column))
  tried[[match(best, present)]]
}

# The count column of the layout that the table has: list(column, values),
# the values as numbers (the numerator of a ratio such as "41/120"), or
# NULL when the table has none.
gene_counts <- function(table, candidates) {
  if (!length(candidates)) return(NULL)
  found <- names(table)[match(column_key(candidates), column_key(names(table)))]
  found <- found[!is.na(found)]
  for (column in found) {
    raw <- table[[column]]
    if (is.factor(raw)) raw <- as.character(raw)
    values <- if (is.numeric(raw)) as.double(raw) else if (is.character(raw)) {
      suppressWarnings(as.numeric(sub("^[[:space:]]*([0-9]+)[[:space:]]*/.*$", "\\1", raw)))
    }
    if (!is.null(values) && any(!is.na(values))) return(list(column = column, values = values))
  }
  NULL
}

# The rows whose genes disagree with their count: neither the distinct
# genes read nor the genes as listed (a gene listed twice counts once here,
# but a tool may have counted it twice). Rows without a count are not
# compared.
count_mismatches <- function(genes, counts) {
  listed <- attr(genes, "listed") %||% lengths(genes)
  which(!is.na(counts$values) & counts$values != lengths(genes) & counts$values != listed)
}

# A warning when the genes read disagree with the table's own counts: the
# answer would rest on other genes than the tool found.
check_gene_counts <- function(genes, counts, column, table, what, env) {
  if (is.null(counts)) return(invisible())
  bad <- count_mismatches(genes, counts)
  if (!length(bad)) return(invisible())
  first <- bad[[1L]]
  warn(paste0("%s: column \"%s\" disagrees with the genes read from column \"%s\" in %s of %d ",
              "(first: row %d, with %s read where \"%s\" says %s). Check the genes column and ",
              "its separator (`sep`): the terms are clustered by the genes read."),
       what, counts$column, column, count_of(length(bad), "row"), nrow(table), first,
       count_of(lengths(genes)[[first]], "gene"), counts$column,
       format(counts$values[[first]]), env = env)
}
