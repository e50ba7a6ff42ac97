#' Example enrichment result: GO Biological Process terms
#'
#' A compact over-representation result on real Gene Ontology annotations:
#' the 200 GO Biological Process terms most enriched in a gene list of 258
#' human genes (`goEnrichment`), and for each term the genes of the list that
#' it holds (`goGenes`), as an enrichment tool would report them.
#'
#' The gene list was drawn at random, with a fixed seed, as 40 genes from
#' each of four processes (response to virus, G1/S transition of the mitotic
#' cell cycle, cholesterol metabolic process, regulation of DNA repair; 158
#' distinct genes) plus 100 genes from anywhere else. Every GO term with 10
#' to 500 annotated genes was then tested for over-representation in the
#' list by a one-sided hypergeometric test against all 16,041 annotated
#' genes, and the 200 most significant terms with at least 3 list genes were
#' kept. The terms and the gene annotations are real; only the gene list is
#' made up, so that the example has a known structure (four themes and their
#' sub-themes). The derivation script is `tools/build/make-data.R` in the package
#' sources.
#'
#' @format `goEnrichment`: a data frame with 200 rows, one per term, ordered
#'   by p-value, and 5 columns:
#'   \describe{
#'     \item{id}{GO term identifier, e.g. `"GO:0008203"`.}
#'     \item{name}{GO term name.}
#'     \item{size}{number of human genes annotated to the term.}
#'     \item{count}{number of genes of the list annotated to the term.}
#'     \item{pValue}{one-sided hypergeometric p-value of the enrichment.}
#'   }
#' @source Gene Ontology annotations of human genes (gene symbols, all
#'   evidence codes, propagated to ancestor terms) from the Bioconductor
#'   annotation packages org.Hs.eg.db 3.16.0 and GO.db 3.16.0 as packaged by
#'   Debian. Gene Ontology data are licensed under CC BY 4.0 by the Gene
#'   Ontology Consortium: Ashburner et al. (2000) Gene Ontology: tool for the
#'   unification of biology. Nat Genet 25(1):25-9; The Gene Ontology
#'   Consortium (2023) The Gene Ontology knowledgebase in 2023. Genetics
#'   224(1):iyad031.
#' @examples
#' head(goEnrichment)
#' # the gene list and the collection it was tested against
#' length(goList)
#' sets <- readGMT(system.file("extdata", "go_bp_human.gmt.gz", package = "velloria"))
#' chart <- functionalChart(goList, sets)
#' chart[1:3, c("id", "description", "count", "pValue", "fisher")]
#' goGenes[["GO:0008203"]]
#' k <- setKappa(goGenes)
#' clusterTable(clusterKappa(k), setNames(goEnrichment$name, goEnrichment$id))[1:10, ]
"goEnrichment"

#' @rdname goEnrichment
#' @format `goGenes`: a named list of 200 character vectors, one per term in
#'   the order of `goEnrichment` and named by its `id`, holding the gene
#'   symbols of the list that the term annotates (sorted).
"goGenes"

#' @rdname goEnrichment
#' @format `goList`: a character vector of the 258 gene symbols of the gene
#'   list itself (the 158 genes of the four processes, then the 100
#'   background genes), with which the analysis starts. The collection it
#'   was tested against, every GO Biological Process set of 10 to 500 human
#'   genes (6,482 sets over 16,041 genes, named by GO id, described by term
#'   name), is installed with the package as the GMT file
#'   `system.file("extdata", "go_bp_human.gmt.gz", package = "velloria")`,
#'   so that the route from a gene list runs offline: `functionalChart(goList,
#'   readGMT(path))` gives the chart whose `fisher` column holds the p-values
#'   of `goEnrichment`.
"goList"
