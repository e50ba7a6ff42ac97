# The input steps that every method of annotationClusters() shares: reading
# the results (one, a named list, or charts), combining several results
# into one table of terms, and the terms as gene sets.

# The results in `x`, read: a list of one unnamed result, or the named list.
read_results <- function(x, options, env) {
  known <- c("layout", "id", "pValue", "genes", "sep", "description", "pAdjust",
             "split", "sheet", "encoding")
  unknown <- setdiff(names(options), known)
  if (length(options) && (is.null(names(options)) || length(unknown) ||
                          any(names(options) == ""))) {
    abort("`...` takes only the arguments of readEnrichment() (%s), not %s.",
          paste(known, collapse = ", "),
          if (length(unknown)) name_list(unknown) else "unnamed arguments", env = env)
  }
  read_one <- function(result, what) {
    roles <- c("id", "pValue", "genes", "description", "pAdjust")
    columns <- lapply(roles, function(role) options[[role]])
    names(columns) <- roles
    read_enrichment(result, options$layout %||% "auto", columns, options$sep, what, env,
                    split = options$split, sheet = options$sheet, encoding = options$encoding)
  }
  if (looks_like_gene_list(x)) {
    abort(paste0("`x` looks like a gene list (%s, such as %s), not an enrichment result: ",
                 "test it against a collection of gene sets first, then cluster the chart: ",
                 "annotationClusters(functionalChart(genes, sets))."),
          count_of(length(x), "identifier"), name_list(utils::head(x, 3L)), env = env)
  }
  if (is.character(x) && length(x) > 1L) x <- as.list(x)
  if (!is.list(x) || is.data.frame(x) || isS4(x) || is_gost_result(x)) {
    return(list(read_one(chart_tested_terms(x), "`x`")))
  }
  labels <- names(x)
  if (length(x) == 0L || is.null(labels) || anyNA(labels) || any(labels == "") ||
      anyDuplicated(labels)) {
    abort("`x` as a list of results must name every result, each name once.",
          env = env)
  }
  results <- lapply(labels, function(label) {
    read_one(chart_tested_terms(x[[label]]), sprintf("result \"%s\"", label))
  })
  names(results) <- labels
  warn_results_identifiers(results, env)
  results
}

# A vector of gene identifiers where a result is expected: a character
# vector none of whose values names a file or looks like a path (a single
# mistyped path is answered as a missing file), a factor, or whole numbers.
looks_like_gene_list <- function(x) {
  if (!is.atomic(x) || !is.null(dim(x)) || !length(x) || all(is.na(x))) return(FALSE)
  if (is.factor(x)) return(TRUE)
  if (is.numeric(x)) return(all(is.na(x) | x == trunc(x)))
  given <- x[!is.na(x)]
  is.character(x) && !any(file.exists(given)) &&
    !(length(x) == 1L && grepl("[/\\\\]|\\.[[:alnum:]]{1,5}$", given))
}

# The terms of one result, or the union of several, and the names of the
# p-value columns from which the scores per result come.
combine_results <- function(results) {
  if (is.null(names(results))) {
    terms <- strip_source(results[[1L]])
    return(list(terms = terms, pColumns = "pValue"))
  }
  ids <- unique(unlist(lapply(results, `[[`, "id"), use.names = FALSE))
  rows <- lapply(results, function(result) match(ids, result$id))
  pick <- function(column) {
    values <- mapply(function(result, row) result[[column]][row], results, rows,
                     SIMPLIFY = FALSE)
    do.call(cbind, values)
  }
  p_values <- pick("pValue")
  p_adjusted <- pick("pAdjust")
  descriptions <- pick("description")
  min_or_na <- function(m) {
    m[is.na(m)] <- Inf
    low <- do.call(pmin, unname(as.data.frame(m)))
    ifelse(is.finite(low), low, NA_real_)
  }
  genes <- lapply(seq_along(ids), function(i) {
    unique(unlist(lapply(seq_along(results), function(r) {
      row <- rows[[r]][[i]]
      if (!is.na(row)) results[[r]]$genes[[row]]
    }), use.names = FALSE))
  })
  first_description <- apply(descriptions, 1L, function(d) d[!is.na(d)][1L])
  terms <- data.frame(id = ids, description = as.character(first_description),
                      pValue = min_or_na(p_values), pAdjust = min_or_na(p_adjusted),
                      nGenes = lengths(genes), stringsAsFactors = FALSE)
  terms$genes <- genes
  p_columns <- paste0("pValue.", names(results))
  terms[p_columns] <- as.data.frame(p_values)
  list(terms = terms, pColumns = p_columns)
}

# A result read as a table of terms: without the layout and the source
# record, which the clustering keeps in its provenance.
strip_source <- function(result) {
  attr(result, "layout") <- NULL
  attr(result, "provenance") <- NULL
  result
}

# The genes of the terms `rows`, named by their ids.
term_sets <- function(terms, rows = seq_len(nrow(terms))) {
  sets <- terms$genes[rows]
  names(sets) <- terms$id[rows]
  sets
}

# `edges` between the sets `rows` of the terms (from < to), as rows of the
# terms (from < to again), in the order of their cells in the terms' kappa
# matrix (by `to`, then `from`).
rows_of_edges <- function(edges, rows) {
  a <- rows[edges$from]
  b <- rows[edges$to]
  edges$from <- pmin(a, b)
  edges$to <- pmax(a, b)
  edges <- edges[order(edges$to, edges$from, method = "radix"), , drop = FALSE]
  row.names(edges) <- NULL
  edges
}
