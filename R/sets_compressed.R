# Gene sets in compressed form, as the compiled routines take them without a
# dense incidence matrix: the layout of a sparse matrix's pattern in
# compressed columns.  `p` holds an offset per set and one more, `i` the
# 0-based genes of each set (strictly increasing), `n_genes` the universe;
# `names` are the set names and `named` tells whether a kappa matrix of the
# sets carries them (as colKappa of the incidence matrix would).  With
# `gene_names = TRUE` the result also holds `genes`, the name of each gene
# number (NULL for a matrix without row names).
sparse_sets <- function(sets, universe = NULL, env = parent.frame(), gene_names = FALSE) {
  if (!is.null(universe)) universe <- check_universe(universe, env)
  if (is.list(sets) && !is.data.frame(sets) && !isS4(sets) && is.null(dim(sets))) {
    # A list of character vectors is read in one pass by the compiled code,
    # which gives FALSE for anything it leaves to the general route below.
    set_names <- check_list_names(sets, env)
    compressed <- .Call(`_velloria_compressList`, sets, universe)
    if (is.list(compressed)) {
      result <- list(p = compressed[[1L]], i = compressed[[2L]], n_genes = compressed[[3L]],
                     names = as.character(set_names), named = TRUE)
      if (gene_names) {
        # the compiled code numbers the genes in order of first appearance
        # and names them when there is no universe
        result$genes <- universe %||% compressed[[4L]]
      }
      return(result)
    }
  }
  cells <- incidence_cells(sets, universe, env)
  compressed <- .Call(`_velloria_compressPairs`, as.integer(cells$set),
                      as.integer(cells$row), cells$n_sets, cells$n_genes)
  result <- list(p = compressed[[1L]], i = compressed[[2L]], n_genes = cells$n_genes,
                 names = cells$set_names,
                 named = !is.null(cells$genes) || !is.null(cells$set_names))
  if (gene_names) result["genes"] <- list(cells$genes)
  result
}

# The sets first to last of a collection, with their own offsets.
slice_sets <- function(sets, first, last) {
  p <- sets$p[first:(last + 1L)]
  list(p = p - p[[1L]], i = sets$i[seq.int(p[[1L]] + 1L, length.out = p[[length(p)]] - p[[1L]])],
       n_genes = sets$n_genes)
}

n_sets_of <- function(sets) length(sets$p) - 1L

# The sets `kept` (increasing set numbers) of a collection.
keep_sets <- function(sets, kept) {
  sizes <- diff(sets$p)[kept]
  members <- sequence(sizes, from = sets$p[kept] + 1L)
  list(p = c(0L, cumsum(sizes)), i = sets$i[members], n_genes = sets$n_genes,
       names = sets$names[kept], named = sets$named)
}

# Dense inputs (base matrices and the dense classes of the Matrix package)
# keep the dense route: their incidence matrix is already there.
is_dense_input <- function(sets) {
  (is.matrix(sets) && !is.data.frame(sets)) || is_other_matrix_class(sets)
}
