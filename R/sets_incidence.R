#' Incidence matrix of gene sets
#'
#' Turns gene sets, in any of the forms that users commonly hold, into the
#' dense 0/1 incidence matrix (genes in rows, sets in columns) that the
#' kappa functions take.
#'
#' A named list or a data frame is read in time linear in the total size of
#' the sets: the genes are matched against the universe once, and the ones
#' are written by a single vectorised assignment. A gene listed twice in one
#' set counts once, and `NA` (and `NaN`) genes are dropped. A `dgCMatrix`,
#' `lgCMatrix` or `ngCMatrix` is read through its slots, so the \pkg{Matrix}
#' package need not be attached.
#'
#' Genes and set names given as numbers, such as Entrez gene IDs, are written
#' as whole numbers where they are whole, never in scientific notation:
#' `100000`, `100000L` and `"100000"` are the same gene, in the sets as in
#' `universe`. Other numbers are written as [as.character()] writes them.
#'
#' The universe matters: kappa counts the genes that two sets both lack, so
#' it depends on how many genes there are in all. By default it is every gene
#' that appears in some set (for a list or data frame) or every row (for a
#' matrix). Tools such as DAVID take the genes of the user's list; pass that
#' list as `universe` to do the same.
#'
#' @param sets The gene sets, one of
#'   * a named list of character vectors (or factors, or numbers such as
#'     Entrez gene IDs), one element per set, named by the sets;
#'   * a data frame whose first column names the set and whose second column
#'     names the gene, one row per (set, gene) pair;
#'   * a data frame with one row per set and its genes in a list column (the
#'     tidy layout of enrichment results): the one list column holds the
#'     gene vectors, the first column that is not a list names the sets, and
#'     other columns are ignored;
#'   * a genes x sets matrix of 0 and 1 (numeric, integer or logical), or a
#'     matrix of the \pkg{Matrix} package (the sparse `dgCMatrix`,
#'     `lgCMatrix` and `ngCMatrix` are read without making them dense); its
#'     column names are the set names, its row names the genes;
#'   * a `GeneSetCollection` of the \pkg{GSEABase} package (see
#'     [asGeneSetCollection()]), read as the list of its sets' genes.
#' @param universe `NULL` (the default), or a vector of genes (character,
#'   factor or numbers): the rows of the result, in this order. Genes of the
#'   sets that are not in `universe` are ignored; duplicated and `NA` entries
#'   of `universe` are dropped. A matrix given as `sets` must then have row
#'   names.
#' @return A double matrix of 0 and 1 with one row per gene and one column per
#'   set. Its row names are the genes (for a matrix without row names given
#'   without `universe`: none) and its column names the set names. For a list
#'   or data frame the genes stand in the order of first appearance, the sets
#'   in the order given (a data frame of pairs: order of first appearance).
#' @section Errors:
#' `incidenceMatrix()` stops with an error of class `"velloria_error"` whose
#' message names the argument and whose call is the user's call (of
#' `incidenceMatrix()`, or of [setKappa()] or [clusterSets()] that read the
#' sets) when
#' * `sets` is of none of the kinds above;
#' * a list has no names, an empty or `NA` name, or the same name twice, or an
#'   element that is not a vector of gene names;
#' * a data frame of pairs has fewer than two columns, or an `NA` set name;
#' * a data frame has more than one list column, a list column and no other
#'   column, an `NA` or repeated set name beside a list column, or a list
#'   cell that is not a vector of gene names;
#' * a matrix holds values other than 0 and 1, or `NA`;
#' * `universe` is not a vector of gene names, or is given for a matrix
#'   without row names.
#' @seealso [setKappa()], [clusterSets()]
#' @examples
#' sets <- list(
#'   apoptosis  = c("CASP3", "CASP8", "BAX", "BCL2"),
#'   cell_death = c("CASP3", "CASP8", "BAX", "FAS"),
#'   ribosome   = c("RPL3", "RPL4", "RPS6")
#' )
#' incidenceMatrix(sets)
#'
#' # the same sets as (set, gene) pairs
#' pairs <- data.frame(set = rep(names(sets), lengths(sets)),
#'                     gene = unlist(sets, use.names = FALSE))
#' identical(incidenceMatrix(pairs), incidenceMatrix(sets))
#'
#' # and as one row per set, the genes in a list column
#' tidy <- data.frame(set = names(sets), size = lengths(sets))
#' tidy$genes <- unname(sets)
#' identical(incidenceMatrix(tidy), incidenceMatrix(sets))
#'
#' # Entrez gene IDs as numbers
#' incidenceMatrix(list(a = c(100000, 7157), b = 7157L), universe = c("7157", "100000", "672"))
#'
#' # a fixed universe: genes outside it are ignored
#' incidenceMatrix(sets, universe = c("CASP3", "BAX", "FAS", "RPL3", "TP53"))
#' @export
incidenceMatrix <- function(sets, universe = NULL) {
  incidence_matrix(sets, universe, environment())
}

# The incidence of `sets`; argument errors name the call of the exported
# function whose frame is `env`.
incidence_matrix <- function(sets, universe, env) {
  if (!is.null(universe)) universe <- check_universe(universe, env)
  if (is_other_matrix_class(sets)) sets <- dense_from_matrix_package(sets, env)
  if (is.matrix(sets) && !is.data.frame(sets) && is.null(universe) &&
      !anyDuplicated(rownames(sets))) {
    check_dense(sets, env)
    # nothing to match: a double copy with the same names will do
    return(matrix(as.double(sets), nrow(sets), ncol(sets),
                  dimnames = incidence_names(rownames(sets), colnames(sets))))
  }
  cells <- incidence_cells(sets, universe, env)
  x <- matrix(0, cells$n_genes, cells$n_sets,
              dimnames = incidence_names(cells$genes, cells$set_names))
  x[cbind(cells$row, cells$set)] <- 1
  x
}

# The ones of the incidence of `sets` over `universe` (already checked):
# their row numbers `row` and column numbers `set`, with the rows (`genes`,
# `n_genes`) and the columns (`set_names`, `n_sets`) of the incidence.
incidence_cells <- function(sets, universe, env) {
  sets <- collection_list(sets, env)
  if (is_other_matrix_class(sets)) sets <- dense_from_matrix_package(sets, env)
  if (is.matrix(sets) && !is.data.frame(sets)) {
    check_dense(sets, env)
    pairs <- dense_pairs(sets)
  } else if (is_sparse_incidence(sets)) {
    pairs <- sparse_pairs(sets, env)
  } else if (is.data.frame(sets)) {
    pairs <- data_frame_pairs(sets, env)
  } else if (is.list(sets)) {
    pairs <- list_pairs(sets, env)
  } else {
    abort(paste0(
      "`sets` must be a named list of gene vectors, a data frame of (set, gene) ",
      "pairs or of sets with a list column of genes, or a genes x sets 0/1 ",
      "matrix (base or of the Matrix package), not %s."), describe(sets), env = env)
  }
  by_name <- is.character(pairs$gene)
  if (!by_name) pairs <- combine_repeated_rows(pairs)
  if (is.null(universe)) {
    genes <- pairs$genes
    n_genes <- pairs$n_genes
    row <- if (by_name) match(pairs$gene, genes) else pairs$gene
  } else {
    if (!by_name && is.null(pairs$genes)) {
      abort("`universe` needs gene names, but the matrix `sets` has no row names.",
            env = env)
    }
    genes <- universe
    n_genes <- length(universe)
    row <- match(if (by_name) pairs$gene else pairs$genes[pairs$gene], universe)
  }
  known <- !is.na(row)
  list(row = row[known], set = pairs$set[known], genes = genes, n_genes = n_genes,
       set_names = pairs$set_names, n_sets = pairs$n_sets)
}

# The pairs of a matrix whose row names repeat a gene (probes mapped to
# gene symbols, say) with each gene's rows made one: a gene is in a set
# when any of its rows says so. Counting the rows apart would count the
# gene twice in the sets and the population, and differently from a
# `universe`, which names each gene once.
combine_repeated_rows <- function(pairs) {
  repeated <- sum(duplicated(pairs$genes))
  if (repeated == 0L) return(pairs)
  distinct <- unique(pairs$genes)
  inform("`sets` has %d row%s whose gene is on an earlier row too: each gene's rows were combined (a gene is in a set when any of its rows says so).",
         repeated, if (repeated == 1L) "" else "s")
  pairs$gene <- match(pairs$genes, distinct)[pairs$gene]
  pairs$genes <- distinct
  pairs$n_genes <- length(distinct)
  pairs
}

# Sets (columns of an incidence matrix) that hold no gene of its universe.
# They agree with nothing and with each other (kappa 1: both constant), so
# clustering leaves them out.
empty_sets <- function(incidence) {
  colSums(incidence) == 0
}

# Every reader below returns the ones of the incidence as pairs: `gene` (a
# gene name, or a row number for matrices), `set` (a column number), and
# the default rows (`genes`, `n_genes`) and the columns (`set_names`,
# `n_sets`) of the result.

# A named list of gene vectors; the genes in order of first appearance.
list_pairs <- function(sets, env) {
  gene_list_pairs(sets, check_list_names(sets, env), env)
}

# The names of a list of sets, which must all be there, non-empty and
# distinct.
check_list_names <- function(sets, env) {
  set_names <- names(sets)
  if (length(sets) > 0L &&
      (is.null(set_names) || anyNA(set_names) || any(set_names == ""))) {
    abort("`sets` must be a named list: every set needs a non-empty name.", env = env)
  }
  check_set_names(set_names, length(sets), "sets", "list names", env)
}

# Sets given as a list of gene vectors (`gene_list`) with their checked names.
gene_list_pairs <- function(gene_list, set_names, env) {
  ok <- vapply(gene_list, function(s) is.null(s) || (is.atomic(s) && is.null(dim(s)) &&
    (is.character(s) || is.factor(s) || is.numeric(s) || all(is.na(s)))), TRUE)
  if (!all(ok)) {
    abort("`sets` must hold vectors of gene names; not so for %s.",
          name_list(set_names[!ok]), env = env)
  }
  # per set: unlist() would turn factors into their codes
  gene <- unlist(lapply(gene_list, gene_ids), use.names = FALSE)
  set <- rep.int(seq_along(gene_list), lengths(gene_list, use.names = FALSE))
  named_pairs(as.character(gene), set, set_names)
}

# Gene (or set) identifiers as text. Whole numbers are written as integers,
# so that 100000, 100000L and "100000" name the same gene (as.character()
# would give "1e+05" for the double); NaN is missing; factors give their
# labels.
gene_ids <- function(x) {
  if (is.double(x) && !is.object(x)) {
    ids <- as.character(x)
    ids[is.nan(x)] <- NA # missing, like NA
    whole <- is.finite(x) & x == trunc(x)
    ids[whole] <- sprintf("%.0f", x[whole] + 0) # + 0 turns -0 into 0
    return(ids)
  }
  as.character(x)
}

# A data frame in one of two layouts:
# * one row per set, its genes in the one list column, the set names in the
#   first column that is not a list;
# * otherwise one row per (set, gene) pair: the first column the set, the
#   second the gene.
data_frame_pairs <- function(sets, env) {
  is_list <- vapply(sets, is_list_column, TRUE)
  if (any(is_list)) return(list_column_pairs(sets, is_list, env))
  if (ncol(sets) < 2L) {
    abort("`sets` as a data frame needs two columns: the set name, then the gene.",
          env = env)
  }
  set_column <- gene_ids(sets[[1L]])
  if (anyNA(set_column)) {
    abort("`sets` has NA in its first column (the set names).", env = env)
  }
  set_names <- unique(set_column)
  named_pairs(gene_ids(sets[[2L]]), match(set_column, set_names), set_names)
}

# A list column, plain or kept as is by I(); not a date-time list (POSIXlt).
is_list_column <- function(x) {
  is.list(x) && (!is.object(x) || identical(oldClass(x), "AsIs"))
}

list_column_pairs <- function(sets, is_list, env) {
  if (sum(is_list) > 1L) {
    abort(paste0(
      "`sets` has %d list columns (%s); a data frame of sets needs exactly one, ",
      "the genes of each set."), sum(is_list), name_list(names(sets)[is_list]),
    env = env)
  }
  if (all(is_list)) {
    abort(paste0(
      "`sets` has a list column of genes but no column of set names; ",
      "add one (the first column that is not a list names the sets)."), env = env)
  }
  set_column <- gene_ids(sets[[which(!is_list)[[1L]]]])
  set_column <- check_set_names(set_column, length(set_column), "sets",
                                "in the first column that is not a list, one row per set", env)
  gene_list_pairs(unclass(sets[[which(is_list)]]), set_column, env)
}

named_pairs <- function(gene, set, set_names) {
  named <- !is.na(gene)
  gene <- gene[named]
  genes <- unique(gene)
  list(gene = gene, set = set[named], genes = genes, n_genes = length(genes),
       set_names = set_names, n_sets = length(set_names))
}

# A sparse Matrix, read from its slots: row numbers @i (from 0), column
# pointers @p, values @x (absent in the pattern class ngCMatrix).
is_sparse_incidence <- function(x) {
  inherits(x, c("dgCMatrix", "lgCMatrix", "ngCMatrix"))
}

# Other classes of the Matrix package (triangular, symmetric, dense, triplet)
# store their cells in ways that the slots alone do not tell simply; they are
# made dense by the package's own method.
is_other_matrix_class <- function(x) {
  isS4(x) && identical(attr(class(x), "package"), "Matrix") && !is_sparse_incidence(x)
}

dense_from_matrix_package <- function(sets, env) {
  if (!requireNamespace("Matrix", quietly = TRUE)) {
    abort("`sets` is a %s, which needs the Matrix package to be read.",
          class(sets)[[1L]], env = env)
  }
  as.matrix(sets)
}

sparse_pairs <- function(sets, env) {
  row <- methods::slot(sets, "i") + 1L
  col <- rep.int(seq_len(methods::slot(sets, "Dim")[[2L]]), diff(methods::slot(sets, "p")))
  if (!inherits(sets, "ngCMatrix")) {
    values <- methods::slot(sets, "x")
    check_zero_one(values, env)
    row <- row[values != 0]
    col <- col[values != 0]
  }
  matrix_pairs(row, col, methods::slot(sets, "Dim"), methods::slot(sets, "Dimnames"))
}

# A base matrix, already checked.
dense_pairs <- function(sets) {
  cells <- which(sets != 0) - 1
  n <- nrow(sets)
  matrix_pairs(as.integer(cells %% n) + 1L, as.integer(cells %/% n) + 1L,
               dim(sets), dimnames(sets))
}

matrix_pairs <- function(row, col, dims, dimnames) {
  list(gene = row, set = col,
       genes = if (length(dimnames)) dimnames[[1L]], n_genes = dims[[1L]],
       set_names = if (length(dimnames) > 1L) dimnames[[2L]], n_sets = dims[[2L]])
}

check_dense <- function(sets, env) {
  if (!(is.numeric(sets) || is.logical(sets))) {
    abort("`sets` as a matrix must be numeric or logical, not %s.", typeof(sets),
          env = env)
  }
  check_zero_one(sets, env)
}

check_zero_one <- function(values, env) {
  bad <- is.na(values) | (values != 0 & values != 1)
  if (any(bad)) {
    abort("`sets` as a matrix must hold only 0 and 1 (or FALSE and TRUE); found %s.",
          deparse(values[which(bad)[[1L]]]), env = env)
  }
}

# Gene names as the sets' genes are read: numbers as gene_ids() writes them.
check_universe <- function(universe, env) {
  ok <- is.null(dim(universe)) && (is.character(universe) || is.factor(universe) ||
                                   is.numeric(universe) && !is.object(universe))
  if (!ok) {
    abort("`universe` must be a vector of gene names (character, factor or numbers), not %s.",
          describe(universe), env = env)
  }
  universe <- gene_ids(universe)
  unique(universe[!is.na(universe)])
}

# The set names `set_names` of `n_sets` sets, given by the argument `arg`:
# every set needs one (`where` says where they are read), and no name may
# stand twice.
check_set_names <- function(set_names, n_sets, arg, where, env) {
  if (n_sets > 0L && (is.null(set_names) || anyNA(set_names))) {
    abort("`%s` must name every set (%s).", arg, where, env = env)
  }
  if (anyDuplicated(set_names)) {
    abort("`%s` has duplicated set names: %s.", arg,
          name_list(unique(set_names[duplicated(set_names)])), env = env)
  }
  as.character(set_names)
}

# The dimnames of an incidence matrix, given when it is made: naming a large
# matrix afterwards gives a wrapper object, whose data the compiled code
# would copy (hundreds of megabytes) on first reading.
incidence_names <- function(genes, set_names) {
  if (!is.null(genes) || !is.null(set_names)) list(genes, set_names)
}

