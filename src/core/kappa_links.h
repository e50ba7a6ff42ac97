// The pairs of sets whose kappa reaches a threshold, found from the members
// they share rather than from the whole kappa matrix.
//
// With r and z the sizes of two sets and of their complements in a universe
// of n, and a their shared members, kappa = 2 (a n - r_i r_j) /
// (r_i z_j + r_j z_i).  So:
// - for a positive threshold two sets that share no member never link
//   (their kappa is at most 0): each set meets its candidate partners
//   through the index of the sets holding each of its members, and the work
//   is the number of pairs of memberships that share a member;
// - kappa cannot exceed its value at a = min(r_i, r_j), which falls as the
//   sizes move apart: a set of 10 genes among 20,000 reaches 0.35 only with
//   sets of at most 47 genes.  The index lists the sets by size, and each
//   set scans only the window of sizes that can reach the threshold, which
//   spares the many pairs of a small set with the large sets holding its
//   genes.
// Two exceptions are handled explicitly: two sets without any member have
// kappa 1 (undefined, as the dense matrix has it), and thresholds so small
// that rounding could lift a disjoint pair's kappa to them (<= 32 units of
// rounding times n, which includes every threshold <= 0) look at every
// pair.  The traversal is link_search.h's: the scan, or the prefix filter
// on large collections (a pair linking at threshold t shares at least
// t (r_i + r_j) / 2 + (1 - t) r_i r_j / n members).  A linked pair's kappa is the very double of the dense route: the
// same expression (kappa_finish.h) on the same counts, and the pruning
// keeps a margin far above that expression's rounding.  Memory grows with
// the links.  Nothing here knows about R.
#ifndef VELLORIA_CORE_KAPPA_LINKS_H
#define VELLORIA_CORE_KAPPA_LINKS_H

#include <cstdint>

#include "compressed_sets.h"
#include "link_search.h"
#include "task_runner.h"

namespace velloria {

// Linked pairs with their kappa as `value` (link_search.h).
using KappaLinks = SetLinks;

struct LinkQuery {
  double threshold;   // kappa >= threshold links; NaN links nothing
  int min_overlap;    // below a positive min_overlap a pair's kappa is NA
  bool keep_values;   // fill kappa and overlap, or only the pairs
  LinkSearch search = LinkSearch::automatic;  // see link_search.h
};

// The linked pairs among the sets `rows`, numbered from `row_offset`: a
// block of the whole collection's pairs on the diagonal.
KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset, const LinkQuery& query,
                            const Execution& exec);

// The linked pairs between the sets `rows`, numbered from `row_offset`, and
// the sets `cols`, numbered from `col_offset` >= row_offset + rows.n_sets,
// over the same universe: a block of the whole collection's pairs off the
// diagonal.
KappaLinks find_kappa_links(const CompressedSetsView& rows,
                            std::int64_t row_offset,
                            const CompressedSetsView& cols,
                            std::int64_t col_offset, const LinkQuery& query,
                            const Execution& exec);

}  // namespace velloria

#endif
