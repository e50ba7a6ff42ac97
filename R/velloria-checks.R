#' What velloria checks in its inputs, and what it says
#'
#' velloria either gives the answer that its inputs hold, or says in words
#' what is inconsistent and what to do; it never gives another answer in
#' silence. Its conditions come in three kinds, each with a class of its own
#' (see the section Conditions of [velloria-package]):
#' * a **message** (`"velloria_message"`) informs: something was read in a
#'   way worth knowing, and the answer is the one the data holds;
#' * a **warning** (`"velloria_warning"`) says that the answer may not be
#'   what you think: the input is inconsistent in a way that changes it, and
#'   the warning says how to mend the input;
#' * an **error** (`"velloria_error"`) stops what cannot be right, and names
#'   the argument, the file, the column or the row at fault.
#'
#' @section Enrichment results ([readEnrichment()], [annotationClusters()]):
#' | input | what velloria does | kind |
#' |---|---|---|
#' | genes joined by another separator than the layout's (`";"` where clusterProfiler writes `"/"`) | splits at the one that gives the table's count column (`Count`, `GeneRatio`, ...) | message |
#' | no separator gives the count column | stops, shows a row, asks for `sep` | error |
#' | genes that disagree with the count column (beyond a gene listed twice) | reads the genes; names the column, the number of rows and the first | warning |
#' | term ids or descriptions with surrounding spaces | trims them: `"GO:0006915 "` is `"GO:0006915"` | (none) |
#' | one result whose genes mix kinds of identifier (symbols and Entrez ids, symbols in two cases) | counts each kind; says to map them to one (`AnnotationDbi::mapIds()`) | warning |
#' | several results in different kinds of identifier | names the results and their kinds | warning |
#' | terms without list genes | leaves them out and names them | message (a warning when no term is left) |
#' | rows without a p-value | names the rows and their terms, and says to give their p-values or leave them out | error |
#' | p-values that are no numbers in \[0, 1\] | names the first bad row | error |
#' | repeated term ids | names them, and the column that holds several results | error |
#' | columns of no known layout | names the layout that matches best and the columns it lacks, and how to name columns | error |
#' | a gene vector given as the result | points to `annotationClusters(functionalChart(genes, sets))` | error |
#' | text that is not UTF-8, Mac or UTF-16 text, a gzip file | reads it as what it is | message |
#' | a damaged, binary, ragged or doubled file | says which, and where | error |
#' | log10 p-values beyond the range of doubles | reads the smallest normal double | message |
#' | p-values of 0 (permutation tests) | counts them as the smallest non-zero p-value of the result | message |
#' | a chart clustered with EnrichmentMap's measures | clusters EnrichmentMap's nodes (`pValueCutoff`, `qValueCutoff`) and says how many of the tested terms pass | message |
#' | a chart clustered by Metascape's method | clusters the enriched terms and says how many | message |
#' | cut-offs of a chart's terms given for a result table | clusters the rows as given, and says so | message |
#'
#' @section Gene lists ([functionalChart()]):
#' | input | what velloria does | kind |
#' |---|---|---|
#' | some genes not in the universe | leaves them out and names them | message |
#' | less than half of a list in the universe | gives the count, and the kinds of identifier of the list and of the collection when they differ | warning |
#' | no gene of a list in the universe | names the kinds of identifier of both sides and the argument that changes them (`goSets(keyType = )`, another collection) | error |
#' | a gene on several rows of a matrix of sets | combines the rows | message |
#' | `universe` in another kind of identifier than the sets (no set meets it) | names both kinds | error |
#' | the ontologies' root terms from [goSets()] | leaves them out (`roots = TRUE` keeps them) and names them | message |
#'
#' @section Gene sets ([readGMT()], [clusterSets()], [setKappa()] and the others):
#' | input | what velloria does | kind |
#' |---|---|---|
#' | a set name given twice | names it (and its lines in a GMT file) | error |
#' | sets without a gene of the universe | leaves them out of the clustering and names them | message |
#' | a file in another encoding, with a byte-order mark, or Mac line ends | reads it as what it is | message |
#' | a zip archive, a binary or damaged file, a folder | says which | error |
#'
#' @section Arguments:
#' Every argument is checked before any work: its type, its length and, for
#' numbers, its range, given in the message: thresholds within their
#' measure's range (kappa from -1 to 1, the overlap measures from 0 to 1),
#' fractions and p-value cut-offs from 0 to 1, counts and sizes as whole
#' numbers at least their least value. A value out of range is an error
#' that names the argument and the range, such as "`kappaThreshold` must be
#' a single number from -1 to 1 (kappa's range), not 5.".
#'
#' @name velloria-checks
#' @aliases velloria_checks
#' @seealso [velloria-package] for the classes of the conditions.
#' @examples
#' # a table whose genes a spreadsheet joined by ";": read as the counts say
#' up <- goConditions$up
#' up$geneID <- gsub("/", ";", up$geneID)
#' res <- readEnrichment(up)
#' identical(res$nGenes, up$Count)
#'
#' # catch velloria's own warnings by class
#' withCallingHandlers(
#'   annotationClusters(list(a = goConditions$up,
#'                           b = transform(goConditions$up, geneID = tolower(geneID)))),
#'   velloria_warning = function(w) {
#'     message("velloria says: ", conditionMessage(w))
#'     invokeRestart("muffleWarning")
#'   })$results
NULL
