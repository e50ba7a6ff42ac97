#' velloria: fast kappa statistics and kappa clustering for gene sets
#'
#' Compiled kernels for the usual work after an enrichment analysis: how much
#' do the reported gene sets overlap, and which of them tell the same story?
#' The package computes Cohen's kappa between every pair of gene sets, groups
#' the sets into (possibly overlapping) clusters in the manner of DAVID's
#' functional annotation clustering, and offers cosine similarity with NA
#' skipping and empirical p-values.
#'
#' @section Starting from an enrichment result:
#' [readEnrichment()] reads the result tables of clusterProfiler, g:Profiler,
#' Enrichr, DAVID, fgsea or any table whose columns you name;
#' [annotationClusters()] clusters the terms as DAVID's annotation clustering
#' does and ranks the clusters by enrichment score, each with a
#' representative term, for one result or several at once. The result prints
#' as DAVID's report, tabulates with `as.data.frame()` and `summary()`, draws
#' with [plotEnrichmentMap()], [plotAnnotationHeatmap()] and
#' [plotClusterScores()], and exports to Cytoscape with [cytoscapeTables()];
#' [unclusteredTerms()] lists the terms in no cluster. A GSEA result (with
#' NES) gives each cluster a direction, up, down or mixed, and can be
#' clustered by direction.
#' The vignette "From enrichment results to annotation clusters" walks the
#' route.
#'
#' @section Starting from a gene list:
#' [functionalChart()] tests a gene list (or many) against a collection of
#' gene sets and reports DAVID's Functional Annotation Chart, with DAVID's
#' statistics, offline. The collection may be a named list, a data frame, a
#' sparse matrix, a GMT file ([readGMT()], [writeGMT()]) or the Gene
#' Ontology sets of [goSets()], built from the installed annotation packages
#' (direct, or propagated to the ancestors as DAVID's `GOTERM_*_ALL`).
#' [writeEnrichment()] writes a chart as DAVID's chart file, which
#' [readEnrichment()] reads back.
#'
#' @section Starting from gene sets:
#' [incidenceMatrix()] turns a named list of gene vectors, a data frame of
#' (set, gene) pairs or of sets with a list column of genes, or a dense or
#' sparse 0/1 matrix into a genes x sets incidence matrix; [setKappa()] gives the kappa matrix between the sets;
#' [clusterSets()] (or [clusterKappa()] on a kappa matrix) returns the
#' clusters as vectors of set names; [clusterTable()] lays them out as a
#' data frame and [plotKappaClusters()] draws the kappa matrix ordered by
#' cluster; [kappaLinks()] lists the linked pairs of sets (the network the
#' clustering works on) for igraph or Cytoscape. The bundled [goEnrichment]
#' / [goGenes] example is a real GO Biological Process enrichment to try
#' them on. Their argument errors have the class `"velloria_error"` and the
#' call of the function the user called, so scripts can catch them with
#' `tryCatch(..., velloria_error = )`.
#'
#' @section Large collections:
#' Sets given as a list, a data frame or a sparse matrix are counted from
#' their genes, without the dense genes x sets matrix. [setKappa()] still
#' returns the whole k x k matrix (8 bytes per pair of sets); [clusterSets()]
#' and [kappaLinks()] need only the pairs of sets that link, which they find
#' from the genes the sets share, so their memory grows with the links:
#' every human GO term (about 23,000 sets) clusters in a second or two
#' within a few hundred MB, and a collection of 200,000 sets within minutes
#' and a few GB. Past one machine, `clusterSets(cl = )` spreads the search
#' for links over the workers of a \pkg{parallel} cluster, and
#' `clusterSets(BPPARAM = )` over those of a \pkg{BiocParallel} back-end,
#' a cluster scheduler's jobs included ([kappaLinks()], section Beyond one
#' machine); [clusterStability()] spreads its resamples and random lists
#' the same way.
#'
#' @section Conditions:
#' The errors that velloria's R functions raise about their arguments and
#' inputs have the class `"velloria_error"` (then `"error"`, `"condition"`)
#' and the call of the function the user called; catch them with
#' `tryCatch(..., velloria_error = function(e) ...)`. Its warnings, of class
#' `"velloria_warning"` (then `"warning"`, `"condition"`), say that an input
#' is inconsistent in a way that may change the answer (genes that disagree
#' with a table's counts, results in different kinds of gene identifier, a
#' gene list mostly missing from the collection). [velloria-checks] lists
#' what is checked and what each check says. Its messages (sets
#' left out of a clustering, terms without list genes, the progress of
#' workers) have the class `"velloria_message"`: `suppressMessages()` or
#' `withCallingHandlers(..., velloria_message = )` silence them. The
#' compiled kernels (`colKappa()`, `davidClustering_kappa()` and the others
#' called directly) keep the errors of their own, such as Rcpp's
#' `Rcpp::not_compatible`, whose texts and classes do not change.
#'
#' @section Threads, interrupts and progress:
#' The kappa and clustering functions take `threads`: by default the option
#' `velloria.threads`, else 2 (or 1 on a single core), never more than the
#' environment variable `OMP_THREAD_LIMIT` allows. Results do not depend on
#' the thread count. Ctrl-C (or Esc) stops any long call within a fraction
#' of a second and leaves the session as it was. In an interactive session
#' a call that runs for more than a second shows its progress; set
#' `options(velloria.progress = FALSE)` to silence it.
#'
#' @section Kappa:
#' Two gene sets, seen over a universe of `n` genes, agree on a gene when
#' both hold it (`a` genes) or both lack it (`d` genes). With `r1`, `r2` the
#' sizes of the sets and `z1 = n - r1`, `z2 = n - r2`, the observed agreement
#' is `po = (a + d) / n`, the agreement expected by chance from the sizes
#' alone is `pe = (r1 * r2 + z1 * z2) / n^2`, and kappa is
#' `(po - pe) / (1 - pe)`: 1 for identical sets, about 0 for sets that
#' overlap as much as chance would have them, negative for sets that avoid
#' each other. Unlike the plain overlap fraction, kappa discounts the
#' overlap that large sets have by their size alone. It depends on the
#' universe, through `d`: pass the gene list of the analysis as `universe`
#' to compute it as DAVID does, over the genes of the list.
#'
#' `minOverlap` blanks (sets to `NA`) the pairs that share fewer genes than
#' it; such pairs never link in the clustering.
#'
#' @section Clustering:
#' The clustering follows DAVID's functional annotation clustering (Huang et
#' al. 2007), on any kappa matrix:
#' 1. Seeds. Every set proposes a seed group: itself and its partners, the
#'    other sets whose kappa with it is at least `kappaThreshold`. The group
#'    is kept when it holds at least `minSeedSize` sets, the proposing set
#'    included, and when at least half of the pairs of partners are linked
#'    among themselves too (kappa at least `kappaThreshold`).
#' 2. Duplicate seed groups are removed.
#' 3. Merging. Two groups that share enough members are replaced by their
#'    union, one pair at a time, until no two groups qualify. Under the
#'    default `mergeRule = 1` two groups merge when their common members make
#'    up at least the fraction `mergeThreshold` of either group; the other
#'    rules, listed under [clusterSets()], measure the common members
#'    against other sizes.
#'
#' Sets in no seed group belong to no cluster; a set can belong to several
#' clusters, and every cluster holds at least `minSeedSize` sets
#' (`finalGroupMembership` can ask for more). Raising `kappaThreshold` or
#' `minSeedSize` gives fewer, tighter clusters; raising `mergeThreshold` (or
#' choosing rule 2 or 3) keeps more clusters apart.
#'
#' @section Two kappa thresholds, 0.35 and 0.50:
#' [annotationClusters()] uses DAVID's documented defaults for annotation
#' clustering (its "medium" stringency): similarity term overlap 3 (pairs of
#' terms sharing fewer genes do not link), similarity threshold 0.50, initial
#' and final group membership 3, multiple linkage threshold 0.50.
#' [clusterSets()], [clusterKappa()], [kappaLinks()] and
#' `davidClustering_kappa()` keep their earlier defaults, kappa 0.35 with
#' seeds of 3 and merging at 0.5, no overlap rule and no final size, so that
#' existing results do not change. Kappa 0.35, often quoted as DAVID's, is the
#' setting of DAVID's gene functional classification study (Huang et al.
#' 2007), of DAVID's "low" stringency and the default of pathfindR and
#' GeneTonic; it is not DAVID's annotation clustering default. 0.35 links more
#' pairs, so it gives larger, looser clusters than 0.50. Either set of
#' defaults is one call away: `clusterSets(sets, kappaThreshold = 0.5,
#' minOverlap = 3, finalGroupMembership = 3)` clusters as DAVID does, and
#' `annotationClusters(result, kappaThreshold = 0.35)` as DAVID's "low"
#' stringency does.
#'
#' @section Which kernel:
#' * `colKappa()` computes all pairs of columns at once: for 0/1 matrices by
#'   exact counting from the ones or from bit-packed columns (under a second
#'   for the whole GO Biological Process collection), for other values by two
#'   matrix cross-products through R's BLAS. It uses the cell values as
#'   numbers, sets undefined values (two constant sets) to 1, and handles at
#'   most 65535 sets.
#' * `colKappaSimp()` counts the 2 x 2 table of every pair and reads a cell
#'   as present when it is positive, so weighted or messy matrices (values
#'   other than 0 and 1, `NA`) are read as memberships; it counts them as
#'   fast as `colKappa()` counts 0/1 data, needs no working copy, has no size
#'   limit beyond R's, and leaves undefined values as `NaN`.
#' * `rowKappa()` is `colKappa()` for matrices that hold the sets in rows.
#' * `davidClustering_kappa()` is the clustering routine itself: it returns
#'   item numbers; [clusterKappa()] wraps it with checks and set names.
#' * `cossimVec()` gives the cosine similarity of two numeric vectors,
#'   optionally skipping NA positions; `empval()` the empirical p-values of
#'   statistics against a null sample.
#'
#' @references Huang DW, Sherman BT, Tan Q, et al. (2007) The DAVID Gene
#'   Functional Classification Tool: a novel biological module-centric
#'   algorithm to functionally analyze large gene lists. Genome Biology
#'   8:R183.
#'
#'   Cohen J (1960) A coefficient of agreement for nominal scales.
#'   Educational and Psychological Measurement 20:37-46.
#' @useDynLib velloria, .registration = TRUE
#' @importFrom Rcpp evalCpp
"_PACKAGE"
