# Clustering a functional annotation chart as DAVID does: every tested term
# of the chart (each term holding a list gene, shown in the chart or not)
# is clustered, and kappa is counted over the genes of the list. The chart's
# EASE cut only chooses what the chart shows.

# A chart whose attributes are intact (a subset of a chart loses them and
# is read as the table it shows).
is_full_chart <- function(x) {
  inherits(x, "velloria_chart") && !is.null(attr(x, "terms")) && !is.null(attr(x, "list"))
}

# The table annotationClusters() reads for `x`: every tested term of a
# chart, or `x` itself.
chart_tested_terms <- function(x) {
  if (!is_full_chart(x)) return(x)
  structure(attr(x, "terms"), class = c("velloria_chart", "data.frame"))
}

# What the clustering keeps of each chart for later use (the gene list, the
# collection and the chart's cuts): one record for a chart, a list with one
# record (NULL for a result that is no chart) per result for a list of
# results, or NULL when no chart is among them.
chart_sources <- function(x) {
  source_of <- function(chart) {
    if (!is_full_chart(chart)) return(NULL)
    list(list = attr(chart, "list"), collection = attr(chart, "collection"),
         shown = chart$id,
         minCount = attr(chart, "minCount"), easeThreshold = attr(chart, "easeThreshold"))
  }
  if (is.data.frame(x)) {
    found <- source_of(x)
    return(if (is.null(found)) NULL else list(found))
  }
  if (!is.list(x) || isS4(x) || is_gost_result(x)) return(NULL)
  found <- lapply(x, source_of)
  if (all(vapply(found, is.null, TRUE))) NULL else found
}

# The genes kappa is counted over when charts are clustered: the genes of
# every chart's list (annotated or not), and the genes of the terms of any
# other result clustered with them.
chart_universe <- function(results, charts) {
  genes <- lapply(seq_along(results), function(r) {
    if (!is.null(charts[[r]])) charts[[r]]$list
    else unlist(results[[r]]$genes, use.names = FALSE)
  })
  unique(unlist(genes, use.names = FALSE))
}

# The line of print() that says where the terms of `x` came from.
chart_report <- function(x) {
  found <- x$charts[!vapply(x$charts, is.null, TRUE)]
  shown <- unique(unlist(lapply(found, `[[`, "shown"), use.names = FALSE))
  genes <- length(unique(unlist(lapply(found, `[[`, "list"), use.names = FALSE)))
  sprintf(paste0("(from %s: every tested term clustered, %d of them shown in %s; ",
                 "kappa over the %d genes of the %s)\n"),
          if (length(found) == 1L) "a functional annotation chart"
          else sprintf("%d functional annotation charts", length(found)),
          length(shown), if (length(found) == 1L) "the chart" else "a chart",
          length(x$universe), if (length(found) == 1L) "list" else "lists")
}
