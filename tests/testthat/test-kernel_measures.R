# The similarity measures as records: each record gives the checks, the
# default cut-offs, the labels and the help pages what they read, and the
# one check of "one of the choices" that the functions share.

ns <- asNamespace("velloria")

# Markdown of the records as the help pages' text shows it: `code` and
# [links] in single quotes.
md_as_text <- function(x) gsub("\\[([^]]*)\\]", "'\\1'", gsub("`([^`]*)`", "'\\1'", x))

# "a, b or c".
or_words <- function(x) paste(paste(x[-length(x)], collapse = ", "), "or", x[[length(x)]])

# The text of an installed help page, on one line.
help_text <- function(topic) {
  old <- options(useFancyQuotes = FALSE)
  on.exit(options(old))
  rd <- tools::Rd_db("velloria")[[paste0(topic, ".Rd")]]
  out <- utils::capture.output(
    tools::Rd2txt(rd, options = list(width = 100000L, underline_titles = FALSE)))
  gsub("\\s+", " ", paste(out, collapse = " "))
}

test_that("every measure's record has what the checks, labels, defaults and the core need", {
  table <- ns$measure_table
  expect_identical(ns$similarity_measures, table$measure)
  expect_false(anyDuplicated(table$measure) > 0L)
  # the functions' default is the table's first measure, kappa
  for (f in list(setSimilarity, similarityLinks, annotationClusters)) {
    default <- formals(f)[[intersect(c("measure", "similarity"), names(formals(f)))]]
    expect_identical(eval(default), ns$similarity_measures)
  }
  sets <- random_gene_sets(30, 25, max_size = 10, empty = 0.1)
  res <- hand_result()
  for (m in table$measure) {
    record <- ns$measure_info(m)
    for (field in c("name", "label", "key", "cutoff_note", "definition")) {
      expect_true(is.character(record[[field]]) && nzchar(record[[field]]),
                  info = paste(m, field))
    }
    expect_true(is.logical(record$weighted) && !is.na(record$weighted), info = m)
    expect_true(is.finite(record$lower) && is.finite(record$upper) &&
                record$lower < record$upper, info = m)
    # the compiled core knows the measure, and its values lie in the range
    s <- setSimilarity(sets, m)
    expect_true(all(s >= record$lower & s <= record$upper, na.rm = TRUE), info = m)
    # the combined weight changes the values of the weighted measures only
    expect_identical(identical(setSimilarity(sets, m, combinedK = 0),
                               setSimilarity(sets, m, combinedK = 1)), !record$weighted, info = m)
    # the default cut-off lies in the range, and is what a NULL cut-off takes
    expect_true(record$cutoff > record$lower && record$cutoff <= record$upper, info = m)
    expect_identical(similarityLinks(sets, m), similarityLinks(sets, m, record$cutoff), info = m)
    # thresholds beyond the range are refused with the range in the message
    range_words <- sprintf("from %s to %s (%s's range)", format(record$lower),
                           format(record$upper), record$name)
    for (beyond in c(record$lower - 0.01, record$upper + 0.01)) {
      e <- expect_error(similarityLinks(sets, m, cutoff = beyond), class = "velloria_error")
      expect_match(conditionMessage(e), range_words, fixed = TRUE, info = m)
      e <- expect_error(annotationClusters(res, similarity = m, kappaThreshold = beyond),
                        class = "velloria_error")
      expect_match(conditionMessage(e), range_words, fixed = TRUE, info = m)
    }
    # the label, with the weight for a weighted measure, in print() and the key
    label <- if (record$weighted) sprintf("%s (k = 0.3)", record$label) else record$label
    ac <- annotationClusters(res, similarity = m, combinedK = 0.3)
    expect_identical(ns$similarity_label(ac), label)
    expect_identical(ns$similarity_label(ac, short = TRUE), record$key)
    expect_match(paste(utils::capture.output(print(ac)), collapse = "\n"),
                 sprintf("\n(%s ", label), fixed = TRUE, info = m)
  }
})

test_that("the help pages list every measure, from the records", {
  table <- ns$measure_table
  definitions <- help_text("setSimilarity")
  links <- help_text("similarityLinks")
  clusters <- help_text("annotationClusters")
  cytoscape <- help_text("cytoscapeTables")
  for (i in seq_len(nrow(table))) {
    m <- table$measure[[i]]
    quoted <- sprintf("'\"%s\"'", m)
    expect_match(definitions, sprintf("%s: %s", quoted, md_as_text(table$definition[[i]])),
                 fixed = TRUE, info = m)
    expect_match(links, sprintf("%s for %s (%s)", format(table$cutoff[[i]]), table$name[[i]],
                                md_as_text(table$cutoff_note[[i]])), fixed = TRUE, info = m)
    expect_match(links, sprintf("from %s to %s for", format(table$lower[[i]]),
                                format(table$upper[[i]])), fixed = TRUE, info = m)
    for (page in list(definitions, links, clusters)) expect_match(page, quoted, fixed = TRUE, info = m)
    if (m != "kappa") expect_match(cytoscape, quoted, fixed = TRUE, info = m)
  }
  # both pages name the choices in the order of the table, the default first
  quoted <- sprintf("'\"%s\"'", table$measure)
  quoted[[1]] <- paste(quoted[[1]], "(the default)")
  for (page in list(definitions, links)) {
    expect_match(page, sprintf("measure: One of %s (whole names)", or_words(quoted)), fixed = TRUE)
  }
})

test_that("one check for one of the choices, with one message, in every function that has one", {
  ac <- annotationClusters(hand_result())
  sets <- setNames(hand_genes, hand_ids)
  k <- setKappa(sets)
  layouts <- c("auto", names(ns$enrichment_layouts))
  measures <- ns$similarity_measures
  # function, its other arguments, the argument and its choices as the
  # message lists them
  cases <- list(
    list("setSimilarity", list(sets), "measure", measures),
    list("similarityLinks", list(sets), "measure", measures),
    list("annotationClusters", list(hand_result()), "similarity", measures),
    list("clusterSets", list(sets), "route", c("auto", "dense", "links")),
    list("annotationClusters", list(hand_result()), "route", c("auto", "dense", "links")),
    list("clusterSets", list(sets), "seedRule", c("pairs", "members")),
    list("clusterKappa", list(k), "seedRule", c("pairs", "members")),
    list("annotationClusters", list(hand_result()), "seedRule", c("pairs", "members")),
    list("readEnrichment", list(hand_table()), "layout", layouts),
    list("plotEnrichmentMap", list(ac), "colour", c("cluster", "direction")),
    list("plotAnnotationHeatmap", list(ac), "colour", c("cluster", "direction"))
  )
  for (case in cases) {
    choices <- case[[4]]
    # no partial names, no NA, not two of them, not a number or a list
    bad <- list(substr(choices[[2]], 1, 3), toupper(choices[[1]]), NA_character_,
                rep(choices[[1]], 2), 5, list(choices[[1]]), character(0))
    for (value in bad) {
      args <- c(case[[2]], setNames(list(value), case[[3]]))
      info <- sprintf("%s(%s = %s)", case[[1]], case[[3]], deparse(value))
      e <- tryCatch(do.call(case[[1]], args), error = identity)
      expect_s3_class(e, "velloria_error")
      expect_identical(conditionMessage(e),
                       sprintf("`%s` must be one of %s, not %s.", case[[3]], or_words(sprintf("\"%s\"", choices)),
                               ns$describe(value)), info = info)
      expect_identical(as.character(conditionCall(e)[[1]]), case[[1]], info = info)
    }
  }
})

test_that("check_choice() reads a function's default vector as its first element", {
  choices <- c("auto", "dense", "links")
  cases <- list(
    # value, what it means
    list("dense", "dense"),
    list(choices, "auto"),
    # the same choices listed with another default first (clusterSets()
    # and annotationClusters() list the seed rules so)
    list(c("links", "auto", "dense"), "links"),
    # names and classes of a string are not kept
    list(c(x = "links"), "links"),
    list(structure("dense", class = c("glue", "character")), "dense")
  )
  for (case in cases) {
    expect_identical(ns$check_choice(case[[1]], "route", choices), case[[2]],
                     info = deparse(case[[1]]))
  }
  # all the choices with one repeated in place of another are not all of them
  expect_error(ns$check_choice(c("auto", "auto", "dense"), "route", choices),
               "`route` must be one of \"auto\", \"dense\" or \"links\", not a character of length 3.",
               fixed = TRUE, class = "velloria_error")
  # the defaults of the public signatures, taken whole
  sets <- random_gene_sets(40, 30, max_size = 10, empty = 0)
  expect_identical(setSimilarity(sets), setSimilarity(sets, "kappa"))
  expect_identical(clusterSets(sets, seedRule = c("members", "pairs")),
                   clusterSets(sets, seedRule = "members"))
  expect_identical(annotationClusters(hand_result())$parameters$seedRule, "members")
  expect_identical(clusterSets(sets), clusterSets(sets, seedRule = "pairs", route = "auto"))
})

test_that("the compiled list of measures is the R table's, in its order, kappa aside", {
  # kappa has kernels of its own (setKappa(), kappaLinks()); every other
  # measure of the R table is a row of the compiled list
  compiled <- compiled_similarity_measures()
  expect_identical(compiled, setdiff(similarity_measures, "kappa"))
  # the compiled routines take exactly those names, and name them all when
  # refusing another
  collection <- sparse_sets(list(a = c("x", "y"), b = "x"), NULL)
  for (measure in compiled) {
    s <- .Call(`_velloria_setSimilarity`, collection, measure, 0.5, 0L, 1L, FALSE)
    expect_identical(dim(s), c(2L, 2L), info = measure)
  }
  choices <- paste0("\"", compiled, "\"")
  refusal <- sprintf("measure must be %s or %s.", paste(head(choices, -1L), collapse = ", "),
                     tail(choices, 1L))
  for (name in list("kappa", "Jaccard", NA_character_, compiled)) {
    expect_error(.Call(`_velloria_setSimilarity`, collection, name, 0.5, 0L, 1L, FALSE),
                 refusal, fixed = TRUE, info = paste(name, collapse = " "))
  }
})
