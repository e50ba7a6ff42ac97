// Shared by the clustering's routines: the extent of a square kappa matrix.
#ifndef VELLORIA_R_CLUSTERING_H
#define VELLORIA_R_CLUSTERING_H

#include <Rcpp.h>

namespace velloria {

// The row (= column) count of `kappa_matrix`, read from both extents of its
// "dim"; refused with the clustering's messages when it is not square.
int square_extent(SEXP kappa_matrix);

}  // namespace velloria

#endif
