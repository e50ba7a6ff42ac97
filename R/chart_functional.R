#' DAVID's functional annotation chart of a gene list
#'
#' Tests every term of a collection of gene sets for over-representation in
#' a gene list and reports the terms as DAVID's Functional Annotation Chart
#' does, with DAVID's columns computed as DAVID computes them, offline, on
#' any collection and for any number of lists.
#'
#' For a category `c` of terms (DAVID's `GOTERM_BP_DIRECT`, `KEGG_PATHWAY`,
#' ...) and a term of it:
#' * `popTotal` (N) counts the universe genes annotated by at least one term
#'   of `c`, and `listTotal` (n) the list genes annotated by at least one
#'   term of `c`, so both differ between categories;
#' * `count` (k) counts the list genes in the term, `popHits` (K) the
#'   universe genes in the term;
#' * `percent` is `100 k` over the number of distinct list genes found in
#'   the universe, annotated or not;
#' * `pValue` is DAVID's EASE score, the one-sided Fisher p-value with one
#'   list gene taken out of the term: `phyper(k - 2, K, N - K, n - 1,
#'   lower.tail = FALSE)`, and 1 when `k <= 1`; `fisher` is the plain
#'   one-sided Fisher p-value, `phyper(k - 1, K, N - K, n, lower.tail =
#'   FALSE)`;
#' * `foldEnrichment` is `(k / n) / (K / N)`;
#' * the corrections run, within the category, over the `m` terms that hold
#'   at least one list gene, shown or not: `bonferroni` is `1 - (1 - p)^m`,
#'   `benjamini` the Benjamini-Hochberg adjustment of those `m` EASE scores,
#'   and `fdr` is `100 * benjamini` (DAVID prints it as a percent).
#'
#' Genes of the list that are not in the universe are left out, named in a
#' message (of class `"velloria_message"`) and kept in the attribute
#' `"unknown"` of the result. When less than half of the list is in the
#' universe, a warning (of class `"velloria_warning"`) says so, and when none
#' of it is, an error: both name the kinds of gene identifier that the list
#' and the collection look like (Entrez ids, Ensembl ids, symbols written as
#' human or as mouse genes are), since a list of Entrez ids meets nothing in
#' a collection of symbols, and say how to bring them together
#' (`goSets(keyType = )`, a collection of the list's organism, or
#' `AnnotationDbi::mapIds()`). There is no limit on the size of the list.
#'
#' @param genes The gene list: a vector of gene identifiers (character,
#'   factor or whole numbers such as Entrez gene IDs; repeats and `NA` are
#'   dropped). A named list of such vectors gives one chart per list.
#' @param sets The collection of terms: a named list of gene vectors, a data
#'   frame of (set, gene) pairs or of sets with a list column of genes, a
#'   genes x sets 0/1 matrix with row names (base, or a sparse `dgCMatrix`
#'   of the \pkg{Matrix} package), a `GeneSetCollection` of \pkg{GSEABase}
#'   (its short descriptions as descriptions), or the path of a GMT file
#'   (see [readGMT()]). Term descriptions come from the attribute `"description"`
#'   (as [readGMT()] gives it, named by term) or a data frame column
#'   `description`, and categories likewise from an attribute or column
#'   `category`.
#' @param universe `NULL` (the default: every gene of the collection), or
#'   the population as a vector of genes. Genes of the sets outside it are
#'   ignored.
#' @param categories `NULL`, or a character vector naming the category of
#'   every term, named by the term ids. Without it the categories of the
#'   collection are used, and without those every term is in the one
#'   category `"all"`.
#' @param minCount The smallest `count` of a term shown in the chart.
#' @param easeThreshold The largest `pValue` (EASE score) of a term shown in
#'   the chart: a number from 0 to 1 (1 shows every term).
#' @return A data frame of class `"velloria_chart"`, one row per term with
#'   `count >= minCount` and `pValue <= easeThreshold`, ordered by `pValue`,
#'   with the columns `category`, `id`, `description` (when the collection
#'   has descriptions), `count`, `percent`, `pValue`, `fisher`, `genes` (a
#'   list column: the list genes in the term, in the order of the list),
#'   `listTotal`, `popHits`, `popTotal`, `foldEnrichment`, `bonferroni`,
#'   `benjamini` and `fdr`. Its attributes keep, for later clustering, every
#'   tested term (`"terms"`: the same columns for each term with
#'   `count >= 1`, ordered by `pValue`), the list genes found in the
#'   universe (`"list"`) and those not found (`"unknown"`); the attribute
#'   `"provenance"` records the chart's cuts, its list's size and the
#'   collection's source (see the section Provenance of
#'   [annotationClusters()]). For a named list of lists, a named list of
#'   such charts.
#' @section Errors:
#' `functionalChart()` stops with an error of class `"velloria_error"` when
#' `genes` is not a vector of gene identifiers or a named list of them, when
#' no gene of a list is in the universe,
#' `sets` is of none of the kinds above (or names no GMT file), `categories`
#' leaves a term without a category, `minCount` is not a single whole
#' number >= 0, or `easeThreshold` is not a single number from 0 to 1.
#' @seealso [readGMT()] for GMT files, [annotationClusters()] to cluster
#'   the terms.
#' @examples
#' # the collection: the terms of the bundled example, with their names
#' sets <- goGenes
#' attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
#' genes <- c(goGenes[["GO:0008203"]][1:12], goGenes[["GO:0009615"]][1:8], "NOT_A_GENE")
#' chart <- functionalChart(genes, sets)
#' chart[1:5, c("id", "description", "count", "pValue", "fisher", "benjamini")]
#' # every tested term, shown or not, is kept for clustering
#' nrow(attr(chart, "terms"))
#'
#' # two categories, with their own populations, and two lists at once
#' categories <- setNames(rep(c("first", "second"), each = 100), names(goGenes))
#' charts <- functionalChart(list(a = genes, b = goGenes[[5]]), goGenes,
#'                           categories = categories)
#' lapply(charts, nrow)
#' @export
functionalChart <- function(genes, sets, universe = NULL, categories = NULL,
                            minCount = 2, easeThreshold = 0.1) {
  env <- environment()
  minCount <- check_count(minCount, "minCount", env)
  easeThreshold <- check_p_cutoff(easeThreshold, "easeThreshold", env)
  lists <- chart_lists(genes, env)
  sets <- chart_sets(sets, env)
  collection <- chart_collection(sets, universe, categories, env)
  # kept apart from the collection, which is the same whatever form the sets took
  source <- collection_source(sets, length(collection$set_names))
  charts <- lapply(seq_along(lists), function(l) {
    chart_of_list(lists[[l]], names(lists)[[l]], collection, source, minCount, easeThreshold,
                  env)
  })
  if (is.list(genes)) stats::setNames(charts, names(lists)) else charts[[1L]]
}

# The gene lists as distinct identifiers: one unnamed list, or several
# named ones.
chart_lists <- function(genes, env) {
  is_gene_vector <- function(x) {
    is.null(x) || (is.atomic(x) && is.null(dim(x)) &&
                     (is.character(x) || is.factor(x) || is.numeric(x) || all(is.na(x))))
  }
  if (is.list(genes) && !is.data.frame(genes)) {
    list_names <- names(genes)
    if (length(genes) == 0L || is.null(list_names) || anyNA(list_names) ||
        any(list_names == "") || anyDuplicated(list_names)) {
      abort("`genes` as a list of gene lists needs a distinct, non-empty name for each list.",
            env = env)
    }
    ok <- vapply(genes, is_gene_vector, TRUE)
    if (!all(ok)) {
      abort("`genes` must hold vectors of gene identifiers; not so for %s.",
            name_list(list_names[!ok]), env = env)
    }
    return(lapply(genes, distinct_genes))
  }
  if (!is_gene_vector(genes)) {
    abort("`genes` must be a vector of gene identifiers or a named list of them, not %s.",
          describe(genes), env = env)
  }
  list(distinct_genes(genes))
}

distinct_genes <- function(x) {
  x <- gene_ids(x)
  unique(x[!is.na(x)])
}

# The sets of a GMT file when `sets` is its path, else `sets`.
chart_sets <- function(sets, env) {
  if (!is.character(sets) || length(sets) != 1L || !is.null(dim(sets))) return(sets)
  if (is.na(sets) || !file.exists(sets)) {
    abort("`sets` as a single string must name a GMT file; \"%s\" is no file.", sets,
          env = env)
  }
  read_gmt(sets, "sets", NULL, env)
}

# Everything about the collection that every list's chart needs: the sets
# compressed over the universe, each gene's sets (the transposed form, so
# that a list's counts touch only its own genes), each set's category, and
# each category's population.
chart_collection <- function(sets, universe, categories, env) {
  # a GeneSetCollection brings its descriptions along
  sets <- collection_list(sets, env)
  compressed <- sparse_sets(sets, universe, env, gene_names = TRUE)
  if (is.null(compressed$genes)) {
    abort("`sets` as a matrix needs row names: the genes of the list are matched against them.",
          env = env)
  }
  n_sets <- n_sets_of(compressed)
  set_names <- check_set_names(compressed$names, n_sets, "sets", "column names of a matrix", env)
  p <- compressed$p
  member <- compressed$i + 1L # 1-based genes, set after set
  set_of_cell <- rep.int(seq_len(n_sets), diff(p))

  category <- set_categories(sets, categories, set_names, env)
  levels <- unique(category)
  category_of_set <- match(category, levels)
  # the distinct (gene, category) pairs: who is annotated in each category
  n_levels <- length(levels)
  pairs <- distinct_pairs(member, compressed$n_genes, category_of_set[set_of_cell], n_levels)
  pair_gene <- pairs$gene
  pair_category <- pairs$category

  by_gene <- order(member, method = "radix")
  genes_sets <- tabulate(member, compressed$n_genes)
  # an environment: the charts of one call (and their clustering) refer to
  # it, and a list of them is saved with one copy of it
  list2env(parent = emptyenv(), x = list(
       genes = compressed$genes, set_names = set_names,
       description = collection_field(sets, "description", set_names),
       sizes = diff(p), set_start = p, set_members = member,
       category = category, category_of_set = category_of_set,
       levels = levels, pair_gene = pair_gene, pair_category = pair_category,
       pop_total = tabulate(pair_category, n_levels),
       sets_of_gene = set_of_cell[by_gene], first_of_gene = c(0L, cumsum(genes_sets)),
       n_sets_of_gene = genes_sets, given_universe = !is.null(universe)))
}

# The distinct pairs of `gene` (1 to n_genes) and `category` (1 to
# n_levels), by category then gene: counted in a table of all pairs when it
# is small (one category or a few: the usual case), sorted otherwise.
distinct_pairs <- function(gene, n_genes, category, n_levels) {
  key <- (category - 1) * as.double(n_genes) + gene
  if (n_genes * as.double(n_levels) <= 2^28) {
    key <- which(tabulate(as.integer(key), n_genes * n_levels) > 0L)
  } else {
    key <- sort.int(key, method = "radix")
    key <- key[c(TRUE, diff(key) != 0)]
  }
  list(gene = as.integer((key - 1) %% n_genes) + 1L,
       category = as.integer((key - 1) %/% n_genes) + 1L)
}

# The category of each set: from `categories` when given, else from the
# collection, else one for all.
set_categories <- function(sets, categories, set_names, env) {
  if (is.null(categories)) {
    category <- collection_field(sets, "category", set_names)
    if (is.null(category)) return(rep.int("all", length(set_names)))
    category[is.na(category)] <- "all"
    return(category)
  }
  if (!is.character(categories) && !is.factor(categories) || is.null(names(categories))) {
    abort("`categories` must be a character vector of categories named by the term ids, not %s.",
          describe(categories), env = env)
  }
  category <- as.character(categories)[match(set_names, names(categories))]
  if (anyNA(category)) {
    abort("`categories` names no category for %d terms of `sets`: %s.",
          sum(is.na(category)), name_list(set_names[is.na(category)]), env = env)
  }
  category
}

# A per-set field (`what`: "description" or "category") that the collection
# carries as an attribute (named by set, or in set order) or as a column of
# a data frame (matched through the column of set names), or NULL.
collection_field <- function(sets, what, set_names) {
  value <- attr(sets, what, exact = TRUE)
  if (!is.null(value)) {
    value <- if (is.null(names(value))) value[seq_along(set_names)] else value[set_names]
    return(unname(as.character(value)))
  }
  if (is.data.frame(sets) && what %in% names(sets)) {
    is_list <- vapply(sets, is_list_column, TRUE)
    key <- if (any(is_list)) sets[[which(!is_list)[[1L]]]] else sets[[1L]]
    return(as.character(sets[[what]])[match(set_names, gene_ids(key))])
  }
  NULL
}

# The chart of one list (distinct identifiers), labelled `label` in the
# message on unknown genes when there are several lists; `source` is the
# collection's source record, which the chart's own record holds.
chart_of_list <- function(list_genes, label, collection, source, minCount, easeThreshold,
                          env) {
  found <- match(list_genes, collection$genes)
  unknown <- list_genes[is.na(found)]
  check_list_found(list_genes, unknown, label, collection, env)
  found <- found[!is.na(found)]
  in_list <- logical(length(collection$genes))
  in_list[found] <- TRUE
  n_levels <- length(collection$levels)
  list_total <- tabulate(collection$pair_category[in_list[collection$pair_gene]], n_levels)

  # the cells of the list's genes, gene after gene in the list's order
  cells <- sequence(collection$n_sets_of_gene[found], from = collection$first_of_gene[found] + 1L)
  hit_set <- collection$sets_of_gene[cells]
  hit_gene <- rep.int(found, collection$n_sets_of_gene[found])
  counts <- tabulate(hit_set, length(collection$set_names))

  tested <- which(counts >= 1L)
  category <- collection$category_of_set[tested]
  k <- counts[tested]
  big_k <- collection$sizes[tested]
  big_n <- collection$pop_total[category]
  n <- list_total[category]
  ease <- rep(1, length(tested))
  several <- k > 1L
  ease[several] <- stats::phyper(k[several] - 2L, big_k[several], big_n[several] - big_k[several],
                                 n[several] - 1L, lower.tail = FALSE)
  fisher <- stats::phyper(k - 1L, big_k, big_n - big_k, n, lower.tail = FALSE)
  m <- tabulate(category, n_levels)[category]
  benjamini <- ease
  for (c in unique(category)) {
    here <- category == c
    benjamini[here] <- stats::p.adjust(ease[here], "BH")
  }
  # the list genes of each tested term: the cells split by term, through a
  # factor made directly (factor() would match the levels as strings)
  position <- integer(length(collection$set_names))
  position[tested] <- seq_along(tested)
  term_of_hit <- structure(position[hit_set], levels = as.character(seq_along(tested)),
                           class = "factor")
  term_genes <- split(collection$genes[hit_gene], term_of_hit)

  terms <- data.frame(category = collection$category[tested],
                      id = collection$set_names[tested], stringsAsFactors = FALSE)
  if (!is.null(collection$description)) terms$description <- collection$description[tested]
  terms$count <- k
  terms$percent <- 100 * k / length(found)
  terms$pValue <- ease
  terms$fisher <- fisher
  terms$genes <- unname(term_genes)
  terms$listTotal <- n
  terms$popHits <- big_k
  terms$popTotal <- big_n
  terms$foldEnrichment <- (k / n) / (big_k / big_n)
  terms$bonferroni <- -expm1(m * log1p(-ease)) # 1 - (1 - p)^m, exact for small p
  terms$benjamini <- benjamini
  terms$fdr <- 100 * benjamini
  terms <- terms[order(ease, seq_along(ease)), , drop = FALSE]
  row.names(terms) <- NULL

  shown <- terms$count >= minCount & terms$pValue <= easeThreshold
  chart <- terms[shown, , drop = FALSE]
  row.names(chart) <- NULL
  structure(chart, class = c("velloria_chart", "data.frame"), terms = terms,
            list = collection$genes[found], unknown = unknown,
            minCount = minCount, easeThreshold = easeThreshold,
            collection = collection,
            provenance = list(kind = "chart", genes = length(found), unknown = length(unknown),
                              universe = length(collection$genes),
                              givenUniverse = collection$given_universe, minCount = minCount,
                              easeThreshold = easeThreshold, collection = source))
}

# What a list's genes missing from the universe say: a message when most of
# the list is there; a warning when less than half of it is (the chart rests
# on a part of the list, often because the list and the collection write
# genes in different kinds of identifier); an error when none is.
check_list_found <- function(list_genes, unknown, label, collection, env) {
  if (!length(unknown)) return(invisible())
  n <- length(list_genes)
  the_list <- if (is.null(label)) "the list" else sprintf("the list \"%s\"", label)
  if (length(unknown) == n) {
    abort("None of the %s of %s is in the universe: %s",
          count_of(n, "gene"), the_list,
          kind_advice(list_genes, collection, ""), env = env)
  }
  found <- n - length(unknown)
  if (found < n / 2) {
    warn("Only %d of the %s of %s %s in the universe: the chart rests on %s, and %s left out: %s. %s",
         found, count_of(n, "gene"), the_list, if (found == 1) "is" else "are",
         if (found == 1) "that one" else sprintf("those %d", found),
         if (length(unknown) == 1) "1 is" else sprintf("%d are", length(unknown)),
         name_list(unknown), kind_advice(list_genes, collection, "If that is not meant: "),
         env = env)
    return(invisible())
  }
  inform("%d of the %s of %s %s not in the universe and %s left out: %s.",
         length(unknown), count_of(n, "gene"), the_list,
         if (length(unknown) == 1) "is" else "are",
         if (length(unknown) == 1) "was" else "were", name_list(unknown))
}

# What the kinds of identifier of a list and of a collection say, and how to
# bring them together.
kind_advice <- function(list_genes, collection, lead) {
  list_kind <- main_kind(identifier_census(list_genes))
  set_kind <- main_kind(identifier_census(collection$genes))
  if (is.null(set_kind)) return("the universe holds no genes.")
  label <- function(kind) identifier_kinds[[kind]]$label
  # the universe is the collection's genes, or those of `universe`
  other <- if (isTRUE(collection$given_universe)) "`universe`" else "the collection"
  if (identical(list_kind, set_kind)) {
    return(sprintf(paste("%sthe list and %s both look like %s: is %s of another organism,",
                         "or the list's genes of another namespace?"),
                   lead, other, label(set_kind), other))
  }
  if (isTRUE(collection$given_universe)) {
    return(sprintf("%sthe list looks like %s, the genes of `universe` like %s: give `universe` in the list's kind of identifier.",
                   lead, label(list_kind), label(set_kind)))
  }
  symbols <- c("upper", "title", "lower")
  fix <- if (list_kind %in% symbols && set_kind %in% symbols) {
    paste("give a collection of the list's organism (such as goSets(\"org.Mm.eg.db\") for",
          "mouse genes), or write the list's symbols as the collection writes them")
  } else if (!is.null(identifier_kinds[[list_kind]]$keyType)) {
    sprintf(paste("give a collection in the list's kind of identifier (goSets(keyType = \"%s\"),",
                  "or another collection), or map the list to the collection's kind",
                  "(AnnotationDbi::mapIds())"), identifier_kinds[[list_kind]]$keyType)
  } else {
    "map the list to the collection's kind of identifier (AnnotationDbi::mapIds())"
  }
  sprintf("%sthe list looks like %s, the collection's genes like %s: %s.",
          lead, label(list_kind), label(set_kind), fix)
}

#' @rdname functionalChart
#' @param x A chart from `functionalChart()`.
#' @param n The number of terms printed: a whole number >= 0, or `Inf`
#'   for all. `print()` shows the columns that
#'   DAVID's chart page shows (category, term, count, percent, EASE score,
#'   fold enrichment, Benjamini) and names the others.
#' @param ... Ignored.
#' @export
print.velloria_chart <- function(x, n = 10L, ...) {
  n <- check_print_count(n, "n", environment())
  terms <- attr(x, "terms")
  unknown <- attr(x, "unknown")
  # a subset of a chart keeps the class but not the attributes: no header then
  if (!is.null(terms)) {
    cat(sprintf("Functional annotation chart: %d of %d tested terms shown; %d list genes in the universe%s\n",
                nrow(x), nrow(terms), length(attr(x, "list")),
                if (length(unknown)) sprintf(", %d not", length(unknown)) else ""))
  }
  if (nrow(x) == 0L) return(invisible(x))
  # DAVID's page shows these; the rest of the columns stay in the data frame
  brief <- c("category", "id", "description", "count", "percent", "pValue", "foldEnrichment",
             "benjamini")
  wanted <- if (all(c("id", "pValue") %in% names(x))) intersect(brief, names(x)) else
    setdiff(names(x), "genes")
  shown <- as.data.frame(unclass(x)[wanted], stringsAsFactors = FALSE)
  shown <- utils::head(shown, n)
  numbers <- c("percent", "pValue", "fisher", "foldEnrichment", "bonferroni", "benjamini", "fdr")
  for (column in intersect(numbers, names(shown))) shown[[column]] <- signif(shown[[column]], 3)
  if (!is.null(shown$description)) {
    # the description takes what the other columns leave of the line
    others <- shown[setdiff(names(shown), "description")]
    used <- sum(vapply(names(others), function(column) {
      max(nchar(c(column, format(others[[column]])))) + 1L
    }, 0L)) + 2L
    shown$description <- shorten(shown$description, max(20L, getOption("width", 80L) - used))
  }
  if (nrow(shown)) print(shown, row.names = FALSE)
  if (nrow(x) > n) cat(sprintf("... and %d more\n", nrow(x) - n))
  if (!identical(wanted, setdiff(names(x), "genes"))) {
    cat(sprintf("(columns not shown: %s)\n",
                paste(setdiff(names(x), wanted), collapse = ", ")))
  }
  invisible(x)
}

# The attributes that describe the whole chart (every tested term, the
# list, the collection): a subset of the rows or columns is no longer that
# chart, so they are dropped and the subset is clustered as the table it is.
chart_attributes <- c("terms", "list", "unknown", "minCount", "easeThreshold", "collection")

#' @export
`[.velloria_chart` <- function(x, ...) {
  out <- NextMethod()
  if (is.data.frame(out)) for (a in chart_attributes) attr(out, a) <- NULL
  out
}
