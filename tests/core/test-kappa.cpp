// Kappa of a pair from its counts (kappa_finish.h), the one expression
// behind every cell and every link: against Cohen's kappa in its closed
// form, on hand-made tables, with its NA and undefined cells, and the
// branch-free column fill against the cell.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "core/kappa_finish.h"
#include "core/na_values.h"
#include "fixtures.h"

namespace {

using namespace velloria;

// The 2 x 2 table of two 0/1 vectors: a both present, b only the first,
// c only the second, d neither.
struct Table {
  std::int64_t a, b, c, d;
  std::int64_t n() const { return a + b + c + d; }
};

double kappa_of(const Table& t) {
  const double n = static_cast<double>(t.n());
  return kappa_from_counts(static_cast<double>(t.a), static_cast<double>(t.d),
                           static_cast<double>(t.a + t.b), static_cast<double>(t.a + t.c),
                           static_cast<double>(t.c + t.d), static_cast<double>(t.b + t.d), n, n * n);
}

// Cohen's kappa as 2 (ad - bc) / ((a + b)(b + d) + (a + c)(c + d)), in
// long double.
long double closed_form(const Table& t) {
  const long double num = 2.0L * (static_cast<long double>(t.a) * t.d - static_cast<long double>(t.b) * t.c);
  const long double den = static_cast<long double>(t.a + t.b) * (t.b + t.d) +
                          static_cast<long double>(t.a + t.c) * (t.c + t.d);
  return num / den;
}

std::string table_text(const Table& t) {
  return "a " + std::to_string(t.a) + ", b " + std::to_string(t.b) + ", c " + std::to_string(t.c) +
         ", d " + std::to_string(t.d);
}

bool same_double(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

CORE_TEST("kappa of a pair from its counts is Cohen's kappa") {
  // by hand: full agreement, full disagreement, chance agreement, and
  // p_o = 0.7 against p_e = 0.5
  const struct {
    Table table;
    double kappa;
  } hand[] = {{{5, 0, 0, 5}, 1.0}, {{0, 5, 5, 0}, -1.0}, {{1, 1, 1, 1}, 0.0}, {{20, 5, 10, 15}, 0.4}};
  for (const auto& h : hand) {
    CHECK(std::fabs(kappa_of(h.table) - h.kappa) < 1e-15, table_text(h.table));
  }
  // every table of up to 12 items: the closed form, or undefined (NaN)
  // where both vectors are constant
  for (std::int64_t a = 0; a <= 12; ++a) {
    for (std::int64_t b = 0; a + b <= 12; ++b) {
      for (std::int64_t c = 0; a + b + c <= 12; ++c) {
        for (std::int64_t d = 0; a + b + c + d <= 12; ++d) {
          const Table t{a, b, c, d};
          if (t.n() == 0) continue;
          const long double expected = closed_form(t);
          const double kappa = kappa_of(t);
          if (std::isnan(static_cast<double>(expected))) {
            CHECK(std::isnan(kappa), table_text(t));
          } else {
            CHECK(std::fabs(static_cast<long double>(kappa) - expected) < 1e-14L, table_text(t));
          }
        }
      }
    }
  }
}

CORE_TEST("a kappa cell is NA below minOverlap and 1 where kappa is undefined") {
  const auto cell_of = [](const Table& t, int min_overlap) {
    const KappaCell cell(t.n(), min_overlap);
    return cell(static_cast<double>(t.a), static_cast<double>(t.d), static_cast<double>(t.a + t.b),
                static_cast<double>(t.a + t.c), static_cast<double>(t.c + t.d),
                static_cast<double>(t.b + t.d));
  };
  const Table two_shared{2, 3, 1, 6};
  CHECK(is_na_real(cell_of(two_shared, 3)));
  CHECK(same_double(cell_of(two_shared, 2), kappa_of(two_shared)));
  for (const int min_overlap : {0, -4}) {
    CHECK(same_double(cell_of(Table{0, 3, 4, 5}, min_overlap), kappa_of(Table{0, 3, 4, 5})),
          "minOverlap " + std::to_string(min_overlap));
  }
  // two empty vectors, two full ones: undefined, 1; NA wins over undefined
  CHECK(cell_of(Table{0, 0, 0, 7}, 0) == 1.0);
  CHECK(cell_of(Table{7, 0, 0, 0}, 0) == 1.0);
  CHECK(is_na_real(cell_of(Table{0, 0, 0, 7}, 1)));
}

CORE_TEST("the column fill gives every cell's value, to the bit, and clears the counts") {
  core_tests::Draws draws(5);
  for (const int min_overlap : {0, 2}) {
    const std::int64_t n = 30;
    const std::int64_t k = 40;
    // sizes from 0 to n, so that empty and full vectors (undefined cells)
    // come up; shared counts possible for each pair with vector x
    std::vector<double> r(k), z(k);
    for (std::int64_t y = 0; y < k; ++y) {
      r[static_cast<std::size_t>(y)] = static_cast<double>(y % 5 == 0 ? (y % 10 == 0 ? 0 : n) : draws.below(n + 1));
      z[static_cast<std::size_t>(y)] = static_cast<double>(n) - r[static_cast<std::size_t>(y)];
    }
    for (const double r_x : {0.0, 12.0, static_cast<double>(n)}) {
      std::vector<std::uint32_t> shared(k);
      for (std::int64_t y = 0; y < k; ++y) {
        const double most = std::min(r_x, r[static_cast<std::size_t>(y)]);
        const double least = std::max(0.0, r_x + r[static_cast<std::size_t>(y)] - static_cast<double>(n));
        shared[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(
            least + static_cast<double>(draws.below(static_cast<std::int64_t>(most - least) + 1)));
      }
      const std::vector<std::uint32_t> counts = shared;
      const KappaCell cell(n, min_overlap);
      const double z_x = static_cast<double>(n) - r_x;
      std::vector<double> column(k, -7.0);
      const std::int64_t first = 3;
      cell.fill_column(first, k, shared.data(), r.data(), z.data(), r_x, z_x, column.data());
      for (std::int64_t y = 0; y < k; ++y) {
        const std::string info = "minOverlap " + std::to_string(min_overlap) + ", r_x " +
                                 std::to_string(r_x) + ", y " + std::to_string(y);
        if (y < first) {
          CHECK(column[static_cast<std::size_t>(y)] == -7.0 && shared[static_cast<std::size_t>(y)] == counts[static_cast<std::size_t>(y)], info);
          continue;
        }
        const double a = static_cast<double>(counts[static_cast<std::size_t>(y)]);
        const double expected = cell(a, static_cast<double>(n) - r_x - r[static_cast<std::size_t>(y)] + a, r_x,
                                     r[static_cast<std::size_t>(y)], z_x, z[static_cast<std::size_t>(y)]);
        CHECK(same_double(column[static_cast<std::size_t>(y)], expected), info);
        CHECK(shared[static_cast<std::size_t>(y)] == 0, info);
      }
    }
  }
}
