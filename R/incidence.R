#' Incidence matrix of gene sets
#'
#' Turns gene sets, in any of the forms that users commonly hold, into the
#' dense 0/1 incidence matrix (genes in rows, sets in columns) that the
#' kappa functions take.
#'
#' A named list or a data frame is read in time linear in the total size of
#' the sets: the genes are matched against the universe once, and the ones
#' are written by a single vectorised assignment. A gene listed twice in one
#' set counts once, and `NA` genes are dropped. A `dgCMatrix`, `lgCMatrix`
#' or `ngCMatrix` is read through its slots, so the \pkg{Matrix} package need
#' not be attached.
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
#'   * a genes x sets matrix of 0 and 1 (numeric, integer or logical), or a
#'     matrix of the \pkg{Matrix} package (the sparse `dgCMatrix`,
#'     `lgCMatrix` and `ngCMatrix` are read without making them dense); its
#'     column names are the set names, its row names the genes.
#' @param universe `NULL` (the default), or a character vector of genes: the
#'   rows of the result, in this order. Genes of the sets that are not in
#'   `universe` are ignored; duplicated and `NA` entries of `universe` are
#'   dropped. A matrix given as `sets` must then have row names.
#' @return A double matrix of 0 and 1 with one row per gene and one column per
#'   set. Its row names are the genes (for a matrix without row names given
#'   without `universe`: none) and its column names the set names. For a list
#'   or data frame the genes stand in the order of first appearance, the sets
#'   in the order given (a data frame: order of first appearance).
#' @section Errors:
#' `incidenceMatrix()` stops with a message naming the argument when
#' * `sets` is of none of the kinds above;
#' * a list has no names, an empty or `NA` name, or the same name twice, or an
#'   element that is not a vector of gene names;
#' * a data frame has fewer than two columns, or an `NA` set name;
#' * a matrix holds values other than 0 and 1, or `NA`;
#' * `universe` is not a character vector, or is given for a matrix without
#'   row names.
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
#' # a fixed universe: genes outside it are ignored
#' incidenceMatrix(sets, universe = c("CASP3", "BAX", "FAS", "RPL3", "TP53"))
#' @export
incidenceMatrix <- function(sets, universe = NULL) {
  if (!is.null(universe)) universe <- check_universe(universe)
  if (is_other_matrix_class(sets)) sets <- dense_from_matrix_package(sets)
  if (is.matrix(sets) && !is.data.frame(sets) && is.null(universe)) {
    check_dense(sets)
    # nothing to match: a double copy with the same names will do
    x <- matrix(as.double(sets), nrow(sets), ncol(sets))
    return(set_incidence_names(x, rownames(sets), colnames(sets)))
  }
  cells <- incidence_cells(sets, universe)
  x <- matrix(0, cells$n_genes, cells$n_sets)
  x[cbind(cells$row, cells$set)] <- 1
  set_incidence_names(x, cells$genes, cells$set_names)
}

# The ones of the incidence of `sets` over `universe` (already checked):
# their row numbers `row` and column numbers `set`, with the rows (`genes`,
# `n_genes`) and the columns (`set_names`, `n_sets`) of the incidence.
incidence_cells <- function(sets, universe) {
  if (is_other_matrix_class(sets)) sets <- dense_from_matrix_package(sets)
  if (is.matrix(sets) && !is.data.frame(sets)) {
    check_dense(sets)
    pairs <- dense_pairs(sets)
  } else if (is_sparse_incidence(sets)) {
    pairs <- sparse_pairs(sets)
  } else if (is.data.frame(sets)) {
    pairs <- data_frame_pairs(sets)
  } else if (is.list(sets)) {
    pairs <- list_pairs(sets)
  } else {
    stop(sprintf(paste0(
      "`sets` must be a named list of gene vectors, a data frame of (set, gene) ",
      "pairs or a genes x sets 0/1 matrix (base or of the Matrix package), ",
      "not %s."), describe(sets)), call. = FALSE)
  }
  by_name <- is.character(pairs$gene)
  if (is.null(universe)) {
    genes <- pairs$genes
    n_genes <- pairs$n_genes
    row <- if (by_name) match(pairs$gene, genes) else pairs$gene
  } else {
    if (!by_name && is.null(pairs$genes)) {
      stop("`universe` needs gene names, but the matrix `sets` has no row names.",
           call. = FALSE)
    }
    genes <- universe
    n_genes <- length(universe)
    row <- match(if (by_name) pairs$gene else pairs$genes[pairs$gene], universe)
  }
  known <- !is.na(row)
  list(row = row[known], set = pairs$set[known], genes = genes, n_genes = n_genes,
       set_names = pairs$set_names, n_sets = pairs$n_sets)
}

# Every reader below returns the ones of the incidence as pairs: `gene` (a
# gene name, or a row number for matrices), `set` (a column number), and
# the default rows (`genes`, `n_genes`) and the columns (`set_names`,
# `n_sets`) of the result.

# A named list of gene vectors; the genes in order of first appearance.
list_pairs <- function(sets) {
  set_names <- check_list_names(sets)
  ok <- vapply(sets, function(s) is.null(s) || (is.atomic(s) && is.null(dim(s)) &&
    (is.character(s) || is.factor(s) || is.numeric(s) || all(is.na(s)))), TRUE)
  if (!all(ok)) {
    stop(sprintf("`sets` must hold vectors of gene names; not so for %s.",
                 name_list(set_names[!ok])), call. = FALSE)
  }
  # as.character per set: unlist() would turn factors into their codes
  gene <- as.character(unlist(lapply(sets, as.character), use.names = FALSE))
  set <- rep.int(seq_along(sets), lengths(sets, use.names = FALSE))
  named_pairs(gene, set, as.character(set_names))
}

# The names of a list of sets, which must all be there, non-empty and
# distinct.
check_list_names <- function(sets) {
  set_names <- names(sets)
  if (length(sets) > 0L &&
      (is.null(set_names) || anyNA(set_names) || any(set_names == ""))) {
    stop("`sets` must be a named list: every set needs a non-empty name.", call. = FALSE)
  }
  if (anyDuplicated(set_names)) {
    stop(sprintf("`sets` has duplicated set names: %s.",
                 name_list(unique(set_names[duplicated(set_names)]))), call. = FALSE)
  }
  set_names
}

# A data frame: first column the set, second the gene.
data_frame_pairs <- function(sets) {
  if (ncol(sets) < 2L) {
    stop("`sets` as a data frame needs two columns: the set name, then the gene.",
         call. = FALSE)
  }
  set_column <- as.character(sets[[1L]])
  if (anyNA(set_column)) {
    stop("`sets` has NA in its first column (the set names).", call. = FALSE)
  }
  set_names <- unique(set_column)
  named_pairs(as.character(sets[[2L]]), match(set_column, set_names), set_names)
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

dense_from_matrix_package <- function(sets) {
  if (!requireNamespace("Matrix", quietly = TRUE)) {
    stop(sprintf("`sets` is a %s, which needs the Matrix package to be read.",
                 class(sets)[[1L]]), call. = FALSE)
  }
  as.matrix(sets)
}

sparse_pairs <- function(sets) {
  row <- methods::slot(sets, "i") + 1L
  col <- rep.int(seq_len(methods::slot(sets, "Dim")[[2L]]), diff(methods::slot(sets, "p")))
  if (!inherits(sets, "ngCMatrix")) {
    values <- methods::slot(sets, "x")
    check_zero_one(values)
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

check_dense <- function(sets) {
  if (!(is.numeric(sets) || is.logical(sets))) {
    stop(sprintf("`sets` as a matrix must be numeric or logical, not %s.",
                 typeof(sets)), call. = FALSE)
  }
  check_zero_one(sets)
}

check_zero_one <- function(values) {
  bad <- is.na(values) | (values != 0 & values != 1)
  if (any(bad)) {
    stop(sprintf("`sets` as a matrix must hold only 0 and 1 (or FALSE and TRUE); found %s.",
                 deparse(values[which(bad)[[1L]]])), call. = FALSE)
  }
}

check_universe <- function(universe) {
  if (!(is.character(universe) || is.factor(universe)) || !is.null(dim(universe))) {
    stop(sprintf("`universe` must be a character vector of genes, not %s.",
                 describe(universe)), call. = FALSE)
  }
  universe <- as.character(universe)
  unique(universe[!is.na(universe)])
}

set_incidence_names <- function(x, genes, set_names) {
  if (!is.null(genes) || !is.null(set_names)) dimnames(x) <- list(genes, set_names)
  x
}

# "a", "b" and "c" (at most five names, then the count of the rest).
name_list <- function(x) {
  x <- sprintf("\"%s\"", x)
  if (length(x) > 5L) x <- c(x[1:5], sprintf("%d more", length(x) - 5L))
  paste(x, collapse = ", ")
}
