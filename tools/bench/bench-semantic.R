# Benchmark of the semantic similarities against GOSemSim in the same run:
# the ontology and information content ready from org.Hs.eg.db (beside
# GOSemSim's godata()), the matrix of 3,000 random GO BP terms by each
# measure (beside GOSemSim's termSim(), whose values it must equal), and the
# links above a threshold among all annotated BP terms on 2 threads (time
# and peak memory). Run after `make install`:
#   Rscript tools/bench/bench-semantic.R [--terms=3000]
# Skipped when GOSemSim, GO.db or org.Hs.eg.db is not installed.
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                    value = TRUE)[1])), "..", "shared", "measuring.R"))
suppressPackageStartupMessages(library(velloria))
options(width = 120)
needed <- c("GOSemSim", "GO.db", "org.Hs.eg.db")
absent <- needed[!nzchar(vapply(needed, function(p) system.file(package = p), ""))]
if (length(absent)) {
  message("semantic similarity benchmark skipped: ", paste(absent, collapse = ", "), " not installed")
  quit(status = 0)
}
arg <- grep("^--terms=", commandArgs(TRUE), value = TRUE)
n_terms <- if (length(arg)) as.integer(sub("^--terms=", "", arg)) else 3000L

t_load <- system.time(suppressPackageStartupMessages({
  library(GOSemSim)
  loadNamespace("GO.db")
  loadNamespace("org.Hs.eg.db")
}))[["elapsed"]]
cat(sprintf("loading GOSemSim, GO.db and org.Hs.eg.db: %.2f s (not counted below)\n", t_load))

# ---- the ontology and its information content --------------------------------
ready <- measure(function() {
  bp <- goOntology("BP")
  list(bp = bp, ic = informationContent(bp, "org.Hs.eg.db", icTerms = "GOSemSim"))
})
bp <- ready$value$bp
ic <- ready$value$ic
wang_bp <- goOntology("BP", source = "GOSemSim")
peer <- measure(function() suppressMessages(godata("org.Hs.eg.db", ont = "BP")))
sd <- peer$value
cat(sprintf("ontology + IC from org.Hs.eg.db: velloria %.2f s, GOSemSim godata() %.2f s (%.0fx)\n",
            ready$time, peer$time, peer$time / ready$time))
common <- intersect(names(sd@IC), ic$term)
diff_ic <- sd@IC[common] - ic$ic[match(common, ic$term)]
cat(sprintf("  IC of %s terms: largest difference %.1e\n", format(length(common), big.mark = ","),
            max(abs(diff_ic[is.finite(diff_ic)]))))

# ---- the matrix of random terms ---------------------------------------------------
set.seed(34)
annotated <- ic$term[is.finite(ic$ic) & ic$ic > 0]
terms <- sample(annotated, n_terms)
rows <- list()
for (m in c("Resnik", "Lin", "Jiang", "Rel", "Wang")) {
  ours <- measure(function() {
    if (m == "Wang") termSimilarity(terms, wang_bp, "wang", wangWeights = 0.7)
    else termSimilarity(terms, bp, tolower(m), ic = ic)
  }, reps = 3)
  theirs <- measure(function() termSim(terms, terms, sd, m))
  difference <- max(abs(ours$value - theirs$value), na.rm = TRUE)
  same_na <- all(is.na(ours$value) == is.na(theirs$value))
  rows[[m]] <- data.frame(measure = m, velloria_s = ours$time, GOSemSim_s = theirs$time,
                          speed_up = theirs$time / ours$time, max_difference = difference,
                          same_NA = same_na, velloria_MB = ours$extra / 2^20,
                          GOSemSim_MB = theirs$extra / 2^20)
  rm(ours, theirs)
}
cat(sprintf("\n%s random GO BP terms (%s pairs), velloria on %d threads:\n",
            format(n_terms, big.mark = ","), format(n_terms * (n_terms + 1) / 2, big.mark = ","),
            velloria:::check_threads(NULL)))
print(format(do.call(rbind, rows), digits = 3), row.names = FALSE)

# ---- links among all annotated terms --------------------------------------------
cat(sprintf("\nlinks among all %s annotated GO BP terms, 2 threads:\n",
            format(length(annotated), big.mark = ",")))
for (case in list(list("rel", 0.7, bp), list("lin", 0.7, bp), list("wang", 0.7, bp))) {
  run <- measure(function() termSimilarityLinks(annotated, case[[3]], case[[1]], case[[2]],
                                                ic = ic, threads = 2), less_result = FALSE)
  cat(sprintf("  %-5s >= %.1f: %.2f s, %s links, peak %.0f MB\n", case[[1]], case[[2]], run$time,
              format(nrow(run$value), big.mark = ","), run$extra / 2^20))
}
