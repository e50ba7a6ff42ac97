# Derives the bundled example data (data/goEnrichment.rda, data/goGenes.rda)
# from a table of human GO Biological Process gene sets with the columns
# term_id, term_name and gene_symbol (one row per term and gene).
#
#   Rscript tools/make-data.R [path/to/go_bp_human.tsv.gz]
#
# The example imitates what an over-representation analysis hands a user:
# a gene list is drawn from four unrelated processes plus background genes,
# every GO term is tested for enrichment in it (one-sided hypergeometric
# test against all annotated genes), and the 200 most significant terms with
# at least 3 list genes are kept, each with the list genes that it holds.
# The draw uses a fixed seed, so the data are reproducible.
args <- commandArgs(trailingOnly = TRUE)
source_file <- if (length(args)) args[[1]] else "../shared/data/go_bp_human.tsv.gz"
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
picked <- unique(unlist(lapply(term_genes[themes], sample, 40L)))
gene_list <- c(picked, sample(setdiff(universe, picked), 100L))

# Over-representation of the list in every term.
in_list <- go$gene_symbol %in% gene_list
count <- as.vector(tapply(in_list, factor(go$term_id, levels = term_ids), sum))
size <- lengths(term_genes, use.names = FALSE)
p <- stats::phyper(count - 1, size, length(universe) - size, length(gene_list),
                   lower.tail = FALSE)
candidates <- which(count >= 3L & validUTF8(term_names) & !grepl("[^ -~]", term_names))
keep <- candidates[order(p[candidates], term_ids[candidates])][seq_len(n_terms)]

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

dir.create("data", showWarnings = FALSE)
save(goEnrichment, file = "data/goEnrichment.rda", compress = "xz", version = 2)
save(goGenes, file = "data/goGenes.rda", compress = "xz", version = 2)
cat(sprintf("gene list of %d genes; %d terms, %d distinct genes; data/ holds %.1f kB\n",
            length(gene_list), nrow(goEnrichment),
            length(unique(unlist(goGenes))),
            sum(file.size(c("data/goEnrichment.rda", "data/goGenes.rda"))) / 1024))
