#' Gene Ontology gene sets from the annotation packages
#'
#' Builds the Gene Ontology collection that DAVID calls `GOTERM_BP_DIRECT`,
#' `GOTERM_CC_DIRECT` and `GOTERM_MF_DIRECT` (the genes annotated to each
#' term) or, with `propagate = TRUE`, `GOTERM_BP_ALL`, `GOTERM_CC_ALL` and
#' `GOTERM_MF_ALL` (each term also holds the genes of all its descendants),
#' from an organism annotation package such as \pkg{org.Hs.eg.db} and the
#' term names and ancestors of \pkg{GO.db}, offline. The result goes
#' straight to [functionalChart()], whose chart then shows DAVID's category
#' and the term names, or to [writeGMT()].
#'
#' Every evidence code counts, as in DAVID, inferred electronic
#' annotations (`IEA`) included. A gene annotated to a term several times
#' (several evidence codes) is listed once.
#'
#' The three root terms, `GO:0008150` (biological_process), `GO:0003674`
#' (molecular_function) and `GO:0005575` (cellular_component), are left out
#' unless `roots = TRUE`: propagated, a root holds every annotated gene of
#' its ontology, and directly it holds the genes annotated `ND` (no
#' biological data available) to the root itself; either way it says
#' nothing about a gene list, and in a clustering it links terms that
#' share nothing else. A message names the roots left out and the attribute
#' `"roots"` keeps their sizes. DAVID's own `GOTERM_*_DIRECT` categories keep
#' the `ND` annotations to the roots: `roots = TRUE` gives them. Since
#' [functionalChart()] counts a category's population as the genes of its
#' sets, the genes annotated only `ND` leave the population with their root
#' (195 of the 18,903 gene symbols of `BP` in \pkg{org.Hs.eg.db} 3.16.0); `roots =
#' TRUE` keeps DAVID's population.
#'
#' Propagation follows the ancestors that \pkg{GO.db} lists (through
#' the `is_a`, `part_of` and `regulates` relations within an ontology), as
#' the annotation package's own `GO2ALLEGS` tables do, so a term holds every
#' gene of its child terms.
#'
#' The genes are the annotation package's genes (Entrez genes in the
#' `org.*.eg.db` packages) written as `keyType`: a gene with several
#' identifiers of that type (several Ensembl ids) appears under each, and
#' identifiers shared by several genes (a few symbols) stand for all of them,
#' so a set holds an identifier when any of its genes is annotated to the
#' term. Genes without an identifier of that type are left out, and so are
#' terms left without genes. Within a set the identifiers are distinct and
#' sorted (as numbers for Entrez ids, otherwise in C-locale order).
#'
#' \pkg{AnnotationDbi}, \pkg{GO.db} and the organism package are suggested
#' packages: installed with the package's set-up, or with
#' `BiocManager::install()`, or from Debian (`r-bioc-go.db`,
#' `r-bioc-org.hs.eg.db`). Nothing is downloaded when `goSets()` runs: the
#' annotations are those of the installed packages, whose versions the
#' attribute `"source"` records. The `org.*.eg.db` packages are read
#' through their annotation maps, which is fast (all human terms, propagated,
#' in a few seconds); any other `OrgDb` object is read through
#' `AnnotationDbi::select()`, which takes longer.
#'
#' @section Direct or propagated:
#' `propagate = FALSE` (the default) gives DAVID's `*_DIRECT` categories:
#' each term holds the genes annotated to it, and not those of its more
#' specific child terms, so a general term such as "cell cycle" misses most
#' of the cell-cycle genes. `propagate = TRUE` gives the propagated sets,
#' DAVID's `*_ALL` categories and the collections of GMT files (MSigDB's
#' GO sets, and the file bundled with this package,
#' `system.file("extdata", "go_bp_human.gmt.gz", package = "velloria")`,
#' which holds the sets of 10 to 500 genes of `goSets("org.Hs.eg.db", "BP",
#' propagate = TRUE)` from \pkg{org.Hs.eg.db} 3.16.0). Use the direct
#' sets to compare with a chart of DAVID's `*_DIRECT` categories, or for
#' terms of the most specific annotation only; use the propagated ones for
#' an analysis whose terms nest, as GO's do (a parent holds its children's
#' genes), and to give the same terms as GMT-based tools and the bundled
#' example: in the direct sets a general term holds few of a list's genes,
#' and the terms that are most significant in a propagated analysis can end
#' up in no annotation cluster (the bundled example's do).
#'
#' @param orgDb The organism annotation package: its name (such as
#'   `"org.Hs.eg.db"` or `"org.Mm.eg.db"`) or the `OrgDb` object itself.
#' @param ontology The ontologies: any of `"BP"` (biological process),
#'   `"CC"` (cellular component) and `"MF"` (molecular function); all three
#'   by default.
#' @param keyType The kind of gene identifier in the sets: one of
#'   `AnnotationDbi::keytypes(orgDb)` that names genes (not the GO columns
#'   `"GO"`, `"EVIDENCE"`, `"ONTOLOGY"` and their `"...ALL"` forms, nor
#'   `"PATH"`, `"ENZYME"`, `"PMID"`, `"OMIM"`, `"PFAM"`, `"PROSITE"`,
#'   `"MAP"` or `"GENETYPE"`, which name pathways, enzymes, papers, diseases,
#'   domains, bands and kinds of gene), such as
#'   `"SYMBOL"` (the default), `"ENTREZID"`, `"ENSEMBL"` or `"UNIPROT"`.
#' @param propagate `FALSE` (the default) for the direct annotations,
#'   DAVID's `GOTERM_*_DIRECT`; `TRUE` to add to each term the genes of its
#'   descendants, DAVID's `GOTERM_*_ALL` and the sets of GMT files (see the
#'   section Direct or propagated).
#' @param roots `FALSE` (the default) to leave out the ontologies' root
#'   terms, which say nothing about a gene list; `TRUE` to keep them.
#' @return A named list of character vectors, one per GO term holding at
#'   least one gene, named by the GO ids, ontology after ontology in the
#'   order of `ontology` and by id within each, with the attributes
#'   `"description"` (the term names of \pkg{GO.db}, named by id; `NA` for
#'   a term that \pkg{GO.db} does not know), `"category"` (`"GOTERM_BP_DIRECT"`,
#'   ..., or `"GOTERM_BP_ALL"`, ..., named by id), `"source"` (the
#'   packages and versions read) and `"roots"` (the number of genes of each
#'   root term left out, named by id; empty with `roots = TRUE`), and
#'   `"provenance"`, what [annotationClusters()] records of the sets (see
#'   its section Provenance): `packages` (their versions), `dates` (the
#'   source dates in each package's metadata, such as `GOSOURCEDATE` and
#'   `GOEGSOURCEDATE`), `ontology`, `keyType`, `propagate`, `roots`,
#'   `evidence` (`"all"`: every evidence code is read) and `sets`.
#'   `goSets()` says in a message which root terms it left out.
#' @section Errors:
#' `goSets()` stops with an error of class `"velloria_error"` when
#' \pkg{AnnotationDbi}, \pkg{GO.db} or the organism package is not
#' installed (the message says how to install it, and names the Debian
#' package), when `orgDb` is neither the name of a package holding an
#' `OrgDb` object nor such an object, when `ontology` is not a subset of
#' `"BP"`, `"CC"` and `"MF"`, when `keyType` is not one of the package's
#' gene key types (the message lists them), or when `propagate` or `roots`
#' is not `TRUE` or `FALSE`.
#' @seealso [functionalChart()] to test a gene list against the sets,
#'   [writeGMT()] to save them.
#' @examples
#' if (requireNamespace("org.Hs.eg.db", quietly = TRUE) &&
#'     requireNamespace("GO.db", quietly = TRUE)) {
#'   cc <- goSets(ontology = "CC")
#'   print(length(cc))
#'   print(attr(cc, "description")[["GO:0005840"]])
#'   print(head(cc[["GO:0005840"]]))
#'   # a gene list's chart, with DAVID's category and the term names
#'   genes <- c(cc[["GO:0005840"]][1:40], cc[["GO:0005739"]][1:30])
#'   chart <- functionalChart(genes, cc)
#'   print(chart[1:5, c("category", "id", "description", "count", "pValue")])
#'   # the propagated sets, as in GMT files (GOTERM_CC_ALL)
#'   cc_all <- goSets(ontology = "CC", propagate = TRUE)
#'   print(attr(cc_all, "roots"))
#' }
#' @export
goSets <- function(orgDb = "org.Hs.eg.db", ontology = c("BP", "CC", "MF"),
                   keyType = "SYMBOL", propagate = FALSE, roots = FALSE) {
  env <- environment()
  ontology <- check_ontology(ontology, env)
  for (flag in c("propagate", "roots")) {
    value <- get(flag, envir = env)
    if (!is.logical(value) || length(value) != 1L || is.na(value)) {
      abort("`%s` must be TRUE or FALSE, not %s.", flag, describe(value), env = env)
    }
  }
  if (!is.character(keyType) || length(keyType) != 1L || is.na(keyType) || !nzchar(keyType)) {
    abort("`keyType` must be a single key type such as \"SYMBOL\" or \"ENTREZID\", not %s.",
          describe(keyType), env = env)
  }
  need_annotation_package("AnnotationDbi", env)
  need_annotation_package("GO.db", env)
  org <- org_database(orgDb, env)
  # the key types that name genes
  key_types <- setdiff(AnnotationDbi::keytypes(org$db), non_gene_key_types)
  if (!(keyType %in% key_types)) {
    abort("`keyType` must be one of the key types of %s (%s), not \"%s\".",
          if (is.na(org$package)) "`orgDb`" else org$package,
          paste(sprintf("\"%s\"", key_types), collapse = ", "), keyType, env = env)
  }

  direct <- go_annotations(org, ontology, keyType)
  genes <- sort_gene_ids(unique(direct$gene))
  gene <- match(direct$gene, genes)
  # the terms of every ontology: the annotated ones, and with propagation
  # their ancestors; pairs of (term, gene) as integer codes
  terms <- term_ontology <- pair_term <- pair_gene <- vector("list", length(ontology))
  offset <- 0L
  for (o in seq_along(ontology)) {
    here <- direct$ontology == ontology[[o]]
    annotated <- sort(unique(direct$term[here]), method = "radix")
    term <- match(direct$term[here], annotated)
    g <- gene[here]
    if (propagate) {
      up <- go_ancestors(ontology[[o]], annotated)
      annotated <- up$terms
      # each direct pair stands for its term and every ancestor of it
      reach <- up$n_reach[term]
      g <- rep.int(g, reach)
      term <- up$reach[sequence(reach, from = up$first[term] + 1L)]
    }
    terms[[o]] <- annotated
    term_ontology[[o]] <- rep.int(ontology[[o]], length(annotated))
    pair_term[[o]] <- term + offset
    pair_gene[[o]] <- g
    offset <- offset + length(annotated)
  }
  terms <- unlist(terms)
  term_ontology <- unlist(term_ontology)
  # distinct pairs, set after set and gene after gene; every term holds a
  # gene (the annotated ones directly, their ancestors through them)
  n_genes <- length(genes)
  # one number per pair: an integer where it fits (faster to sort)
  one <- if (as.double(length(terms)) * n_genes < .Machine$integer.max) 1L else 1
  key <- (unlist(pair_term) - one) * n_genes + unlist(pair_gene)
  key <- sort(key, method = "radix")
  key <- key[c(TRUE, key[-1L] != key[-length(key)])]
  pair_term <- as.integer((key - one) %/% n_genes) + 1L
  pair_gene <- as.integer((key - one) %% n_genes) + 1L
  sets <- split(genes[pair_gene], structure(pair_term, levels = terms, class = "factor"))
  # the roots hold every gene of their ontology (or, directly, its ND
  # annotations): left out unless asked for, with their sizes kept
  root <- terms %in% go_roots & !roots
  left_out <- lengths(sets[root])
  if (any(root)) {
    sets <- sets[!root]
    terms <- terms[!root]
    term_ontology <- term_ontology[!root]
    one <- length(left_out) == 1L
    inform("goSets() left out the root %s %s, which %s %s; `roots = TRUE` keeps %s.",
           if (one) "term" else "terms",
           paste(sprintf("%s (%s)", names(left_out), count_of(left_out, "gene")), collapse = ", "),
           if (one) "holds" else "hold",
           if (propagate) sprintf("every annotated gene of %s", if (one) "its ontology" else "their ontologies")
           else "the genes annotated to the root itself (no biological data, evidence ND)",
           if (one) "it" else "them")
  }
  ids <- terms
  attr(sets, "description") <- stats::setNames(go_term_names(ids), ids)
  attr(sets, "category") <- stats::setNames(
    sprintf("GOTERM_%s_%s", term_ontology, if (propagate) "ALL" else "DIRECT"), ids)
  source <- c(GO.db = as.character(utils::packageVersion("GO.db")))
  if (!is.na(org$package)) {
    source <- c(stats::setNames(as.character(utils::packageVersion(org$package)), org$package),
                source)
  }
  attr(sets, "source") <- source
  attr(sets, "roots") <- left_out
  attr(sets, "provenance") <- go_source(org, ontology, keyType, propagate, roots, length(sets))
  sets
}

go_ontologies <- c("BP", "CC", "MF")

# The root term of each ontology.
go_roots <- c(BP = "GO:0008150", CC = "GO:0005575", MF = "GO:0003674")

# Key types of the organism packages that name something other than a gene
# (GO's own columns, pathways, enzymes, papers, diseases, domains, bands).
non_gene_key_types <- c("GO", "GOALL", "EVIDENCE", "EVIDENCEALL", "ONTOLOGY", "ONTOLOGYALL",
                        "PATH", "ENZYME", "PMID", "OMIM", "PFAM", "PROSITE", "MAP",
                        "GENETYPE")

check_ontology <- function(ontology, env) {
  if (!is.character(ontology) || length(ontology) == 0L || anyNA(ontology) ||
      !all(ontology %in% go_ontologies)) {
    abort("`ontology` must hold one or more of \"BP\", \"CC\" and \"MF\", not %s.",
          describe(ontology), env = env)
  }
  unique(ontology)
}

# Debian's name of an R package from the annotation repositories.
debian_annotation_package <- function(package) paste0("r-bioc-", tolower(package))

need_annotation_package <- function(package, env, what = "goSets()") {
  need_package(package, what, env)
}

# The organism database: the OrgDb object and the name of the package that
# holds it (NA when the object came from elsewhere).
org_database <- function(orgDb, env, what = "goSets()") {
  if (is.character(orgDb) && length(orgDb) == 1L && !is.na(orgDb) && nzchar(orgDb)) {
    need_annotation_package(orgDb, env, what)
    db <- get0(orgDb, envir = asNamespace(orgDb), inherits = FALSE)
    if (!methods::is(db, "OrgDb")) {
      abort("`orgDb`: the package %s holds no OrgDb object of its name; name an organism annotation package such as \"org.Hs.eg.db\".",
            orgDb, env = env)
    }
    return(list(db = db, package = orgDb))
  }
  if (!methods::is(orgDb, "OrgDb")) {
    abort("`orgDb` must be the name of an organism annotation package (such as \"org.Hs.eg.db\") or its OrgDb object, not %s.",
          describe(orgDb), env = env)
  }
  package <- tryCatch(orgDb$packageName, error = function(e) NA_character_)
  if (!is.character(package) || length(package) != 1L ||
      !requireNamespace(package, quietly = TRUE)) {
    package <- NA_character_
  }
  list(db = orgDb, package = package)
}

# The direct GO annotations of the requested ontologies as a data frame of
# (gene as keyType, term, ontology), one row per annotation (evidence codes
# repeat pairs). The org.*.eg.db packages have annotation maps keyed by
# Entrez gene, read whole (a fraction of a second); other OrgDb objects go
# through select(), several times slower.
go_annotations <- function(org, ontology, keyType) {
  go_map <- org_go_map(org)
  if (!is.null(go_map)) {
    table <- AnnotationDbi::toTable(go_map)
    # gene_id, go_id, Evidence, Ontology
    table <- table[table[[4L]] %in% ontology, , drop = FALSE]
    pairs <- list(entrez = table[[1L]], term = table[[2L]], ontology = table[[4L]])
    if (keyType == "ENTREZID") {
      names(pairs)[[1L]] <- "gene"
      return(pairs)
    }
    entrez <- unique(pairs$entrez)
    ids <- suppressMessages(AnnotationDbi::select(org$db, keys = entrez, columns = keyType,
                                                  keytype = "ENTREZID"))
    ids <- ids[!is.na(ids[[2L]]), , drop = FALSE]
    # every identifier of each gene, by a join on the Entrez id
    by_gene <- order(match(ids[[1L]], entrez), method = "radix")
    ids <- ids[by_gene, , drop = FALSE]
    gene_of_id <- match(ids[[1L]], entrez)
    n_ids <- tabulate(gene_of_id, length(entrez))
    first <- c(0L, cumsum(n_ids))
    which_gene <- match(pairs$entrez, entrez)
    reach <- n_ids[which_gene]
    rows <- sequence(reach, from = first[which_gene] + 1L)
    return(list(gene = as.character(ids[[2L]][rows]), term = rep.int(pairs$term, reach),
                ontology = rep.int(pairs$ontology, reach)))
  }
  keys <- AnnotationDbi::keys(org$db, keytype = keyType)
  table <- suppressMessages(AnnotationDbi::select(org$db, keys = keys,
                                                  columns = c("GO", "ONTOLOGY"),
                                                  keytype = keyType))
  keep <- !is.na(table$GO) & table$ONTOLOGY %in% ontology
  list(gene = as.character(table[[keyType]][keep]), term = table$GO[keep],
       ontology = table$ONTOLOGY[keep])
}

# The Entrez-keyed GO map of an org.*.eg.db package (org.Hs.egGO), or NULL
# for other databases.
org_go_map <- function(org) {
  if (is.na(org$package) || !grepl("^org\\..+\\.eg\\.db$", org$package)) return(NULL)
  prefix <- sub("\\.db$", "", org$package)
  go_map <- get0(paste0(prefix, "GO"), envir = asNamespace(org$package), inherits = FALSE)
  if (!methods::is(go_map, "Bimap")) return(NULL)
  go_map
}

# The ancestors of the terms `annotated` of ontology `o` in GO.db, each
# term reaching itself and its ancestors: `terms` (the annotated terms and
# their ancestors, sorted), and for each annotated term its `n_reach`
# reached terms, `reach[first + 1:n_reach]` as positions in `terms`.
go_ancestors <- function(o, annotated) {
  ancestor_map <- switch(o, BP = GO.db::GOBPANCESTOR, CC = GO.db::GOCCANCESTOR,
                         MF = GO.db::GOMFANCESTOR)
  links <- AnnotationDbi::toTable(ancestor_map)
  child <- match(links[[1L]], annotated)
  keep <- !is.na(child) & links[[2L]] != "all"
  child <- child[keep]
  ancestor <- links[[2L]][keep]
  terms <- sort(unique(c(annotated, ancestor)), method = "radix")
  # each term reaches itself, then its ancestors
  child <- c(seq_along(annotated), child)
  reached <- match(c(annotated, ancestor), terms)
  by_child <- order(child, method = "radix")
  n_reach <- tabulate(child, length(annotated))
  list(terms = terms, reach = reached[by_child], n_reach = n_reach,
       first = c(0L, cumsum(n_reach)))
}

# The names of the GO terms `ids` in GO.db (NA for ids it does not know).
go_term_names <- function(ids) {
  known <- intersect(ids, AnnotationDbi::keys(GO.db::GO.db, keytype = "GOID"))
  if (!length(known)) return(rep(NA_character_, length(ids)))
  named <- suppressMessages(AnnotationDbi::select(GO.db::GO.db, keys = known,
                                                  columns = "TERM", keytype = "GOID"))
  named$TERM[match(ids, named$GOID)]
}

# Gene identifiers sorted: as numbers when all are whole numbers (Entrez
# ids), otherwise in C-locale order.
sort_gene_ids <- function(ids) {
  if (length(ids) && all(grepl("^[0-9]{1,15}$", ids))) {
    return(ids[order(as.numeric(ids), method = "radix")])
  }
  sort(ids, method = "radix")
}
