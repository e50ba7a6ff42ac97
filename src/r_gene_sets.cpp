// R glue of gene-set collections: reading a collection in compressed form,
// and building one from (set, gene) pairs or from a list of gene vectors
// (genes numbered by interning their strings).
#include "r_gene_sets.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "r_conversions.h"
#include "r_routines.h"

namespace velloria {

RSets as_sets(SEXP x, const char* argument) {
  if (TYPEOF(x) != VECSXP || Rf_xlength(x) < 3 ||
      TYPEOF(VECTOR_ELT(x, 0)) != INTSXP || TYPEOF(VECTOR_ELT(x, 1)) != INTSXP ||
      Rf_xlength(VECTOR_ELT(x, 0)) < 1) {
    throw Rcpp::not_compatible(
        "%s must be a collection of compressed sets: a list of integer "
        "offsets, integer members and the number of genes.", argument);
  }
  const int n_genes = as_int_scalar(VECTOR_ELT(x, 2));
  if (n_genes < 0) {
    throw Rcpp::not_compatible("%s must have a number of genes >= 0.", argument);
  }
  const SEXP p = VECTOR_ELT(x, 0);
  const SEXP i = VECTOR_ELT(x, 1);
  RSets sets;
  const int* offsets = integers_of(p);
  sets.starts.assign(offsets, offsets + Rf_xlength(p));
  sets.view = CompressedSetsView{sets.starts.data(), integers_of(i),
                                 Rf_xlength(p) - 1, n_genes};
  std::string problem = compressed_sets_problem(sets.view);
  if (problem.empty() && sets.view.total() != Rf_xlength(i)) {
    problem = "the last offset is not the number of members";
  }
  if (!problem.empty()) {
    throw Rcpp::not_compatible("%s is not a collection of compressed sets: %s.",
                               argument, problem.c_str());
  }
  if (Rf_xlength(x) >= 5) {
    sets.names = VECTOR_ELT(x, 3);
    sets.named = as_flag(VECTOR_ELT(x, 4));
  }
  return sets;
}

LinkSearch as_link_search(SEXP x) {
  if (TYPEOF(x) == STRSXP && Rf_xlength(x) == 1 && STRING_ELT(x, 0) != NA_STRING) {
    const std::string how = CHAR(STRING_ELT(x, 0));
    if (how == "auto") return LinkSearch::automatic;
    if (how == "scan") return LinkSearch::scan;
    if (how == "prefix") return LinkSearch::prefix;
  }
  throw Rcpp::not_compatible("search must be \"auto\", \"scan\" or \"prefix\".");
}

RLinkBlock as_link_block(SEXP rows, SEXP cols, SEXP rowOffset, SEXP colOffset) {
  RLinkBlock block;
  block.col_offset = as_count(colOffset, "col_offset");
  block.row_offset = as_count(rowOffset, "row_offset");
  block.diagonal = Rf_isNull(cols);
  if (!block.diagonal) block.cols = as_sets(cols, "cols");
  block.rows = as_sets(rows, "rows");
  const std::int64_t row_end = block.row_offset + block.rows.view.n_sets;
  if (!block.diagonal && (block.cols.view.universe != block.rows.view.universe ||
                          block.col_offset < row_end)) {
    throw Rcpp::not_compatible(
        "cols must have the genes of rows and be numbered after them.");
  }
  if ((block.diagonal ? row_end : block.col_offset + block.cols.view.n_sets) > 2147483647LL) {
    throw Rcpp::not_compatible("set numbers must stay below 2^31.");
  }
  return block;
}

SEXP links_as_list(const SetLinks& links, const char* value_name) {
  return Rcpp::unwindProtect([&links, value_name] {
    SEXP list = PROTECT(Rf_allocVector(VECSXP, 4));
    SET_VECTOR_ELT(list, 0, r_integer_vector(links.from, 1));
    SET_VECTOR_ELT(list, 1, r_integer_vector(links.to, 1));
    SET_VECTOR_ELT(list, 2, r_double_vector(links.value));
    SET_VECTOR_ELT(list, 3, r_integer_vector(links.overlap));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
    SET_STRING_ELT(names, 0, Rf_mkChar("from"));
    SET_STRING_ELT(names, 1, Rf_mkChar("to"));
    SET_STRING_ELT(names, 2, Rf_mkChar(value_name));
    SET_STRING_ELT(names, 3, Rf_mkChar("overlap"));
    Rf_setAttrib(list, R_NamesSymbol, names);
    UNPROTECT(2);
    return list;
  });
}

namespace {

// Numbers for strings, by the address of R's cached string (CHARSXP).  Two
// cached strings of the same encoding are equal exactly when they are the
// same object; strings that could be equal across encodings (non-ASCII
// strings marked differently) make `mixed()` true, and the caller then
// leaves the matching to R.
class StringNumbers {
public:
  // The number of `x`, a new one (the count so far) when `add` and `x` is
  // new, or -1.
  std::int32_t number(SEXP x, bool add) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t at = slot_of(x);
    if (slots_[at].key == x) return slots_[at].value;
    note_encoding(x);
    if (!add) return -1;
    slots_[at] = Slot{x, static_cast<std::int32_t>(count_)};
    keys_.push_back(x);
    return static_cast<std::int32_t>(count_++);
  }
  std::int64_t count() const { return static_cast<std::int64_t>(count_); }
  // The strings numbered so far, in the order of their numbers (the caller
  // keeps the vectors they come from alive).
  const std::vector<SEXP>& keys() const { return keys_; }
  bool mixed() const { return mixed_; }

private:
  std::vector<SEXP> keys_;
  struct Slot {
    SEXP key = nullptr;
    std::int32_t value = 0;
  };

  std::size_t slot_of(SEXP x) const {
    std::uintptr_t h = reinterpret_cast<std::uintptr_t>(x);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ULL;
    std::size_t at = static_cast<std::size_t>(h >> 20) & (slots_.size() - 1);
    while (slots_[at].key != nullptr && slots_[at].key != x) at = (at + 1) & (slots_.size() - 1);
    return at;
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.key != nullptr) slots_[slot_of(slot.key)] = slot;
    }
  }

  void note_encoding(SEXP x) {
    const char* text = CHAR(x);
    const std::size_t length = std::strlen(text);
    bool ascii = true;
    for (std::size_t c = 0; c < length && ascii; ++c) ascii = static_cast<unsigned char>(text[c]) < 128;
    if (ascii) return;
    const int encoding = static_cast<int>(Rf_getCharCE(x));
    if (encoding_ < 0) encoding_ = encoding;
    if (encoding != encoding_) mixed_ = true;
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  int encoding_ = -1;
  bool mixed_ = false;
};

// list(p, i), with n_genes appended when `n_genes` >= 0.
SEXP compressed_list(const std::vector<std::int64_t>& starts,
                     const std::vector<std::int32_t>& members, int n_genes,
                     const std::vector<SEXP>* gene_names = nullptr) {
  return Rcpp::unwindProtect([&] {
    const int length = gene_names != nullptr ? 4 : n_genes >= 0 ? 3 : 2;
    SEXP list = PROTECT(Rf_allocVector(VECSXP, length));
    SEXP p = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(starts.size()));
    SET_VECTOR_ELT(list, 0, p);
    std::copy(starts.begin(), starts.end(), INTEGER(p));
    SEXP i = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(members.size()));
    SET_VECTOR_ELT(list, 1, i);
    std::copy(members.begin(), members.end(), INTEGER(i));
    if (n_genes >= 0) SET_VECTOR_ELT(list, 2, Rf_ScalarInteger(n_genes));
    if (gene_names != nullptr) {
      SEXP names = Rf_allocVector(STRSXP, static_cast<R_xlen_t>(gene_names->size()));
      SET_VECTOR_ELT(list, 3, names);
      for (std::size_t g = 0; g < gene_names->size(); ++g) {
        SET_STRING_ELT(names, static_cast<R_xlen_t>(g), (*gene_names)[g]);
      }
    }
    UNPROTECT(1);
    return list;
  });
}

SEXP not_handled() {
  return Rcpp::unwindProtect([] { return Rf_ScalarLogical(FALSE); });
}

}  // namespace

}  // namespace velloria

// (set, gene) pairs, both 1-based, to list(p, i).
extern "C" SEXP _velloria_compressPairs(SEXP set, SEXP gene, SEXP nSets,
                                        SEXP nGenes) {
  return velloria::internal_entry([&]() -> SEXP {
    const int n_genes = velloria::as_count(nGenes, "n_genes");
    const int n_sets = velloria::as_count(nSets, "n_sets");
    const Rcpp::IntegerVector genes = velloria::as_integer_vector(gene);
    const Rcpp::IntegerVector sets = velloria::as_integer_vector(set);
    if (genes.size() != sets.size()) {
      throw Rcpp::not_compatible("set and gene must have the same length.");
    }
    const std::vector<std::int32_t> set_numbers =
        velloria::zero_based(velloria::integers_of(sets), sets.size(), n_sets);
    const std::vector<std::int32_t> gene_numbers =
        velloria::zero_based(velloria::integers_of(genes), genes.size(), n_genes);
    const auto outside = [](const std::vector<std::int32_t>& numbers) {
      return std::find(numbers.begin(), numbers.end(), -1) != numbers.end();
    };
    if (outside(set_numbers) || outside(gene_numbers)) {
      throw Rcpp::not_compatible("set and gene must be numbers from 1 to n_sets and n_genes.");
    }
    velloria::RCallControl control;
    const velloria::CompressedSets compressed = velloria::with_interrupts([&] {
      return velloria::compress_pairs(set_numbers.data(), gene_numbers.data(),
                                      sets.size(), n_sets, n_genes,
                                      velloria::Execution(control, 1));
    });
    return velloria::compressed_list(compressed.starts, compressed.members, -1);
  });
}

// A list of character vectors (or NULL), with a universe (a character
// vector without NA or repeats) or NULL, to list(p, i, n_genes), and the
// genes' names as a fourth element when there is no universe: what
// compressPairs gives from the list's (set, gene) pairs, NA genes and genes
// outside the universe dropped, the genes numbered in order of first
// appearance.  FALSE when the list holds anything else or strings that only
// R can match; the caller then takes the general route.
extern "C" SEXP _velloria_compressList(SEXP sets, SEXP universe) {
  return velloria::internal_entry([&]() -> SEXP {
    if (TYPEOF(sets) != VECSXP || (!Rf_isNull(universe) && TYPEOF(universe) != STRSXP)) {
      throw Rcpp::not_compatible("Expecting a list of gene vectors and a character universe.");
    }
    const R_xlen_t n_sets = Rf_xlength(sets);
    std::int64_t total = 0;
    for (R_xlen_t s = 0; s < n_sets; ++s) {
      const SEXP genes = VECTOR_ELT(sets, s);
      if (Rf_isNull(genes)) continue;
      if (TYPEOF(genes) != STRSXP || !Rf_isNull(Rf_getAttrib(genes, R_DimSymbol))) {
        return velloria::not_handled();
      }
      total += Rf_xlength(genes);
    }
    velloria::StringNumbers numbers;
    const bool fixed = !Rf_isNull(universe);
    if (fixed) {
      for (R_xlen_t g = 0; g < Rf_xlength(universe); ++g) {
        numbers.number(STRING_ELT(universe, g), true);
      }
    }
    std::vector<std::int64_t> starts(static_cast<std::size_t>(n_sets) + 1, 0);
    std::vector<std::int32_t> members;
    members.reserve(static_cast<std::size_t>(total));
    for (R_xlen_t s = 0; s < n_sets; ++s) {
      const SEXP genes = VECTOR_ELT(sets, s);
      const std::size_t first = members.size();
      const R_xlen_t length = Rf_isNull(genes) ? 0 : Rf_xlength(genes);
      for (R_xlen_t g = 0; g < length; ++g) {
        const SEXP gene = STRING_ELT(genes, g);
        if (gene == NA_STRING) continue;
        const std::int32_t number = numbers.number(gene, !fixed);
        if (number >= 0) members.push_back(number);
      }
      std::sort(members.begin() + first, members.end());
      members.erase(std::unique(members.begin() + first, members.end()), members.end());
      starts[static_cast<std::size_t>(s) + 1] = static_cast<std::int64_t>(members.size());
    }
    if (numbers.mixed()) return velloria::not_handled();
    // without a universe the genes' names come back too, in number order
    return velloria::compressed_list(starts, members, static_cast<int>(numbers.count()),
                                     fixed ? nullptr : &numbers.keys());
  });
}
