# Derives the bundled example data (data/goEnrichment.rda, data/goGenes.rda,
# data/goConditions.rda, data/goList.rda) and the bundled collection
# inst/extdata/go_bp_human.gmt.gz (every GO BP set of the table, with its
# name as description) from a table of human GO Biological Process gene sets with the columns
# term_id, term_name and gene_symbol (one row per term and gene).
#
#   Rscript tools/build/make-data.R [path/to/go_bp_human.tsv.gz]
# Without a path the table is go_bp_human.tsv.gz in the data folder
# (VELLORIA_DATA, else ../shared/data beside the repository).
#
# The example imitates what an over-representation analysis hands a user:
# a gene list is drawn from four unrelated processes plus background genes,
# every GO term is tested for enrichment in it (one-sided hypergeometric
# test against all annotated genes), and the 200 most significant terms with
# at least 3 list genes are kept, each with the list genes that it holds.
# The draw uses a fixed seed, so the data are reproducible.
tools_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
source(file.path(tools_dir, "..", "shared", "data-folder.R"))
args <- script_args()
source_file <- if (length(args)) args[[1]] else
  file.path(data_folder(file.path(tools_dir, "..", "..")), "go_bp_human.tsv.gz")
n_terms <- 200L

go <- utils::read.delim(source_file, colClasses = "character", quote = "")
universe <- sort(unique(go$gene_symbol))
term_ids <- unique(go$term_id)
term_names <- go$term_name[match(term_ids, go$term_id)]
term_genes <- split(go$gene_symbol, factor(go$term_id, levels = term_ids))

# The gene list: 40 genes from each of four processes, and 100 genes from
# anywhere else, as noise.
themes <- c(
  "GO:0009615", # response to virus
  "GO:0000082", # G1/S transition of mitotic cell cycle
  "GO:0008203", # cholesterol metabolic process
  "GO:0006282"  # regulation of DNA repair
)
stopifnot(all(themes %in% term_ids))
set.seed(20221110)
drawn <- lapply(term_genes[themes], sample, 40L)
picked <- unique(unlist(drawn))
background <- sample(setdiff(universe, picked), 100L)
gene_list <- c(picked, background)

# Over-representation of a gene list in every term: list genes per term,
# p-values, and the terms that can be kept (at least 3 list genes, plain
# ASCII names).
size <- lengths(term_genes, use.names = FALSE)
enrichment <- function(genes) {
  in_list <- go$gene_symbol %in% genes
  count <- as.vector(tapply(in_list, factor(go$term_id, levels = term_ids), sum))
  p <- stats::phyper(count - 1, size, length(universe) - size, length(genes),
                     lower.tail = FALSE)
  candidates <- which(count >= 3L & validUTF8(term_names) & !grepl("[^ -~]", term_names))
  list(count = count, p = p,
       ranked = candidates[order(p[candidates], term_ids[candidates])])
}
test <- enrichment(gene_list)
count <- test$count
p <- test$p
keep <- test$ranked[seq_len(n_terms)]

goEnrichment <- data.frame(
  id = term_ids[keep],
  name = term_names[keep],
  size = size[keep],
  count = count[keep],
  pValue = signif(p[keep], 4),
  stringsAsFactors = FALSE
)
goGenes <- lapply(term_genes[keep], function(g) sort(g[g %in% gene_list]))
names(goGenes) <- goEnrichment$id
stopifnot(identical(lengths(goGenes, use.names = FALSE), goEnrichment$count))

# Two conditions from the same draw: the genes of response to virus and
# cholesterol metabolism with half of the background make the "up" list, the
# genes of the G1/S transition and DNA repair (those not already up) with
# the other half the "down" list. Each list's 120 most enriched terms are
# written in the layout of clusterProfiler's enrichResult table.
conditions <- list(
  up = c(unique(unlist(drawn[c(1L, 3L)])), background[1:50]),
  down = c(setdiff(unlist(drawn[c(2L, 4L)]), unlist(drawn[c(1L, 3L)])), background[51:100])
)
goConditions <- lapply(conditions, function(genes) {
  test <- enrichment(genes)
  rows <- test$ranked[seq_len(120L)]
  hits <- lapply(term_genes[rows], function(g) sort(g[g %in% genes]))
  data.frame(
    ID = term_ids[rows], Description = term_names[rows],
    GeneRatio = sprintf("%d/%d", test$count[rows], length(genes)),
    BgRatio = sprintf("%d/%d", size[rows], length(universe)),
    pvalue = signif(test$p[rows], 4),
    p.adjust = signif(stats::p.adjust(test$p, "BH")[rows], 4),
    geneID = vapply(hits, paste, "", collapse = "/"),
    Count = test$count[rows],
    stringsAsFactors = FALSE
  )
})

goList <- gene_list

dir.create("data", showWarnings = FALSE)
save(goEnrichment, file = "data/goEnrichment.rda", compress = "xz", version = 2)
save(goGenes, file = "data/goGenes.rda", compress = "xz", version = 2)
save(goConditions, file = "data/goConditions.rda", compress = "xz", version = 2)
save(goList, file = "data/goList.rda", compress = "xz", version = 2)

# The collection the list was tested against, for the route from a gene
# list where Bioconductor's GO packages are not installed.
suppressPackageStartupMessages(library(velloria))
collection <- term_genes
attr(collection, "description") <- stats::setNames(term_names, term_ids)
dir.create(file.path("inst", "extdata"), recursive = TRUE, showWarnings = FALSE)
writeGMT(collection, file.path("inst", "extdata", "go_bp_human.gmt.gz"))
cat(sprintf("gene list of %d genes; %d terms, %d distinct genes; data/ holds %.1f kB\n",
            length(gene_list), nrow(goEnrichment),
            length(unique(unlist(goGenes))),
            sum(file.size(c("data/goEnrichment.rda", "data/goGenes.rda",
                            "data/goConditions.rda", "data/goList.rda"))) / 1024))
cat(sprintf("inst/extdata/go_bp_human.gmt.gz: %d sets, %.0f kB\n", length(collection),
            file.size(file.path("inst", "extdata", "go_bp_human.gmt.gz")) / 1024))
