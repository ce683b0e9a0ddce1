// Tests of the cut row prefix sums of the window filters against values
// computed independently from the kernel rule, and against their statistics.
#include "features/gabor_window/gabor_window_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ocr {
namespace {

constexpr GaborPart kEven = GaborPart::kEven;
constexpr GaborPart kOdd = GaborPart::kOdd;

// Boundary c stands before column c, so the value covers kernel columns 0 to c - 1: boundary 0 is
// the empty sum and boundary 33 the whole row.
int32_t s(int filter, GaborPart part, int row, int boundary) {
  return GaborWindowTables::instance().at(row, boundary, filter, part);
}

TEST(GaborWindowTablesTest, MatchesTheIndependentCheckValue) {
  // FNV-1a over the values in the order filter, part, row, boundary.
  uint64_t h = 1469598103934665603ull;
  // The hash depends on the order of the values, so changing the nesting of these loops changes
  // the result even when the table is right. It takes in 12 * 2 * 33 * 34 = 26,928 values.
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    for (GaborPart part : {kEven, kOdd}) {
      for (int row = 0; row < kGaborWindowSide; ++row) {
        for (int c = 0; c < kGaborWindowBoundaries; ++c) {
          // The cast to 32 bits keeps a negative value from being sign-extended into the upper
          // half of the hash.
          h ^= static_cast<uint32_t>(s(k, part, row, c));
          h *= 1099511628211ull;
        }
      }
    }
  }
  EXPECT_EQ(h, 0x723e2ec600c92e31ull);
}

TEST(GaborWindowTablesTest, FilterBankIsTwoWavelengthsOfSixAccumulatedAngles) {
  const double angles[6] = {0.0,      0.5235983333333333, 1.0471966666666666,
                            1.570795, 2.094393333333333,  2.6179916666666663};
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    const GaborWindowFilter& f = GaborWindowTables::filter(k);
    EXPECT_EQ(f.wavelength, k < 6 ? 22 : 11) << k;
    // Compared exactly, unlike the angle below, which is allowed the few units in the last place
    // of EXPECT_DOUBLE_EQ because the list holds decimal literals.
    EXPECT_EQ(f.frequency, k < 6 ? 1.0 / 22 : 1.0 / 11) << k;
    EXPECT_DOUBLE_EQ(f.angle, angles[k % 6]) << k;
  }
  // A running sum of 3.14159 / 6, not a product: the fourth angle is not
  // 3 * (3.14159 / 6) rounded once.
  EXPECT_EQ(GaborWindowTables::filter(3).angle, 3.14159 / 6 + 3.14159 / 6 + 3.14159 / 6);
  // Both wavelengths must use the identical accumulated angle, to the last bit.
  EXPECT_EQ(GaborWindowTables::filter(3).angle, GaborWindowTables::filter(9).angle);
}

struct Position {
  int row, boundary;
  int32_t value;
};

// The window total adds stored values while the kernel sum adds raw ones; they part where row
// totals of magnitude 1 to 30 were cut. For filter 9 even they are 346 and 686. The stored values
// number 33 * 34 = 1,122, one more per row than the kernel's columns.
struct PartStatistics {
  int filter;
  GaborPart part;
  int32_t centre_row_total;  // S'(16, 33)
  int32_t window_total;      // sum over the rows of S'(r, 33)
  int32_t kernel_sum;        // sum of the 1,089 raw kernel values
  int nonzero;               // nonzero among the 1,122 stored values
  int cut;                   // running sums of magnitude 1 to 30
  std::vector<Position> largest;  // every value of the largest magnitude
};

class PartStatisticsTest : public ::testing::TestWithParam<PartStatistics> {};

TEST_P(PartStatisticsTest, MatchesTheTabulatedFigures) {
  const PartStatistics& e = GetParam();
  const common::GaborKernel kernel = GaborWindowTables::kernel(e.filter, e.part);
  int32_t window_total = 0, kernel_sum = 0, largest = 0;
  int nonzero = 0, cut = 0;
  std::vector<Position> largest_at;
  for (int r = 0; r < kGaborWindowSide; ++r) {
    window_total += s(e.filter, e.part, r, 33);
    int32_t running = 0;
    for (int c = 0; c < kGaborWindowBoundaries; ++c) {
      // The sum is rebuilt from the raw kernel and goes on through cut places: cutting affects the
      // stored value, not the sum carried to the next column.
      if (c > 0) running += kernel[r][c - 1];
      const int32_t v = s(e.filter, e.part, r, c);
      if (v != 0) ++nonzero;
      if (running != 0 && std::abs(running) < 31) ++cut;
      // A larger magnitude discards the earlier positions, and the equality test below then
      // records the new one. Zeros collected while the maximum is still 0 vanish at the first
      // nonzero value. The positions come out row by row, the order in which the expected lists
      // are written.
      if (std::abs(v) > largest) {
        largest = std::abs(v);
        largest_at.clear();
      }
      if (std::abs(v) == largest) largest_at.push_back({r, c, v});
    }
    for (int c = 0; c < kGaborWindowSide; ++c) kernel_sum += kernel[r][c];
  }
  EXPECT_EQ(s(e.filter, e.part, 16, 33), e.centre_row_total);
  EXPECT_EQ(window_total, e.window_total);
  EXPECT_EQ(kernel_sum, e.kernel_sum);
  EXPECT_EQ(nonzero, e.nonzero);
  EXPECT_EQ(cut, e.cut);
  // Asserted rather than expected, because the loop below indexes both lists by the same i.
  ASSERT_EQ(largest_at.size(), e.largest.size());
  for (size_t i = 0; i < largest_at.size(); ++i) {
    EXPECT_EQ(largest_at[i].row, e.largest[i].row);
    EXPECT_EQ(largest_at[i].boundary, e.largest[i].boundary);
    EXPECT_EQ(largest_at[i].value, e.largest[i].value);
  }
}

// The figures can be checked against each other. Filter 0 even has 989 nonzero and 96 cut values,
// which leaves 1122 - 989 - 96 = 37 sums that are truly 0, among them the 33 at boundary 0.
INSTANTIATE_TEST_SUITE_P(
    EveryFilterPart, PartStatisticsTest,
    ::testing::Values(
        PartStatistics{0, kEven, 4888, 5378, 5378, 989, 96, {{16, 33, 4888}}},
        PartStatistics{0, kOdd, 0, 0, 0, 920, 70, {{11, 33, 4024}, {21, 33, -4024}}},
        PartStatistics{1, kEven, 2810, 7994, 7994, 972, 110, {{16, 27, 2909}, {16, 28, 2909}}},
        PartStatistics{1, kOdd, 0, 0, 0, 986, 101, {{12, 23, 2455}}},
        PartStatistics{2, kEven, 690, 7994, 7994, 922, 163, {{18, 22, 1396}}},
        PartStatistics{2, kOdd, 0, 0, 0, 981, 105, {{14, 18, 1442}}},
        PartStatistics{3, kEven, 250, 5378, 5378, 962, 123, {{16, 22, 967}}},
        PartStatistics{3, kOdd, 0, 0, 0, 864, 192, {{16, 16, 1197}, {16, 17, 1197}}},
        PartStatistics{4, kEven, 690, 7994, 7994, 922, 163, {{14, 22, 1396}}},
        PartStatistics{4, kOdd, 0, 0, 0, 981, 105, {{18, 18, 1442}}},
        PartStatistics{5, kEven, 2810, 7994, 7994, 972, 110, {{16, 27, 2909}, {16, 28, 2909}}},
        PartStatistics{5, kOdd, 0, 0, 0, 986, 101, {{20, 23, 2455}}},
        PartStatistics{6, kEven, 4888, 684, 684, 991, 98, {{16, 33, 4888}}},
        PartStatistics{6, kOdd, 0, 0, 0, 920, 70, {{13, 33, 4539}, {19, 33, -4539}}},
        PartStatistics{7, kEven, 250, -126, -52, 908, 177, {{18, 19, 1177}}},
        PartStatistics{7, kOdd, 0, 0, 0, 946, 138, {{15, 18, 1211}}},
        PartStatistics{8, kEven, 70, 74, -52, 814, 269, {{17, 19, 548}}},
        PartStatistics{8, kOdd, 0, 0, 0, 806, 277, {{15, 17, 550}}},
        PartStatistics{9, kEven, 0, 346, 686, 798, 291, {{16, 19, 435}}},
        PartStatistics{9, kOdd, 0, 0, 0, 800, 252, {{16, 16, 493}, {16, 17, 493}}},
        PartStatistics{10, kEven, 70, 74, -52, 814, 269, {{15, 19, 548}}},
        PartStatistics{10, kOdd, 0, 0, 0, 806, 279, {{17, 17, 550}}},
        PartStatistics{11, kEven, 250, -130, -56, 908, 177, {{14, 19, 1177}}},
        PartStatistics{11, kOdd, 0, 0, 0, 946, 138, {{17, 18, 1211}}}));

TEST(GaborWindowTablesTest, CountsOverAllParts) {
  int nonzero = 0, nonzero_inside = 0, totals = 0, clipped = 0, cut = 0, cut_30 = 0, kept_31 = 0;
  int32_t largest = 0;
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    for (GaborPart part : {kEven, kOdd}) {
      const common::GaborKernel kernel = GaborWindowTables::kernel(k, part);
      for (int r = 0; r < kGaborWindowSide; ++r) {
        EXPECT_EQ(s(k, part, r, 0), 0);
        int32_t running = 0;
        for (int c = 0; c < kGaborWindowBoundaries; ++c) {
          if (c > 0) running += kernel[r][c - 1];
          const int32_t v = s(k, part, r, c);
          // A stored value is either the exact running sum or 0 in place of a small one. A small
          // sum left in the table would pass this line but raise the count of nonzero values
          // below.
          EXPECT_TRUE(v == running || (v == 0 && std::abs(running) < 31)) << k << " " << r << " " << c;
          if (v != 0) {
            ++nonzero;
            if (c <= 32) ++nonzero_inside;
            if (c == 33) ++totals;
            if (c == 26) ++clipped;
          }
          if (running != 0 && std::abs(running) < 31) ++cut;
          // Counts both sides of the threshold: sums of magnitude 30 are cut and those of 31 are
          // kept, so moving the limit by one changes the totals.
          if (std::abs(running) == 30) ++cut_30;
          if (std::abs(v) == 31) ++kept_31;
          largest = std::max(largest, std::abs(v));
        }
      }
    }
  }
  // Boundaries 1 to 32 and the row totals make up the whole: 21319 + 595 = 21914. The clipped
  // totals at boundary 26 are already part of the first number.
  EXPECT_EQ(nonzero, 21914);
  EXPECT_EQ(nonzero_inside, 21319);
  EXPECT_EQ(totals, 595);
  EXPECT_EQ(clipped, 718);
  EXPECT_EQ(cut, 3874);
  EXPECT_EQ(cut_30, 105);
  EXPECT_EQ(kept_31, 102);
  EXPECT_EQ(largest, 4888);
}

// Describes either one row over its 34 boundaries, where the boundary field is ignored, or, with
// row -1, one boundary over the 33 rows.
struct TellingRow {
  const char* name;
  int filter;
  GaborPart part;
  int row;  // -1: the column of row totals at `boundary`
  int boundary;
  std::vector<int32_t> values;
};

class TellingRowTest : public ::testing::TestWithParam<TellingRow> {};

TEST_P(TellingRowTest, HoldsTheListedValues) {
  const TellingRow& t = GetParam();
  std::vector<int32_t> actual;
  if (t.row >= 0) {
    for (int c = 0; c < kGaborWindowBoundaries; ++c) actual.push_back(s(t.filter, t.part, t.row, c));
  } else {
    for (int r = 0; r < kGaborWindowSide; ++r) actual.push_back(s(t.filter, t.part, r, t.boundary));
  }
  EXPECT_EQ(actual, t.values);
}

// The lists show the cut at work. Filter 0 even, row 0 stays at 0 up to boundary 14 and then
// starts at -33, since the sum kept growing while it was stored as 0. The filter 9 even totals add
// to 2 * (42 + 49 + 50 + 32) = 346, the window total listed for that part.
INSTANTIATE_TEST_SUITE_P(
    Listed, TellingRowTest,
    ::testing::Values(
        TellingRow{"filter0_even_row0", 0, kEven, 0, 0,
                   {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                    0,   0,   0,   -33, -37, -41, -45, -49, -53, -57, -61, -64,
                    -67, -70, -72, -74, -75, -76, -77, -78, -78, -78}},
        TellingRow{"filter0_even_row8", 0, kEven, 8, 0,
                   {0,     0,     0,     -51,   -78,   -111,  -149,  -194,  -248,
                    -310,  -379,  -455,  -536,  -623,  -716,  -814,  -915,  -1017,
                    -1118, -1216, -1309, -1396, -1477, -1553, -1622, -1684, -1738,
                    -1783, -1821, -1854, -1881, -1902, -1919, -1932}},
        TellingRow{"filter0_even_row16", 0, kEven, 16, 0,
                   {0,    33,   77,   132,  198,  282,  383,  499,  630,  786,  963,  1159,
                    1371, 1596, 1831, 2073, 2320, 2568, 2815, 3057, 3292, 3517, 3729, 3925,
                    4102, 4258, 4389, 4505, 4606, 4690, 4756, 4811, 4855, 4888}},
        TellingRow{"filter9_odd_row16", 9, kOdd, 16, 0,
                   {0,   0,    43,   97,   157, 202, 202,  140,  0,    -133, -267, -322,
                    -263, -93, 140,  360,  493, 493, 360,  140,  -93,  -263, -322, -267,
                    -133, 0,   140,  202,  202, 157, 97,   43,   0,    0}},
        TellingRow{"filter0_even_row_totals", 0, kEven, -1, 33,
                   {-78,  -336, -686,  -1081, -1524, -1913, -2155, -2166, -1932,
                    -1383, -515, 564,  1805,  2996,  3992,  4657,  4888,  4657,
                    3992, 2996, 1805,  564,   -515,  -1383, -1932, -2166, -2155,
                    -1913, -1524, -1081, -686, -336, -78}},
        TellingRow{"filter0_even_clipped_totals", 0, kEven, -1, 26,
                   {-72,  -305, -619,  -971, -1370, -1722, -1938, -1945, -1738,
                    -1245, -465, 509,  1623, 2692,  3586,  4182,  4389,  4182,
                    3586, 2692, 1623,  509,  -465,  -1245, -1738, -1945, -1938,
                    -1722, -1370, -971, -619, -305, -72}},
        TellingRow{"filter9_even_row_totals", 9, kEven, -1, 33,
                   {0, 0, 0, 0, 0, 0, 0, 0, 42, 49, 50, 32, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 32, 50, 49, 42, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<TellingRow>& info) { return info.param.name; });

// The 24 closing values of one row, even and odd of filters 0 to 11.
struct ClosingRow {
  int row;
  int boundary;
  std::vector<int32_t> values;
};

TEST(GaborWindowTablesTest, ClosingValuesOfTheCentreAndTopRows) {
  const ClosingRow rows[] = {
      {16, 33, {4888, 0, 2810, 0, 690, 0, 250, 0, 690, 0, 2810, 0,
                4888, 0, 250, 0, 70, 0, 0, 0, 70, 0, 250, 0}},
      {16, 26, {4389, 0, 2893, 473, 1134, 57, 655, -140, 1134, 57, 2893, 473,
                4389, 0, 655, -140, -227, -100, -220, 140, -227, -100, 655, -140}},
      {0, 33, {-78, -643, -256, -272, -66, 73, 41, 0, -66, -73, -256, 272,
               -620, 173, 0, 36, 0, 0, 0, 0, 0, 0, 0, -36}},
  };
  for (const ClosingRow& c : rows) {
    // The 24 values are stored side by side, even before odd for each filter, so filter k has its
    // parts at 2k and 2k + 1. Filter 6 even is at index 12, for example, with 4888 at (16, 33).
    const int32_t* parts = GaborWindowTables::instance().parts(c.row, c.boundary);
    EXPECT_EQ(std::vector<int32_t>(parts, parts + kGaborWindowParts), c.values)
        << c.row << ", " << c.boundary;
  }
}

TEST(GaborWindowTablesTest, NonzeroClosingTermsPerRow) {
  // For rows 0 to 16; rows 17 to 32 mirror them.
  const int totals[17] = {15, 15, 17, 15, 19, 15, 17, 15, 22, 22, 20, 20, 21, 19, 21, 19, 11};
  const int clipped[17] = {16, 17, 20, 22, 22, 20, 22, 22, 23, 22, 23, 24, 23, 24, 24, 24, 22};
  for (int r = 0; r < kGaborWindowSide; ++r) {
    // Folds the lower half onto the upper: row 32 uses entry 0 and row 17 entry 15, while row 16
    // is its own mirror.
    const int mirrored = r <= 16 ? r : 32 - r;
    int nonzero_totals = 0, nonzero_clipped = 0;
    for (int i = 0; i < kGaborWindowParts; ++i) {
      nonzero_totals += GaborWindowTables::instance().parts(r, 33)[i] != 0;
      nonzero_clipped += GaborWindowTables::instance().parts(r, 26)[i] != 0;
    }
    EXPECT_EQ(nonzero_totals, totals[mirrored]) << r;
    EXPECT_EQ(nonzero_clipped, clipped[mirrored]) << r;
  }
}

TEST(GaborWindowTablesTest, FirstValuesOfTheTopRow) {
  // Columns 0 to 4 of row 0 are all 0; the first nonzero ones are at 5.
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    for (GaborPart part : {kEven, kOdd}) {
      for (int c = 0; c < 5; ++c) EXPECT_EQ(s(k, part, 0, c), 0) << k << " " << c;
    }
  }
  EXPECT_EQ(s(0, kOdd, 0, 5), -37);
  EXPECT_EQ(s(1, kEven, 0, 5), 32);
  EXPECT_EQ(s(6, kEven, 0, 5), -35);
  EXPECT_EQ(s(6, kOdd, 0, 5), 0);
  const int32_t filter0_odd[] = {-50, -65, -83, -104, -127, -153};
  for (int c = 6; c <= 11; ++c) EXPECT_EQ(s(0, kOdd, 0, c), filter0_odd[c - 6]) << c;
  // A running sum that crosses zero within the row: filter 2, row 16.
  EXPECT_EQ(s(2, kEven, 16, 14), -231);
  // The sum before is -231 and the one after 221. A pixel in column 14 therefore weighs 231
  // instead of the raw 213, and one in column 15 weighs 221 instead of 239; a run over both still
  // adds 452.
  EXPECT_EQ(s(2, kEven, 16, 15), 0);  // -18, cut
  EXPECT_EQ(s(2, kEven, 16, 16), 221);
}

// The sign change of the odd part makes the totals of rows r and 32 - r opposite and that of row
// 16 zero, which is why the odd window totals and kernel sums in the statistics are 0.
TEST(GaborWindowTablesTest, KernelsAreSymmetricThroughTheCentre) {
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    const common::GaborKernel even = GaborWindowTables::kernel(k, kEven);
    const common::GaborKernel odd = GaborWindowTables::kernel(k, kOdd);
    EXPECT_EQ(even[16][16], 248);
    EXPECT_EQ(odd[16][16], 0);
    for (int r = 0; r < 33; ++r) {
      for (int c = 0; c < 33; ++c) {
        ASSERT_EQ(even[32 - r][32 - c], even[r][c]) << k;
        ASSERT_EQ(odd[32 - r][32 - c], -odd[r][c]) << k;
      }
    }
  }
}

TEST(GaborWindowTablesTest, WavelengthElevenIsNotTheTransposeOfItsOwnFilters) {
  // Filter 3 is filter 0 transposed at wavelength 22 but fails by 1 at two
  // entries of the even part at wavelength 11: a table derived by symmetry
  // from another filter is wrong there.
  auto transposed_mismatches = [](int from, int to, GaborPart part) {
    const common::GaborKernel a = GaborWindowTables::kernel(from, part);
    const common::GaborKernel b = GaborWindowTables::kernel(to, part);
    int mismatches = 0;
    for (int r = 0; r < 33; ++r) {
      // Reading a with its indices exchanged compares b with the transpose of a, and each
      // differing entry adds 1.
      for (int c = 0; c < 33; ++c) mismatches += b[r][c] != a[c][r];
    }
    return mismatches;
  };
  EXPECT_EQ(transposed_mismatches(0, 3, kEven), 0);
  EXPECT_EQ(transposed_mismatches(0, 3, kOdd), 0);
  // The kernel sums agree with this: 684 for filter 6 and 686 for filter 9, a gap of 2 from two
  // entries that differ by 1.
  EXPECT_EQ(transposed_mismatches(6, 9, kEven), 2);
  EXPECT_EQ(transposed_mismatches(6, 9, kOdd), 0);
}

TEST(GaborWindowTablesTest, LookupOutsideTheTableIsRefused) {
  const GaborWindowTables& t = GaborWindowTables::instance();
  // Each triple is row, boundary and filter, with one index just outside its range. Boundary 33 is
  // valid and 34 is not, whereas for rows 33 is already too large.
  const int cases[][3] = {{-1, 0, 0}, {33, 0, 0}, {0, -1, 0}, {0, 34, 0}, {0, 0, -1}, {0, 0, 12}};
  for (const auto& c : cases) {
    EXPECT_THROW(t.at(c[0], c[1], c[2], kEven), std::out_of_range);
  }
  EXPECT_THROW(t.at(0, 0, 0, static_cast<GaborPart>(2)), std::out_of_range);
  // The far corner is still accepted, and filter 11 odd is element 2 * 11 + 1 = 23, the last of
  // its group.
  EXPECT_EQ(t.at(32, 33, 11, kOdd), t.parts(32, 33)[23]);
}

}  // namespace
}  // namespace ocr
