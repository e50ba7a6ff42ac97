#' Ontologies: from GO.db, from OBO files, from a table of edges
#'
#' An ontology is a set of terms and the edges from each term to its
#' parents, each edge with its relation. [termSimilarity()] compares terms
#' by their place in it, and [informationContent()] counts annotations over
#' it. `goOntology()` reads one of the three Gene Ontology namespaces from
#' \pkg{GO.db} (or from the table of edges that \pkg{GOSemSim} computes
#' Wang's measure on); `readOntology()` reads an OBO file (`go-basic.obo`,
#' the Human Phenotype Ontology's `hp.obo`, any OBO 1.2 or 1.4 file);
#' `makeOntology()` takes any table of edges.
#'
#' The relations' names are written with underscores (`"is_a"`, `"part_of"`,
#' `"regulates"`, `"positively_regulates"`, `"negatively_regulates"`):
#' \pkg{GO.db}'s `"isa"` and `"part of"` become `"is_a"` and `"part_of"`.
#' \pkg{GO.db}'s edges are those of its `PARENTS` maps, whose closure is its
#' `ANCESTOR` and `OFFSPRING` maps; its top term `"all"` is left out.
#' `source = "GOSemSim"` takes the edges of \pkg{GOSemSim}'s own table
#' (`data(gotbl, package = "GOSemSim")`, from another GO release than
#' \pkg{GO.db}), on which \pkg{GOSemSim} computes Wang's measure: with it
#' and `wangWeights = 0.7`, [termSimilarity()] gives \pkg{GOSemSim}'s Wang
#' values.
#'
#' `readOntology()` reads each `[Term]` stanza's `id`, `name`, `namespace`
#' (else the header's `default-namespace`), `is_a` and `relationship` lines
#' and `alt_id` (an alternative id, mapped to its term wherever an id is
#' looked up); other stanzas and tags are skipped. Obsolete terms
#' (`is_obsolete: true`) are left out, with a message, and so are the
#' relations not in `relations` (such as `has_part`, which points from the
#' whole to its part, the other way round) and edges to terms the file does
#' not hold; the message names the terms this leaves without parents (roots
#' now, which have no information content). The file is read as [readGMT()] reads its files: gzip-compressed
#' or not, checked whole, in UTF-8, UTF-16 or Latin-1.
#'
#' @param ont The GO namespace: `"BP"` (biological process), `"MF"`
#'   (molecular function) or `"CC"` (cellular component).
#' @param source `"GO.db"` (the default) for \pkg{GO.db}'s terms and edges,
#'   or `"GOSemSim"` for the table \pkg{GOSemSim} computes Wang's measure on.
#' @return An object of class `"velloria_ontology"`: a list holding `terms`
#'   (the ids), `name` and `namespace` (one per term), the parents as
#'   compressed rows (`parent_start`, `parent`, 0-based, and `relation`, a
#'   number into `relations`, and `edge_order`, each edge's row in the
#'   table or file it came from), `alt_id` (alternative ids, named, mapped to
#'   their terms) and `source`. Printing it shows its size, relations and
#'   roots.
#' @section Errors:
#' The functions stop with an error of class `"velloria_error"` when
#' \pkg{GO.db} (or \pkg{GOSemSim}) is not installed, when `ont` is not one of
#' the three, when the edges form a cycle (the message names a term on it),
#' when an edge table lacks its columns or holds an empty id, and, for
#' `readOntology()`, when the file cannot be read (a damaged gzip file, a
#' binary file), holds no `[Term]` stanza, or has a faulty line (a stanza
#' without an id, an id given twice, a line that is not `tag: value`, a
#' `relationship` line without a relation and a term): the message names
#' the file and the line.
#' @seealso [informationContent()], [termSimilarity()].
#' @examples
#' # a small ontology from a table of edges
#' edges <- data.frame(child = c("b", "c", "d", "d"), parent = c("a", "a", "b", "c"),
#'                     relation = c("is_a", "is_a", "is_a", "part_of"))
#' tiny <- makeOntology(edges)
#' tiny
#'
#' # an OBO file
#' obo <- tempfile(fileext = ".obo")
#' writeLines(c("format-version: 1.2", "default-namespace: demo", "",
#'              "[Term]", "id: X:1", "name: root", "",
#'              "[Term]", "id: X:2", "name: leaf", "alt_id: X:9", "is_a: X:1 ! root"), obo)
#' readOntology(obo)
#'
#' if (requireNamespace("GO.db", quietly = TRUE)) {
#'   bp <- goOntology("BP")
#'   bp
#' }
#' @export
goOntology <- function(ont = "BP", source = c("GO.db", "GOSemSim")) {
  env <- environment()
  ont <- check_choice(ont, "ont", go_ontologies, env)
  source <- check_choice(source, "source", c("GO.db", "GOSemSim"), env)
  need_package("GO.db", "goOntology()", env)
  if (source == "GO.db") {
    named <- suppressMessages(AnnotationDbi::select(GO.db::GO.db, AnnotationDbi::keys(GO.db::GO.db),
                                                    c("TERM", "ONTOLOGY"), "GOID"))
    named <- named[named$ONTOLOGY %in% ont, , drop = FALSE]
    parents_map <- switch(ont, BP = GO.db::GOBPPARENTS, MF = GO.db::GOMFPARENTS,
                          CC = GO.db::GOCCPARENTS)
    edges <- AnnotationDbi::toTable(parents_map)
    version <- sprintf("GO.db %s", utils::packageVersion("GO.db"))
    terms <- named$GOID
    term_names <- named$TERM
  } else {
    need_package("GOSemSim", "goOntology(source = \"GOSemSim\")", env)
    gotbl <- gosemsim_table()
    gotbl <- gotbl[gotbl$Ontology == ont, , drop = FALSE]
    edges <- gotbl[, c("go_id", "parent", "relationship")]
    version <- sprintf("GOSemSim %s's table", utils::packageVersion("GOSemSim"))
    terms <- unique(gotbl$go_id)
    term_names <- gotbl$Term[match(terms, gotbl$go_id)]
  }
  # the top term "all" above the three roots is no term of a namespace
  edges <- edges[edges[[2L]] != "all", , drop = FALSE]
  new_ontology(terms = terms, name = term_names, namespace = ont, child = edges[[1L]],
               parent = edges[[2L]], relation = edges[[3L]],
               source = sprintf("GO %s, %s", ont, version), go = ont, env = env)
}

# GOSemSim's table of GO edges (go_id, Term, Ontology, relationship, parent).
gosemsim_table <- function() {
  holder <- new.env()
  utils::data("gotbl", package = "GOSemSim", envir = holder)
  holder$gotbl
}

#' @rdname goOntology
#' @param edges A data frame of edges: the child term, the parent term and
#'   the relation, in columns named `child`, `parent` and `relation` or else
#'   the first three; without a third column every edge is `"is_a"`.
#' @param names The terms' names: a character vector named by term (terms
#'   not in it are named by their id), or `NULL`.
#' @param namespaces The terms' namespaces, named by term, or a single one
#'   for all; `NULL` for none.
#' @export
makeOntology <- function(edges, names = NULL, namespaces = NULL) {
  env <- environment()
  if (!is.data.frame(edges) || ncol(edges) < 2L) {
    abort("`edges` must be a data frame of edges (child, parent, relation), not %s.",
          describe(edges), env = env)
  }
  pick <- function(column, k) {
    if (column %in% colnames(edges)) edges[[column]] else edges[[k]]
  }
  if (!nrow(edges)) abort("`edges` has no rows: an ontology needs at least one edge.", env = env)
  child <- as.character(pick("child", 1L))
  parent <- as.character(pick("parent", 2L))
  relation <- if ("relation" %in% colnames(edges) || ncol(edges) >= 3L) {
    as.character(pick("relation", 3L))
  } else rep("is_a", length(child))
  bad <- is.na(child) | !nzchar(child) | is.na(parent) | !nzchar(parent)
  if (any(bad)) {
    abort("`edges` row %d has an empty child or parent.", which(bad)[[1L]], env = env)
  }
  if (anyNA(relation) || !all(nzchar(relation))) {
    abort("`edges` row %d has an empty relation.", which(is.na(relation) | !nzchar(relation))[[1L]],
          env = env)
  }
  terms <- unique(c(child, parent))
  term_names <- terms
  if (!is.null(names)) {
    if (!is.character(names) || is.null(base::names(names))) {
      abort("`names` must be a character vector named by term, not %s.", describe(names), env = env)
    }
    known <- match(terms, base::names(names))
    term_names[!is.na(known)] <- names[known[!is.na(known)]]
  }
  namespace <- NA_character_
  if (!is.null(namespaces)) {
    if (!is.character(namespaces) || (length(namespaces) != 1L && is.null(base::names(namespaces)))) {
      abort("`namespaces` must be a single namespace or a character vector named by term, not %s.",
            describe(namespaces), env = env)
    }
    namespace <- if (is.null(base::names(namespaces))) namespaces
                 else unname(namespaces[terms])
  }
  new_ontology(terms = terms, name = term_names, namespace = namespace, child = child,
               parent = parent, relation = relation,
               source = sprintf("a table of %s", count_of(length(child), "edge")), env = env)
}

# The ontology of `terms` (ids), their names and namespaces (one each, or
# one for all) and the edges child -> parent with their relations; edges
# repeated are kept once, and the terms that edges name but `terms` does
# not are added.
new_ontology <- function(terms, name, namespace, child, parent, relation, source,
                         alt_id = character(0), go = NA_character_, env) {
  relation <- relation_names(relation)
  keep <- !duplicated(paste(child, parent, relation, sep = "\r"))
  child <- child[keep]
  parent <- parent[keep]
  relation <- relation[keep]
  name <- rep_len(as.character(name), length(terms))
  namespace <- rep_len(as.character(namespace), length(terms))
  extra <- setdiff(unique(c(child, parent)), terms)
  if (length(extra)) {
    terms <- c(terms, extra)
    name <- c(name, extra)
    namespace <- c(namespace, rep(NA_character_, length(extra)))
  }
  from <- match(child, terms)
  to <- match(parent, terms)
  self <- from == to
  if (any(self)) {
    abort("The ontology's edges form a cycle: the term \"%s\" is its own parent.",
          terms[[from[self][[1L]]]], env = env)
  }
  by_child <- order(from, method = "radix")
  relations <- unique(relation)
  parent_start <- c(0L, cumsum(tabulate(from, length(terms))))
  ontology <- structure(list(
    terms = terms, name = name, namespace = namespace,
    parent_start = as.integer(parent_start), parent = to[by_child] - 1L,
    relation = match(relation, relations)[by_child], relations = relations,
    edge_order = by_child,
    alt_id = alt_id, go = go, source = source), class = "velloria_ontology")
  cycle <- .Call(`_velloria_ontologyCycle`, ontology$parent_start, ontology$parent)
  if (cycle > 0L) {
    abort("The ontology's edges form a cycle through the term \"%s\".", terms[[cycle]], env = env)
  }
  ontology
}

# Relations as the ontology holds them: lower case, words joined by "_",
# GO.db's "isa" as "is_a".
relation_names <- function(relation) {
  relation <- gsub("[[:space:]]+", "_", tolower(trimws(as.character(relation))))
  relation[relation == "isa"] <- "is_a"
  relation
}

#' @export
print.velloria_ontology <- function(x, ...) {
  n_edges <- length(x$parent)
  roots <- x$terms[diff(x$parent_start) == 0L]
  cat(sprintf("An ontology of %s and %s (%s)\n", count_of(length(x$terms), "term"),
              count_of(n_edges, "edge"), x$source))
  counts <- tabulate(x$relation, length(x$relations))
  if (n_edges) {
    cat(sprintf("  relations: %s\n",
                paste(sprintf("%s %s", x$relations, prettyNum(counts, big.mark = ",")),
                      collapse = ", ")))
  }
  spaces <- unique(x$namespace[!is.na(x$namespace)])
  if (length(spaces)) cat(sprintf("  namespaces: %s\n", paste(spaces, collapse = ", ")))
  shown <- utils::head(roots, 5L)
  labels <- sprintf("%s (%s)", shown, x$name[match(shown, x$terms)])
  cat(sprintf("  %s: %s%s\n", if (length(roots) == 1L) "root" else "roots",
              paste(labels, collapse = ", "),
              if (length(roots) > 5L) sprintf(" and %d more", length(roots) - 5L) else ""))
  if (length(x$alt_id)) cat(sprintf("  %s\n", count_of(length(x$alt_id), "alternative id")))
  invisible(x)
}

# The ontology argument `x`: an ontology, or a table of edges made into one.
ontology_arg <- function(x, arg, env) {
  if (inherits(x, "velloria_ontology")) return(x)
  if (is.data.frame(x)) return(makeOntology(x))
  abort("`%s` must be an ontology (goOntology(), readOntology() or makeOntology()) or a data frame of edges, not %s.",
        arg, describe(x), env = env)
}

# The positions in the ontology of the ids `ids` (alternative ids mapped to
# their terms), NA for ids it does not hold.
ontology_positions <- function(ontology, ids) {
  ids <- as.character(ids)
  if (length(ontology$alt_id)) {
    alt <- match(ids, names(ontology$alt_id))
    ids[!is.na(alt)] <- ontology$alt_id[alt[!is.na(alt)]]
  }
  match(ids, ontology$terms)
}

need_package <- function(package, what, env) {
  if (!requireNamespace(package, quietly = TRUE)) {
    abort(paste("%s needs the package %s, which is not installed: install it with",
                "BiocManager::install(\"%s\"), or Debian's package %s."),
          what, package, package, debian_annotation_package(package), env = env)
  }
}

#' @rdname goOntology
#' @param path The OBO file: a path, gzip-compressed or not.
#' @param namespace `NULL` (the default) for every term, or the namespaces
#'   to keep (such as `"biological_process"`): edges to terms of other
#'   namespaces are left out.
#' @param relations The relations followed besides `is_a`: by default GO's
#'   `part_of`, `regulates`, `positively_regulates` and
#'   `negatively_regulates`.
#' @param encoding `NULL` to read UTF-8, UTF-16 by its byte-order mark and
#'   other text as code page 1252 with a message; or the file's encoding.
#' @export
readOntology <- function(path, namespace = NULL,
                         relations = c("part_of", "regulates", "positively_regulates",
                                       "negatively_regulates"),
                         encoding = NULL) {
  env <- environment()
  check_path(path, "path", env)
  check_encoding(encoding, env)
  if (!is.null(namespace) && (!is.character(namespace) || !length(namespace) || anyNA(namespace))) {
    abort("`namespace` must be NULL or the namespaces to keep, not %s.", describe(namespace), env = env)
  }
  if (!is.character(relations) || anyNA(relations)) {
    abort("`relations` must be a character vector of relations, not %s.", describe(relations), env = env)
  }
  label <- sprintf("`path` (file \"%s\")", path)
  text <- read_text_file(path, label, encoding, "an OBO file", env)
  obo <- parse_obo(text_lines(text), label, env)
  terms <- obo$terms
  edges <- obo$edges
  edges$relation <- relation_names(edges$relation)
  kept <- c("is_a", relation_names(relations))
  messages <- character(0)
  obsolete <- terms$obsolete
  if (any(obsolete)) {
    messages <- c(messages, sprintf("%s left out", count_of(sum(obsolete), "obsolete term")))
  }
  if (!is.null(namespace)) {
    outside <- !obsolete & !(terms$namespace %in% namespace)
    if (all(outside | obsolete)) {
      abort("%s holds no term of the namespace %s (it has %s).", label, name_list(namespace),
            name_list(unique(terms$namespace)), env = env)
    }
    obsolete <- obsolete | outside
  }
  # alternative ids name their term wherever an id is looked up
  alt_id <- stats::setNames(obo$alt$term, obo$alt$alt)
  # (an obsolete stanza's id may live on as another term's alternative id)
  alt_id <- alt_id[alt_id %in% terms$id[!obsolete] & !(names(alt_id) %in% terms$id[!terms$obsolete])]
  mapped <- match(edges$parent, names(alt_id))
  edges$parent[!is.na(mapped)] <- alt_id[mapped[!is.na(mapped)]]
  other <- !(edges$relation %in% kept)
  if (any(other)) {
    counts <- table(edges$relation[other])
    messages <- c(messages, sprintf("%s left out (%s)", count_of(sum(other), "edge"),
                                    paste(sprintf("%s %d", names(counts), counts), collapse = ", ")))
  }
  alive <- terms$id[!obsolete]
  edges <- edges[!other & edges$child %in% alive, , drop = FALSE]
  missing_parent <- !(edges$parent %in% alive)
  if (any(missing_parent)) {
    messages <- c(messages, sprintf("%s to terms not in the file%s left out (such as %s on line %d)",
                                    count_of(sum(missing_parent), "edge"),
                                    if (!is.null(namespace) || any(terms$obsolete)) ", obsolete or of other namespaces," else "",
                                    edges$parent[missing_parent][[1L]], edges$line[missing_parent][[1L]]))
    # a root has no information content: name the terms that became one
    orphans <- setdiff(edges$child, edges$child[!missing_parent])
    if (length(orphans)) {
      messages <- c(messages, sprintf("%s left without parents, now %s: %s",
                                      count_of(length(orphans), "term"),
                                      by_count(length(orphans), "a root", "roots"), name_list(orphans)))
    }
    edges <- edges[!missing_parent, , drop = FALSE]
  }
  if (length(messages)) inform("readOntology(): %s: %s.", path, paste(messages, collapse = "; "))
  terms <- terms[!obsolete, , drop = FALSE]
  new_ontology(terms = terms$id, name = terms$name, namespace = terms$namespace,
               child = edges$child, parent = edges$parent, relation = edges$relation,
               alt_id = alt_id, source = sprintf("OBO file %s", basename(path)), env = env)
}

# The [Term] stanzas of the OBO lines `lines`: a data frame of terms (id,
# name, namespace, obsolete, line), their edges (child, parent, relation,
# line) and alternative ids (alt, term). Errors name the line.
parse_obo <- function(lines, label, env) {
  fail <- function(...) abort("%s %s", label, sprintf(...), env = env)
  stripped <- trimws(lines)
  header <- grepl("^\\[[^]]*\\]$", stripped)
  stanza <- cumsum(header)
  kinds <- stripped[header]
  if (!any(kinds == "[Term]")) fail("is not an OBO file: it has no [Term] stanza.")
  stanza_line <- which(header)
  # the header's default namespace, for terms that name none
  before <- stanza == 0L
  default_ns <- sub("^default-namespace:[[:space:]]*", "",
                    stripped[before & startsWith(stripped, "default-namespace:")])
  default_ns <- if (length(default_ns)) default_ns[[1L]] else NA_character_
  is_term <- !header & stanza > 0L
  is_term[is_term] <- kinds[stanza[is_term]] == "[Term]"
  is_term <- is_term & nzchar(stripped) & !startsWith(stripped, "!")
  at <- which(is_term)
  text <- stripped[at]
  tagged <- grepl("^[A-Za-z0-9_-]+:", text)
  if (!all(tagged)) {
    fail("is not a valid OBO file: line %d is not a \"tag: value\" line.", at[!tagged][[1L]])
  }
  tag <- sub(":.*$", "", text)
  value <- sub("^[^:]+:[[:space:]]*", "", text)
  # a comment after an unescaped "!", then trailing {qualifiers}
  value <- sub("(^|[^\\\\])[[:space:]]*![^\"]*$", "\\1", value)
  value <- trimws(sub("[[:space:]]*\\{[^}]*\\}$", "", value))
  owner <- stanza[at]
  term_stanzas <- which(kinds == "[Term]")
  id_rows <- tag == "id"
  ids_per <- tabulate(owner[id_rows], length(kinds))
  no_id <- term_stanzas[ids_per[term_stanzas] == 0L]
  if (length(no_id)) fail("has a [Term] stanza without an id, on line %d.", stanza_line[[no_id[[1L]]]])
  two <- term_stanzas[ids_per[term_stanzas] > 1L]
  if (length(two)) {
    fail("has a [Term] stanza with two ids, on line %d.", at[id_rows & owner == two[[1L]]][[2L]])
  }
  id <- value[id_rows]
  id_line <- at[id_rows]
  if (!all(nzchar(id))) fail("has an empty id on line %d.", id_line[!nzchar(id)][[1L]])
  again <- which(duplicated(id))
  if (length(again)) {
    fail("holds the term \"%s\" twice, on lines %d and %d: ids must be distinct.", id[[again[[1L]]]],
         id_line[match(id[[again[[1L]]]], id)], id_line[[again[[1L]]]])
  }
  of_stanza <- integer(length(kinds))
  of_stanza[owner[id_rows]] <- seq_along(id)
  first_value <- function(which_tag, default) {
    rows <- tag == which_tag
    out <- rep(default, length(id))
    hit <- of_stanza[owner[rows]]
    keep <- !duplicated(hit)
    out[hit[keep]] <- value[rows][keep]
    out
  }
  terms <- data.frame(id = id, name = first_value("name", NA_character_),
                      namespace = first_value("namespace", default_ns),
                      obsolete = first_value("is_obsolete", "false") == "true",
                      line = id_line, stringsAsFactors = FALSE)
  is_a <- tag == "is_a"
  rel <- tag == "relationship"
  parts <- strsplit(value[rel], "[[:space:]]+")
  short <- lengths(parts) < 2L
  if (any(short)) {
    fail("has a relationship line without a relation and a term, on line %d.", at[rel][short][[1L]])
  }
  empty_is_a <- is_a & !nzchar(value)
  if (any(empty_is_a)) fail("has an is_a line without a term, on line %d.", at[empty_is_a][[1L]])
  is_a_parent <- sub("[[:space:]].*$", "", value[is_a])
  edges <- data.frame(
    child = id[of_stanza[c(owner[is_a], owner[rel])]],
    parent = c(is_a_parent, vapply(parts, `[[`, "", 2L)),
    relation = c(rep("is_a", sum(is_a)), vapply(parts, `[[`, "", 1L)),
    line = c(at[is_a], at[rel]), stringsAsFactors = FALSE)
  edges <- edges[order(edges$line), , drop = FALSE]
  alt <- tag == "alt_id"
  list(terms = terms, edges = edges,
       alt = data.frame(alt = value[alt], term = id[of_stanza[owner[alt]]], stringsAsFactors = FALSE))
}
