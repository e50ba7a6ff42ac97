# A small enrichment result whose clusters, scores and representatives are
# worked out by hand (test-annotation_clusters.R). The fixtures under
# fixtures/ hold the same seven terms in the layouts of the enrichment tools.
#
# Over the 16 genes of the terms, kappa = (po - pe) / (1 - pe):
#   apoptotic process / cell death                 108/124 = 0.870968
#   apoptotic process / apoptotic signaling         68/116 = 0.586207
#   cell death / apoptotic signaling                90/122 = 0.737705
#   translation / cytoplasmic translation           88/104 = 0.846154
#   translation / ribosome biogenesis               78/110 = 0.709091
#   cytoplasmic translation / ribosome biogenesis   88/104 = 0.846154
# Every other pair shares no gene; glycolysis links with nothing.
hand_ids <- c("GO:0006915", "GO:0008219", "GO:0097190", "GO:0006412", "GO:0002181",
              "GO:0042254", "GO:0006096")
hand_names <- c("apoptotic process", "cell death", "apoptotic signaling pathway",
                "translation", "cytoplasmic translation", "ribosome biogenesis",
                "glycolytic process")
hand_genes <- list(
  c("CASP3", "CASP8", "CASP9", "BAX", "BCL2", "FAS"),
  c("CASP3", "CASP8", "CASP9", "BAX", "BCL2", "FAS", "TNF"),
  c("CASP3", "CASP8", "BAX", "FAS", "TNF"),
  c("RPL3", "RPL4", "RPS6", "RPS3", "EEF2"),
  c("RPL3", "RPL4", "RPS6", "RPS3"),
  c("RPL3", "RPL4", "RPS6", "RPS3", "NOP56"),
  c("HK1", "PFKM", "PKM")
)
hand_p <- c(1e-6, 1e-4, 1e-2, 1e-3, 1e-9, 1e-3, 2e-2)

# The hand case as a table of the custom layout, with p-values `p`.
hand_table <- function(p = hand_p, rows = seq_along(hand_ids), genes = hand_genes) {
  data.frame(term = hand_ids[rows], name = hand_names[rows], p = p[rows],
             members = vapply(genes[rows], paste, "", collapse = ","),
             stringsAsFactors = FALSE)
}

hand_result <- function(p = hand_p, rows = seq_along(hand_ids), genes = hand_genes) {
  readEnrichment(hand_table(p, rows, genes), id = "term", description = "name",
                 pValue = "p", genes = "members", sep = ",")
}

fixture <- function(name) test_path("fixtures", name)
