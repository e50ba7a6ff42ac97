#' Information content of an ontology's terms
#'
#' The information content of a term is how rare its annotations are: with
#' cnt(t) the annotations of t and of all its descendants (over every
#' relation of the ontology), IC(t) = -ln(cnt(t) / the annotations of the
#' whole ontology), and Inf for a term with no annotation. This is
#' \pkg{GOSemSim}'s definition: from an organism package, its annotations
#' are the rows that `AnnotationDbi::select(OrgDb, keys(OrgDb, "ENTREZID"),
#' c("GO", "ONTOLOGY"), "ENTREZID")` returns for the namespace, one per
#' gene, term and evidence code (no evidence code is left out, so a gene
#' annotated to a term with two codes counts twice). With `icCounts =
#' "genes"`, cnt(t) is instead the number of distinct genes annotated to t
#' or a descendant, over the distinct annotated genes of the ontology.
#' The total is the whole ontology's: for an OBO file of several namespaces
#' (`go-basic.obo` read whole), read one namespace (`readOntology(path,
#' namespace = "biological_process")`) for an IC per namespace, as
#' \pkg{GOSemSim} computes it.
#'
#' Only the terms of `icTerms` get an information content; the others get
#' `NA` (and are never a common ancestor's value in [termSimilarity()]).
#' \pkg{GOSemSim} gives one only to the terms of its own table of GO terms
#' (from another GO release than \pkg{GO.db}): `icTerms = "GOSemSim"` takes
#' that set, to reproduce its values.
#'
#' @param ontology An ontology: [goOntology()], [readOntology()],
#'   [makeOntology()], or a data frame of edges.
#' @param annotations The genes annotated to the terms: the name of an
#'   organism annotation package such as `"org.Hs.eg.db"` or its `OrgDb`
#'   object (its GO annotations of the ontology's namespace, or of all three
#'   when the ontology is not from [goOntology()]); a data frame with
#'   columns `gene` and `term` (else its first two columns), such as
#'   [readGAF()] returns, one annotation per distinct gene, term and
#'   `evidence` code (repeated rows, such as a GAF file's lines for each
#'   reference, count once; without an `evidence` column, one per distinct
#'   gene and term); or a gene-set collection
#'   (a named list of gene vectors, named by term, as [goSets()] and
#'   [readGMT()] return). Annotations to alternative ids count for their
#'   terms; those to ids that are no term of the ontology are left out, with
#'   a message.
#' @param icTerms The terms that get an information content: `NULL` (the
#'   default) for all of the ontology's, `"GOSemSim"` for those of
#'   \pkg{GOSemSim}'s table of the ontology's GO namespace, or a character
#'   vector of ids (alternative ids read as their terms).
#' @param icCounts `"rows"` (the default) to count annotation rows, as
#'   \pkg{GOSemSim} does, or `"genes"` to count distinct genes.
#' @return A data frame with one row per term of the ontology: `term`,
#'   `name`, `count` (cnt(t)) and `ic` (`NA` for terms outside `icTerms`),
#'   with the attributes `"total"` (the count of the whole ontology) and
#'   `"icCounts"`.
#' @section Errors:
#' `informationContent()` stops with an error of class `"velloria_error"`
#' when `annotations` is none of the forms above, names a package that is
#' not installed, or leaves no annotation to a term of the ontology; when
#' `icTerms = "GOSemSim"` for an ontology that is not GO's, or
#' \pkg{GOSemSim} is not installed; or when `icCounts` is not one of the two.
#' @seealso [termSimilarity()], [readGAF()].
#' @examples
#' edges <- data.frame(child = c("b", "c", "d", "d"), parent = c("a", "a", "b", "c"),
#'                     relation = c("is_a", "is_a", "is_a", "part_of"))
#' tiny <- makeOntology(edges)
#' genes <- data.frame(gene = c("g1", "g2", "g3", "g3"), term = c("d", "b", "c", "d"))
#' informationContent(tiny, genes)
#' informationContent(tiny, genes, icCounts = "genes")
#' @export
informationContent <- function(ontology, annotations, icTerms = NULL,
                               icCounts = c("rows", "genes")) {
  env <- environment()
  ontology <- ontology_arg(ontology, "ontology", env)
  icCounts <- check_choice(icCounts, "icCounts", c("rows", "genes"), env)
  ic_terms <- ic_term_set(icTerms, ontology, env)
  rows <- annotation_rows(annotations, ontology, "informationContent()", env)
  term <- ontology_positions(ontology, rows$term)
  outside <- is.na(term)
  if (all(outside)) {
    abort("`annotations` holds no annotation to a term of the ontology (such as %s).",
          name_list(utils::head(unique(rows$term), 3L)), env = env)
  }
  if (any(outside)) {
    inform("informationContent(): %s to ids that are no term of the ontology left out (such as %s).",
           count_of(sum(outside), "annotation"), name_list(utils::head(unique(rows$term[outside]), 3L)))
  }
  term <- term[!outside]
  gene <- rows$gene[!outside]
  genes <- unique(gene)
  by_gene <- icCounts == "genes"
  count <- .Call(`_velloria_ontologyCounts`, ontology$parent_start, ontology$parent, term,
                 match(gene, genes), length(genes), by_gene)
  total <- if (by_gene) length(genes) else length(term)
  ic <- -log(count / total)
  if (!is.null(ic_terms)) ic[!(seq_along(ic) %in% ontology_positions(ontology, ic_terms))] <- NA_real_
  structure(data.frame(term = ontology$terms, name = ontology$name, count = count, ic = ic,
                       stringsAsFactors = FALSE),
            total = total, icCounts = icCounts)
}

# The terms that get an information content: NULL for all.
ic_term_set <- function(icTerms, ontology, env) {
  if (is.null(icTerms)) return(NULL)
  if (!is.character(icTerms) || anyNA(icTerms)) {
    abort("`icTerms` must be NULL, \"GOSemSim\" or a character vector of term ids, not %s.",
          describe(icTerms), env = env)
  }
  if (!identical(icTerms, "GOSemSim")) return(icTerms)
  if (is.na(ontology$go)) {
    abort("`icTerms = \"GOSemSim\"` takes GOSemSim's GO terms of the ontology's namespace: the ontology must come from goOntology().",
          env = env)
  }
  need_package("GOSemSim", "`icTerms = \"GOSemSim\"`", env)
  gotbl <- gosemsim_table()
  unique(gotbl$go_id[gotbl$Ontology == ontology$go])
}

# The annotations as rows (gene, term).
annotation_rows <- function(annotations, ontology, what, env) {
  if (methods::is(annotations, "OrgDb") ||
      (is.character(annotations) && length(annotations) == 1L && !is.na(annotations))) {
    need_package("AnnotationDbi", what, env)
    org <- org_database(annotations, env, what)
    spaces <- if (is.na(ontology$go)) go_ontologies else ontology$go
    rows <- go_annotations(org, spaces, "ENTREZID")
    return(list(gene = rows$gene, term = rows$term))
  }
  if (is.data.frame(annotations)) {
    if (ncol(annotations) < 2L) {
      abort("`annotations` must have a gene and a term column, not %s.",
            count_of(ncol(annotations), "column"), env = env)
    }
    gene <- as.character(if ("gene" %in% colnames(annotations)) annotations$gene else annotations[[1L]])
    term <- as.character(if ("term" %in% colnames(annotations)) annotations$term else annotations[[2L]])
    # a GAF file repeats a (gene, term, evidence) line per reference: one
    # annotation, as an organism package counts it
    evidence <- if ("evidence" %in% colnames(annotations)) annotations$evidence else ""
    keep <- !is.na(gene) & !is.na(term) & !duplicated(paste(gene, term, evidence, sep = "\r"))
    return(list(gene = gene[keep], term = term[keep]))
  }
  if (is.list(annotations) && !is.null(names(annotations)) &&
      all(vapply(annotations, function(g) is.atomic(g) && !is.matrix(g), NA))) {
    genes <- lapply(annotations, function(g) unique(as.character(g[!is.na(g)])))
    return(list(gene = unlist(genes, use.names = FALSE),
                term = rep(names(annotations), lengths(genes))))
  }
  abort(paste("`annotations` must be an organism package's name or OrgDb object, a data frame",
              "of (gene, term), or a collection of gene sets named by term, not %s."),
        describe(annotations), env = env)
}

#' Semantic similarity of ontology terms
#'
#' Compares terms by their place in the ontology, by the five measures of
#' \pkg{GOSemSim}: Resnik's, Lin's, Jiang and Conrath's and Schlicker's
#' relevance (Rel) on the terms' information content, and Wang's on the
#' ontology's edges. The values equal those of \pkg{GOSemSim}'s
#' `termSim()` (see the section Matching GOSemSim), for any ontology, in a
#' small part of its time (the work grows with the pairs and the ancestors
#' they share, and runs on `threads`, with the same result on any number).
#' `termSimilarityLinks()` gives only the pairs at or above a threshold, for
#' lists of terms too long for a matrix.
#'
#' @section The measures:
#' With IC from [informationContent()], the normalised ic of a term is its
#' IC over the largest finite IC, the ontology's roots (terms without
#' parents) set to 0. MICA(a, b) is the largest ic among the common
#' ancestors of a and b (each term its own ancestor, over every relation),
#' among those with a finite ic (a term never annotated, IC Inf, is no
#' MICA), 0 when none has one. Then
#' * `"resnik"`: MICA;
#' * `"lin"`: 2 MICA / (ic_a + ic_b);
#' * `"jiang"`: max(0, 1 - (ic_a + ic_b - 2 MICA));
#' * `"rel"`: Lin x (1 - exp(-MICA x the largest IC)).
#'
#' A pair has no value (`NA`) when either term has no finite ic or an ic of
#' 0: the roots give `NA` with every term, themselves included. The
#' diagonal is not set to 1: Lin and Jiang give 1, Resnik ic_a, Rel 1 -
#' p(a).
#'
#' `"wang"`: each ancestor t of a term A gets S_A(t), with S_A(A) = 1 and
#' S_A(t) the largest product of the edge weights over the paths from A up
#' to t (Wang et al., 2007); sim(A, B) = the sum over the common ancestors
#' t of S_A(t) + S_B(t), over the sum of all S_A and S_B. The weights are
#' Wang et al.'s, 0.8 for `is_a` and 0.6 for `part_of`, and 0.7 for
#' `regulates`, `positively_regulates` and `negatively_regulates`.
#'
#' An id that is no term of the ontology (nor an alternative id of one)
#' gives `NA` with every term, with a message naming it.
#'
#' @section Matching GOSemSim:
#' \pkg{GOSemSim} 2.24 computes the information-content measures over
#' \pkg{GO.db}'s ancestors with an IC only for the terms of its own GO
#' table: `ontology = goOntology("BP")` with `ic = informationContent(ontology,
#' "org.Hs.eg.db", icTerms = "GOSemSim")` gives its values. It computes
#' Wang's measure on its own table of edges, every edge weighted 0.7 (its
#' code looks for relations named `"is_a"` and `"part_of"`, which its table
#' names `"isa"` and `"part of"`): `ontology = goOntology("BP", source =
#' "GOSemSim")` with `wangWeights = 0.7` gives its values. It keeps the
#' first S value its breadth-first walk finds, which is the largest product
#' when the weights are equal; with other weights (as in its later versions,
#' 0.8 and 0.6), `wangRule = "breadthFirst"` follows its walk. Two
#' differences remain, on purpose: an id
#' that is no term gets `NA` here, where \pkg{GOSemSim}'s Wang gives 0 (and
#' 1 with itself); and \pkg{GOSemSim} keeps Wang's values of a term across
#' namespaces by id, so its results depend on what it computed before in
#' the session.
#'
#' @inheritParams informationContent
#' @param terms The term ids to compare (alternative ids are read as their
#'   terms); repeated ids are compared again.
#' @param measure The measure: `"rel"` (the default), `"resnik"`, `"lin"`,
#'   `"jiang"` or `"wang"`.
#' @param ic For the information-content measures: the result of
#'   [informationContent()], a numeric vector of IC named by term
#'   (alternative ids read as their terms; names that are no term are left
#'   out, and a term named twice keeps its first value, with a message), or the
#'   annotations to compute it from (anything [informationContent()] takes
#'   as `annotations`). Not read by Wang's measure.
#' @param wangWeights The weights of Wang's measure: `NULL` for the
#'   defaults above, a single number for every relation, or numbers named by
#'   relation (the others keep their defaults); each from 0 to 1.
#' @param wangRule Which S value Wang's measure gives an ancestor:
#'   `"largest"` (the default), the largest product of the weights over the
#'   paths up to it, as Wang et al. define it; or `"breadthFirst"`,
#'   \pkg{GOSemSim}'s: the first value its breadth-first walk finds, at the
#'   level of the shortest path, from the first edge in the order of the
#'   ontology's table or file among those reaching it there. The two agree
#'   when every weight is the same.
#' @param threads The number of threads, by default the option
#'   `velloria.threads`, else at most 2.
#' @return `termSimilarity()`: a square matrix, rows and columns named by
#'   `terms`. `termSimilarityLinks()`: a data frame of the pairs whose
#'   similarity is at least `threshold`: `from` and `to` (ids, `from`
#'   before `to` in `terms`) and `similarity`.
#' @section Errors:
#' The functions stop with an error of class `"velloria_error"` when `terms`
#' is not a character vector of ids, `ontology` is no ontology, `measure` is
#' not one of the five, an information-content measure has no `ic` (or an
#' `ic` none of whose names is a term of the ontology),
#' `wangWeights` leaves a relation of the ontology without a weight or
#' holds a number outside 0 to 1, `threshold` is not a number from 0 to 1,
#' or `threads` is not a whole number from 1 to 1024.
#' @seealso [informationContent()], [goOntology()].
#' @examples
#' edges <- data.frame(child = c("b", "c", "d", "d", "e"),
#'                     parent = c("a", "a", "b", "c", "c"),
#'                     relation = c("is_a", "is_a", "is_a", "part_of", "is_a"))
#' tiny <- makeOntology(edges)
#' genes <- data.frame(gene = paste0("g", 1:6), term = c("b", "c", "d", "d", "e", "e"))
#' termSimilarity(c("b", "c", "d", "e"), tiny, "lin", ic = genes)
#' termSimilarity(c("b", "c", "d", "e"), tiny, "wang")
#' termSimilarityLinks(c("b", "c", "d", "e"), tiny, "wang", threshold = 0.5)
#'
#' if (requireNamespace("GO.db", quietly = TRUE) &&
#'     requireNamespace("org.Hs.eg.db", quietly = TRUE)) {
#'   bp <- goOntology("BP")
#'   ic <- informationContent(bp, "org.Hs.eg.db")
#'   terms <- c("GO:0006915", "GO:0012501", "GO:0008219", "GO:0007049")
#'   print(termSimilarity(terms, bp, "rel", ic = ic))
#'   print(termSimilarity(terms, bp, "wang"))
#' }
#' @export
termSimilarity <- function(terms, ontology, measure = c("rel", "resnik", "lin", "jiang", "wang"),
                           ic = NULL, wangWeights = NULL, wangRule = c("largest", "breadthFirst"),
                           threads = NULL) {
  env <- environment()
  input <- semantic_input(terms, ontology, measure, ic, wangWeights, wangRule, threads, env)
  ontology <- input$ontology
  .Call(`_velloria_semanticMatrix`, ontology$parent_start, ontology$parent,
        ontology$relation - 1L, input$position, input$measure, input$ic, input$max_ic,
        input$weights, input$edge_order, input$terms, input$threads, show_progress())
}

#' @rdname termSimilarity
#' @param threshold The least similarity of the pairs returned, from 0 to 1.
#' @export
termSimilarityLinks <- function(terms, ontology,
                                measure = c("rel", "resnik", "lin", "jiang", "wang"),
                                threshold = 0.7, ic = NULL, wangWeights = NULL,
                                wangRule = c("largest", "breadthFirst"), threads = NULL) {
  env <- environment()
  threshold <- check_number(threshold, "threshold", 0, 1, env = env)
  input <- semantic_input(terms, ontology, measure, ic, wangWeights, wangRule, threads, env)
  ontology <- input$ontology
  links <- .Call(`_velloria_semanticLinks`, ontology$parent_start, ontology$parent,
                 ontology$relation - 1L, input$position, input$measure, input$ic, input$max_ic,
                 input$weights, input$edge_order, threshold, input$threads, show_progress())
  data.frame(from = input$terms[links$from], to = input$terms[links$to],
             similarity = links$similarity, stringsAsFactors = FALSE)
}

semantic_measures <- c("rel", "resnik", "lin", "jiang", "wang")

# Wang et al.'s weights, and GOSemSim's 0.7 for the regulation edges.
wang_default_weights <- c(is_a = 0.8, part_of = 0.6, regulates = 0.7,
                          positively_regulates = 0.7, negatively_regulates = 0.7)

# What the routines take: the ontology, the terms' positions, the measure
# and its ic (normalised, one per term of the ontology) or weights (one per
# relation), the thread count.
semantic_input <- function(terms, ontology, measure, ic, wangWeights, wangRule, threads, env) {
  if (is.factor(terms)) terms <- as.character(terms)
  if (is.character(terms)) terms <- as.vector(terms, "character")  # names and attributes off
  if (!is.character(terms)) {
    abort("`terms` must be a character vector of term ids, not %s.", describe(terms), env = env)
  }
  ontology <- ontology_arg(ontology, "ontology", env)
  measure <- check_choice(measure, "measure", semantic_measures, env)
  wangRule <- check_choice(wangRule, "wangRule", c("largest", "breadthFirst"), env)
  threads <- check_threads(threads, env)
  position <- ontology_positions(ontology, terms)
  unknown <- unique(terms[is.na(position)])
  if (length(unknown)) {
    inform("%s %s of the ontology: %s with every term.", name_list(unknown),
           by_count(length(unknown), "is no term", "are no terms"),
           by_count(length(unknown), "its similarity is NA", "their similarities are NA"))
  }
  input <- list(ontology = ontology, terms = terms, position = position, measure = measure,
                threads = threads, ic = NULL, max_ic = 0, weights = NULL, edge_order = NULL)
  if (measure == "wang") {
    input$weights <- wang_weights(wangWeights, ontology, env)
    if (wangRule == "breadthFirst") input$edge_order <- ontology$edge_order %||% seq_along(ontology$parent)
    return(input)
  }
  values <- ic_values(ic, ontology, env)
  # the roots count as every term's ancestor, with no information
  values[diff(ontology$parent_start) == 0L] <- 0
  finite <- values[is.finite(values)]
  max_ic <- if (length(finite)) max(finite) else 0
  input$ic <- if (max_ic > 0) values / max_ic else rep(NA_real_, length(values))
  input$max_ic <- max_ic
  input
}

# The IC of every term of the ontology (NA for none) from `ic`.
ic_values <- function(ic, ontology, env) {
  if (is.null(ic)) {
    abort("The information-content measures need `ic`: informationContent()'s result, or the annotations to compute it from.",
          env = env)
  }
  if (is.data.frame(ic) && all(c("term", "ic") %in% colnames(ic))) {
    ic <- stats::setNames(ic$ic, ic$term)
  } else if (!is.numeric(ic)) {
    ic <- informationContent(ontology, ic)
    ic <- stats::setNames(ic$ic, ic$term)
  }
  if (!is.numeric(ic) || is.null(names(ic))) {
    abort("`ic` must be informationContent()'s result, a numeric vector named by term or annotations, not %s.",
          describe(ic), env = env)
  }
  at <- ontology_positions(ontology, names(ic))
  unmatched <- unique(names(ic)[is.na(at)])
  if (all(is.na(at))) {
    abort("No name of `ic` is a term of the ontology (such as %s): `ic` must be named by its terms.",
          name_list(utils::head(unmatched, 3L)), env = env)
  }
  if (length(unmatched)) {
    inform("%s of `ic` %s no term of the ontology, left out: %s.",
           count_of(length(unmatched), "name"), by_count(length(unmatched), "is", "are"),
           name_list(unmatched))
  }
  # a term named twice (or by an alternative id too) keeps its first value
  again <- !is.na(at) & duplicated(at)
  if (any(again)) {
    inform("%s of `ic` %s a term named before, left out (the first value kept): %s.",
           count_of(sum(again), "name"), by_count(sum(again), "names", "name"),
           name_list(names(ic)[again]))
  }
  values <- rep(NA_real_, length(ontology$terms))
  keep <- !is.na(at) & !again
  values[at[keep]] <- as.double(ic[keep])
  values
}

# One weight per relation of the ontology.
wang_weights <- function(wangWeights, ontology, env) {
  weights <- wang_default_weights
  if (!is.null(wangWeights)) {
    if (!is.numeric(wangWeights) || !length(wangWeights) || anyNA(wangWeights) ||
        any(wangWeights < 0 | wangWeights > 1) ||
        (is.null(names(wangWeights)) && length(wangWeights) != 1L)) {
      abort("`wangWeights` must be NULL, a single weight or weights named by relation, each from 0 to 1, not %s.",
            describe(wangWeights), env = env)
    }
    if (is.null(names(wangWeights))) {
      return(rep(as.double(wangWeights), length(ontology$relations)))
    }
    weights[relation_names(names(wangWeights))] <- as.double(wangWeights)
  }
  missing <- setdiff(ontology$relations, names(weights))
  if (length(missing)) {
    abort("`wangWeights` has no weight for the %s %s of the ontology: name %s in `wangWeights`.",
          by_count(length(missing), "relation", "relations"), name_list(missing),
          by_count(length(missing), "it", "them"), env = env)
  }
  unname(weights[ontology$relations])
}
