// The Gabor filter bank layout, the direct responses and the plain Gabor
// extractor.
#include "features/gabor_filter_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "features/gabor_feature_extractor.h"
#include "tests/features/test_images.h"

namespace {

using features_testing::blank_bilevel;
using features_testing::fill;

TEST(FilterBank, StandardBankLayout) {
  std::vector<ocr::GaborFilter> bank;
  // Step 12 gives five centres in each direction, 22 and 11 are the wavelengths above the minimum
  // of 6, and there are six angles: 25 * 2 * 6 = 300 records.
  ocr::build_filter_bank(bank, 12, 22, 6, 6, 8.0, 3.0);
  ASSERT_EQ(bank.size(), 300u);
  // The first centre lies half a step from the edge and the others follow 12 apart. The next one
  // would be 66, beyond the 64 pixels.
  const double centres[] = {6, 18, 30, 42, 54};
  for (size_t i = 0; i < bank.size(); ++i) {
    // Twelve records share a position. Record 67 is in block 5, so x is centres[1] = 18 and y is
    // centres[0] = 6.
    const size_t block = i / 12;
    EXPECT_EQ(bank[i].x, centres[block / 5]) << i;  // x outer
    EXPECT_EQ(bank[i].y, centres[block % 5]) << i;
    EXPECT_EQ(bank[i].magnitude_only, 1);
    // The kernel reaches 8 * 3 = 24 values on each side of its centre, which gives 2 * 24 + 1 = 49
    // rows.
    EXPECT_EQ(bank[i].even_kernel->size(), 49u);
    EXPECT_EQ(bank[i].odd_kernel->size(), 49u);
  }
  // Angle 0 of wavelength 22 at the first position: the kernel values given
  // by the builders for frequency 1/22 and angle 0.
  common::GaborKernel expected;
  common::make_gabor_kernel_cos(expected, 8.0, 1.0 / 22, 0.0, 3.0);
  EXPECT_EQ(*bank[0].even_kernel, expected);
  // Wavelength 11, fourth angle: the angle is the running sum of 3.14159 / 6.
  double angle = 0.0;
  // The angle is added up step by step as the bank does it. Computing 3 * (3.14159 / 6) could
  // differ in the last bit, and the kernels are compared exactly.
  for (int k = 0; k < 3; ++k) angle = angle + 3.14159 / 6;
  common::make_gabor_kernel_sin(expected, 8.0, 1.0 / 11, angle, 3.0);
  // Angles vary fastest, so wavelength 11 starts at record 6 and its fourth angle is record 9.
  EXPECT_EQ(*bank[6 + 3].odd_kernel, expected);
}

TEST(FilterBank, CountsAndRefusals) {
  struct Case {
    int32_t step, max_wavelength, min_wavelength, nb_angles;
    long expected;  // -1: refused
  };
  // An accepted count is positions times wavelengths times angles. The wavelength is halved from
  // the maximum while it stays above the minimum: a minimum of 4 admits a third one, 25 * 3 * 6 =
  // 450, and a maximum equal to the minimum admits none. Zero or negative angles give an empty
  // result, while a step that is not positive or a negative minimum wavelength is refused.
  const Case cases[] = {
      {12, 22, 6, 6, 300},  {12, 22, 10, 6, 300}, {12, 22, 4, 6, 450}, {12, 6, 6, 6, 0},
      {12, 5, 6, 6, 0},     {12, 22, 6, 0, 0},    {12, 22, 6, -3, 0},  {64, 22, 6, 1, 2},
      {0, 22, 6, 6, -1},    {-12, 22, 6, 6, -1},  {12, 22, -1, 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.max_wavelength << " " << c.min_wavelength << " "
                                    << c.nb_angles);
    // One record is there beforehand, so the test can tell appending from replacing and can see
    // that a refusal leaves the vector alone.
    std::vector<ocr::GaborFilter> bank(1);
    if (c.expected < 0) {
      EXPECT_THROW(ocr::build_filter_bank(bank, c.step, c.max_wavelength, c.min_wavelength, c.nb_angles, 8.0, 2.0),
                   std::string);
      EXPECT_EQ(bank.size(), 1u);
    } else {
      ocr::build_filter_bank(bank, c.step, c.max_wavelength, c.min_wavelength, c.nb_angles, 8.0, 2.0);
      EXPECT_EQ(static_cast<long>(bank.size()) - 1, c.expected);  // appended after the one there
    }
  }
}

TEST(FilterBank, KernelsWiderThanTwiceTheImageAreRefused) {
  // One position (step 64 puts the only centre at 32), wavelengths 22 and
  // 11, one angle: two records.
  struct Case {
    double sigma, nb_sigmas;
    bool accepted;
    size_t rows;
  };
  // The limit lies between a reach of 64 and one of 65. 21.4 * 3 = 64.2 gives 2 * 64 + 1 = 129
  // rows and passes, while 21.67 * 3 = 65.01 and 8 * 8.125 = 65 are refused.
  const Case cases[] = {
      {8.0, 3.0, true, 49},        {21.4, 3.0, true, 129},   {21.67, 3.0, false, 0},
      {100.0, 3.0, false, 0},      {8.0, 8.125, false, 0},   {std::nan(""), 2.0, false, 0},
      {8.0, INFINITY, false, 0},   {-8.0, 2.0, true, 0},  // negative: empty kernels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sigma << " x " << c.nb_sigmas);
    std::vector<ocr::GaborFilter> bank;
    if (!c.accepted) {
      try {
        ocr::build_filter_bank(bank, 64, 22, 6, 1, c.sigma, c.nb_sigmas);
        ADD_FAILURE() << "accepted";
      } catch (const std::string& text) {
        EXPECT_EQ(text, ocr::kFilterKernelSizeError);
      }
      // The size is checked before the first record is appended, so a refusal leaves no partial
      // bank behind.
      EXPECT_TRUE(bank.empty());
    } else {
      ocr::build_filter_bank(bank, 64, 22, 6, 1, c.sigma, c.nb_sigmas);
      ASSERT_EQ(bank.size(), 2u);
      EXPECT_EQ(bank[0].even_kernel->size(), c.rows);
    }
  }
}

TEST(FilterResponse, WindowIsClippedToTheImageAndBothFormsAgree) {
  std::vector<ocr::GaborFilter> bank;
  ocr::build_filter_bank(bank, 12, 22, 6, 1, 8.0, 2.0);  // 33 x 33 kernels
  const ocr::GaborFilter& filter = bank[0];  // centre (6, 6)
  // The indices below rely on this size: 16 values on each side of the centre at 16.
  ASSERT_EQ(filter.even_kernel->size(), 33u);
  // One pixel at a time: a column left of 23 counts with its kernel value,
  // column 23 and beyond lie outside the window.
  for (int32_t x : {0, 5, 6, 22, 23, 40}) {
    std::vector<int32_t> image(4096, 0);
    std::vector<double> real(4096, 0.0);
    // Pixels are stored row by row, so this is column x of row 6. That row passes through the
    // filter's centre and meets kernel row 16.
    image[64 * 6 + x] = 255;
    real[64 * 6 + x] = 255.0;
    // Image column x meets kernel column x - 6 + 16: column 0 meets 10 and column 22 meets 32, the
    // last. The condition also keeps the test from reading column 33, which does not exist.
    const int32_t expected = x <= 22 ? 255 * (*filter.even_kernel)[16][x - 6 + 16] : 0;
    EXPECT_EQ(ocr::filter_response(filter, image, *filter.even_kernel), expected) << x;
    EXPECT_EQ(ocr::filter_response_real(filter, real, *filter.even_kernel), expected) << x;
  }
  // A full image: the sum of the kernel part inside the image.
  std::vector<int32_t> ones(4096, 1);
  int32_t inside = 0;
  // Kernel rows and columns 0 to 9 fall on image positions -10 to -1 and are cut off. The 23 x 23
  // values from index 10 onwards cover positions 0 to 22.
  for (int r = 10; r < 33; ++r) {
    for (int c = 10; c < 33; ++c) inside += (*filter.even_kernel)[r][c];
  }
  EXPECT_EQ(ocr::filter_response(filter, ones, *filter.even_kernel), inside);
  EXPECT_THROW(ocr::filter_response(filter, std::vector<int32_t>(100), *filter.even_kernel), std::string);
  // The size has to be exactly 64 * 64 = 4096. Even one value short is refused, since the pixel
  // index is computed for that layout.
  EXPECT_THROW(ocr::filter_response_real(filter, std::vector<double>(4095), *filter.even_kernel), std::string);
}

TEST(FilterResponse, SaturatesInsteadOfOverflowing) {
  std::vector<ocr::GaborFilter> bank;
  ocr::build_filter_bank(bank, 12, 22, 6, 1, 8.0, 2.0);
  const std::vector<int32_t> huge(4096, INT32_MAX);
  // With one angle there are two records for each position, so record 24 belongs to position 12,
  // centred at (30, 30). Its window from 14 to 46 is not clipped. The true sum is far beyond 32
  // bits and must stop at the maximum, where wrapping could even change its sign.
  EXPECT_EQ(ocr::filter_response(bank[24], huge, *bank[24].even_kernel), INT32_MAX);
}

class PlainExtractor : public testing::Test {
 protected:
  // The fixture builds the extractor anew for each test, so nothing one test does to it can reach
  // another.
  ocr::GaborFeatureExtractor extractor{12, 22, 6, 6, 8.0};
};

TEST_F(PlainExtractor, MagnitudesAverageFiftyWithinTheClip) {
  EXPECT_EQ(extractor.get_nb_features(), 300);
  EXPECT_EQ(extractor.get_class_name(), "GaborFeatureExtractor");
  // The leading 1.0 must be gone afterwards; if the results were appended there would be 301
  // values.
  std::vector<double> features{1.0};
  extractor.compute_features(features_testing::corner_shape(), features, nullptr);
  ASSERT_EQ(features.size(), 300u);
  double sum = 0.0;
  bool clipped = false;
  for (double v : features) {
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 255.0);
    clipped = clipped || v == 255.0;
    sum += v;
  }
  // The magnitudes are scaled to a sum of 300 * 50 = 15000 before the clip at 255. Clipping lowers
  // the sum, so the exact figure is checked only when no value reached the ceiling.
  if (!clipped) {
    EXPECT_NEAR(sum, 15000.0, 1e-6);
  }
}

TEST_F(PlainExtractor, GreyImagesGiveTheFeaturesOfTheirBinarisedForm) {
  const common::BasicImage bilevel = features_testing::corner_shape();
  std::vector<double> from_bilevel, from_grey;
  extractor.compute_features(bilevel, from_bilevel, nullptr);
  extractor.compute_features(features_testing::grey_of(bilevel), from_grey, nullptr);
  EXPECT_EQ(from_bilevel, from_grey);
}

TEST_F(PlainExtractor, BlankImageGivesTheScaledResponsesOfPaper) {
  // Without ink the normalised image is all paper (255).
  std::vector<double> features;
  extractor.compute_features(blank_bilevel(20, 20), features, nullptr);
  const std::vector<int32_t> paper(4096, 255);
  std::vector<double> raw;
  // The raw values are collected in the order of the bank, which is also the order of the
  // features, so both can be compared index by index.
  for (const ocr::GaborFilter& filter : extractor.get_filters()) {
    raw.push_back(std::hypot<double>(ocr::filter_response(filter, paper, *filter.even_kernel),
                                     ocr::filter_response(filter, paper, *filter.odd_kernel)));
  }
  const double total = std::accumulate(raw.begin(), raw.end(), 0.0);
  ASSERT_EQ(features.size(), raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // The factor is 15000 / total. With a total of 30000 a raw value of 100 becomes 50, and a raw
    // 600 would become 300 and is cut to 255.
    EXPECT_NEAR(features[i], std::min(raw[i] * (300 * 50) / total, 255.0), 1e-9) << i;
  }
}

TEST_F(PlainExtractor, RefusesColourAndCannotBeCloned) {
  common::BasicImage colour(10, 10, common::kColourImage, 300, 300);
  std::vector<double> features{42.0};
  try {
    extractor.compute_features(colour, features, nullptr);
    FAIL();
  } catch (const char* text) {
    EXPECT_STREQ(text, "FastFeatureExtractor : RGB case not supported");
  }
  // The marker value survives, so the colour check runs before the output is touched.
  EXPECT_EQ(features, std::vector<double>{42.0});
  try {
    extractor.clone(true);
    FAIL();
  } catch (const std::string& text) {
    // The text is compared letter by letter, so it has to stay spelled as it is thrown.
    EXPECT_EQ(text, "the function clone() is not implmented for class GaborFeatureExtractor");
  }
  // The constructor builds the bank itself, so the refusal of a zero step comes out of the
  // constructor and no object exists afterwards.
  EXPECT_THROW(ocr::GaborFeatureExtractor(0, 22, 6, 6, 8.0), std::string);
}

}  // namespace
