// The package's registered .Call routines, each declared once, here.
//
// Every row is X(name, (parameters)): the routine is `_velloria_<name>`,
// every parameter is an R object, and the parameter names are the argument
// names of the R calls.  From this list come the routines' declarations,
// the table registered with R (in this order, the argument count taken from
// the declaration) and the package's registration test, which reads this
// file.  The six public routines stand first, in their fixed order; the
// package's internal routines follow.  Adding a routine: a row here and its
// definition in the glue file of its family (src/README.md).
//
// This file is read by the package's own build and tests; it is not an
// interface for other packages.
#ifndef VELLORIA_ROUTINES_H
#define VELLORIA_ROUTINES_H

#define VELLORIA_ROUTINES(X)                                                   \
  /* public */                                                                 \
  X(cossimVec, (SEXP x, SEXP y, SEXP skipNA))                                  \
  X(davidClustering_kappa, (SEXP kappaMatrix, SEXP kappaThreshold,             \
                            SEXP minSeedSize, SEXP mergeThreshold,             \
                            SEXP mergeRule))                                   \
  X(empval, (SEXP stats, SEXP nullSample))                                     \
  X(colKappa, (SEXP x, SEXP minOverlap))                                       \
  X(colKappaSimp, (SEXP x, SEXP minOverlap))                                   \
  X(rowKappa, (SEXP x, SEXP minOverlap))                                       \
  /* internal: the clustering stages one at a time */                          \
  X(dc_kappaRowSeeds, (SEXP kappaMatrix, SEXP kappaThreshold,                  \
                       SEXP minSeedSize))                                      \
  X(dc_uniqueSeeds, (SEXP seeds))                                              \
  X(dc_mergeSeeds, (SEXP seeds, SEXP mergeThreshold, SEXP mergeRule))          \
  /* internal: kappa on threads, with progress */                              \
  X(kappaMatrix, (SEXP x, SEXP minOverlap, SEXP byRows, SEXP threads,          \
                  SEXP progress))                                              \
  X(simpleKappaMatrix, (SEXP x, SEXP minOverlap, SEXP threads,                 \
                        SEXP progress))                                        \
  X(setKappa, (SEXP sets, SEXP minOverlap, SEXP threads, SEXP progress))       \
  X(kappaLinks, (SEXP rows, SEXP cols, SEXP rowOffset, SEXP colOffset,         \
                 SEXP kappaThreshold, SEXP minOverlap, SEXP search,            \
                 SEXP threads, SEXP progress))                                 \
  /* internal: EnrichmentMap's set similarities: the names of the measures */  \
  /* (their list's), then the matrix and the links on threads, with progress */ \
  X(similarityMeasures, ())                                                    \
  X(setSimilarity, (SEXP sets, SEXP measure, SEXP combinedK, SEXP minOverlap,  \
                    SEXP threads, SEXP progress))                              \
  X(similarityLinks, (SEXP rows, SEXP cols, SEXP rowOffset, SEXP colOffset,    \
                      SEXP measure, SEXP cutoff, SEXP combinedK,               \
                      SEXP minOverlap, SEXP threads, SEXP progress))           \
  /* internal: the clustering on threads, with progress */                     \
  X(clusterKappa, (SEXP kappaMatrix, SEXP kappaThreshold, SEXP minSeedSize,    \
                   SEXP mergeThreshold, SEXP mergeRule, SEXP seedRule,         \
                   SEXP threads, SEXP progress))                               \
  X(clusterSets, (SEXP sets, SEXP kappaThreshold, SEXP minOverlap,             \
                  SEXP minSeedSize, SEXP mergeThreshold, SEXP mergeRule,       \
                  SEXP seedRule, SEXP search, SEXP threads, SEXP progress))    \
  X(clusterLinks, (SEXP nItems, SEXP from, SEXP to, SEXP minSeedSize,          \
                   SEXP mergeThreshold, SEXP mergeRule, SEXP seedRule,         \
                   SEXP threads, SEXP progress))                               \
  /* internal: gene sets in compressed form */                                 \
  X(compressPairs, (SEXP set, SEXP gene, SEXP nSets, SEXP nGenes))             \
  X(compressList, (SEXP sets, SEXP universe))                                  \
  /* internal: average-linkage trees and their flat clusters */                \
  X(averageLinkage, (SEXP distances, SEXP nItems, SEXP height, SEXP progress)) \
  X(agreementClusters, (SEXP sets, SEXP measure, SEXP combinedK,              \
                        SEXP threshold, SEXP threads, SEXP progress))          \
  /* internal: gzip files read whole and checked */                            \
  X(inflateGzip, (SEXP bytes))                                                 \
  /* internal: ontologies and the semantic similarities of their terms */      \
  X(ontologyCycle, (SEXP parentStart, SEXP parents))                           \
  X(ontologyCounts, (SEXP parentStart, SEXP parents, SEXP rowTerms,            \
                     SEXP rowGenes, SEXP nGenes, SEXP byGene))                 \
  X(semanticMatrix, (SEXP parentStart, SEXP parents, SEXP relations,           \
                     SEXP terms, SEXP measure, SEXP ic, SEXP maxIc,            \
                     SEXP weights, SEXP edgeOrder, SEXP names, SEXP threads,   \
                     SEXP progress))                                           \
  X(semanticLinks, (SEXP parentStart, SEXP parents, SEXP relations,            \
                    SEXP terms, SEXP measure, SEXP ic, SEXP maxIc,             \
                    SEXP weights, SEXP edgeOrder, SEXP cutoff, SEXP threads,   \
                    SEXP progress))

#endif
