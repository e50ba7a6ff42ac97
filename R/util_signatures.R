# The choices that the signatures write out, made from the tables that
# hold them: the measures (measure_table) and the clustering methods
# (annotation_methods()), so that a new record reaches every function that
# takes one, and usage, args() and the help list it. Applied here, in a
# file collated after both the functions and the tables.
setSimilarity <- with_choices(setSimilarity, "measure", similarity_measures)
similarityLinks <- with_choices(similarityLinks, "measure", similarity_measures)
annotationClusters <- with_choices(annotationClusters, "similarity", similarity_measures)
annotationClusters <- with_choices(annotationClusters, "method", names(annotation_methods()))
