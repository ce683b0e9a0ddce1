// Decision weights: fusion, extension, order and text forms.
#include "decision/weights/decision_weight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace ocr {
namespace {

// A fresh stream each time keeps the format state of one call from reaching the next.
std::string probability_text(double x) {
  std::ostringstream out;
  write_probability(out, x);
  return out.str();
}

// The braces of each AverageProba read probability, real pixel count, pixel count. The probability
// is compared within 1e-12, both counts exactly.
struct WeightCase {
  const char* name;
  char op;  // 'f' fuse, 'c' combine
  AverageProba a;
  AverageProba b;
  AverageProba expected;
};

TEST(DecisionWeightTest, FuseAndCombineExamples) {
  // For 'f' the first operand is the graph's weight and the second the model's: the real count
  // stays the graph's and the pixel count becomes the greater one. The 0.65 is halfway between
  // 0.16 / (0.16 + 0.16) = 0.5 and the graph's 0.8, since the model covers 50 of 100 pixels. The
  // 0.275 is 0.25 * 0.5 + 0.75 * 0.2, where 0.2 is 2q. For 'c' the mean is weighted by pixel
  // count, and an operand of 1.0 over no pixels adds 5 to the numerator alone: (9 + 5) / 10 = 1.4.
  const std::vector<WeightCase> cases = {
      {"neutral model, same pixels", 'f', {0.7, 80, 80}, {0.5, 80, 80}, {0.7, 80, 80}},
      {"neutral model, more pixels", 'f', {0.7, 80, 80}, {0.5, 300, 300}, {0.7, 80, 300}},
      {"neutral model, fewer pixels", 'f', {0.7, 80, 80}, {0.5, 20, 20}, {0.7, 80, 80}},
      {"model covers fewer pixels", 'f', {0.8, 100, 100}, {0.2, 50, 50}, {0.65, 100, 100}},
      {"model covers more pixels, above 2q", 'f', {0.9, 10, 10}, {0.1, 40, 40}, {0.275, 10, 40}},
      {"model covers more pixels, below 2q", 'f', {0.6, 10, 10}, {0.6, 40, 40}, {0.36 / 0.52, 10, 40}},
      {"line end into a forbidden state", 'f', {1.0, 0, 0}, {0.0, 1000000, 1000000}, {0.0, 0, 1000000}},
      {"node with out edges, any model", 'f', {0.0, 1000000, 1000000}, {1.0, 0, 0}, {0.0, 1000000, 1000000}},
      {"node with out edges, neutral", 'f', {0.0, 1000000, 1000000}, {0.5, 0, 0}, {0.0, 1000000, 1000000}},
      {"both counts zero: plain mean", 'c', {0.4, 0, 0}, {1.0, 0, 0}, {0.7, 0, 0}},
      {"empty path then a wide arc", 'c', {0.0, 0, 0}, {0.8, 30, 30}, {0.8, 30, 30}},
      {"space arc lifts above 1", 'c', {0.9, 10, 10}, {1.0, 0, 0}, {1.4, 10, 10}},
      {"weighted mean", 'c', {0.5, 20, 20}, {1.0, 60, 60}, {(10.0 + 60.0) / 80.0, 80, 80}},
      {"forbidden end drags to about 0", 'c', {0.9, 50, 50}, {0.0, 0, 1000000}, {45.0 / 1000050.0, 50, 1000050}},
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AverageProba r = c.op == 'f' ? fuse(c.a, c.b) : combine(c.a, c.b);
    EXPECT_NEAR(r.proba, c.expected.proba, 1e-12);
    EXPECT_EQ(r.real_nb_pixels, c.expected.real_nb_pixels);
    EXPECT_EQ(r.nb_pixels, c.expected.nb_pixels);
    if (c.op == 'c') {
      // Swapping the operands must give the identical double, so this is an exact comparison and
      // not a near one. fuse has no such check, because its two sides play different roles.
      const AverageProba swapped = combine(c.b, c.a);
      EXPECT_EQ(swapped.proba, r.proba);
      EXPECT_EQ(swapped.nb_pixels, r.nb_pixels);
    }
  }
}

TEST(DecisionWeightTest, NeutralModelLeavesAnyGraphProbability) {
  // The zeros matter as much as the large counts: with a or b at 0, a share of covered pixels has
  // nothing to divide by, and p must still come back.
  for (double p : {0.0, 0.01, 0.3, 0.5, 0.77, 1.0}) {
    for (double a : {0.0, 5.0, 80.0}) {
      for (double b : {0.0, 5.0, 300.0}) {
        EXPECT_NEAR(fuse(AverageProba(p, a, a), AverageProba(0.5, b, b)).proba, p, 1e-12) << p << " " << a << " " << b;
      }
    }
  }
}

TEST(DecisionWeightTest, PixelCountsAreKeptAtSinglePrecision) {
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold. It lies midway between two
  // floats and rounds to the even one, 16777216.
  const AverageProba converted(DecisionGraphWeight{0.5, 16777217});
  EXPECT_EQ(converted.nb_pixels, 16777216.0);
  EXPECT_EQ(converted.real_nb_pixels, 16777216.0);
  EXPECT_EQ(fuse(AverageProba(0.5, 16777217, 16777217), AverageProba(0.5, 1, 1)).nb_pixels, 16777216.0);
  EXPECT_EQ(fuse(AverageProba(0.5, 16777217, 16777217), AverageProba(0.5, 1, 1)).real_nb_pixels, 16777216.0);
  // Both counts fit a float here, but their sum 16777217 does not, so the sum must be narrowed too
  // and not only the inputs.
  const AverageProba sum = combine(AverageProba(0.5, 16777216, 16777216), AverageProba(0.5, 1, 1));
  EXPECT_EQ(sum.nb_pixels, 16777216.0);
  EXPECT_EQ(sum.real_nb_pixels, 16777216.0);
}

TEST(DecisionWeightTest, OrderByProbabilityThenRealPixels) {
  EXPECT_TRUE(is_better(AverageProba(0.6, 1, 1), AverageProba(0.5, 100, 100)));
  EXPECT_FALSE(is_better(AverageProba(0.5, 100, 100), AverageProba(0.6, 1, 1)));
  // The probabilities tie, so 20 real pixels beat 10. The plain pixel counts, 1 against 900, play
  // no part.
  EXPECT_TRUE(is_better(AverageProba(0.5, 20, 1), AverageProba(0.5, 10, 900)));
  // The order is strict: a weight is not better than its equal. Code that replaces its best only
  // on a better one therefore keeps the first of equals.
  EXPECT_FALSE(is_better(AverageProba(0.5, 10, 10), AverageProba(0.5, 10, 10)));
  // Results above 1 keep their ranking; only the written probability is clamped.
  const AverageProba high = combine(AverageProba(0.9, 10, 10), AverageProba(1.0, 0, 0));
  // Here high is 1.4, so clamping inside combine would turn this into a tie at 1.0 and 10 real
  // pixels, and the check would fail.
  EXPECT_TRUE(is_better(high, AverageProba(1.0, 10, 10)));
  EXPECT_EQ(to_result_probability(high), 1.0);
  EXPECT_EQ(to_result_probability(AverageProba(0.25, 1, 1)), 0.25);
}

TEST(DecisionWeightTest, ProbabilityTexts) {
  // Zero is written as a bare 0, and an exponent of 0 is left out, as for 1.4. Other finite values
  // get one digit, fifteen decimals and an exponent with no padding.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "0"},
      {1.0, "1.000000000000000"},
      {0.5, "5.000000000000000e-1"},
      {1.4, "1.400000000000000"},
      {0.001, "1.000000000000000e-3"},
      {0.275, "2.750000000000000e-1"},
      {1000.0, "1.000000000000000e+3"},
      {123.456, "1.234560000000000e+2"},
      {0.1234567890123456789, "1.234567890123456e-1"},  // truncated, not rounded
      {1e-300, "1.000000000000000e-300"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-0.5, "-5.000000000000000e-1"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(probability_text(x), text) << std::setprecision(17) << x;
}

TEST(DecisionWeightTest, EveryPowerOfTenIsWrittenExactly) {
  for (int k = -320; k <= 308; ++k) {
    // The nearest double can lie just below the power, as for 1e23, where plain truncation of the
    // exact value would give 9.999999999999999e+22. The range also reaches subnormal numbers,
    // which begin below about 2.2e-308.
    const double x = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    std::string expected = "1.000000000000000";
    // std::to_string gives the minus sign but no plus sign, so the plus is added by hand.
    if (k != 0) expected += "e" + std::string(k > 0 ? "+" : "") + std::to_string(k);
    EXPECT_EQ(probability_text(x), expected) << k;
  }
}

TEST(DecisionWeightTest, MantissaAlwaysHasSixteenDigits) {
  for (double x = 1e-20; x < 1e20; x *= 1.37) {
    const std::string text = probability_text(x);
    // Without an exponent find returns npos, and substr then takes the whole text. Sixteen digits
    // and the point make 17 characters.
    const std::string mantissa = text.substr(0, text.find('e'));
    EXPECT_EQ(mantissa.size(), 17u) << text;
    EXPECT_NEAR(std::stod(text), x, x * 1e-14) << text;
  }
}

TEST(DecisionWeightTest, WeightTexts) {
  EXPECT_EQ(to_string(DecisionGraphWeight{0.5, 120}), "5.000000000000000e-1 ( nb pixels=120)");
  EXPECT_EQ(to_string(kEndForbidden), "0 ( nb pixels=1000000)");
  EXPECT_EQ(to_string(AverageProba(1.0, 120, 120)), "1.000000000000000 ( real nb pixels = 120 nb pixels = 120)");
  // The same count reads 1000000 in a DecisionGraphWeight and 1e+06 here, because the default
  // stream format keeps six significant digits.
  EXPECT_EQ(to_string(AverageProba(0.0, 0, 1000000)), "0 ( real nb pixels = 0 nb pixels = 1e+06)");

  // The counts use the default format whatever the stream was set to, and
  // the stream's own format comes back afterwards.
  std::ostringstream out;
  // If these settings leaked into the counts, 3.5 would read 3.50. If they were lost afterwards,
  // the closing 1.0 would read 1 and not 1.00.
  out << std::fixed << std::setprecision(2);
  write_average_proba(out, AverageProba(1.0, 1234567, 3.5));
  out << " " << 1.0;
  EXPECT_EQ(out.str(), "1.000000000000000 ( real nb pixels = 1.23457e+06 nb pixels = 3.5) 1.00");
}

}  // namespace
}  // namespace ocr
