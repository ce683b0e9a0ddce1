// The block Gabor extractor: layout, scaling, the shape feature, the ring
// permutation, its settings and its refusals.
#include "features/gabor_block_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "features/gabor_filter_bank.h"
#include "features/gabor_window/gabor_window_accumulator.h"
#include "foundation/core/memory_hooks.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"
#include "tests/features/test_images.h"
#include "tests/support/allocation_counter.h"
#include "tests/test_out_dir.h"

namespace {

using features_testing::blank_bilevel;
using features_testing::fill;
using ocr::GaborFeatureExtractorInlinedByBlock;

// Settings go in before init, and init must run before the first extraction: an extractor without
// it refuses with kBlockNotInitialised, as RefusalsBeforeAnyWork shows. Each call builds a new
// object, so no test inherits settings from another.
std::shared_ptr<GaborFeatureExtractorInlinedByBlock> make_extractor(bool permute) {
  auto extractor = std::make_shared<GaborFeatureExtractorInlinedByBlock>();
  ocr::GaborBlockSettings settings;
  settings.permute_features = permute;
  extractor->set_settings(settings);
  extractor->init(u"");
  return extractor;
}

// Turning the permutation off leaves the 25 blocks in window order with 12 filters each, and the
// shape feature at index 300. The tests below use this order as their reference.
std::vector<double> unpermuted_features(const common::Image& image) {
  std::vector<double> features;
  make_extractor(false)->compute_features(image, features, nullptr);
  return features;
}

// Sum over the 25 blocks of filter k's magnitude.
double filter_total(const std::vector<double>& features, int k) {
  // Filter k of block b sits at 12 * b + k. The highest index read is 12 * 24 + 11 = 299, so the
  // shape feature at 300 stays out of the sum.
  double sum = 0.0;
  for (int b = 0; b < 25; ++b) sum += features[12 * b + k];
  return sum;
}

// The raw magnitudes sqrt(even^2 + odd^2) of the 25 windows of a binarised
// 64 x 64 image, straight from the accumulator, in the unpermuted layout:
// windows column by column, each column from the top.
std::vector<double> window_magnitudes(std::span<const uint8_t> pixels) {
  std::vector<double> raw;
  for (int xi = 0; xi < 5; ++xi) {
    for (int yi = 0; yi < 5; ++yi) {
      // The responses start from zero for each window, so no sums carry over from the window
      // before.
      ocr::GaborBlockResponses block{};
      // The windows are 12 apart and 32 wide, so neighbours overlap. The first runs from -10 to 22
      // around 6 and the last from 38 to 70 around 54, so the outer ones reach past the 64 x 64
      // image and rely on the accumulator to cope with that.
      const int32_t min_x = -10 + 12 * xi, min_y = -10 + 12 * yi;
      ocr::accumulate_gabor_block(pixels, 64, block, min_x, min_x + 32, min_y, min_y + 32);
      for (const auto& pair : block.filters) {
        // even^2 + odd^2 stays below 2^31 (and is exact in a double).
        const int32_t energy = pair.even * pair.even + pair.odd * pair.odd;
        // The order of the pushes is the layout: 12 filters within a window, then the next window
        // down, then the next column. Filter 3 of the window at xi 1, yi 2 lands at 12 * (5 * 1 +
        // 2) + 3 = 87.
        raw.push_back(std::sqrt(static_cast<double>(energy)));
      }
    }
  }
  return raw;
}

// The same for a character image, normalised and binarised as the
// extractor does it.
std::vector<double> window_magnitudes(const common::Image& image) {
  common::Image64_64 normalized;
  common::normalize_to_64x64(image, normalized);
  // Binarising works in place and has to come before the pixels are read, since the extractor also
  // sums black and white values, not the grey ones that scaling leaves.
  normalized.binarize(128);
  // The span of 64 * 64 = 4096 pixels points into the local image. That is sound because the
  // overload finishes its sums before this function returns and hands back a vector of its own.
  return window_magnitudes(std::span<const uint8_t>(normalized.get_data(), 4096));
}

TEST(BlockExtractor, MagnitudesFollowTheWindowSumsScaledToMeanTwoHundred) {
  const common::BasicImage image = features_testing::corner_shape();
  const std::vector<double> features = unpermuted_features(image);
  // 25 windows times 12 filters plus the shape feature make 301. The check is fatal because the
  // loop below indexes the vector up to 300.
  ASSERT_EQ(features.size(), 301u);

  // The same windows straight through the accumulator.
  common::Image64_64 normalized;
  // The normalisation returns the two spreads from which the shape feature is computed. They are
  // needed for the last check, while window_magnitudes normalises the image once more for itself.
  const auto [h, v] = common::normalize_to_64x64(image, normalized);
  const std::vector<double> raw = window_magnitudes(image);
  const double total = std::accumulate(raw.begin(), raw.end(), 0.0);
  // The total is the divisor of the scaling, so a zero here would turn the expected values into
  // infinities or NaN.
  ASSERT_GT(total, 0.0);
  double clipped_sum = 0.0;
  for (int i = 0; i < 300; ++i) {
    // The factor brings the mean of the 300 magnitudes to 200, then the ceiling applies. With a
    // total of 30000 the factor is 2: a raw 400 becomes 800, while a raw 600 would become 1200 and
    // is cut to 1020.
    const double expected = std::min(300.0 * 200.0 / total * raw[i], 1020.0);
    // The tolerance is relative for expected values above 1 and absolute below, so tiny magnitudes
    // do not demand more than rounding allows.
    EXPECT_NEAR(features[i], expected, 1e-9 * std::max(1.0, expected)) << i;
    clipped_sum += features[i];
  }
  // Before the clip the sum is 300 * 200 = 60000, and clipping can only lower it. The small slack
  // covers rounding.
  EXPECT_LE(clipped_sum, 60000.0 + 1e-6);
  // The ratio of the spreads is scaled by 80, so equal spreads give 80 and a horizontal spread
  // twice the vertical gives 160.
  EXPECT_DOUBLE_EQ(features[300], h / v * 80.0);
}

TEST(BlockExtractor, BlankAndFullImages) {
  // No ink: the spreads are 0, "std_dev_ratio" is 1020, and the windows see
  // only paper: the magnitudes are those of a 64 x 64 image of 255.
  const std::vector<double> blank = unpermuted_features(blank_bilevel(30, 30));
  // The spreads are both 0 here, and 0 / 0 * 80 would be NaN, so a blank image needs this fixed
  // value instead of the formula.
  EXPECT_EQ(blank[300], 1020.0);
  // The paper image goes straight to the accumulator, without normalising, so the expected values
  // do not depend on how a blank image is normalised.
  const std::vector<uint8_t> paper(4096, 255);
  const std::vector<double> raw = window_magnitudes(paper);
  const double total = std::accumulate(raw.begin(), raw.end(), 0.0);
  for (int i = 0; i < 300; ++i) EXPECT_NEAR(blank[i], std::min(60000.0 / total * raw[i], 1020.0), 1e-9) << i;

  // All ink: the padding around the normalised character is paper, but the
  // centre window lies wholly on ink and gives nothing.
  common::BasicImage full = blank_bilevel(30, 30);
  fill(full, 0, 0, 30, 30);
  const std::vector<double> inked = unpermuted_features(full);
  // Block 12 is column 2, row 2, the window from 14 to 46 in both directions. Its features start
  // at 12 * 12 = 144, and the comparison is exact because ink adds nothing to the integer sums.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(inked[12 * 12 + k], 0.0) << k;
  // The windows nearer the border still see paper, so the total is not zero and the scaling has
  // something to divide by.
  EXPECT_GT(std::accumulate(inked.begin(), inked.begin() + 300, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(inked[300], 80.0);  // a square: equal spreads
}

TEST(BlockExtractor, MagnitudesAboveTheCeilingAreClippedAfterScaling) {
  // A square of ink: the windows around it see the paper of the padding and
  // two of them scale above 1020.
  common::BasicImage full = blank_bilevel(30, 30);
  fill(full, 0, 0, 30, 30);
  const std::vector<double> features = unpermuted_features(full);
  const std::vector<double> raw = window_magnitudes(full);
  const double total = std::accumulate(raw.begin(), raw.end(), 0.0);
  double scaled_sum = 0.0;
  int clipped = 0;
  for (int i = 0; i < 300; ++i) {
    // The comparisons below are exact, so the order of operations matters: 60000 is divided by the
    // total first and the quotient is multiplied by the raw value. Multiplying first could round
    // differently in the last bit.
    const double scaled = 300.0 * 200.0 / total * raw[i];
    scaled_sum += scaled;
    if (scaled > 1020.0) {
      ++clipped;
      EXPECT_EQ(features[i], 1020.0) << i;
    } else {
      EXPECT_EQ(features[i], scaled) << i;
    }
  }
  // Without at least one clipped value the ceiling would go untested and the strict inequality on
  // the final sum could not hold.
  EXPECT_GE(clipped, 1);
  EXPECT_NEAR(scaled_sum, 60000.0, 1e-6);  // the mean is 200 before the clip
  // The scale factor is not recomputed after the clip, so what is cut off is lost and the sum ends
  // below 60000.
  EXPECT_LT(std::accumulate(features.begin(), features.begin() + 300, 0.0), 60000.0);
}

TEST(BlockExtractor, BarsExciteTheFiltersOfTheirOrientation) {
  const std::vector<double> horizontal = unpermuted_features(features_testing::horizontal_bar());
  const std::vector<double> vertical = unpermuted_features(features_testing::vertical_bar());
  // Angle 0 has its carrier along the rows (it responds to horizontal
  // strokes), angle 3 (about pi / 2) along the columns; both wavelengths.
  for (int w : {0, 6}) {
    SCOPED_TRACE(w);
    // Both totals come from the same image and so share one scale factor. Comparing across the two
    // images would mix two different factors.
    EXPECT_GT(filter_total(horizontal, w + 0), filter_total(horizontal, w + 3));
    EXPECT_GT(filter_total(vertical, w + 3), filter_total(vertical, w + 0));
  }
  // The spreads swap: wider than tall, then taller than wide.
  EXPECT_GT(horizontal[300], 80.0);
  // Equal spreads give 80, so the two shapes fall on opposite sides of that value. A swap of the
  // two spreads would fail both checks.
  EXPECT_LT(vertical[300], 80.0);
}

TEST(BlockExtractor, PermutationPutsTheShapeFeatureFirstAndRingsOutwards) {
  const std::vector<uint32_t> permutation = ocr::block_feature_permutation(ocr::GaborBlockSettings{});
  ASSERT_EQ(permutation.size(), 301u);
  // Blocks are numbered 5 * column + row. The centre 12 comes first, the other eight blocks of the
  // inner 3 x 3 follow, then the 16 of the border. Within a ring the order follows no simple rule,
  // so it is written out in full.
  const int block_order[] = {12, 13, 17, 18, 6, 7, 8, 11, 16, 9, 14, 19, 21, 22, 23, 24, 0, 1, 2, 3, 4, 5, 10, 15, 20};
  EXPECT_EQ(permutation[0], 300u);
  for (int b = 0; b < 25; ++b) {
    // Each entry names the unpermuted index to read for that output position. Output 13 is filter
    // 0 of the second block in the list, block 13, and so reads 12 * 13 = 156.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(permutation[1 + 12 * b + k], 12u * block_order[b] + k);
  }
  // These two literals repeat values that the loop has covered, as a check independent of its
  // formula: 144 is 12 * 12, the first filter of the centre block.
  EXPECT_EQ(permutation[1], 144u);
  EXPECT_EQ(permutation[13], 156u);

  const common::BasicImage image = features_testing::corner_shape();
  const std::vector<double> plain = unpermuted_features(image);
  std::vector<double> permuted;
  auto extractor = make_extractor(true);
  extractor->compute_features(image, permuted, nullptr);
  ASSERT_EQ(permuted.size(), 301u);
  // This fixes the direction of the mapping: output i takes its value from permutation[i].
  // Applying the inverse would put the shape feature somewhere other than first.
  for (size_t i = 0; i < permuted.size(); ++i) EXPECT_EQ(permuted[i], plain[permutation[i]]) << i;
}

TEST(BlockExtractor, IntegerAndDoubleFeaturesAgree) {
  auto extractor = make_extractor(true);
  for (const common::BasicImage& image :
       {features_testing::corner_shape(), features_testing::horizontal_bar(), blank_bilevel(12, 30)}) {
    std::vector<double> values;
    // The vector starts with three stray values, so the size check below fails if extract appends
    // to what the caller passes in and does not replace it.
    std::vector<int32_t> integers{1, 2, 3};
    extractor->compute_features(image, values, nullptr);
    extractor->extract(image, integers, nullptr);
    ASSERT_EQ(integers.size(), 301u);
    for (size_t i = 0; i < values.size(); ++i) {
      // Halves round upwards: 2.5 gives floor(3.0) = 3, where rounding to even would give 2.
      EXPECT_EQ(integers[i], static_cast<int32_t>(std::floor(values[i] + 0.5))) << i;
    }
  }
}

TEST(BlockExtractor, GreyImagesGiveTheFeaturesOfTheirBinarisedForm) {
  auto extractor = make_extractor(true);
  const common::BasicImage bilevel = features_testing::corner_shape();
  std::vector<double> from_bilevel, from_grey;
  extractor->compute_features(bilevel, from_bilevel, nullptr);
  extractor->compute_features(features_testing::grey_of(bilevel), from_grey, nullptr);
  // Whole vectors are compared without a tolerance. The grey version must therefore become the
  // same black and white pixels before the windows are summed.
  EXPECT_EQ(from_bilevel, from_grey);
}

TEST(BlockExtractor, WindowFlagsComeFromTheNormalisation) {
  auto extractor = make_extractor(true);
  common::BasicImage image = blank_bilevel(60, 60);
  fill(image, 5, 5, 12, 12);  // ink in a corner: the window ends well before the last row and column
  // The flags start at 0, so the ones expected below can only have been written by the call.
  uint8_t flags[2] = {0, 0};
  std::vector<int32_t> features;
  extractor->extract(image, features, flags);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
}

TEST(BlockExtractor, RefusalsBeforeAnyWork) {
  // The single 5.0 is a marker. It must survive both refused calls, which shows that the output is
  // not cleared or resized before the checks are done.
  std::vector<double> features{5.0};
  GaborFeatureExtractorInlinedByBlock fresh;
  try {
    fresh.compute_features(features_testing::corner_shape(), features, nullptr);
    // Reached only if the call returns normally. The refusal is thrown as a std::string, so the
    // handler must name that type.
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, ocr::kBlockNotInitialised);
  }
  std::vector<int32_t> integers;
  EXPECT_THROW(fresh.extract(features_testing::corner_shape(), integers, nullptr), std::string);

  auto extractor = make_extractor(true);
  common::BasicImage colour(10, 10, common::kColourImage, 300, 300);
  try {
    extractor->compute_features(colour, features, nullptr);
    // This refusal is a const char*, unlike the std::string above. A handler for std::string would
    // not catch it, so code that calls the extractor has to handle both types.
    FAIL();
  } catch (const char* text) {
    EXPECT_STREQ(text, "FastGaborFeatureExtractor : RGB case not supported");
  }
  EXPECT_EQ(features, std::vector<double>{5.0});
}

TEST(BlockExtractor, OnlyTheStandardSettingsAreAccepted) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing and so convert to plain function pointers. Each
    // case changes at most one field of the defaults, which ties a refusal to that field.
    void (*change)(ocr::GaborBlockSettings&);
    bool accepted;
  };
  // The cases bracket what is accepted. A minimum wavelength of 5 or 6 passes while 4 and 11 fail,
  // and a radius of 8.2 passes while 7 and 9 fail, so settings need not equal the defaults
  // exactly. NaN and infinity are listed because they can slip through range checks that are
  // written as simple comparisons.
  const Case cases[] = {
      {"defaults", [](ocr::GaborBlockSettings&) {}, true},
      {"min wavelength 6", [](ocr::GaborBlockSettings& s) { s.minWavelength = 6; }, true},
      {"min wavelength 5", [](ocr::GaborBlockSettings& s) { s.minWavelength = 5; }, true},
      {"radius 8.2", [](ocr::GaborBlockSettings& s) { s.radius = 8.2; }, true},
      {"step 10", [](ocr::GaborBlockSettings& s) { s.stepSize = 10; }, false},
      {"step 0", [](ocr::GaborBlockSettings& s) { s.stepSize = 0; }, false},
      {"max wavelength 23", [](ocr::GaborBlockSettings& s) { s.maxWavelength = 23; }, false},
      {"min wavelength 4", [](ocr::GaborBlockSettings& s) { s.minWavelength = 4; }, false},
      {"min wavelength 11", [](ocr::GaborBlockSettings& s) { s.minWavelength = 11; }, false},
      {"min wavelength -1", [](ocr::GaborBlockSettings& s) { s.minWavelength = -1; }, false},
      {"5 angles", [](ocr::GaborBlockSettings& s) { s.nbAngles = 5; }, false},
      {"radius 9", [](ocr::GaborBlockSettings& s) { s.radius = 9.0; }, false},
      {"radius 7", [](ocr::GaborBlockSettings& s) { s.radius = 7.0; }, false},
      {"3 sigmas", [](ocr::GaborBlockSettings& s) { s.nb_sigmas = 3.0; }, false},
      {"radius nan", [](ocr::GaborBlockSettings& s) { s.radius = std::nan(""); }, false},
      {"radius inf", [](ocr::GaborBlockSettings& s) { s.radius = INFINITY; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ocr::GaborBlockSettings settings;
    c.change(settings);
    // A new extractor for each case keeps an accepted setting from reaching the next one, and
    // gives the refused cases the defaults to fall back on.
    GaborFeatureExtractorInlinedByBlock extractor;
    if (c.accepted) {
      EXPECT_NO_THROW(extractor.set_settings(settings));
      EXPECT_NO_THROW(extractor.init(u""));
      EXPECT_EQ(extractor.permutation().size(), 301u);
    } else {
      EXPECT_THROW(extractor.set_settings(settings), std::string);
      // A refused call must leave the old settings in place. The cases with step 10 and step 0 are
      // the ones where a partly copied record would show here.
      EXPECT_EQ(extractor.settings().stepSize, 12);  // unchanged
      // The free function does its own check, so a caller who skips set_settings still cannot get
      // a permutation for refused settings.
      EXPECT_THROW(ocr::block_feature_permutation(settings), std::string);
    }
  }
}

TEST(BlockExtractor, FeatureNamesFollowThePermutation) {
  for (bool permute : {true, false}) {
    SCOPED_TRACE(permute);
    auto extractor = make_extractor(permute);
    // The shape feature is at the front when permuted and after the 300 magnitudes when not. Its
    // name has to follow it in both directions of the lookup.
    const int32_t shape = permute ? 0 : 300;
    EXPECT_EQ(extractor->get_feature_index("std_dev_ratio"), shape);
    EXPECT_EQ(extractor->get_feature_name(shape), "std_dev_ratio");
    // A position that does not hold the shape feature is named by its index in decimal, whatever
    // filter the permutation has put there.
    EXPECT_EQ(extractor->get_feature_name(permute ? 300 : 0), permute ? "300" : "0");
    EXPECT_EQ(extractor->get_feature_index("17"), 17);
    // Numeric names are parsed without a range check, so even a negative one comes back as it is.
    EXPECT_EQ(extractor->get_feature_index("-3"), -3);
    EXPECT_EQ(extractor->get_feature_name(-3), "-3");
    // The special name has to match in full. A mere prefix of it is treated as a number, and the
    // failed conversion reaches the caller.
    EXPECT_THROW(extractor->get_feature_index("std_dev"), boost::bad_lexical_cast);
    const std::string table = extractor->describe_features(std::vector<double>(301, 1.5));
    // The index is padded to six characters, so "0" takes five spaces and "300" takes three before
    // the name.
    EXPECT_NE(table.find(" | " + std::to_string(shape) + (permute ? "     " : "   ") + "std_dev_ratio 1.5"),
              std::string::npos);
  }
}

TEST(BlockExtractor, CloneCopiesTheSettingsAndSharesNothingMutable) {
  // The permutation is switched off on purpose: the default is on, so a clone that lost its
  // settings would show in the flag and in the order of the features.
  auto extractor = make_extractor(false);
  auto clone = std::dynamic_pointer_cast<GaborFeatureExtractorInlinedByBlock>(extractor->clone(true));
  // Fatal, because the cast yields a null pointer if the clone has another type, and the lines
  // below dereference it.
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone->settings().permute_features);
  // The clone is ready without a call to init of its own, and the extraction below relies on that.
  EXPECT_TRUE(clone->is_initialised());
  std::vector<double> a, b;
  extractor->compute_features(features_testing::corner_shape(), a, nullptr);
  clone->compute_features(features_testing::corner_shape(), b, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(clone->get_class_name(), "GaborFeatureExtractorInlinedByBlock");
  EXPECT_EQ(clone->get_nb_features(), 301);
  EXPECT_EQ(clone->get_vector_size(), 301);
}

TEST(BlockExtractor, RecreationNeedsAllFeatures) {
  auto extractor = make_extractor(true);
  // 300 values are the magnitudes without the shape feature, one short of the full 301, and the
  // call refuses them.
  EXPECT_THROW(extractor->recreate_image(std::vector<double>(300, 1.0)), std::string);
}

TEST(BlockExtractor, RecreationRefusesARadiusWhoseKernelsOutgrowTheImage) {
  // A record may pair a large radius with few sigmas: the windows are the
  // standard ones, so extraction is unchanged, but the plain extractor of
  // the recreation would build 600 kernels of 6001 x 6001 values.
  ocr::GaborBlockSettings settings;
  settings.radius = 1000.0;
  // 1000 * 0.016 = 16, the same reach on each side of a centre as the standard windows have, so
  // set_settings accepts the pair. The recreation reaches three radii instead: 2 * 3000 + 1 = 6001
  // values a side.
  settings.nb_sigmas = 0.016;
  GaborFeatureExtractorInlinedByBlock wide;
  wide.set_settings(settings);
  wide.init(u"");
  std::vector<double> features, standard;
  wide.compute_features(features_testing::corner_shape(), features, nullptr);
  make_extractor(true)->compute_features(features_testing::corner_shape(), standard, nullptr);
  // Exact equality shows that the radius and the number of sigmas matter to extraction only
  // through the window they give. It also shows that permutation is on by default, as the settings
  // above leave that flag alone.
  EXPECT_EQ(features, standard);
  try {
    wide.recreate_image(features);
    FAIL() << "accepted";
  } catch (const std::string& text) {
    // The refusal comes from building the plain filter bank, so the error is that of the kernel
    // size and not one of the block extractor's own.
    EXPECT_EQ(text, ocr::kFilterKernelSizeError);
  }
}

}  // namespace

namespace {

TEST(BlockExtractor, DebugImagesOnlyWithADebugDirectory) {
  namespace fs = std::filesystem;
  const fs::path dir = test_support::test_out_dir("features_test_out/block_debug");
  // Files left over from an earlier run would upset the checks below. The two bare names are
  // relative to the working directory, where an image written without a directory would end up.
  fs::remove_all(dir);
  fs::remove("original_image.tiff");
  fs::remove("normalized_image.tiff");
  auto extractor = make_extractor(true);
  extractor->set_print_debug(true);
  std::vector<double> features;
  extractor->compute_features(features_testing::corner_shape(), features, nullptr);
  EXPECT_FALSE(fs::exists("original_image.tiff"));  // no directory set: nothing written
  EXPECT_FALSE(fs::exists("normalized_image.tiff"));

  // The directory was deleted above and the test does not make it again, so the files can only
  // appear if the extractor creates it.
  extractor->set_debug_directory(dir.u16string());
  extractor->compute_features(features_testing::corner_shape(), features, nullptr);
  // file_size throws if the file is missing, so this line checks both that it exists and that it
  // is not empty.
  EXPECT_GT(fs::file_size(dir / "original_image.tiff"), 0u);
  EXPECT_GT(fs::file_size(dir / "normalized_image.tiff"), 0u);

  // The files of the previous call have to go first, or the last check would find them. The
  // directory stays set, so that check depends on the debug flag alone.
  fs::remove_all(dir);
  extractor->set_print_debug(false);
  extractor->compute_features(features_testing::corner_shape(), features, nullptr);
  EXPECT_FALSE(fs::exists(dir / "original_image.tiff"));
}

}  // namespace

namespace {

using testing_support::allocations_of;

TEST(BlockExtractor, ExtractionAllocatesNothingOnceInitialised) {
  const common::BasicImage image = features_testing::corner_shape();
  auto extractor = make_extractor(true);
  // The tables are made outside the counted call and passed in, so the normalisation has no need
  // to build its own while allocations are being counted.
  auto tables = std::make_shared<common::ImageStatsMappingTables>();
  std::vector<int32_t> integers;
  std::vector<double> doubles;
  extractor->extract(image, integers, nullptr);  // the caller's vectors reach their size
  // Each output vector needs its own warm-up, since the counted calls below reuse both and growing
  // either would be an allocation.
  extractor->compute_features(image, doubles, nullptr);
  common::Image64_64 target;
  // The hook sees the library's allocations...
  EXPECT_EQ(allocations_of([] { common::hooked_free(common::hooked_malloc(16)); }), 1);
  // ...and neither the normalisation into a ready 64 x 64 image nor a whole
  // extraction makes any.
  EXPECT_EQ(allocations_of([&] { common::normalize_to_64x64(image, target, tables); }), 0);
  // The zero holds for a warmed-up extractor and a vector that already has room for 301 values. A
  // first call with an empty vector has to allocate.
  EXPECT_EQ(allocations_of([&] { extractor->extract(image, integers, nullptr); }), 0);
  EXPECT_EQ(allocations_of([&] { extractor->compute_features(image, doubles, nullptr); }), 0);
}

}  // namespace
