#' Example enrichment results of two conditions
#'
#' Two over-representation results in the layout of clusterProfiler's
#' `enrichResult` table, for up- and down-regulated genes of one made-up
#' experiment, to try [annotationClusters()] on several results at once.
#'
#' They come from the same draw as [goEnrichment]: the genes drawn from
#' response to virus and cholesterol metabolic process, with 50 of the 100
#' background genes, form the "up" list (130 genes); the genes drawn from the
#' G1/S transition of the mitotic cell cycle and regulation of DNA repair (less
#' those already up), with the other 50 background genes, form the "down"
#' list (128 genes). Each list was tested against every GO Biological Process
#' term with 10 to 500 genes by a one-sided hypergeometric test over all
#' 16,041 annotated genes, and its 120 most significant terms with at least 3
#' list genes were kept. The derivation script is `tools/build/make-data.R` in the
#' package sources.
#'
#' @format A named list of two data frames, `up` and `down`, each with 120
#'   rows ordered by p-value (row names the term ids) and the columns of
#'   clusterProfiler's table except `qvalue`:
#'   \describe{
#'     \item{ID}{GO term identifier.}
#'     \item{Description}{GO term name.}
#'     \item{GeneRatio}{list genes in the term / genes in the list.}
#'     \item{BgRatio}{genes annotated to the term / all annotated genes.}
#'     \item{pvalue}{one-sided hypergeometric p-value.}
#'     \item{p.adjust}{Benjamini-Hochberg adjusted p-value over all tested
#'       terms.}
#'     \item{geneID}{the list genes in the term, sorted, separated by `"/"`.}
#'     \item{Count}{the number of list genes in the term.}
#'   }
#' @source As [goEnrichment]: Gene Ontology annotations of human genes from
#'   the Bioconductor packages org.Hs.eg.db 3.16.0 and GO.db 3.16.0 as
#'   packaged by Debian, CC BY 4.0 by the Gene Ontology Consortium.
#' @examples
#' lapply(goConditions, function(r) head(r$Description, 3))
#' both <- annotationClusters(goConditions)
#' head(summary(both)[, c("cluster", "description", "score.up", "score.down")])
"goConditions"
