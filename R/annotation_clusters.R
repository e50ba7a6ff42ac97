#' DAVID's annotation clusters of an enrichment result
#'
#' Clusters the terms of an enrichment result by the genes they share, as
#' DAVID's functional annotation clustering does, and reports the clusters
#' as DAVID ranks them: by enrichment score, each with a representative term.
#' Several results (conditions, contrasts, time points) can be clustered
#' together, with one score per cluster and result.
#'
#' @section The clustering:
#' Every term is a gene set: its list genes. Two terms are compared by
#' Cohen's kappa over the genes of `universe` (by default every gene that
#' some term holds); pairs that share fewer than `minOverlap` genes are not
#' compared and never link. Terms then cluster as in [clusterSets()]: seed
#' groups of terms linked at `kappaThreshold` or more (kappa rounded to
#' `kappaDigits` decimals), each partner of the seeding term kept when it
#' links to at least half of the other partners (DAVID's rule, see the
#' section "Seed rules" of [clusterSets()]), duplicates dropped,
#' groups merged while they overlap enough, and clusters of fewer than
#' `finalGroupMembership` terms dropped. A term can belong to several
#' clusters; terms that join none are reported by no cluster but stay in the
#' result (in the enrichment map and the node table).
#'
#' The defaults are DAVID's documented defaults for annotation clustering, its
#' "medium" stringency:
#'
#' | argument | DAVID's option | default |
#' |---|---|---|
#' | `minOverlap` | Similarity Term Overlap | 3 |
#' | `kappaThreshold` | Similarity Threshold | 0.50 |
#' | `minSeedSize` | Initial Group Membership | 3 |
#' | `finalGroupMembership` | Final Group Membership | 3 |
#' | `mergeThreshold` | Multiple Linkage Threshold | 0.50 |
#' | `mergeRule` | (DAVID merges groups whose shared terms make up the threshold of either group: rule 1) | 1 |
#' | `seedRule` | (DAVID keeps a partner in a seed group when it links to at least half of its other partners: "members") | "members" |
#' | `kappaDigits` | (DAVID takes the similarity threshold in whole percent: kappa rounded half up to 2 decimals) | 2 |
#'
#' DAVID's "low" stringency lowers the similarity threshold to 0.35 and its
#' "high" stringency raises it to 0.85 (with other changes); the arguments
#' can be set to any of them. Why [clusterSets()] defaults to 0.35 instead:
#' see the section "Two kappa thresholds, 0.35 and 0.50" of [velloria-package].
#'
#' The terms are clustered in the order of their ids (C locale), whatever
#' the order of the rows: the merges of the clustering follow the order of
#' the terms, and the same result written by two tools must give the same
#' clusters. The result keeps the terms in the order of the rows.
#'
#' @section Other similarities:
#' With `similarity =` `r measure_names_doc(other_measures())`
#' terms are compared by that measure of their list genes instead of kappa,
#' as EnrichmentMap compares gene sets (see [setSimilarity()] for the
#' definitions): DAVID's method links terms whose similarity reaches
#' `kappaThreshold` (pairs sharing fewer than `minOverlap` genes still never
#' link) and builds its seeds and clusters on those links, unrounded unless
#' `kappaDigits` is given; Metascape's method builds its tree on 1 -
#' similarity and cuts it at 1 - `kappaThreshold`. The threshold defaults to
#' EnrichmentMap's for the measure. The result's `links` then hold the
#' measure's values in a column `similarity` (instead of `kappa`), and the
#' enrichment map, [plotAnnotationHeatmap()], [cytoscapeTables()],
#' [annotationReport()] and [clusterStability()] follow the measure.
#'
#' From a chart of [functionalChart()] (or a list of charts), DAVID's method
#' on one of these measures clusters the terms that EnrichmentMap draws as
#' nodes: the tested terms whose p-value is at most `pValueCutoff` and whose
#' FDR q-value is at most `qValueCutoff` (EnrichmentMap's node cut-offs,
#' 0.005 and 0.1 by default). Reading DAVID's chart, EnrichmentMap takes the
#' column PValue (DAVID's EASE score) as the p-value, the column Benjamini
#' as the FDR q-value and the column Genes (the term's list genes) as the
#' gene set; here the p-value is the chart's `pValue` (the EASE score), the
#' q-value its `benjamini`, and the genes its list genes, the same values.
#' A message says how many of how many tested terms of each chart pass; the
#' others are left out of the result, as EnrichmentMap leaves them off its
#' map (several charts are cut apart, and a term keeps the p-values of the
#' charts whose cut-offs it passes). With the chart's own default cuts (at
#' least 2 list genes, an EASE score of at most 0.1), every term that
#' passes a `pValueCutoff` of 0.1 or less is a row of the chart, so these
#' are the nodes that EnrichmentMap draws from the chart's file
#' ([writeEnrichment()]).
#' `pValueCutoff = 1, qValueCutoff = 1` clusters every tested term, as with
#' kappa. A result table (not a chart) is clustered row for row whatever the
#' cut-offs: they are applied to a chart's tested terms only (a message
#' says so when they are given).
#'
#' @section Scores, ranks and representatives:
#' A cluster's enrichment score is the mean of `-log10(p)` over its terms
#' (the negative log10 of the geometric mean of their p-values). A p-value of
#' 0 (a permutation test's) says only that p is below the resolution of the
#' test: it counts as the smallest non-zero p-value of the same result, with a
#' message that says how many terms it concerns (an error when every p-value
#' of a result is 0). Clusters are
#' numbered 1 to n in decreasing score; equal scores go by the id of the
#' term their rule below puts first (C locale), then by the order in which
#' the clustering found them. Within a cluster the terms stand by increasing
#' p-value, then decreasing number of list genes, then id.
#'
#' The representative term of a cluster is, by `representative`:
#' * `"significant"`: the term with the smallest p-value; ties go to the term
#'   with more list genes, then to the smaller id;
#' * `"largest"`: the term with the most list genes; ties go to the smaller
#'   p-value, then to the smaller id;
#' * `"central"`: the term with the highest mean kappa to the other terms of
#'   the cluster (kappa over the same genes, every pair counted whatever
#'   its overlap); ties as for `"significant"`.
#'
#' Representatives differ between clusters where they can: clusters choose
#' in rank order, and a term that already represents a higher-ranked cluster
#' is passed over for the next member by the same rule. A cluster all of
#' whose terms represent higher-ranked clusters keeps its first choice and
#' says so (`sharedRepresentative`, and a line in `print()`).
#'
#' @section Direction (GSEA results):
#' A result with a normalised enrichment score (a column `NES`, or
#' `enrichmentScore` or `ES` where there is no NES, as GSEApy, fgsea and
#' clusterProfiler write them) gives each term a direction: up for a
#' positive score, down for a negative one. Each cluster is then `"up"` or
#' `"down"` when all its terms with a direction go that way, and `"mixed"`
#' otherwise; `summary()`, `as.data.frame()` and `print()` show it, and
#' [plotEnrichmentMap()] and [plotAnnotationHeatmap()] colour the terms by
#' their score with `colour = "direction"`. With `direction = "split"` the
#' up terms and the down terms (and terms of score 0 or none) are clustered
#' apart, kappa still counted over the genes of all terms, so that no
#' cluster is mixed; links join only terms of the same direction. For
#' several results a term takes the score of the result that gives it its
#' smallest p-value.
#'
#' @section A functional annotation chart:
#' A chart of [functionalChart()] is clustered as DAVID clusters a gene
#' list: every term the chart tested (every term holding a list gene, in
#' each of its categories) is clustered, not only the rows the chart shows
#' (DAVID's EASE threshold filters the chart, not the clustering), with its
#' EASE score as p-value and Benjamini's adjustment as adjusted p-value, and
#' kappa is counted over the genes of the list (every list gene found in
#' the chart's universe, annotated or not) unless `universe` says otherwise.
#' With EnrichmentMap's measures (`similarity = "jaccard"`, ...) DAVID's
#' method clusters only the tested terms that pass EnrichmentMap's node
#' cut-offs, `pValueCutoff` and `qValueCutoff` (see the section Other
#' similarities), and Metascape's method only the enriched terms (see the
#' section Metascape's clustering). `print()` says which terms were
#' clustered. A named list of charts (as [functionalChart()] returns
#' for a named list of gene lists) is clustered as several results, with one
#' score per list; kappa is then counted over the genes of all the lists. A
#' subset of a chart (`chart[1:10, ]`) has lost the tested terms and the
#' list: it is clustered as the table it is.
#'
#' @section Provenance:
#' `x$provenance` records what a colleague needs to make the result again:
#' `velloria` and `R` (the versions), `date`, `method`, `similarity`,
#' `arguments` (every argument of the method that shaped the clusters, as
#' it was applied), `universe` (the number of genes of a `universe` given,
#' else `NULL`), `stability` (the `resamples`, `seed` and `nullLists` of
#' [clusterStability()] once it has run, the seed drawn when none was
#' given) and `inputs`, one source record per result (named by result for
#' several), as the readers attach it to what they return (their attribute
#' `"provenance"`):
#' * a result read by [readEnrichment()] from a file: the file's name, its
#'   MD5 checksum ([tools::md5sum()] of its bytes as they lie on disk), the
#'   layout recognised, the arguments that chose its columns and its number
#'   of terms (and the number given, when the result was cut or grown
#'   since it was read); from a table in R, the table's class instead of
#'   the file;
#' * a chart of [functionalChart()]: `minCount`, `easeThreshold`, the number
#'   of list genes in the universe and of those left out, the universe's
#'   size, and the collection's source: a GMT file of [readGMT()] (its
#'   name, MD5 checksum and number of sets), the GO sets of [goSets()] (the
#'   annotation packages with their versions and the source dates of their
#'   metadata, the ontologies and options), or a collection built in R (a
#'   list, a data frame or a matrix, and its number of sets). A collection
#'   cut with `[` loses its record, as it loses its other attributes, and
#'   counts as one built in R.
#'
#' The date is that of the clustering in UTC, or that of the environment
#' variable `SOURCE_DATE_EPOCH` (seconds since 1970) when it is set, so that
#' a document knitted twice shows the same date.
#'
#' `print()` shows the record in a few lines after the lines on the
#' clustering (and so does the header of [annotationReport()]): each
#' input's source, then the versions, the date and the call of
#' `annotationClusters()` with every argument that shaped the clusters,
#' then that of `clusterStability()`.
#'
#' @section Several results:
#' When `x` is a named list of results, the terms of all of them are
#' clustered together: a term's list genes are the union of its list genes
#' across the results, its p-value (for the overall score, the order and the
#' representative) is its smallest p-value across them. Each cluster also
#' gets one score per result, the mean of `-log10(p)` over the terms of the
#' cluster that the result reports (`NA` when it reports none of them), so
#' that the themes of each condition stand out; [plotClusterScores()] draws
#' them. Results written in different kinds of gene identifier (one in
#' symbols, another in Entrez ids or in lower case) give a warning that
#' names them: a gene written two ways would count as two genes of the
#' term. Term ids are compared without surrounding spaces.
#'
#' @inheritParams setKappa
#' @param x An enrichment result as [readEnrichment()] reads it (a data
#'   frame of a known layout, an S4 result, a file path, or the result of
#'   [readEnrichment()]), a chart of [functionalChart()], or a named list of
#'   such results.
#' @param minOverlap A single whole number >= 0: terms sharing fewer list genes
#'   are not linked.
#' @param kappaThreshold A single number in the range of the measure, from
#'   -1 to 1 for kappa and from 0 to 1 for EnrichmentMap's measures: terms
#'   are linked when their kappa (or their `similarity`) is at least this
#'   value; `NULL` (the default) for the method's own, 0.50 for DAVID's and
#'   0.3 for Metascape's, and for the other measures their default cut-off:
#'   `r measure_cutoffs_doc(other_measures())`.
#' @param minSeedSize A single whole number >= 0: the least number of terms of
#'   a seed group, the proposing term included.
#' @param finalGroupMembership A single whole number >= 0: the least number of
#'   terms of a cluster after merging.
#' @param mergeThreshold,mergeRule The merge test of two groups, as in
#'   [clusterSets()].
#' @param seedRule `"members"` (DAVID's, the default) or `"pairs"`: which
#'   partners of a term stay in its seed group; see the section "Seed
#'   rules" of [clusterSets()].
#' @param kappaDigits A whole number from 0 to 15 (default 2, DAVID's), or
#'   `NULL`: kappa is rounded half up to that many decimals before it is
#'   compared with `kappaThreshold`.
#' @param representative How each cluster's representative term is chosen:
#'   `"significant"`, `"largest"` or `"central"`.
#' @param direction `"together"` (the default) to cluster all terms at once,
#'   or `"split"` to cluster the up and the down terms of a GSEA result apart
#'   (see the section Direction).
#' @param universe `NULL`, or a character vector of genes over which kappa is
#'   counted (for instance the whole gene list of the analysis, as DAVID
#'   does); list genes outside it are ignored.
#' @param route,cl,BPPARAM The route to the clusters, and the \pkg{parallel}
#'   cluster or the \pkg{BiocParallel} back-end that finds the linked pairs,
#'   as in [clusterSets()]: with `route = "auto"` a result of more than
#'   1,000 terms (or one given `cl` or `BPPARAM`) takes the links route,
#'   which never holds the whole kappa matrix. The clusters do not depend on
#'   them.
#' @param method `"david"` (the default) for DAVID's functional annotation
#'   clustering, `"metascape"` for Metascape's (see the section
#'   Metascape's clustering), `"binarycut"` for simplifyEnrichment's binary
#'   cut or `"rrvgo"` for rrvgo's reduction (see the section Reductions of
#'   a similarity matrix).
#' @param similarity How terms are compared: `"kappa"` (the default, the
#'   method's own kappa), or one of EnrichmentMap's similarities of their
#'   list genes, `r measure_names_doc(other_measures())` (see
#'   [setSimilarity()]). Every method clusters on any of them, DAVID's and
#'   Metascape's with the measure's threshold in `kappaThreshold`; see the
#'   section Other similarities. `method = "binarycut"` and `"rrvgo"` also
#'   take a semantic similarity, `"rel"`, `"resnik"`, `"lin"`, `"jiang"` or
#'   `"wang"`, with `ontology` and `ic`.
#' @param cutoff,partition For `method = "binarycut"`: the binary cut's
#'   cut-off (a number from 0 to 1, default 0.85) and how it splits a node
#'   (`"pam"` or `"hclust"`), as in [binaryCut()].
#' @param threshold For `method = "rrvgo"`: a number from 0 to 1 (default
#'   0.7), the height at which the complete-linkage tree of `1 -
#'   similarity` is cut, that is the largest dissimilarity between two terms
#'   of one group. A higher threshold gives fewer groups.
#' @param ontology,ic For `method = "binarycut"` or `"rrvgo"` with a
#'   semantic `similarity` (`"rel"`, `"resnik"`, `"lin"`, `"jiang"` or
#'   `"wang"`): the ontology and the information content, as
#'   [termSimilarity()] takes them.
#' @param simMatrix For `method = "binarycut"` or `"rrvgo"`: `NULL` (the
#'   default), or a square similarity matrix of your own with rows and
#'   columns named by term id, holding every term of the result; it takes
#'   the place of `similarity`.
#' @param combinedK A number from 0 to 1: the weight of the overlap
#'   coefficient in the combined similarity (EnrichmentMap's default 0.5).
#' @param maxTerms,minCount,minEnrichment For `method = "metascape"`: at
#'   most how many terms are clustered (a whole number >= 1, or `Inf`), and
#'   the cuts that, with `pValueCutoff`, make a chart's terms enriched (at
#'   least `minCount` list genes, a whole number >= 0; fold enrichment above
#'   `minEnrichment`, a number >= 0).
#' @param pValueCutoff A number from 0 to 1, or `NULL` (the default) for
#'   the method's own: the p-value cut-off of a chart's terms, for `method =
#'   "metascape"` (a hypergeometric p-value below it, default 0.01) and for
#'   DAVID's method with EnrichmentMap's measures (an EASE score at most it,
#'   EnrichmentMap's default 0.005). Refused by DAVID's method with kappa,
#'   which clusters every tested term of a chart.
#' @param qValueCutoff A number from 0 to 1 (default 0.1, EnrichmentMap's):
#'   for DAVID's method with EnrichmentMap's measures, the largest FDR
#'   q-value (the chart's `benjamini`) of a chart's term that is clustered.
#'   Refused by the other methods.
#' @param ... Passed to [readEnrichment()] for every result: `layout`, `id`,
#'   `pValue`, `genes`, `sep`, `description`, `pAdjust`, `split`, `sheet`,
#'   `encoding`.
#' @return An object of class `velloria_annotation`, a list with
#' \describe{
#'   \item{clusters}{a list of integer vectors, one per cluster in rank
#'     order: the rows of `terms` that the cluster holds, in their order in
#'     the cluster;}
#'   \item{representative}{the row of `terms` of each cluster's
#'     representative;}
#'   \item{sharedRepresentative}{for each cluster, whether its representative
#'     also represents a higher-ranked cluster (all its terms do);}
#'   \item{score}{the enrichment score of each cluster;}
#'   \item{scores}{a clusters x results matrix of the scores per result
#'     (one column, `score`, for a single result);}
#'   \item{direction}{for a result with a direction, each cluster's:
#'     `"up"`, `"down"` or `"mixed"`; otherwise `NULL`;}
#'   \item{nes}{for a result with a direction, each term's normalised
#'     enrichment score (the rows of `terms`); otherwise `NULL`;}
#'   \item{terms}{the terms as [readEnrichment()] gives them (for several
#'     results: `id`, `description`, `pValue`, `pAdjust`, `nGenes`, `genes`,
#'     then one column `pValue.<result>` per result);}
#'   \item{links}{a data frame of the pairs of terms whose kappa reaches
#'     `kappaThreshold` (rounded to `kappaDigits` decimals): rows of
#'     `terms` `from` < `to`, and `kappa` (`similarity` for EnrichmentMap's
#'     measures);}
#'   \item{universe}{the genes over which kappa was counted;}
#'   \item{parameters}{the arguments of the clustering (with EnrichmentMap's
#'     measures on a chart, its node cut-offs `pValueCutoff` and
#'     `qValueCutoff` too);}
#'   \item{results}{the names of the results, or `NULL` for one result;}
#'   \item{charts}{for a chart, or a list of results holding charts, what
#'     each chart's clustering rests on (its list genes, the ids it shows,
#'     its cuts and its collection, and with EnrichmentMap's node cut-offs
#'     `tested` and `nodes`, the numbers of its tested terms and of those
#'     that pass; `NULL` for a result that is no chart); otherwise `NULL`.}
#'   \item{provenance}{what it takes to reproduce the result (see the
#'     section Provenance), a list of class `velloria_provenance`.}
#' }
#' It prints as DAVID's report; `as.data.frame()` gives one row per cluster
#' and term, `summary()` one row per cluster.
#' @section Errors:
#' An error of class `velloria_error` naming the argument, with the range in
#' the message, when a number or count is not a single value in range (among
#' them `kappaThreshold` outside the range of the measure: from -1 to 1 for
#' kappa, from 0 to 1 for the others; `mergeThreshold` outside 0 to 1), when
#' `mergeRule` is not 1 to 5, when
#' `seedRule` is not one of its choices or `kappaDigits` not `NULL` or a whole
#' number from 0 to 15, when
#' `representative` or `direction` is not one of its choices, when
#' `direction = "split"` is asked of a result without NES, enrichmentScore
#' or ES, when an argument is given that the method does not read with
#' `similarity` (see the section Metascape's clustering), when `threads`,
#' `route`, `cl` or `BPPARAM` is not valid (as in [clusterSets()]), when `x` is a
#' vector of gene identifiers (a gene list: the message points to
#' [functionalChart()]), when a list of results lacks unique names, when
#' `...` holds other arguments than those of
#' [readEnrichment()], and every error of [readEnrichment()] for the result
#' at fault.
#' @references Huang DW, Sherman BT, Tan Q, et al. (2007) The DAVID Gene
#'   Functional Classification Tool: a novel biological module-centric
#'   algorithm to functionally analyze large gene lists. Genome Biology
#'   8:R183.
#'
#'   Zhou Y, Zhou B, Pache L, et al. (2019) Metascape provides a
#'   biologist-oriented resource for the analysis of systems-level datasets.
#'   Nature Communications 10:1523.
#'
#'   Müllner D (2011) Modern hierarchical, agglomerative clustering
#'   algorithms. arXiv:1109.2378.
#' @seealso [readEnrichment()]; [plotEnrichmentMap()],
#'   [plotAnnotationHeatmap()], [plotClusterScores()] to draw the result,
#'   [cytoscapeTables()] to export it; [clusterStability()] for how well
#'   each cluster comes back when the genes are resampled; [clusterSets()]
#'   for gene sets without an enrichment result.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' print(ac, clusters = 3, terms = 4)
#' summary(ac)
#' head(as.data.frame(ac)[, c("cluster", "score", "representative", "id", "pValue")])
#'
#' # the most central term of each cluster instead
#' summary(annotationClusters(res, representative = "central"))$description
#'
#' # two conditions clustered together
#' up <- res[res$pValue < 1e-20, ]
#' down <- res[res$pValue >= 1e-20, ]
#' both <- annotationClusters(list(up = up, down = down))
#' round(both$scores, 1)
#'
#' # a GSEA result: each cluster goes up, down or both ways
#' gsea <- res
#' gsea$NES <- ifelse(seq_len(nrow(res)) %% 3 == 0, -1.8, 2.1)
#' summary(annotationClusters(gsea))[, c("cluster", "size", "direction")]
#' # the up and the down terms clustered apart
#' split_ac <- annotationClusters(gsea, direction = "split")
#' table(split_ac$direction)
#'
#' # from a gene list: DAVID's chart, then its clusters
#' sets <- goGenes
#' attr(sets, "description") <- setNames(goEnrichment$name, goEnrichment$id)
#' genes <- unique(c(goGenes[["GO:0008203"]], goGenes[["GO:0009615"]][1:15]))
#' chart <- functionalChart(genes, sets)
#' print(annotationClusters(chart), clusters = 2, terms = 3)
#'
#' # Metascape's clusters of the same chart
#' print(annotationClusters(chart, method = "metascape"), clusters = 2, terms = 3)
#'
#' # EnrichmentMap's Jaccard similarity on its nodes: EASE <= 0.005, Benjamini <= 0.1
#' print(annotationClusters(chart, similarity = "jaccard"), clusters = 2, terms = 3)
#'
#' # the linked pairs from the workers of a BiocParallel back-end
#' if (requireNamespace("BiocParallel", quietly = TRUE)) {
#'   identical(annotationClusters(res, BPPARAM = BiocParallel::SerialParam()), ac)
#' }
#' # simplifyEnrichment's binary cut and rrvgo's reduction of the Jaccard similarity
#' summary(annotationClusters(res, method = "binarycut", similarity = "jaccard"))[1:3, 1:4]
#' rr <- annotationClusters(res, method = "rrvgo", similarity = "jaccard", threshold = 0.9)
#' head(as.data.frame(rr)[, c("cluster", "id", "uniquenessWithinGroup", "dispensability")])
#' @export
annotationClusters <- function(x, minOverlap = 3, kappaThreshold = NULL,
                               minSeedSize = 3, finalGroupMembership = 3,
                               mergeThreshold = 0.5, mergeRule = 1,
                               representative = "significant", universe = NULL,
                               seedRule = c("members", "pairs"), kappaDigits = 2,
                               direction = c("together", "split"),
                               threads = NULL, route = c("auto", "dense", "links"),
                               cl = NULL, BPPARAM = NULL, ..., method = names(annotation_methods()),
                               similarity = similarity_measures,
                               combinedK = 0.5, maxTerms = 2000, pValueCutoff = NULL,
                               qValueCutoff = 0.1, minCount = 3, minEnrichment = 1.5,
                               cutoff = 0.85, partition = c("pam", "hclust"), threshold = 0.7,
                               ontology = NULL, ic = NULL, simMatrix = NULL) {
  env <- environment()
  given <- names(match.call())[-1L]
  semantic <- is.character(similarity) && length(similarity) == 1L &&
    similarity %in% semantic_measures
  similarity <- if (semantic) similarity else check_measure(similarity, env, name = "similarity")
  method <- check_method(method, given, env, if (semantic) "semantic" else similarity)
  if (semantic && !method %in% c("binarycut", "rrvgo")) {
    abort("`similarity = \"%s\"` applies to `method = \"binarycut\"` and %s only.",
          similarity, "`method = \"rrvgo\"`", env = env)
  }
  combinedK <- check_weight(combinedK, "combinedK", env)
  record <- annotation_method(method)
  # each method's threshold for kappa, EnrichmentMap's for its measures
  kappaThreshold <- kappaThreshold %||%
    if (semantic) NA_real_ else if (similarity != "kappa") default_cutoff(similarity)
    else record$threshold
  # the method checks and reads the arguments it takes
  args <- mget(setdiff(names(formals(sys.function())), c("x", "...", "method")), envir = env)
  args$given <- given
  result <- record$cluster(x, args, list(...), env)
  # the genes of a given universe stay in the result; the record counts them
  if (!is.null(universe)) result$provenance$universe <- length(unique(universe))
  result
}

