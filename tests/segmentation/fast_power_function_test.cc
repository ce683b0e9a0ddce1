// fast_pow, the fast power function's evaluation, both file forms, the
// values refused at load, and the generator's table.
#include "segmentation/power/fast_power_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "tools/power_table/power_table.h"
#include "tools/resource_writer/resource_writer.h"
#include "tests/test_out_dir.h"

namespace {

using common::FastPowerFunction;
using common::fast_pow;

// Creates only this directory; calling it again when it exists does no harm. Subdirectories that
// tests append are not made here.
std::filesystem::path out_dir() {
  const auto dir = test_support::test_out_dir("segmentation_test_out/power");
  std::filesystem::create_directories(dir);
  return dir;
}

// The results are approximate but must match to the last bit. The whole part of the exponent is
// exact and the fraction is estimated: a fraction of 0 gives 0.9710 and not 1, whatever the base.
// So 3^2 comes out as 9 * 0.9710 = 8.739 and 2^10 as 1024 * 0.9710 = 994.31.
TEST(FastPow, MatchesTheWorkedValues) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {5.0, 0.0, 0.9710078239440918},    {1e-3, 0.0, 0.9710078239440918}, {3.0, 2.0, 8.739070415496826},
      {2.0, 10.0, 994.31201171875},      {2.0, 0.5, 1.4710073471069336},  {0.25, 0.5, 0.4927518367767334},
      {1.0, 0.5, 0.9855036735534668},    {0.5, 1.0 / 3.0, 0.8140048980712891},
  };
  for (const Case& c : cases) EXPECT_EQ(fast_pow(c.x, c.y), c.expected) << c.x << "^" << c.y;
}

TEST(FastPow, ZeroBaseGivesATinyFractionAndZeroForWholeParts) {
  const double tiny = fast_pow(0.0, 0.5);
  EXPECT_GT(tiny, 0.0);
  EXPECT_LT(tiny, 1e-150);
  // The whole part contributes a factor of exactly 0, which wipes out the tiny value of the
  // fraction.
  EXPECT_EQ(fast_pow(0.0, 1.5), 0.0);
}

TEST(FastPow, ExponentsOutsideTheDomainEndAndStayDefined) {
  // A negative exponent is the reciprocal of the positive one, bit for bit.
  EXPECT_EQ(fast_pow(200.0, -1.0), 1.0 / fast_pow(200.0, 1.0));
  // 2^3e9 overflows a double, so both sides are infinity. The next check gives 1 and not 0.9710,
  // so the estimate for the fraction plays no part at 2^31.
  EXPECT_EQ(fast_pow(2.0, 3e9), std::pow(2.0, 3e9));
  EXPECT_EQ(fast_pow(1.0, 2147483648.0), 1.0);
  EXPECT_TRUE(std::isnan(fast_pow(2.0, std::numeric_limits<double>::quiet_NaN())));
  // A negative base near zero pushes the fraction bits to the edge of int32;
  // the conversion stays defined (the sanitizer build checks it).
  EXPECT_FALSE(std::isinf(fast_pow(-1e-300, 0.999)));
}

// lastX 100, maxX 1000, every entry tells where it was read from.
FastPowerFunction marked_function() {
  // The first table needs one entry for each whole x from 0 to 100. The second has one entry per
  // 16 units of x up to 1000: 1000 / 16 cuts to 62, so the indices 0 to 62 make 63 entries.
  std::vector<double> first(101), second(63);
  for (size_t i = 0; i < first.size(); ++i) first[i] = 1000.0 + static_cast<double>(i);
  for (size_t k = 0; k < second.size(); ++k) second[k] = 2000.0 + static_cast<double>(k);
  FastPowerFunction f;
  f.assign(2.0, 3.0, 0.5, 1000.0, 100, first, second);
  return f;
}

// The table is chosen by the uncut x and the entry by the cut one. 100.0 still belongs to the
// first table, while 100.5 is beyond 100 and reads entry 100 / 16 = 6 of the second. Entries are
// returned as stored; only the computed part past 1000 multiplies by the factor 3.
TEST(FastPowerFunction, TablesAreReadByTruncatedX) {
  const FastPowerFunction f = marked_function();
  EXPECT_EQ(f(0.0), 1000.0);
  EXPECT_EQ(f(99.9), 1099.0);
  EXPECT_EQ(f(100.0), 1100.0);
  EXPECT_EQ(f(100.5), 2006.0);
  EXPECT_EQ(f(1000.0), 2062.0);
  EXPECT_EQ(f(1000.5), fast_pow(1000.5, 2.0) * 3.0);
}

// With lastX 0 only x = 0 reads the table; 0.5 already goes to the computed part, although it cuts
// to 0. That keeps the reciprocal away from a base of 0.
TEST(FastPowerFunction, NegativeExponentDividesAndZeroStillReadsTheTable) {
  FastPowerFunction f;
  f.assign(-1.0, 1.0, 0.0, 0.0, 0, {7.0}, {8.0});
  EXPECT_EQ(f(200.0), 0.0051492890960350155);
  EXPECT_EQ(f(0.0), 7.0);
  EXPECT_EQ(f(0.5), 1.0 / fast_pow(0.5, 1.0));
}

// NaN needs its own case because it is not less than 0, so a plain sign test would let it through
// to the table index.
TEST(FastPowerFunction, NegativeOrNanArgumentIsRefused) {
  const FastPowerFunction f = marked_function();
  EXPECT_THROW(f(-0.5), std::string);
  EXPECT_THROW(f(std::numeric_limits<double>::quiet_NaN()), std::string);
}

TEST(FastPowerFunction, ValuesEvaluationCouldNotServeAreRefused) {
  struct Case {
    const char* what;
    double y, max_x;
    int32_t last_x;
    size_t first, second;
  };
  // Each row breaks one rule. The tables need lastX + 1 = 101 and 1000 / 16 + 1 = 63 entries, the
  // exponent must lie strictly between -2^31 and 2^31, and 1e300 would ask for more entries than
  // can exist.
  const Case cases[] = {
      {"first table one short", -1, 1000, 100, 100, 63},
      {"second table one short", -1, 1000, 100, 101, 62},
      {"exponent at 2^31", 2147483648.0, 0, 0, 1, 1},
      {"exponent at -2^31", -2147483648.0, 0, 0, 1, 1},
      {"exponent not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0, 1, 1},
      {"bound no file can meet", -1, 1e300, 0, 1, 1},
  };
  for (const Case& c : cases) {
    FastPowerFunction f = marked_function();
    // assign() must check everything before it changes anything: after a refusal the function
    // still equals this copy.
    const FastPowerFunction before = f;
    EXPECT_THROW(f.assign(c.y, 1, 0, c.max_x, c.last_x, std::vector<double>(c.first), std::vector<double>(c.second)),
                 std::string)
        << c.what;
    EXPECT_EQ(f, before) << c.what;
  }
  // Bounds that serve nothing need no table at all.
  FastPowerFunction f;
  EXPECT_NO_THROW(f.assign(-1, 1, 0, -1, -1, {}, {}));
  // The first table already serves all x up to 100, so a second bound of 50 is never reached and
  // its table may be empty.
  EXPECT_NO_THROW(f.assign(-1, 1, 0, 50, 100, std::vector<double>(101), {}));
}

// How far F can rise over x: 1 where it never grows, else the largest ratio
// of a value to the least value at a smaller x, tables and computed part
// together; infinity where nothing bounds it.
TEST(FastPowerFunction, GreatestRise) {
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  // The computed part takes over just above x = 1 and falls from there, so its value at 1, about
  // 1.03, is the highest it gets. Against a least table value of 0.01 that is a rise of about 103.
  const double tail_at_1 = 1.0 / fast_pow(1.0, 1.0);
  struct Case {
    const char* what;
    double y, factor, max_x;
    int32_t last_x;
    std::vector<double> first, second;
    double rise;
  };
  // In {8, 4, 6, 2} the least value ahead of 6 is 4, so the rise is 6 / 4 = 1.5. The least value
  // carries over between tables: 3 at the start of the second stands against 2 at the end of the
  // first, again 1.5.
  const Case cases[] = {
      {"tables and tail falling", -1, 1, 31, 1, {4, 2}, {1, 0.5}, 1.0},
      {"equal neighbours", -1, 1, -1, 2, {4, 4, 4}, {}, 1.0},
      {"a step up in the first table", -1, 1, -1, 3, {8, 4, 6, 2}, {}, 1.5},
      {"the second table above the first", -1, 1, 31, 1, {4, 2}, {3, 1}, 1.5},
      {"the tail above the tables", -1, 1, -1, 1, {4, 0.01}, {}, tail_at_1 / 0.01},
      {"no tables", -1, 1, -1, -1, {}, {}, 1.0},
      {"a second bound above the first but below 0", -1, 1, -2, -5, {}, {}, 1.0},
      {"a value of 0", -1, 1, -1, 1, {4, 0}, {}, kUnbounded},
      {"a value not a number", -1, 1, -1, 1, {4, std::numeric_limits<double>::quiet_NaN()}, {}, kUnbounded},
      {"a growing tail", 1, 1, -1, 1, {4, 2}, {}, kUnbounded},
      {"a negative factor", -1, -1, -1, 1, {4, 2}, {}, kUnbounded},
  };
  for (const Case& c : cases) {
    FastPowerFunction f;
    f.assign(c.y, c.factor, 0.0, c.max_x, c.last_x, c.first, c.second);
    EXPECT_DOUBLE_EQ(f.greatest_rise(), c.rise) << c.what;
  }
  // The generator's table: each step of the second table holds F at its
  // middle, so where the computed part takes over F rises a little.
  const power_table::PowerTable t = power_table::make_inverse_table();
  FastPowerFunction generated;
  generated.assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation,
                   t.lastXInFirstArray, t.firstArray, t.secondArray);
  // The last bucket holds 1/262152, while just past 262144 the computed part gives nearly
  // 1/262144. The ratio is about 1.00003, which fits between the two bounds.
  EXPECT_GT(generated.greatest_rise(), 1.0);
  EXPECT_LT(generated.greatest_rise(), 1.0001);
}

// None of these files exists, so getting -15000 and not the missing-file code -15001 proves the
// order of the checks. The match is case-sensitive: BIN is refused.
TEST(FastPowerFunction, ExtensionIsCheckedBeforeTheFile) {
  for (const char* name : {"absent_table.BIN", "absent_table", "absent_table.xm"}) {
    const auto path = out_dir() / name;
    try {
      FastPowerFunction().load(path);
      FAIL() << name;
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), -15000) << name;
      EXPECT_EQ(e.message(), path.string() + " extention " + path.extension().string() +
                                 " is not supported, supported extensions are 'bin' and 'xml'");
    }
  }
}

TEST(FastPowerFunction, MissingFileIsReportedWithItsPath) {
  // The extension is accepted, so load() gets as far as opening the file. out_dir() does not
  // create the subdirectory.
  const auto path = out_dir() / "missing" / "fast_invert_x_power_y.bin";
  try {
    FastPowerFunction().load(path);
    FAIL();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15001);
    EXPECT_EQ(e.message(), "file : " + path.string() + " not found");
  }
}

TEST(FastPowerFunction, BinaryFileWithEmptyFirstTable) {
  resource_writer::BinaryWriter w;
  w.begin_object("fastPowerFunction", 7);
  w.write_double("y", -1);
  w.write_double("multiplicatorFactor", 2);
  w.write_double("errorPercentageTolerated", 0.25);
  w.write_double("maxXForFastComputation", 31);
  // A last x of -1 leaves the first table empty, so even x = 0 reads the second: 0 / 16 is entry 0
  // and 31 / 16 is entry 1. The factor 2 does not touch table values.
  w.write_int("lastXInFirstArray", -1);
  w.begin_vector("firstArray", 0);
  w.begin_vector("secondArray", 2);
  w.write_double("item", 5);
  w.write_double("item", 6);
  // The count at offset 44 ends at byte 48, where the two doubles of the second table begin.
  ASSERT_EQ(w.bytes().size(), 48u + 16u);  // the second count sits at offset 44
  const auto path = out_dir() / "empty_first.bin";
  w.save(path);
  FastPowerFunction f;
  f.load(path);
  EXPECT_TRUE(f.get_first_array().empty());
  EXPECT_EQ(f.get_second_array(), (std::vector<double>{5, 6}));
  EXPECT_EQ(f.get_error_percentage_tolerated(), 0.25);
  EXPECT_EQ(f(0.0), 5.0);
  EXPECT_EQ(f(31.0), 6.0);
}

TEST(FastPowerFunction, TruncatedAndMalformedFilesFail) {
  resource_writer::BinaryWriter w;
  power_table::PowerTable small;
  small.y = -1;
  small.lastXInFirstArray = 2;
  small.firstArray = {1, 1, 0.5};
  power_table::write_power_table(w, small);
  const std::string bytes = w.bytes();
  // The cuts range from an empty buffer to one that lacks only its last byte, so running out of
  // data has to be noticed wherever it happens.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{40}, bytes.size() - 1}) {
    common::FileReadBuffer buffer(bytes.data(), cut);
    FastPowerFunction f;
    EXPECT_THROW(f.load_from_buffer(buffer, common::ResourceForm::kBinary), std::string) << cut;
  }
  resource_writer::XmlWriter x;
  x.begin_object("fastPowerFunction", 0);
  x.leaf("y", "minus one");
  x.end_object("fastPowerFunction");
  common::FileReadBuffer text(x.bytes().data(), x.bytes().size());
  FastPowerFunction f;
  EXPECT_THROW(f.load_from_buffer(text, common::ResourceForm::kXml), std::string);
}

TEST(PowerTable, BothGeneratedFormsLoadToEqualFunctions) {
  const auto dir = out_dir() / "generated";
  const power_table::PowerTable table = power_table::make_inverse_table();
  power_table::write_power_table_files(dir, table);
  FastPowerFunction binary, xml;
  binary.load(dir / "fast_invert_x_power_y.bin");
  xml.load(dir / "fast_invert_x_power_y.xml");
  // Equality is exact, so the XML text must carry enough digits to give back each double
  // unchanged. The checks below compare with the source table, since both forms could otherwise
  // agree on the same wrong value.
  EXPECT_EQ(binary, xml);
  EXPECT_EQ(binary.get_y(), table.y);
  EXPECT_EQ(binary.get_multiplicator_factor(), table.multiplicatorFactor);
  EXPECT_EQ(binary.get_error_percentage_tolerated(), table.errorPercentageTolerated);
  EXPECT_EQ(binary.get_max_x_for_fast_computation(), table.maxXForFastComputation);
  EXPECT_EQ(binary.get_last_x_in_first_array(), table.lastXInFirstArray);
  EXPECT_EQ(binary.get_first_array(), table.firstArray);
  EXPECT_EQ(binary.get_second_array(), table.secondArray);
}

// Above, a factor of 1 gave f(200) = 0.005149 and not 0.005. The generated factor therefore has to
// cancel the 0.9710 of fast_pow for the computed part to be 1 / x.
TEST(PowerTable, GeneratedFunctionIsTheInverse) {
  const power_table::PowerTable table = power_table::make_inverse_table();
  FastPowerFunction f;
  f.assign(table.y, table.multiplicatorFactor, table.errorPercentageTolerated, table.maxXForFastComputation,
           table.lastXInFirstArray, table.firstArray, table.secondArray);
  // Whole x in the first table are exact; 0 reads as one pixel.
  EXPECT_EQ(f(0.0), 1.0);
  EXPECT_EQ(f(1.0), 1.0);
  EXPECT_EQ(f(64.0), 1.0 / 64);
  EXPECT_EQ(f(4096.0), 1.0 / 4096);
  // Buckets hold the middle of their range, within the stated tolerance.
  EXPECT_EQ(f(4100.0), 1.0 / 4104);
  // x = 262144 is still served by the table: its bucket runs from 262144 to 262160, with 262152 in
  // the middle.
  EXPECT_EQ(f(262144.0), 1.0 / 262152);
  // The relative error in percent is largest at the start of the second table: 4096.5 / 4104 is
  // about 0.18 percent off, while at 262143.9 it is about 0.003.
  for (double x : {4096.5, 5000.0, 100000.0, 262143.9}) {
    EXPECT_LE(std::fabs(f(x) * x - 1.0) * 100.0, table.errorPercentageTolerated) << x;
  }
  // The computed branch is 1 / x to rounding, so it joins the tables.
  for (double x : {262144.5, 1e6, 3.5e7}) EXPECT_NEAR(f(x) * x, 1.0, 1e-15) << x;
}

}  // namespace
