# The set similarities that the compiled code computes, in the order of its
# list of measures (src/core/similarity_measures.h): the measures of
# measure_table (check_args.R) but kappa, which has kernels of its own. A
# test holds the two lists to each other.
compiled_similarity_measures <- function() .Call(`_velloria_similarityMeasures`)
