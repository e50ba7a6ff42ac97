# The two seed rules of the clustering and DAVID's rounding of kappa.
#
# Under the "pairs" rule a term's seed group is all its partners (the terms
# it links to), when at least half of the pairs among them link too. Under
# DAVID's "members" rule each partner is judged on its own: it stays when it
# links to at least half of the term's other partners, and the group is a
# seed when what stays still has `minSeedSize` terms (Huang et al. 2007,
# Genome Biology 8:R183: "the majority (> 50%) of members in the seeding
# group have close relationships").

seed_rule_choices <- c("pairs", "members")

# `seedRule` as given or, when it is still the function's vector of both
# choices (clusterSets() lists "pairs" first, annotationClusters()
# "members"), the function's default: its first element.
check_seed_rule <- function(x, env = parent.frame()) {
  check_choice(x, "seedRule", seed_rule_choices, env)
}

check_kappa_digits <- function(x, env = parent.frame()) {
  if (is.null(x)) return(NULL)
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x < 0 || x > 15 || x != trunc(x)) {
    abort("`kappaDigits` must be NULL or a single whole number from 0 to 15, not %s.",
          describe(x), env = env)
  }
  as.integer(x)
}

# The threshold that a kappa value is compared with when it is first rounded
# half up to `digits` decimals, as DAVID does (it takes its threshold in
# whole percent): round(kappa, digits) >= threshold exactly when kappa
# reaches the threshold rounded up to that many decimals, less half a unit
# of the last decimal. Computed rather than left to round() on each kappa,
# whose binary value of 0.345 may lie just below it; the small tolerance
# keeps a kappa of exactly 0.345, computed as 0.34499999999999997, linked.
link_threshold <- function(threshold, digits) {
  if (is.null(digits) || !is.finite(threshold)) return(threshold)
  unit <- 10^-digits
  ceiling(threshold / unit - 1e-9) * unit - unit / 2 - 1e-12
}
