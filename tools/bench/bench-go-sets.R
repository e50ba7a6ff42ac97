# Benchmark of goSets(): human GO gene sets from org.Hs.eg.db and GO.db,
# direct and propagated, for BP and for all three ontologies, against the
# time of reading the annotation package's own maps in the same run (its
# direct map org.Hs.egGO, and its propagated map org.Hs.egGO2ALLEGS, which
# goSets() does not read: it propagates through GO.db's ancestors instead).
# Run after `make install`:
#   Rscript tools/bench/bench-go-sets.R
# Skipped when the annotation packages are not installed.
suppressPackageStartupMessages(library(velloria))
options(width = 120)
needed <- c("AnnotationDbi", "GO.db", "org.Hs.eg.db")
absent <- needed[!vapply(needed, requireNamespace, TRUE, quietly = TRUE)]
if (length(absent)) {
  message("goSets() benchmark skipped: ", paste(absent, collapse = ", "), " not installed")
  quit(status = 0)
}

# The median of three runs, in seconds, after one run that opens the
# databases.
seconds <- function(expr) {
  expr <- substitute(expr)
  frame <- parent.frame()
  eval(expr, frame)
  stats::median(vapply(1:3, function(i) {
    gc()
    system.time(eval(expr, frame))[["elapsed"]]
  }, 0))
}

rows <- list()
for (propagate in c(FALSE, TRUE)) {
  for (ontology in list("BP", c("BP", "CC", "MF"))) {
    t <- seconds(sets <- goSets(ontology = ontology, propagate = propagate))
    counts <- table(attr(sets, "category"))
    rows[[length(rows) + 1L]] <- data.frame(
      propagate = propagate, ontology = paste(ontology, collapse = "+"), seconds = t,
      sets = length(sets), "per category" = paste(sprintf("%s %d", names(counts), counts),
                                                  collapse = ", "),
      check.names = FALSE)
  }
}
table <- do.call(rbind, rows)
cat("goSets(keyType = \"SYMBOL\"), all evidence codes, seconds (median of 3):\n")
print(format(table, digits = 3), row.names = FALSE)

t_direct <- seconds(AnnotationDbi::toTable(org.Hs.eg.db::org.Hs.egGO))
t_all <- seconds(AnnotationDbi::toTable(org.Hs.eg.db::org.Hs.egGO2ALLEGS))
cat(sprintf(paste0("\nreading the package's maps alone, same run: direct (org.Hs.egGO) %.2f s, ",
                   "propagated (org.Hs.egGO2ALLEGS) %.2f s\n"), t_direct, t_all))
cat(sprintf("goSets() of all three ontologies: direct %.2fx the direct map's read, propagated %.2fx the propagated map's read\n",
            table$seconds[[2]] / t_direct, table$seconds[[4]] / t_all))
