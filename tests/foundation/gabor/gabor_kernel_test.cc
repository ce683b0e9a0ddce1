// Tests of the integer Gabor kernel builders and of fast_exp.
#include "foundation/gabor/gabor_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace common {
namespace {

uint32_t upper_word(double value) {
  return static_cast<uint32_t>(std::bit_cast<uint64_t>(value) >> 32);
}
uint32_t lower_word(double value) {
  return static_cast<uint32_t>(std::bit_cast<uint64_t>(value));
}

TEST(FastExpTest, WritesTheTruncatedExponentIntoTheUpperWord) {
  struct Case {
    double z;
    double expected;
  };
  const Case cases[] = {
      {0.0, 0.9710078239440918},
      {-1.0, 0.3748302459716797},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fast_exp(c.z), c.expected) << c.z;
    EXPECT_EQ(lower_word(fast_exp(c.z)), 0u) << c.z;
  }
  EXPECT_EQ(upper_word(fast_exp(0.0)), 1072632447u);
  EXPECT_EQ(upper_word(fast_exp(0.0)), 0x3FEF127Fu);
  // The truncation is toward zero, on the double that the rounded product and
  // sum give: -0.5 * 1512775 + 1072632447 = 1071876059.5.
  EXPECT_EQ(upper_word(fast_exp(-0.5)), 1071876059u);
}

TEST(FastExpTest, IsZeroOnlyBelowMinusOneHundred) {
  EXPECT_GT(fast_exp(-100.0), 0.0);
  EXPECT_EQ(upper_word(fast_exp(-100.0)), 921354947u);
  EXPECT_EQ(fast_exp(std::nextafter(-100.0, -200.0)), 0.0);
  EXPECT_EQ(fast_exp(-1e300), 0.0);
  EXPECT_EQ(fast_exp(-std::numeric_limits<double>::infinity()), 0.0);
}

TEST(FastExpTest, LargeAndUndefinedArgumentsStayDefined) {
  EXPECT_TRUE(std::isfinite(fast_exp(700.0)));
  EXPECT_EQ(fast_exp(710.0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(fast_exp(1e300), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(fast_exp(std::numeric_limits<double>::quiet_NaN())));
}

struct SizeCase {
  double sigma;
  double extent;
  size_t size;
};

TEST(GaborKernelTest, SizeIsTwiceTheTruncatedHalfPlusOne) {
  const SizeCase cases[] = {
      {2.0, 3.0, 13}, {8.0, 2.0, 33}, {8.0, 3.0, 49}, {0.3, 3.0, 1},
      {0.0, 5.0, 1},  {2.4, 2.0, 9},  {-0.4, 2.0, 1}, {-1.0, 3.0, 0},
  };
  for (const SizeCase& c : cases) {
    for (bool cosine : {true, false}) {
      GaborKernel kernel(3, std::vector<int32_t>(7, 99));  // previous content is discarded
      if (cosine) {
        make_gabor_kernel_cos(kernel, c.sigma, 0.1, 0.3, c.extent);
      } else {
        make_gabor_kernel_sin(kernel, c.sigma, 0.1, 0.3, c.extent);
      }
      ASSERT_EQ(kernel.size(), c.size) << c.sigma << " x " << c.extent;
      for (const std::vector<int32_t>& row : kernel) EXPECT_EQ(row.size(), c.size);
      if (c.size > 0) {
        const size_t h = c.size / 2;
        EXPECT_EQ(kernel[h][h], cosine ? (c.sigma == 0.0 ? 0 : 248) : 0)
            << c.sigma << " x " << c.extent;
      }
    }
  }
}

TEST(GaborKernelTest, CentreIs248ForTheCosineAnd0ForTheSine) {
  for (double angle : {0.0, 0.5235983333333333, 1.570795, 2.5}) {
    for (double frequency : {1.0 / 22, 1.0 / 11, 0.25}) {
      GaborKernel even;
      GaborKernel odd;
      make_gabor_kernel_cos(even, 2.0, frequency, angle, 3.0);
      make_gabor_kernel_sin(odd, 2.0, frequency, angle, 3.0);
      EXPECT_EQ(even[6][6], 248);
      EXPECT_EQ(odd[6][6], 0);
    }
  }
}

// sigma 8, frequency 1/22, angle 0: values at known offsets (row, column).
TEST(GaborKernelTest, KnownValuesOfTheLongWavelengthHorizontalFilter) {
  GaborKernel even;
  GaborKernel odd;
  make_gabor_kernel_cos(even, 8.0, 1.0 / 22, 0.0, 2.0);
  make_gabor_kernel_sin(odd, 8.0, 1.0 / 22, 0.0, 2.0);
  const int h = 16;
  EXPECT_EQ(even[h + 0][h - 8], 156);
  EXPECT_EQ(even[h - 8][h + 0], -102);
  EXPECT_EQ(odd[h - 8][h + 0], 118);
  // The centre row is the truncated envelope; the odd part is 0 along it.
  const int32_t centre_row[17] = {33,  44,  55,  66,  84,  101, 116, 131, 156,
                                  177, 196, 212, 225, 235, 242, 247, 248};
  for (int x = -16; x <= 16; ++x) {
    EXPECT_EQ(even[h][h + x], centre_row[16 - std::abs(x)]) << x;
    EXPECT_EQ(odd[h][h + x], 0) << x;
  }
  // The odd part along the centre column, rows -16 to 0, negated below.
  const int32_t odd_column[17] = {-33, -40, -41, -35, -23, 0,   32,  71, 118,
                                  161, 194, 210, 205, 178, 131, 69,  0};
  for (int y = -16; y <= 0; ++y) {
    EXPECT_EQ(odd[h + y][h], odd_column[y + 16]) << y;
    EXPECT_EQ(odd[h - y][h], -odd_column[y + 16]) << y;
  }
}

TEST(GaborKernelTest, KnownRowOfTheNearlyVerticalFilter) {
  // The fourth of six angles accumulated by 3.14159 / 6 is 1.570795, a little
  // short of a right angle.
  double angle = 0.0;
  for (int i = 0; i < 3; ++i) angle += 3.14159 / 6.0;
  GaborKernel even;
  make_gabor_kernel_cos(even, 8.0, 1.0 / 22, angle, 2.0);
  const int32_t row[17] = {-4,   -18,  -36, -55, -80, -101, -111, -110, -102,
                           -73,  -27,  30,  93,  154, 204,  237,  248};
  for (int x = -16; x <= 0; ++x) EXPECT_EQ(even[16][16 + x], row[x + 16]) << x;
}

TEST(GaborKernelTest, ValuesWhoseEnvelopeExponentIsBelowMinusOneHundredAreZero) {
  // sigma 1, half size 15: z = -x*x / 2 is -98 at x = 14 and -112.5 at x = 15.
  GaborKernel even;
  make_gabor_kernel_cos(even, 1.0, 0.0, 0.0, 15.0);
  ASSERT_EQ(even.size(), 31u);
  EXPECT_EQ(even[15][15 + 15], 0);
  EXPECT_EQ(even[15][15 - 15], 0);
  EXPECT_EQ(even[0][0], 0);
  // fast_exp(-98) is about 2.3e-43, so the value at x = 14 truncates to 0 as
  // well; what matters is that the row is computed, not refused.
  EXPECT_EQ(even[15][15 + 14], 0);
  EXPECT_EQ(even[15][15], 248);
  EXPECT_EQ(even[15][16], static_cast<int32_t>(fast_exp(-0.5) * 256.0));
}

TEST(GaborKernelTest, HalfSizesThatCannotBeBuiltAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][2] = {{nan, 2.0}, {8.0, nan}, {inf, 1.0}, {-inf, 1.0}, {1e6, 1.0}};
  for (const auto& c : cases) {
    GaborKernel kernel(2, std::vector<int32_t>(2, 5));
    try {
      make_gabor_kernel_cos(kernel, c[0], 0.1, 0.0, c[1]);
      FAIL() << c[0] << " x " << c[1];
    } catch (const std::string& text) {
      EXPECT_EQ(text, "Gabor kernel half size is not a number or is too large");
    }
  }
}

TEST(GaborKernelTest, NonFiniteCarrierArgumentsGiveZeroNotGarbage) {
  GaborKernel even;
  make_gabor_kernel_cos(even, 2.0, std::numeric_limits<double>::infinity(), 0.3, 1.0);
  ASSERT_EQ(even.size(), 5u);
  EXPECT_EQ(even[0][0], 0);
}

}  // namespace
}  // namespace common
