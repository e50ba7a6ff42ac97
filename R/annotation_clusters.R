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
#' @section Metascape's clustering:
#' With `method = "metascape"` the terms are clustered as Metascape clusters
#' them (Zhou et al. 2019):
#' * **Terms.** From a chart of [functionalChart()], the enriched terms are
#'   the tested terms with a hypergeometric p-value (Fisher's exact test,
#'   column `fisher`) below `pValueCutoff`, at least `minCount` list genes
#'   and a fold enrichment above `minEnrichment` (Metascape's defaults 0.01,
#'   3 and 1.5); their p-value is the hypergeometric one and their adjusted
#'   p-value its Benjamini-Hochberg adjustment over every tested term. From
#'   another tool's table, the terms are the rows given. At most the
#'   `maxTerms` most significant terms are clustered (`Inf` for all); the
#'   others stay in the result in no cluster, and their genes still count
#'   in the rows below.
#' * **Similarity.** Cohen's kappa between terms over a binary gene x term
#'   matrix whose rows are the union of the list genes of all the terms
#'   (plus the genes of `universe`, when given), computed as Metascape
#'   computes it: `kappa = (O - A + 1e-10) / (n - A + 1e-10)`, with `n` the
#'   rows, `O` the rows on which the two terms agree and `A = (Na Nb + (n -
#'   Na) (n - Nb)) / n` for terms of `Na` and `Nb` genes. Identical terms
#'   have kappa 1 and are not merged beforehand.
#' * **Clustering.** Hierarchical clustering with average linkage on the
#'   distance `1 - kappa`, cut at `1 - kappaThreshold` (0.7 for the default
#'   0.3): each cluster is a largest subtree whose merges all lie at that
#'   distance or below. Every clustered term belongs to exactly one
#'   cluster, alone if need be.
#' * **Ties.** The tree is built by the nearest-neighbour chain, as the
#'   fastcluster library that Metascape calls builds it, and where
#'   distances tie its choices decide the tree: the terms are taken in
#'   order of p-value, ties by id (C locale); a chain starts at the first
#'   remaining term; among equal distances the lowest index wins; the chain
#'   moves only to a strictly closer neighbour, keeping its previous term on
#'   a tie; a merged cluster takes the larger index of its pair; distances
#'   update by the size-weighted average.
#' * **Several lists.** Each term keeps the row of the result in which it
#'   is most significant, with that row's genes (the first such result on a
#'   tie).
#' * **Order, names and scores.** Clusters are numbered by their best
#'   (smallest) p-value, ties by their first term in the order above. A
#'   cluster's representative is its most significant term, ties by the
#'   higher fold enrichment (a column `foldEnrichment`, `Fold Enrichment`
#'   or `Enrichment` of the result), then by id. Its `score` is `-log10` of
#'   its best p-value (not DAVID's mean), and its score per result the same
#'   over the p-values that result gives; within a cluster the terms stand
#'   by p-value, then decreasing fold enrichment, then id. `links` holds the
#'   pairs of clustered terms whose kappa is at least `kappaThreshold`.
#'
#' The arguments that only DAVID's method reads (`minOverlap`,
#' `minSeedSize`, `finalGroupMembership`, `mergeThreshold`, `mergeRule`,
#' `representative`, `seedRule`, `kappaDigits`, `direction`, `route`, `cl`)
#' are refused with `method = "metascape"`, and Metascape's (`maxTerms`,
#' `pValueCutoff`, `minCount`, `minEnrichment`) with DAVID's, but for
#' `pValueCutoff`, which DAVID's method reads with EnrichmentMap's
#' measures, as it reads `qValueCutoff` (see the section Other
#' similarities); `qValueCutoff` is refused with Metascape's method and
#' with DAVID's on kappa.
#'
#' @section Other similarities:
#' With `similarity = "jaccard"`, `"overlap"`, `"combined"` or `"dice"`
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
#'   0.3 for Metascape's, and for EnrichmentMap's measures EnrichmentMap's
#'   defaults (Jaccard 0.25, overlap 0.5, combined 0.375; Dice 0.4, the Dice
#'   value of Jaccard 0.25).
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
#' @param route,cl The route to the clusters and the \pkg{parallel} cluster
#'   that finds the linked pairs, as in [clusterSets()]: with `route =
#'   "auto"` a result of more than 1,000 terms (or one given `cl`) takes the
#'   links route, which never holds the whole kappa matrix. The clusters do
#'   not depend on them.
#' @param method `"david"` (the default) for DAVID's functional annotation
#'   clustering, or `"metascape"` for Metascape's (see the section
#'   Metascape's clustering).
#' @param similarity How terms are compared: `"kappa"` (the default, the
#'   method's own kappa), or one of EnrichmentMap's similarities of their
#'   list genes, `"jaccard"`, `"overlap"`, `"combined"` or `"dice"` (see
#'   [setSimilarity()]). Either method clusters on any of them, with the
#'   measure's threshold in `kappaThreshold`; see the section Other
#'   similarities.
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
#' `route` or `cl` is not valid (as in [clusterSets()]), when `x` is a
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
#' @export
annotationClusters <- function(x, minOverlap = 3, kappaThreshold = NULL,
                               minSeedSize = 3, finalGroupMembership = 3,
                               mergeThreshold = 0.5, mergeRule = 1,
                               representative = "significant", universe = NULL,
                               seedRule = c("members", "pairs"), kappaDigits = 2,
                               direction = c("together", "split"),
                               threads = NULL, route = c("auto", "dense", "links"),
                               cl = NULL, ..., method = c("david", "metascape"),
                               similarity = c("kappa", "jaccard", "overlap", "combined", "dice"),
                               combinedK = 0.5, maxTerms = 2000, pValueCutoff = NULL,
                               qValueCutoff = 0.1, minCount = 3, minEnrichment = 1.5) {
  env <- environment()
  given <- names(match.call())[-1L]
  similarity <- check_measure(similarity, env, name = "similarity")
  method <- check_method(method, given, env, similarity)
  combinedK <- check_weight(combinedK, "combinedK", env)
  # each method's threshold for kappa, EnrichmentMap's for its measures
  kappaThreshold <- kappaThreshold %||%
    if (similarity != "kappa") default_cutoff(similarity) else if (method == "metascape") 0.3 else 0.5
  if (method == "metascape") {
    kappaThreshold <- check_threshold(kappaThreshold, "kappaThreshold", similarity, env)
    cuts <- list(maxTerms = check_max_terms(maxTerms, env),
                 pValueCutoff = check_p_cutoff(pValueCutoff %||% 0.01, "pValueCutoff", env),
                 minCount = check_count(minCount, "minCount", env = env),
                 minEnrichment = check_number(minEnrichment, "minEnrichment", lower = 0,
                                              env = env))
    if (!is.null(universe)) universe <- check_universe(universe, env)
    return(metascape_annotation(x, kappaThreshold, similarity, combinedK, universe, cuts,
                                check_threads(threads), list(...), env))
  }
  # DAVID takes its kappa threshold in whole percent; EnrichmentMap compares
  # its similarities unrounded
  if (similarity != "kappa" && !("kappaDigits" %in% given)) kappaDigits <- NULL
  # with EnrichmentMap's measures, a chart's terms are EnrichmentMap's nodes
  node_cuts <- if (similarity != "kappa") {
    list(pValueCutoff = check_p_cutoff(pValueCutoff %||% enrichment_map_node_cutoffs[["pValueCutoff"]],
                                       "pValueCutoff", env),
         qValueCutoff = check_p_cutoff(qValueCutoff, "qValueCutoff", env))
  }
  minOverlap <- check_count(minOverlap, "minOverlap")
  if (is.character(direction) && identical(sort(direction), c("split", "together"))) {
    direction <- "together"
  }
  if (!is.character(direction) || length(direction) != 1L || is.na(direction) ||
      !(direction %in% c("together", "split"))) {
    abort("`direction` must be \"together\" or \"split\", not %s.", describe(direction),
          env = env)
  }
  rules <- clustering_settings(kappaThreshold, minSeedSize, mergeThreshold,
                               mergeRule, finalGroupMembership, seedRule,
                               kappaDigits, env, similarity, combinedK)
  plan <- clustering_plan(route, threads, cl, rules$linkThreshold, env)
  choices <- c("significant", "largest", "central")
  if (!is.character(representative) || length(representative) != 1L ||
      !(representative %in% choices)) {
    abort("`representative` must be one of \"significant\", \"largest\" or \"central\", not %s.",
          describe(representative), env = env)
  }
  charts <- chart_sources(x)
  results <- read_results(x, list(...), env)
  if (is.null(universe) && !is.null(charts)) universe <- chart_universe(results, charts)
  if (!is.null(node_cuts)) {
    nodes <- enrichment_map_chart_terms(results, charts, node_cuts,
                                        intersect(given, node_cutoff_arguments))
    results <- nodes$results
    charts <- nodes$charts
    # the cut-offs of the result are those that cut a chart
    if (is.null(charts)) node_cuts <- NULL
  }
  combined <- combine_results(results)
  terms <- combined$terms
  nes <- term_nes(results, terms)
  term_direction <- nes_direction(nes)
  if (direction == "split") {
    if (is.null(nes)) {
      abort(paste0("`direction = \"split\"` needs the direction of each term: a column ",
                   "NES, or enrichmentScore or ES (a GSEA result); the result has none."),
            env = env)
    }
    # every group counts kappa over the genes of all terms, as together
    universe <- gene_universe(term_sets(terms, order(terms$id, method = "radix")),
                              universe, env)
  }
  groups <- term_groups(term_direction, nrow(terms), direction)
  found <- cluster_term_groups(terms, groups, universe, minOverlap, rules, plan, env)

  significance <- function(rows) {
    rows[order(terms$pValue[rows], -terms$nGenes[rows], terms$id[rows],
               method = "radix")]
  }
  clusters <- lapply(found$clusters, significance)
  strength <- -log10(resolve_zero_p(as.matrix(terms[combined$pColumns]), names(results), env))
  overall <- -log10(resolve_zero_p(terms$pValue, NULL, env, quiet = TRUE))
  score <- vapply(clusters, function(rows) mean(overall[rows]), 0)
  preferences <- lapply(clusters, rank_members, terms = terms, rule = representative,
                        universe = found$universe, settings = rules)
  first_choice <- vapply(preferences, `[[`, 0L, 1L)
  rank <- order(-score, terms$id[first_choice], seq_along(score), method = "radix")
  clusters <- clusters[rank]
  chosen <- distinct_representatives(preferences[rank])
  scores <- matrix(NA_real_, length(clusters), ncol(strength),
                   dimnames = list(NULL, names(results) %||% "score"))
  for (k in seq_along(clusters)) {
    scores[k, ] <- colMeans(strength[clusters[[k]], , drop = FALSE], na.rm = TRUE)
  }
  scores[is.nan(scores)] <- NA_real_

  structure(list(
    clusters = clusters,
    representative = chosen$rows,
    sharedRepresentative = chosen$shared,
    score = score[rank],
    scores = scores,
    direction = if (!is.null(nes)) vapply(clusters, cluster_direction, "", term_direction),
    nes = nes,
    terms = terms,
    links = name_link_values(found$edges, similarity),
    universe = found$universe,
    parameters = c(list(method = "david", minOverlap = minOverlap),
                   rules[names(rules) != "linkThreshold"],
                   list(representative = representative, direction = direction), node_cuts),
    results = names(results),
    charts = charts
  ), class = "velloria_annotation")
}

# Each term's direction from its NES: "up", "down", or NA (a score of 0 or
# none); NULL for a result without NES.
nes_direction <- function(nes) {
  if (!is.null(nes)) ifelse(nes > 0, "up", ifelse(nes < 0, "down", NA_character_))
}

# The groups of terms (rows) that are clustered apart: all terms together,
# or with `direction = "split"` the up, the down and the other terms
# (`term_direction` is each term's "up", "down" or NA).
term_groups <- function(term_direction, n_terms, direction) {
  if (direction != "split") return(list(seq_len(n_terms)))
  split(seq_len(n_terms),
        factor(ifelse(is.na(term_direction), "none", term_direction),
               levels = c("up", "down", "none")), drop = TRUE)
}

# The clusters of the terms of each group (rows of `terms`) apart, and their
# links, as rows of `terms`: list(clusters, edges, universe). The terms of a
# group are clustered in the order of their ids (C locale): the merges of the
# clustering follow the order of the sets, and the report must not depend on
# the order of the rows a tool happened to write.
cluster_term_groups <- function(terms, groups, universe, minOverlap, rules, plan, env) {
  parts <- lapply(groups, function(group) {
    canonical <- group[order(terms$id[group], method = "radix")]
    found <- cluster_gene_sets(term_sets(terms, canonical), universe, minOverlap,
                               rules, plan, want_edges = TRUE, env = env)
    found$clusters <- lapply(found$clusters, function(members) canonical[members])
    found$edges <- rows_of_edges(found$edges, canonical)
    found
  })
  edges <- do.call(rbind, lapply(parts, `[[`, "edges"))
  edges <- edges[order(edges$to, edges$from, method = "radix"), , drop = FALSE]
  row.names(edges) <- NULL
  list(clusters = unlist(lapply(parts, `[[`, "clusters"), recursive = FALSE, use.names = FALSE),
       edges = edges, universe = parts[[1L]]$universe)
}

# The normalised enrichment score of every term (NES; else enrichmentScore
# or ES), or NULL when the results have none. For several results a term
# takes the score of the result that gives it its smallest p-value.
term_nes <- function(results, terms) {
  scores <- lapply(results, result_nes)
  if (all(vapply(scores, is.null, TRUE))) return(NULL)
  if (is.null(names(results))) return(scores[[1L]])
  p <- as.matrix(terms[paste0("pValue.", names(results))])
  p[is.na(p)] <- Inf
  best <- max.col(-p, ties.method = "first")
  vapply(seq_len(nrow(terms)), function(i) {
    r <- best[[i]]
    if (is.null(scores[[r]])) return(NA_real_)
    scores[[r]][match(terms$id[[i]], results[[r]]$id)]
  }, 0)
}

# One result's NES column (or enrichmentScore, or ES) as numbers, or NULL.
result_nes <- function(result) {
  keys <- tolower(gsub("[^[:alnum:]]", "", names(result)))
  for (wanted in list(c("nes", "normalizedenrichmentscore", "normalisedenrichmentscore"),
                      c("enrichmentscore", "es"))) {
    column <- match(wanted, keys)
    column <- column[!is.na(column)]
    if (length(column)) {
      values <- suppressWarnings(as.numeric(as.character(result[[column[[1L]]]])))
      if (any(!is.na(values))) return(values)
    }
  }
  NULL
}

# "up" or "down" when every term of the cluster with a direction has that
# one, "mixed" when they differ, NA when none has one.
cluster_direction <- function(rows, term_direction) {
  seen <- unique(term_direction[rows][!is.na(term_direction[rows])])
  if (!length(seen)) NA_character_ else if (length(seen) == 1L) seen else "mixed"
}

# One representative per cluster, in rank order, from each cluster's members
# in order of preference: the first that represents no higher-ranked
# cluster, or, when every member does, the first (`shared` is TRUE).
distinct_representatives <- function(preferences) {
  rows <- integer(length(preferences))
  shared <- logical(length(preferences))
  for (k in seq_along(preferences)) {
    free <- setdiff(preferences[[k]], rows[seq_len(k - 1L)])
    shared[[k]] <- !length(free)
    rows[[k]] <- if (length(free)) free[[1L]] else preferences[[k]][[1L]]
  }
  list(rows = rows, shared = shared)
}

# The results in `x`, read: a list of one unnamed result, or the named list.
read_results <- function(x, options, env) {
  known <- c("layout", "id", "pValue", "genes", "sep", "description", "pAdjust",
             "split", "sheet", "encoding")
  unknown <- setdiff(names(options), known)
  if (length(options) && (is.null(names(options)) || length(unknown) ||
                          any(names(options) == ""))) {
    abort("`...` takes only the arguments of readEnrichment() (%s), not %s.",
          paste(known, collapse = ", "),
          if (length(unknown)) name_list(unknown) else "unnamed arguments", env = env)
  }
  read_one <- function(result, what) {
    roles <- c("id", "pValue", "genes", "description", "pAdjust")
    columns <- lapply(roles, function(role) options[[role]])
    names(columns) <- roles
    read_enrichment(result, options$layout %||% "auto", columns, options$sep, what, env,
                    split = options$split, sheet = options$sheet, encoding = options$encoding)
  }
  if (looks_like_gene_list(x)) {
    abort(paste0("`x` looks like a gene list (%s, such as %s), not an enrichment result: ",
                 "test it against a collection of gene sets first, then cluster the chart: ",
                 "annotationClusters(functionalChart(genes, sets))."),
          count_of(length(x), "identifier"), name_list(utils::head(x, 3L)), env = env)
  }
  if (is.character(x) && length(x) > 1L) x <- as.list(x)
  if (!is.list(x) || is.data.frame(x) || isS4(x) || is_gost_result(x)) {
    return(list(read_one(chart_tested_terms(x), "`x`")))
  }
  labels <- names(x)
  if (length(x) == 0L || is.null(labels) || anyNA(labels) || any(labels == "") ||
      anyDuplicated(labels)) {
    abort("`x` as a list of results must name every result, each name once.",
          env = env)
  }
  results <- lapply(labels, function(label) {
    read_one(chart_tested_terms(x[[label]]), sprintf("result \"%s\"", label))
  })
  names(results) <- labels
  warn_results_identifiers(results, env)
  results
}

# A vector of gene identifiers where a result is expected: a character
# vector none of whose values names a file or looks like a path (a single
# mistyped path is answered as a missing file), a factor, or whole numbers.
looks_like_gene_list <- function(x) {
  if (!is.atomic(x) || !is.null(dim(x)) || !length(x) || all(is.na(x))) return(FALSE)
  if (is.factor(x)) return(TRUE)
  if (is.numeric(x)) return(all(is.na(x) | x == trunc(x)))
  given <- x[!is.na(x)]
  is.character(x) && !any(file.exists(given)) &&
    !(length(x) == 1L && grepl("[/\\\\]|\\.[[:alnum:]]{1,5}$", given))
}

# The terms of one result, or the union of several, and the names of the
# p-value columns from which the scores per result come.
combine_results <- function(results) {
  if (is.null(names(results))) {
    terms <- results[[1L]]
    attr(terms, "layout") <- NULL
    return(list(terms = terms, pColumns = "pValue"))
  }
  ids <- unique(unlist(lapply(results, `[[`, "id"), use.names = FALSE))
  rows <- lapply(results, function(result) match(ids, result$id))
  pick <- function(column) {
    values <- mapply(function(result, row) result[[column]][row], results, rows,
                     SIMPLIFY = FALSE)
    do.call(cbind, values)
  }
  p_values <- pick("pValue")
  p_adjusted <- pick("pAdjust")
  descriptions <- pick("description")
  min_or_na <- function(m) {
    m[is.na(m)] <- Inf
    low <- do.call(pmin, unname(as.data.frame(m)))
    ifelse(is.finite(low), low, NA_real_)
  }
  genes <- lapply(seq_along(ids), function(i) {
    unique(unlist(lapply(seq_along(results), function(r) {
      row <- rows[[r]][[i]]
      if (!is.na(row)) results[[r]]$genes[[row]]
    }), use.names = FALSE))
  })
  first_description <- apply(descriptions, 1L, function(d) d[!is.na(d)][1L])
  terms <- data.frame(id = ids, description = as.character(first_description),
                      pValue = min_or_na(p_values), pAdjust = min_or_na(p_adjusted),
                      nGenes = lengths(genes), stringsAsFactors = FALSE)
  terms$genes <- genes
  p_columns <- paste0("pValue.", names(results))
  terms[p_columns] <- as.data.frame(p_values)
  list(terms = terms, pColumns = p_columns)
}

# The genes of the terms `rows`, named by their ids.
term_sets <- function(terms, rows = seq_len(nrow(terms))) {
  sets <- terms$genes[rows]
  names(sets) <- terms$id[rows]
  sets
}

# `edges` between the sets `rows` of the terms (from < to), as rows of the
# terms (from < to again), in the order of their cells in the terms' kappa
# matrix (by `to`, then `from`).
rows_of_edges <- function(edges, rows) {
  a <- rows[edges$from]
  b <- rows[edges$to]
  edges$from <- pmin(a, b)
  edges$to <- pmax(a, b)
  edges <- edges[order(edges$to, edges$from, method = "radix"), , drop = FALSE]
  row.names(edges) <- NULL
  edges
}

# The rows of a cluster, which stand in significance order, in the order in
# which `rule` prefers them as representative.
rank_members <- function(rows, terms, rule, universe, settings) {
  if (rule == "significant" || length(rows) == 1L) return(rows)
  if (rule == "largest") {
    return(rows[order(-terms$nGenes[rows], seq_along(rows), method = "radix")])
  }
  kappa <- term_similarity(terms, rows, universe, settings$similarity, settings$combinedK)
  centrality <- (rowSums(kappa) - diag(kappa)) / (length(rows) - 1L)
  rows[order(-centrality, seq_along(rows), method = "radix")]
}

#' @rdname annotationClusters
#' @param object An object returned by `annotationClusters()`.
#' @return `summary()`: a data frame with one row per cluster: `cluster` (the
#'   rank), `score`, `size` (number of terms), `representative` (its id),
#'   `description`, `genes` (distinct list genes of the cluster), for a
#'   result with a direction (a GSEA result) `direction` (`"up"`, `"down"`
#'   or `"mixed"`), and for several results one column `score.<result>` per
#'   result; after [clusterStability()], `stability` and `recovered` follow
#'   `score`.
#' @export
summary.velloria_annotation <- function(object, ...) {
  terms <- object$terms
  rep_rows <- object$representative
  table <- data.frame(
    cluster = seq_along(object$clusters),
    score = object$score,
    size = lengths(object$clusters),
    representative = terms$id[rep_rows],
    description = terms$description[rep_rows],
    genes = vapply(object$clusters, function(rows)
      length(unique(unlist(terms$genes[rows], use.names = FALSE))), 0L),
    stringsAsFactors = FALSE)
  table <- add_stability(table, object, seq_along(object$clusters))
  if (!is.null(object$direction)) table$direction <- object$direction
  if (!is.null(object$results)) {
    table[paste0("score.", object$results)] <- as.data.frame(object$scores)
  }
  table
}

# The per-cluster columns that clusterStability() adds to a result, in the
# order in which the tables show them.
stability_columns <- c("stability", "recovered", "scoreP", "scorePAdjusted")

# The table with the columns of stability_columns of the clusters `cluster`
# after its `score`, those that the result holds.
add_stability <- function(table, x, cluster) {
  present <- stability_columns[vapply(stability_columns, function(name) !is.null(x[[name]]), TRUE)]
  if (!length(present)) return(table)
  after <- match("score", names(table))
  added <- as.data.frame(lapply(x[present], `[`, cluster))
  cbind(table[seq_len(after)], added, table[-seq_len(after)])
}

#' @rdname annotationClusters
#' @param row.names,optional Ignored (for the generic).
#' @param sep The separator that joins the genes (and the elements of any
#'   other list column) into one string, so that the table can be written as
#'   CSV; `NULL` keeps them as list columns.
#' @return `as.data.frame()`: one row per cluster and term, clusters in rank
#'   order and terms in their cluster order: `cluster`, `score`, after
#'   [clusterStability()] `stability` and `recovered`, `representative`
#'   (logical), for a result with a direction `direction` (the cluster's),
#'   then the columns of `terms`.
#' @export
as.data.frame.velloria_annotation <- function(x, row.names = NULL, optional = FALSE,
                                              sep = "/", ...) {
  rows <- unlist(x$clusters, use.names = FALSE)
  sizes <- lengths(x$clusters)
  cluster <- rep.int(seq_along(x$clusters), sizes)
  terms <- x$terms[rows, , drop = FALSE]
  if (!is.null(sep)) {
    for (column in names(terms)[vapply(terms, is.list, TRUE)]) {
      terms[[column]] <- vapply(terms[[column]], function(v)
        paste(gene_text(unlist(v, use.names = FALSE)), collapse = sep), "")
    }
  }
  table <- data.frame(cluster = cluster, score = x$score[cluster])
  table <- add_stability(table, x, cluster)
  table$representative <- rows == x$representative[cluster]
  if (!is.null(x$direction)) table$direction <- x$direction[cluster]
  table[names(terms)] <- terms
  table
}

#' @rdname annotationClusters
#' @param clusters,terms At most how many clusters, and how many terms of
#'   each, `print()` shows: whole numbers >= 0, or `Inf` for all; `terms =
#'   0` prints the headline of each cluster only. `print()` ends with the
#'   number of terms in no cluster and the most significant of them (see
#'   [unclusteredTerms()]).
#' @export
print.velloria_annotation <- function(x, clusters = 10, terms = 10, ...) {
  env <- environment()
  clusters <- check_print_count(clusters, "clusters", env)
  terms <- check_print_count(terms, "terms", env)
  n <- length(x$clusters)
  p <- x$parameters
  clustered <- length(unique(unlist(x$clusters)))
  cat(sprintf("Annotation clusters of %s%s: %s, %s clustered\n",
              count_of(nrow(x$terms), "term"),
              if (is.null(x$results)) "" else sprintf(" from %s (%s)",
                count_of(length(x$results), "result"), paste(x$results, collapse = ", ")),
              count_of(n, "cluster"), count_of(clustered, "term")))
  if (identical(p$method, "metascape")) {
    cat(metascape_report(x))
  } else {
    cat(sprintf(paste0("(%s%s >= %s between terms sharing >= %s; seeds of >= %s",
                       " by the %s rule; merge rule %d at %s; clusters of >= %s)\n"),
                similarity_label(x),
                if (is.null(p$kappaDigits)) "" else
                  sprintf(" rounded to %s", count_of(p$kappaDigits, "decimal")),
                format(p$kappaThreshold), count_of(p$minOverlap, "gene"),
                count_of(p$minSeedSize, "term"), p$seedRule %||% "pairs",
                p$mergeRule, format(p$mergeThreshold), count_of(p$finalGroupMembership, "term")))
  }
  if (!is.null(x$charts) && !identical(p$method, "metascape")) cat(chart_report(x))
  if (!is.null(x$stability)) {
    r <- x$resampling
    cat(sprintf(paste0("(stability: mean best Jaccard similarity over %s of ",
                       "the %s, seed %d; recovered: best Jaccard >= %s)\n"),
                count_of(r$resamples, "bootstrap resample"), count_of(length(x$universe), "gene"),
                r$seed, format(r$recoveredAt)))
  }
  if (!is.null(x$null)) cat(null_report(x$null))
  width <- getOption("width", 80L)
  for (k in seq_len(min(n, clusters))) {
    cat(sprintf("\nAnnotation Cluster %d   Enrichment Score: %.2f", k, x$score[k]))
    if (!is.null(x$stability)) {
      cat(sprintf("   Stability: %.2f (recovered in %.0f%%)", x$stability[k],
                  100 * x$recovered[k]))
    }
    if (!is.null(x$scoreP)) {
      cat(sprintf("   Score p: %s (adjusted %s)", format_p(x$scoreP[k]),
                  format_p(x$scorePAdjusted[k])))
    }
    if (!is.null(x$results)) {
      cat(sprintf("   (%s)", paste(x$results, format_score(x$scores[k, ]), sep = " ",
                                     collapse = ", ")))
    }
    if (!is.null(x$direction)) {
      cat(sprintf("   Direction: %s", ifelse(is.na(x$direction[k]), "-", x$direction[k])))
    }
    cat("\n")
    if (isTRUE(x$sharedRepresentative[k])) {
      cat("  (every term of this cluster represents a higher-ranked cluster)\n")
    }
    if (terms > 0) print_terms(x, k, terms, width)
  }
  if (n > clusters) {
    more <- n - clusters
    cat(sprintf("\n... and %d more %s (print(x, clusters = Inf) shows %s)\n", more,
                by_count(more, "cluster", "clusters"), by_count(more, "it", "them")))
  }
  if (n > 0L && terms > 0) cat("\n* representative term\n")
  alone <- unclustered_rows(x)
  cat(sprintf("\nTerms in no cluster: %d", length(alone)))
  if (length(alone)) {
    top <- alone[seq_len(min(3L, length(alone)))]
    cat(sprintf("; most significant: %s",
                paste(sprintf("%s %s", x$terms$id[top], shorten(x$terms$description[top], 40L)),
                      collapse = ", ")))
  }
  cat("\n")
  invisible(x)
}

# The rows of the terms in no cluster, most significant first (smallest
# p-value, then most list genes, then id).
unclustered_rows <- function(x) {
  t <- x$terms
  rows <- setdiff(seq_len(nrow(t)), unlist(x$clusters, use.names = FALSE))
  rows[order(t$pValue[rows], -t$nGenes[rows], t$id[rows], method = "radix")]
}

#' Terms in no annotation cluster
#'
#' The terms of an enrichment result that [annotationClusters()] put in no
#' cluster: terms that link to too few others, or whose groups were too
#' small. They can be as significant as the clustered ones, so they deserve
#' a look of their own.
#'
#' @param x An object returned by [annotationClusters()].
#' @return A data frame of the terms in no cluster, with the columns of
#'   `x$terms`, most significant first: by increasing p-value, then
#'   decreasing number of list genes, then id (C locale). It has no rows
#'   when every term is clustered.
#' @section Errors:
#' An error of class `velloria_error` when `x` is not a result of
#' [annotationClusters()].
#' @seealso [annotationClusters()], whose `print()` ends with the count of
#'   these terms and the three most significant of them.
#' @examples
#' res <- readEnrichment(goEnrichment, id = "id", description = "name",
#'                       pValue = "pValue", genes = goGenes)
#' ac <- annotationClusters(res)
#' alone <- unclusteredTerms(ac)
#' nrow(alone)
#' head(alone[, c("id", "description", "pValue", "nGenes")])
#' @export
unclusteredTerms <- function(x) {
  check_annotation(x, environment())
  table <- x$terms[unclustered_rows(x), , drop = FALSE]
  row.names(table) <- NULL
  table
}

format_score <- function(s) ifelse(is.na(s), "-", sprintf("%.2f", s))

# The lines of one cluster's terms: marker, id, description, then the
# p-value columns and the count, the description cut to fit `width`.
print_terms <- function(x, k, terms, width) {
  rows <- x$clusters[[k]]
  shown <- rows[seq_len(min(length(rows), terms))]
  t <- x$terms
  p_columns <- if (is.null(x$results)) c("pValue", if (any(!is.na(t$pAdjust))) "pAdjust")
               else paste0("pValue.", x$results)
  headers <- if (is.null(x$results)) c(pValue = "P-value", pAdjust = "Adjusted")[p_columns]
             else x$results
  numbers <- vapply(p_columns, function(column) {
    v <- t[[column]][shown]
    ifelse(is.na(v), "-", formatC(v, format = "e", digits = 1L))
  }, character(length(shown)))
  numbers <- matrix(numbers, nrow = length(shown))
  number_width <- pmax(nchar(headers), 7L)
  count <- format(c("Count", t$nGenes[shown]), justify = "right")
  ids <- format(c("Term", t$id[shown]))
  room <- max(10L, width - 4L - nchar(ids[1L]) - sum(number_width + 2L) - nchar(count[1L]) - 2L)
  desc <- c("", t$description[shown])
  long <- nchar(desc) > room
  desc[long] <- paste0(substr(desc[long], 1L, room - 3L), "...")
  desc <- formatC(desc, width = -room)
  cells <- rbind(headers, numbers)
  cells <- vapply(seq_len(ncol(cells)), function(j)
    formatC(cells[, j], width = number_width[j]), character(nrow(cells)))
  cells <- matrix(cells, nrow = length(shown) + 1L)
  marks <- c(" ", ifelse(shown == x$representative[k], "*", " "))
  lines <- paste0(" ", marks, " ", ids, " ", desc,
                  apply(cells, 1L, function(r) paste0("  ", r, collapse = "")),
                  "  ", count)
  cat(sub("[[:space:]]+$", "", lines), sep = "\n")
  if (length(rows) > length(shown)) {
    more <- length(rows) - length(shown)
    cat(sprintf("    ... and %d more %s\n", more, if (more == 1) "term" else "terms"))
  }
}
