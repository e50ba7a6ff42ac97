# Derives the large gene-set collections of the benchmarks from the GO tables
# of the data folder (--data=DIR, else VELLORIA_DATA, else ../shared/data
# beside the repository; see tools/shared/data-folder.R), and caches each as a named
# list of gene vectors in build/collections/<name>.rds (git-ignored):
#   go_bp      human GO Biological Process, 6,482 sets of 10 to 500 genes;
#   go_all     every human GO term (BP, MF, CC), 22,963 sets of any size;
#   synthetic  200,000 sets over 20,000 genes with GO-like sizes, gene
#              popularity and nesting (fixed seed);
#   synthetic_100k, synthetic_1m   the same generator at 10^5 and 10^6 sets;
#   skewed_100k, skewed_1m   10^5 and 10^6 sets over 20,000 genes from
#              skewed_sets(): stronger gene skew (the most popular genes in
#              5-18% of the sets) and families of nested sets.
#
#   Rscript tools/shared/make-collections.R [--quiet] [--data=DIR] [name ...]   (default: the first three)
#
# Each collection is described after it is ready (sizes, genes, and the
# co-occurrence work sum(d^2) over genes held by d sets), unless --quiet.
# A cached file is rebuilt when this script is newer. Other tools/ scripts
# source this file and call collection_file(name); the package itself never
# reads the data folder.

collection_names <- c("go_bp", "go_all", "synthetic")
large_collection_names <- c("synthetic_100k", "synthetic_1m", "skewed_100k", "skewed_1m")

# The repository root: the folder above tools/shared/, wherever this file is run or
# sourced from (found once, while source() still has the file's name).
repo_root <- local({
  sourced <- Filter(Negate(is.null), lapply(rev(sys.frames()), function(f) f$ofile))
  script <- if (length(sourced) > 0) sourced[[1]] else
    sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  root <- if (is.na(script)) normalizePath(".") else
    normalizePath(file.path(dirname(script), "..", ".."))
  function() root
})

collections_dir <- function(root = repo_root()) file.path(root, "build", "collections")

source(file.path(repo_root(), "tools", "shared", "data-folder.R"))

shared_data_file <- function(file, root = repo_root()) {
  found <- data_file(file, root)
  if (is.null(found)) {
    stop(sprintf("%s not found in the data folder %s (set VELLORIA_DATA or pass --data=DIR)",
                 file, data_folder(root)), call. = FALSE)
  }
  found
}

read_go <- function(file) {
  utils::read.delim(shared_data_file(file), colClasses = "character",
                    quote = "")[, c("term_id", "gene_symbol")]
}

# Terms in order of first appearance, each with its genes in table order.
go_sets <- function(go) {
  split(go$gene_symbol, factor(go$term_id, levels = unique(go$term_id)))
}

# The synthetic collection imitates GO where clustering cares:
# * set sizes are drawn from the sizes of all human GO terms (1 gene to most
#   of the genome, median 6, mean 92);
# * genes are drawn with the skewed popularity of GO genes: weights drawn from
#   the number of GO terms each gene is in, raised to the power `skew`, since
#   derived sets copy their parents' genes evenly and flatten the skew; with
#   1.5 the quantiles of sets per gene relative to the median match GO's
#   (10%: 0.3, 90%: 2.9, 99%: 6.8, max: 17 against GO's 0.26, 2.7, 6.2, 16);
# * sets nest as GO terms do: two sets in three derive from an earlier, larger
#   set of at most three times their size (a subset of its genes with a tenth
#   replaced by fresh ones), so that families of overlapping sets form, which
#   the clustering finds; the rest are drawn afresh.
synthetic_sets <- function(n_sets = 200000L, n_genes = 20000L, skew = 1.5, seed = 20261216L) {
  go <- read_go("go_all_human.tsv.gz")
  go_sizes <- as.vector(table(go$term_id))
  go_degrees <- as.vector(table(go$gene_symbol))
  rm(go)
  set.seed(seed)
  sizes <- sort(pmin(sample(go_sizes, n_sets, replace = TRUE), n_genes),
                decreasing = TRUE)
  weight <- as.double(sample(go_degrees, n_genes, replace = TRUE))^skew
  # Weighted draws with replacement come from one long pool (fast alias
  # sampling); a fresh set takes the first distinct genes of its next slice.
  pool <- sample.int(n_genes, 4e7, replace = TRUE, prob = weight)
  pool_at <- 0
  fresh <- function(size) {
    if (size <= 2000 && pool_at + 4 * size > length(pool)) {
      # a new pool once one is used up (only past about 200,000 sets)
      pool <<- sample.int(n_genes, 4e7, replace = TRUE, prob = weight)
      pool_at <<- 0
    }
    if (size <= 2000 && pool_at + 4 * size <= length(pool)) {
      genes <- unique(pool[pool_at + seq_len(4 * size)])
      pool_at <<- pool_at + 4 * size
      if (length(genes) >= size) return(genes[seq_len(size)])
    }
    # large sets: weighted sampling without replacement by exponential keys
    order(stats::rexp(n_genes) / weight)[seq_len(size)]
  }
  derive <- stats::runif(n_sets) < 2 / 3
  # sets are made largest first; set i may derive from the earlier sets of
  # size at most 3 * sizes[i], which are the positions first_parent[i] to i - 1
  first_parent <- n_sets - findInterval(3 * sizes, rev(sizes)) + 1L
  sets <- vector("list", n_sets)
  for (i in seq_len(n_sets)) {
    size <- sizes[[i]]
    if (derive[[i]] && first_parent[[i]] < i) {
      parent <- sets[[first_parent[[i]] + sample.int(i - first_parent[[i]], 1L) - 1L]]
      sets[[i]] <- child_set(parent, size, fresh)
    } else {
      sets[[i]] <- fresh(size)
    }
  }
  # Shuffle so that families are not adjacent, then name sets and genes.
  sets <- sets[sample.int(n_sets)]
  gene_names <- sprintf("G%05d", seq_len(n_genes))
  sets <- lapply(sets, function(g) gene_names[sort(g)])
  names(sets) <- sprintf("S%06d", seq_len(n_sets))
  sets
}

# A collection with the popularity of genes skewed harder than GO's and with
# families of nested sets, the kind whose pairs sharing a gene grow fastest:
# * gene weights fall as 1 / rank^zipf over the genes, so that a few genes
#   are in thousands of sets (with 0.5 the most popular in about 18% of the
#   sets, the tenth in about 6%);
# * set sizes are log-normal with mean about 53 (median 32), capped at
#   n_genes / 10;
# * sets come in families: each family draws a parent, a weighted sample of
#   genes half as large again as its largest member, and each member takes a
#   random subset of the parent with a tenth of its genes replaced by fresh
#   ones; families have about `family_size` members (Poisson), and a third of
#   the sets are drawn afresh, alone.
skewed_sets <- function(n_sets = 1000000L, n_genes = 20000L, zipf = 0.5, family_size = 8,
                        seed = 20261217L) {
  set.seed(seed)
  weight <- 1 / seq_len(n_genes)^zipf
  sizes <- pmin(n_genes %/% 10L,
                pmax(1L, as.integer(round(stats::rlnorm(n_sets, log(53) - 0.5, 1)))))
  pool <- sample.int(n_genes, 5e7, replace = TRUE, prob = weight)
  pool_at <- 0
  fresh <- function(size) {
    if (pool_at + 4 * size > length(pool)) {
      pool <<- sample.int(n_genes, 5e7, replace = TRUE, prob = weight)
      pool_at <<- 0
    }
    genes <- unique(pool[pool_at + seq_len(4 * size)])
    pool_at <<- pool_at + 4 * size
    if (length(genes) >= size) return(genes[seq_len(size)])
    order(stats::rexp(n_genes) / weight)[seq_len(size)]
  }
  alone <- stats::runif(n_sets) < 1 / 3
  n_families <- max(1L, as.integer(round(sum(!alone) / family_size)))
  family <- rep(NA_integer_, n_sets)
  family[!alone] <- sample.int(n_families, sum(!alone), replace = TRUE)
  sets <- vector("list", n_sets)
  for (i in which(alone)) sets[[i]] <- fresh(sizes[[i]])
  members <- split(which(!alone), family[!alone])
  for (m in members) {
    parent <- fresh(min(n_genes, ceiling(1.5 * max(sizes[m]))))
    for (i in m) sets[[i]] <- child_set(parent, sizes[[i]], fresh)
  }
  # genes named in a random order, so that popularity does not follow names
  gene_names <- sprintf("G%05d", sample.int(n_genes))
  sets <- lapply(sets, function(g) gene_names[sort(g)])
  names(sets) <- sprintf("K%07d", seq_len(n_sets))
  sets
}

# A set of `size` genes drawn from `parent`, about a tenth of them swapped
# for genes of `fresh()` (a function of a count giving random genes).
child_set <- function(parent, size, fresh) {
  swapped <- size %/% 10L
  kept <- parent[sample.int(length(parent), size - swapped)]
  if (swapped > 0) {
    extra <- setdiff(fresh(2L * swapped + 5L), kept)
    kept <- c(kept, extra[seq_len(min(swapped, length(extra)))])
  }
  kept
}

build_collection <- function(name) {
  switch(name,
    go_bp = go_sets(read_go("go_bp_human.tsv.gz")),
    go_all = go_sets(read_go("go_all_human.tsv.gz")),
    synthetic = synthetic_sets(),
    synthetic_100k = synthetic_sets(100000L),
    synthetic_1m = synthetic_sets(1000000L),
    skewed_100k = skewed_sets(100000L),
    skewed_1m = skewed_sets(1000000L),
    stop(sprintf("unknown collection '%s'; one of %s", name,
                 paste(c(collection_names, large_collection_names), collapse = ", ")),
         call. = FALSE))
}

# Path of the cached collection, built first when missing or older than this
# script.
collection_file <- function(name, root = repo_root()) {
  file <- file.path(collections_dir(root), paste0(name, ".rds"))
  script <- file.path(root, "tools", "shared", "make-collections.R")
  if (!file.exists(file) || file.mtime(file) < file.mtime(script)) {
    dir.create(dirname(file), recursive = TRUE, showWarnings = FALSE)
    sets <- build_collection(name)
    # uncompressed: read back in a second rather than tens
    saveRDS(sets, file, compress = FALSE)
  }
  file
}

describe_collection <- function(name, sets) {
  sizes <- lengths(sets, use.names = FALSE)
  degrees <- tabulate(match(unlist(sets, use.names = FALSE),
                            unique(unlist(sets, use.names = FALSE))))
  cat(sprintf(paste0(
    "%-9s %7d sets, %6d genes, %9d memberships; set size median %g, mean %.1f, ",
    "max %d; sets per gene median %g, max %d; co-occurrence work sum(d^2) %.3g\n"),
    name, length(sets), length(degrees), sum(sizes), stats::median(sizes),
    mean(sizes), max(sizes), stats::median(degrees), max(degrees),
    sum(as.double(degrees)^2)))
}

if (sys.nframe() == 0L) {
  wanted <- script_args()
  quiet <- "--quiet" %in% wanted
  wanted <- setdiff(wanted, "--quiet")
  if (length(wanted) == 0) wanted <- collection_names
  for (name in wanted) {
    file <- collection_file(name)
    if (!quiet) describe_collection(name, readRDS(file))
  }
}
