# Clustering a functional annotation chart as DAVID does: every tested term
# of the chart (each term holding a list gene, shown in the chart or not)
# is clustered, and kappa is counted over the genes of the list. The chart's
# EASE cut only chooses what the chart shows. With EnrichmentMap's
# similarities, the tested terms that pass EnrichmentMap's node cut-offs are
# clustered instead, as EnrichmentMap draws them.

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
  source <- attr(x, "provenance", exact = TRUE)
  if (!is_full_chart(x, quiet = TRUE)) {
    # rows of a chart, clustered as the table they are: its record says so
    if (is_source(source) && source$kind == "chart") {
      source$rows <- nrow(x)
      attr(x, "provenance") <- source
    }
    return(x)
  }
  structure(attr(x, "terms"), class = c("velloria_chart", "data.frame"), provenance = source)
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

# EnrichmentMap's node cut-offs by default: a node is drawn when its
# p-value is at most 0.005 and its FDR q-value at most 0.1.
enrichment_map_node_cutoffs <- c(pValueCutoff = 0.005, qValueCutoff = 0.1)

# EnrichmentMap's nodes among the tested terms of each chart of `results`
# (`charts`: their records, as chart_sources() gives them): the terms whose
# EASE score (`pValue`, what EnrichmentMap reads from the PValue column of
# DAVID's chart) is at most `cuts$pValueCutoff` and whose Benjamini
# adjustment (the column EnrichmentMap reads as the FDR q-value of DAVID's
# chart) is at most `cuts$qValueCutoff`. A message says how many of how many
# tested terms of each chart pass, and each chart's record keeps the counts;
# results that are no chart keep all their rows (a message says so when the
# caller set a cut-off, `given`). list(results, charts).
enrichment_map_chart_terms <- function(results, charts, cuts, given) {
  for (r in seq_along(results)) {
    what <- if (is.null(names(results))) "The chart" else sprintf("Chart \"%s\"", names(results)[[r]])
    if (is.null(charts[[r]])) {
      if (length(given)) {
        inform(paste("%s is no chart of functionalChart(): its rows are clustered as given;",
                     "%s %s only a chart's tested terms."),
               if (is.null(names(results))) "`x`" else sprintf("Result \"%s\"", names(results)[[r]]),
               paste0("`", given, "`", collapse = " and "), if (length(given) == 1L) "cuts" else "cut")
      }
      next
    }
    terms <- results[[r]]
    # read from the chart, `pValue` is the EASE score and `pAdjust` Benjamini's
    node <- !is.na(terms$pValue) & terms$pValue <= cuts$pValueCutoff &
      !is.na(terms$pAdjust) & terms$pAdjust <= cuts$qValueCutoff
    inform(paste("%s: %s of %s %s EnrichmentMap's node cut-offs (EASE score <= %s and",
                 "Benjamini <= %s, read as its p-value and FDR q-value) and %s clustered."),
           what, prettyNum(sum(node), big.mark = ","), count_of(length(node), "tested term"),
           if (sum(node) == 1) "passes" else "pass", format(cuts$pValueCutoff),
           format(cuts$qValueCutoff), if (sum(node) == 1) "is" else "are")
    terms <- terms[node, , drop = FALSE]
    rownames(terms) <- NULL
    results[[r]] <- terms
    charts[[r]]$tested <- length(node)
    charts[[r]]$nodes <- sum(node)
  }
  list(results = results, charts = charts)
}

# The line of print() that says where the terms of `x` came from and which
# of them were clustered: every tested term (DAVID's rule), or the tested
# terms that pass EnrichmentMap's node cut-offs.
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
  source <- if (one) "a functional annotation chart"
            else sprintf("%d functional annotation charts", length(found))
  p <- x$parameters
  if (is.null(p$qValueCutoff)) {
    return(sprintf("(from %s: every tested term clustered, %d of them shown in %s; %s over %s)\n",
                   source, length(shown), if (one) "the chart" else "a chart",
                   similarity_label(x), over))
  }
  counts <- vapply(found, function(chart) {
    sprintf("%s of %s", prettyNum(chart$nodes, big.mark = ","),
            count_of(chart$tested, "tested term"))
  }, "")
  cuts <- sprintf("EASE score <= %s and Benjamini <= %s (EnrichmentMap's node cut-offs)",
                  format(p$pValueCutoff), format(p$qValueCutoff))
  clustered <- if (one) sprintf("the %s with %s clustered", counts, cuts)
    else sprintf("the tested terms with %s clustered: %s", cuts,
                 paste(sprintf("%s in \"%s\"", counts, names(found)), collapse = ", "))
  sprintf("(from %s: %s; %s %d; %s over %s)\n", source, clustered,
          if (one) "the chart shows" else "the charts show", length(shown),
          similarity_label(x), over)
}
