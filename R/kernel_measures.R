# The measures by which gene sets and terms are compared, one record per
# measure: the one list that the argument checks (check_measure(),
# check_threshold()), the default cut-offs, the labels of plots, print()
# and the report, the signatures' choices and the help pages read. The
# first record is the default measure. A new measure needs its record here
# and its kernel in the compiled core (kappa has its own kernels, the
# others share the core's similarity kernel).
#
# Fields of a record (text in markdown, as in the help pages):
# - measure: the value of the `measure` or `similarity` argument;
# - name: the measure in a sentence ("the overlap coefficient"); its range
#   is "<name>'s range" in the messages;
# - label: the measure in titles, captions, print() and the report;
#   `key`: in a colour key, where room is short;
# - weighted: TRUE when the measure reads `combinedK`, which its label
#   then gives;
# - lower, upper: the range of its values, which a threshold on it must lie
#   in (beyond either end a threshold would link every pair whose value is
#   defined, or none);
# - cutoff: the cut-off of similarityLinks() when none is given, and
#   `cutoff_note` where it comes from;
# - definition: its value for two sets A and B.
measure_record <- function(measure, name, label, key = label, weighted = FALSE,
                           lower = 0, upper = 1, cutoff, cutoff_note, definition) {
  data.frame(measure = measure, name = name, label = label, key = key, weighted = weighted,
             lower = lower, upper = upper, cutoff = cutoff, cutoff_note = cutoff_note,
             definition = definition, stringsAsFactors = FALSE)
}

measure_table <- rbind(
  measure_record("kappa", name = "kappa", label = "kappa", lower = -1, cutoff = 0.35,
                 cutoff_note = "that of [kappaLinks()]",
                 definition = "Cohen's kappa, exactly [setKappa()]"),
  measure_record("jaccard", name = "Jaccard", label = "Jaccard", cutoff = 0.25,
                 cutoff_note = "EnrichmentMap's",
                 definition = "|A and B| / |A or B|"),
  measure_record("overlap", name = "the overlap coefficient", label = "overlap",
                 cutoff = 0.5, cutoff_note = "EnrichmentMap's",
                 definition = "|A and B| / min(|A|, |B|)"),
  measure_record("combined", name = "the combined similarity", label = "combined similarity",
                 key = "combined", weighted = TRUE, cutoff = 0.375,
                 cutoff_note = "EnrichmentMap's",
                 definition = "`combinedK` x overlap + (1 - `combinedK`) x Jaccard"),
  measure_record("dice", name = "Dice", label = "Dice", cutoff = 0.4,
                 cutoff_note = paste("the Dice value of Jaccard's 0.25: Dice = 2 J / (1 + J)",
                                     "orders the pairs as Jaccard does, so that both",
                                     "defaults link the same pairs, but for values within",
                                     "rounding of the cut-off"),
                 definition = "2 |A and B| / (|A| + |B|)")
)

similarity_measures <- measure_table$measure

# The measures that the compiled code lists (src/core/similarity_measures.h),
# in its order: those of measure_table but kappa, which has kernels of its
# own. A test holds the two lists to each other.
compiled_similarity_measures <- function() .Call(`_velloria_similarityMeasures`)

# The record of `measure`, one name of similarity_measures, as a list.
measure_info <- function(measure) {
  row <- match(measure, measure_table$measure)
  stopifnot(length(row) == 1L, !is.na(row))
  as.list(measure_table[row, , drop = FALSE])
}

# The cut-off of each measure when none is given.
default_cutoff <- function(measure) measure_info(measure)$cutoff

# The words of `measure`'s range in messages: "kappa's range".
measure_range_words <- function(measure) sprintf("%s's range", measure_info(measure)$name)

# `measure`'s label; `short` for a colour key, and `combinedK` given in the
# label of a measure that reads it.
measure_label <- function(measure, combinedK = 0.5, short = FALSE) {
  info <- measure_info(measure)
  if (short) return(info$key)
  if (info$weighted) sprintf("%s (k = %s)", info$label, format(combinedK)) else info$label
}

# `f` with the default of its argument `arg` the choices written out, as
# usage, args() and the help show them (a default naming similarity_measures
# would show that internal name); the whole vector means its first choice,
# the default (check_choice()). util_signatures.R applies it.
with_choices <- function(f, arg, choices) {
  stopifnot(arg %in% names(formals(f)))
  formals(f)[[arg]] <- choices
  f
}

# The help pages' text on the measures, written from the records (markdown,
# which roxygen reads from `r ...`).

# The measures' values, quoted, "`"kappa"`, `"jaccard"` ... or `"dice"`",
# joined by `last`; `default` marks the default.
measure_names_doc <- function(measures = similarity_measures, last = "or", default = FALSE) {
  words <- sprintf("`\"%s\"`", measures)
  first <- measures == similarity_measures[[1L]]
  if (default) words[first] <- paste(words[first], "(the default)")
  or_list(words, last)
}

# The measures other than kappa: EnrichmentMap's, and Dice.
other_measures <- function() setdiff(similarity_measures, "kappa")

# The definitions as a list, one item per measure.
measure_definitions_doc <- function() {
  paste(sprintf("* `\"%s\"`: %s%s", measure_table$measure, measure_table$definition,
                c(rep(";", nrow(measure_table) - 1L), ".")), collapse = "\n")
}

# The ranges in words: "from -1 to 1 for kappa, from 0 to 1 for the others"
# (measures of one range named together).
measure_ranges_doc <- function(measures = similarity_measures) {
  rows <- measure_table[match(measures, measure_table$measure), , drop = FALSE]
  range <- trimws(mapply(range_text, rows$lower, rows$upper))
  parts <- vapply(unique(range), function(r) {
    sprintf("%s for %s", r, or_list(rows$name[range == r], "and"))
  }, "")
  or_list(parts, "and")
}

# The default cut-offs: "0.35 for kappa (that of [kappaLinks()]), ...".
measure_cutoffs_doc <- function(measures = similarity_measures) {
  rows <- measure_table[match(measures, measure_table$measure), , drop = FALSE]
  cutoffs <- vapply(rows$cutoff, format, "")
  or_list(sprintf("%s for %s (%s)", cutoffs, rows$name, rows$cutoff_note), "and")
}
