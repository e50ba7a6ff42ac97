# The kinds of gene identifier that results and collections are written in.
# Terms are compared by identical identifiers, so a gene written two ways
# ("ISG15" and "9636", "ISG15" and "Isg15") is two genes: results that mix
# kinds, or a list and a collection of different kinds, give other overlaps
# than the genes have. These helpers tell the kinds apart by their form, so
# that the front doors can say so.

# The kinds, each with its label, and, for identifiers, the pattern that
# recognises it (tried in order) and the key type of AnnotationDbi that
# names it. Symbols are told apart by case: human genes are written in upper
# case (but the open reading frames, "C1orf112"), mouse and rat genes in
# title case ("Isg15"); a symbol in lower case has usually been lowered by
# some tool on the way.
identifier_kinds <- list(
  entrez = list(label = "Entrez ids", pattern = "^[0-9]+$", keyType = "ENTREZID"),
  ensembl = list(label = "Ensembl ids", keyType = "ENSEMBL",
                 pattern = "^ENS[A-Z]*[GTP][0-9]{6,}(\\.[0-9]+)?$"),
  refseq = list(label = "RefSeq ids", pattern = "^[NX][MRP]_[0-9]+(\\.[0-9]+)?$",
                keyType = "REFSEQ"),
  upper = list(label = "upper-case symbols (as human genes are written)", keyType = "SYMBOL"),
  title = list(label = "symbols in title case (as mouse and rat genes are written)",
               keyType = "SYMBOL"),
  lower = list(label = "lower-case symbols", keyType = "SYMBOL"),
  other = list(label = "other identifiers")
)

# The kind of each identifier, as a name of identifier_kinds.
identifier_kind <- function(genes) {
  kind <- rep("other", length(genes))
  open <- rep(TRUE, length(genes))
  for (name in c("entrez", "ensembl", "refseq")) {
    hit <- open & grepl(identifier_kinds[[name]]$pattern, genes)
    kind[hit] <- name
    open <- open & !hit
  }
  has_lower <- grepl("[a-z]", genes)
  has_upper <- grepl("[A-Z]", genes)
  human_orf <- grepl("^C[0-9XY]+orf[0-9]+", genes)
  kind[open & has_upper & (!has_lower | human_orf)] <- "upper"
  kind[open & has_upper & has_lower & !human_orf] <- "title"
  kind[open & has_lower & !has_upper] <- "lower"
  kind
}

# How many distinct genes of each kind `genes` holds, most first: a named
# integer vector.
identifier_census <- function(genes) {
  genes <- unique(genes[!is.na(genes)])
  counts <- table(identifier_kind(genes))
  counts <- sort(stats::setNames(as.integer(counts), names(counts)), decreasing = TRUE)
  counts
}

# The kinds that make up a real share of the genes: at least a tenth of them
# and at least 5 genes (a few Entrez ids left unmapped among symbols, as
# clusterProfiler's setReadable() leaves them, are no mix).
major_kinds <- function(census) {
  names(census)[census >= max(5L, 0.1 * sum(census))]
}

# "60 Entrez ids and 58 upper-case symbols (as human genes are written)".
census_text <- function(census, kinds = names(census)) {
  parts <- sprintf("%s %s", prettyNum(census[kinds], big.mark = ","),
                   vapply(kinds, function(k) identifier_kinds[[k]]$label, ""))
  if (length(parts) > 1L) {
    paste(paste(parts[-length(parts)], collapse = ", "), "and", parts[[length(parts)]])
  } else parts
}

# The main kind of a set of genes: the most common, or NULL for none.
main_kind <- function(census) if (length(census)) names(census)[[1L]]

mapping_advice <- paste("map them to one kind first (for example with",
                        "AnnotationDbi::mapIds()), then read them again")

# A warning when the genes of one result are of several kinds.
warn_mixed_identifiers <- function(genes, what, env) {
  census <- identifier_census(unlist(genes, use.names = FALSE))
  kinds <- major_kinds(census)
  if (length(kinds) < 2L) return(invisible())
  warn(paste("%s mixes kinds of gene identifier: %s, among its %s. Terms are compared by",
             "identical identifiers, so a gene written two ways counts as two: %s."),
       what, census_text(census, kinds), count_of(sum(census), "distinct gene"),
       mapping_advice, env = env)
}

# A warning when results clustered together are written in different kinds
# of identifier: a term's genes are the union of its genes in all of them.
warn_results_identifiers <- function(results, env) {
  censuses <- lapply(results, function(r) identifier_census(unlist(r$genes, use.names = FALSE)))
  kinds <- vapply(censuses, function(census) main_kind(census) %||% NA_character_, "")
  seen <- unique(kinds[!is.na(kinds)])
  if (length(seen) < 2L) return(invisible())
  described <- vapply(seen, function(kind) {
    sprintf("%s in %s", identifier_kinds[[kind]]$label, name_list(names(results)[kinds %in% kind]))
  }, "")
  warn(paste("The results hold different kinds of gene identifier: %s. A term's genes are the",
             "union of its genes in every result, so a gene written two ways counts as two",
             "and the clusters rest on doubled terms: %s."),
       paste(described, collapse = "; "), mapping_advice, env = env)
}
