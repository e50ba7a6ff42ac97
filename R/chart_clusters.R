# Clustering a functional annotation chart as DAVID does: every tested term
# of the chart (each term holding a list gene, shown in the chart or not)
# is clustered, and kappa is counted over the genes of the list. The chart's
# EASE cut only chooses what the chart shows.

# A chart as functionalChart() made it: its attributes intact (a subset of
# a chart loses them) and its rows those of its own cut, so that a chart
# bound to another or edited is read as the table it shows, not as the
# chart its attributes describe.
is_full_chart <- function(x, quiet = FALSE) {
  terms <- attr(x, "terms")
  if (!inherits(x, "velloria_chart") || is.null(terms) || is.null(attr(x, "list"))) {
    return(FALSE)
  }
  shown <- terms$count >= attr(x, "minCount") & terms$pValue <= attr(x, "easeThreshold")
  same <- identical(x$id, terms$id[shown]) && identical(x$pValue, terms$pValue[shown]) &&
    identical(x$genes, terms$genes[shown])
  if (!same && !quiet) {
    inform(paste("The chart's rows are not those functionalChart() made (bound to other",
                 "rows or edited): its rows are clustered as a table, not every term it",
                 "tested."))
  }
  same
}

# The table annotationClusters() reads for `x`: every tested term of a
# chart, or `x` itself.
chart_tested_terms <- function(x) {
  if (!is_full_chart(x, quiet = TRUE)) return(x)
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
  lists <- unique(unlist(lapply(found, `[[`, "list"), use.names = FALSE))
  one <- length(found) == 1L
  over <- if (length(x$universe) == length(lists) && setequal(x$universe, lists)) {
    sprintf("the %s of the %s", count_of(length(lists), "gene"), if (one) "list" else "lists")
  } else {
    sprintf("%s (`universe`, or the lists' genes with the other results' genes)",
            count_of(length(x$universe), "gene"))
  }
  sprintf("(from %s: every tested term clustered, %d of them shown in %s; kappa over %s)\n",
          if (one) "a functional annotation chart"
          else sprintf("%d functional annotation charts", length(found)),
          length(shown), if (one) "the chart" else "a chart", over)
}
