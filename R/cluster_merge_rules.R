# The merge tests of the kappa clustering, one row per rule: the one list of
# valid rules that the argument check, the help pages, the tests and the
# workload read.  The tests themselves are computed in
# src/core/clustering_merge.cpp, which knows the same numbers.  For two
# groups that share `k` members, with sizes `a` and `b`, union size `u` and
# `x = mergeThreshold`:
# - test: when the two groups merge (markdown);
# - covers: what the shared members make up the fraction `x` of.
merge_rules <- data.frame(
  rule = 1:5,
  test = c(
    "`k >= x * a` or `k >= x * b`",
    "`k >= x * a` and `k >= x * b`",
    "`k >= x * u`",
    "`k^2 / (a * b) >= x^2`",
    "`(k / a + k / b) / 2 >= x`"
  ),
  covers = c(
    "either group",
    "both groups",
    "their union",
    "the geometric mean of their sizes",
    "the two groups on average"
  ),
  stringsAsFactors = FALSE
)

# The valid rule numbers in words: "1, 2, 3, 4 or 5".
merge_rule_choices <- function() or_list(merge_rules$rule)

# The merge tests as a list labelled by rule number, for the help pages.
merge_rules_doc <- function() {
  items <- sprintf("\\item{%d}{%s: the shared members make up the fraction `x` of %s.}",
                   merge_rules$rule, merge_rules$test, merge_rules$covers)
  paste(c("\\describe{", items, "}"), collapse = "\n")
}
