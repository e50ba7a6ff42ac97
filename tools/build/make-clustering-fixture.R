# Derives the small real-data fixture of the clustering tests from the GO
# biological-process gene sets (term_id, term_name, gene_symbol, one row per
# pair): 60 terms from three themes, so that their kappa matrix holds
# several groups of related terms and plenty of unrelated pairs.
#   Rscript tools/build/make-clustering-fixture.R [path/to/go_bp_human.tsv.gz]
# Without a path the table is go_bp_human.tsv.gz in the data folder
# (VELLORIA_DATA, else ../shared/data beside the repository).
tools_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
source(file.path(tools_dir, "..", "shared", "data-folder.R"))
args <- script_args()
source_file <- if (length(args)) args[[1]] else
  file.path(data_folder(file.path(tools_dir, "..", "..")), "go_bp_human.tsv.gz")
go <- utils::read.delim(source_file, stringsAsFactors = FALSE)
sizes <- table(go$term_id)
names_of <- tapply(go$term_name, go$term_id, `[`, 1)
eligible <- names(sizes)[sizes >= 15 & sizes <= 150]
themes <- c("T cell" = 25, "fatty acid" = 20,
            "DNA repair|double-strand break|DNA replication" = 15)
chosen <- unlist(lapply(names(themes), function(pattern) {
  hits <- eligible[grepl(pattern, names_of[eligible])]
  utils::head(sort(hits), themes[[pattern]])
}))
gene_sets <- lapply(chosen, function(id) sort(go$gene_symbol[go$term_id == id]))
names(gene_sets) <- chosen
saveRDS(gene_sets, "tests/testthat/fixture-go-gene-sets.rds",
        compress = "xz")
