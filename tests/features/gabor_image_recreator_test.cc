// The image recreation: its error function and exact gradient, its targets,
// and a small recreation that must resemble the shape it came from.
#include "features/gabor_image_recreator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "features/gabor_block_extractor.h"
#include "features/gabor_feature_extractor.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"
#include "tests/features/test_images.h"

namespace {

std::vector<ocr::GaborFilter> small_bank(bool with_phase) {
  std::vector<ocr::GaborFilter> bank;
  // The kernels reach 2 * 2 = 4 values each way, hence 9 x 9. The centres are 12, 36 and 60, so
  // the windows do not overlap and many pixels lie outside them.
  ocr::build_filter_bank(bank, 24, 11, 5, 2, 2.0, 2.0);  // 9 x 9 kernels, 3 x 3 positions, 2 angles
  if (with_phase) {
    // Clearing the flag on every second record gives a mixed bank, so one recreator has to handle
    // both kinds of filter in the same sum.
    for (size_t i = 0; i < bank.size(); i += 2) bank[i].magnitude_only = 0;
  }
  return bank;
}

TEST(GaborImageRecreator, GradientMatchesFiniteDifferences) {
  for (bool with_phase : {false, true}) {
    SCOPED_TRACE(with_phase);
    const std::vector<ocr::GaborFilter> bank = small_bank(with_phase);
    // A fixed seed repeats the same targets and pixels from run to run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::pair<double, double>> targets;
    // One pair for each filter is required. The second number is random as well, so filters with a
    // phase have a target in both components.
    for (size_t i = 0; i < bank.size(); ++i) targets.emplace_back(300.0 * uniform(random), 300.0 * uniform(random));
    const ocr::GaborImageRecreator recreator(targets, bank);
    std::vector<double> x(4096);
    for (double& v : x) v = uniform(random);
    const std::vector<double> g = recreator.gradient(x);
    ASSERT_EQ(g.size(), x.size());
    // A few pixels inside windows, one outside every window.
    for (int index : {64 * 12 + 12, 64 * 14 + 9, 64 * 36 + 40, 64 * 60 + 30, 64 * 0 + 0}) {
      std::vector<double> up = x, down = x;
      const double h = 1e-3;
      up[index] += h;
      down[index] -= h;
      // The central difference cancels the second-order term, so its error shrinks with h squared.
      // A much smaller h would lose digits in subtracting two nearly equal errors.
      const double numeric = (recreator.value(up) - recreator.value(down)) / (2 * h);
      EXPECT_NEAR(g[index], numeric, 1e-5 * std::max(1.0, std::fabs(numeric))) << index;
    }
  }
}

TEST(GaborImageRecreator, TargetsAndTheStartError) {
  ocr::GaborFeatureExtractor extractor(12, 22, 6, 6, 8.0);
  const std::vector<ocr::GaborFilter>& bank = extractor.get_filters();
  ASSERT_EQ(bank[0].even_kernel->size(), 49u);
  std::vector<double> features(300, 0.0);
  features[7] = 2.0;
  const auto targets = ocr::recreation_targets(bank, features);
  ASSERT_EQ(targets.size(), 300u);
  // A feature of a filter without phase becomes the first component, multiplied by 60025: 2.0
  // gives 120050. The second component is left at 0.
  EXPECT_EQ(targets[7].first, 2.0 * 60025.0);
  EXPECT_EQ(targets[7].second, 0.0);

  // Magnitude and phase: the phase is the next entry.
  std::vector<ocr::GaborFilter> phased(bank.begin(), bank.begin() + 2);
  // The two records are copies, so clearing the flag here does not change the extractor's own
  // bank.
  phased[0].magnitude_only = 0;
  // Three values serve two filters: the first takes 2.0 and its phase of a quarter turn, the
  // second takes 3.0. Reading one value for each filter would give the second one the phase as its
  // magnitude.
  const auto two = ocr::recreation_targets(phased, {2.0, M_PI / 2, 3.0});
  // The cosine of M_PI / 2 is not exactly 0 in a double, and the large factor magnifies the
  // remainder, so this check needs an absolute tolerance.
  EXPECT_NEAR(two[0].first, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(two[0].second, 2.0 * 60025.0);
  EXPECT_EQ(two[1].first, 3.0 * 60025.0);

  // All-zero features: the error of the flat start is the sum of |z|^4.
  const ocr::GaborImageRecreator zero(ocr::recreation_targets(bank, std::vector<double>(300, 0.0)), bank);
  const std::vector<double> flat(4096, 100.0);
  double expected = 0.0;
  for (const ocr::GaborFilter& f : bank) {
    const double a = ocr::filter_response_real(f, flat, *f.even_kernel);
    const double b = ocr::filter_response_real(f, flat, *f.odd_kernel);
    // a * a + b * b is the squared magnitude of the response. With a target of 0 the error of one
    // filter is the square of that.
    expected += (a * a + b * b) * (a * a + b * b);
  }
  EXPECT_DOUBLE_EQ(zero.value(flat), expected);

  const common::LogisticFitSettings s = ocr::standard_recreation_settings();
  EXPECT_EQ(s.max_iterations, 2000);
  EXPECT_EQ(s.max_halvings, 35);
  EXPECT_EQ(s.tolerance, 0.01);
  EXPECT_EQ(s.line_search_tolerance, 0.001);
}

TEST(GaborImageRecreator, UnusableInputsAreRefused) {
  ocr::GaborFeatureExtractor extractor(12, 22, 6, 6, 2.0);
  // The number of features has to fit the bank: one value for no filters is refused just as 299
  // for 300 filters is.
  EXPECT_THROW(ocr::recreation_targets({}, {1.0}), std::string);
  EXPECT_THROW(extractor.recreate_image(std::vector<double>(299, 1.0)), std::string);
  std::vector<ocr::GaborFilter> phased(extractor.get_filters().begin(), extractor.get_filters().begin() + 1);
  phased[0].magnitude_only = 0;
  EXPECT_THROW(ocr::recreation_targets(phased, {1.0}), std::string);  // the phase is missing
  // One filter without a target is refused on construction, so value and gradient can rely on a
  // pair for each filter.
  EXPECT_THROW(ocr::GaborImageRecreator({}, phased), std::string);
  // A default record carries no kernels. It has a matching target here, so the missing kernels are
  // what causes the refusal.
  std::vector<ocr::GaborFilter> no_kernels(1);
  EXPECT_THROW(ocr::GaborImageRecreator({{0.0, 0.0}}, no_kernels), std::string);
}

// Correlation of the recreated image with a 64 x 64 image, read straight
// or transposed.
double correlation(const common::Image& a, const common::Image& b, bool transpose) {
  // The means need a pass of their own, because the second pass sums products of the deviations
  // from them.
  double ma = 0, mb = 0;
  // Swapping the coordinates of b alone compares a with the mirrored image without building a
  // copy.
  auto pb = [&](int x, int y) { return static_cast<double>(transpose ? b.get_pixel(y, x) : b.get_pixel(x, y)); };
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      ma += a.get_pixel(x, y);
      mb += pb(x, y);
    }
  }
  ma /= 4096;
  mb /= 4096;
  double ab = 0, aa = 0, bb = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double da = a.get_pixel(x, y) - ma, db = pb(x, y) - mb;
      ab += da * db;
      aa += da * da;
      bb += db * db;
    }
  }
  // The result lies between -1 and 1 and ignores brightness and contrast, so the recreated grey
  // levels need not match the black and white ones. Neither image may be uniform, as its sum of
  // squares would be 0 and the result NaN or infinite.
  return ab / std::sqrt(aa * bb);
}

TEST(GaborImageRecreator, RecreatedShapeResemblesItNotItsTranspose) {
  // A lighter bank than the block extractor's (radius 4) and a loose
  // tolerance keep the fit short.
  ocr::GaborFeatureExtractor extractor(12, 22, 6, 6, 4.0);
  const common::BasicImage shape = features_testing::corner_shape();
  std::vector<double> features;
  extractor.compute_features(shape, features, nullptr);
  common::LogisticFitSettings settings;
  // The fit may stop early here: 60 iterations against the standard 2000, and a tolerance of 5
  // against 0.01. The result is rough, so the checks below ask for resemblance and not for equal
  // pixels.
  settings.max_iterations = 60;
  settings.max_halvings = 35;
  settings.tolerance = 5.0;
  settings.line_search_tolerance = 0.5;
  const auto images = ocr::recreate_gabor_image(extractor.get_filters(), features, settings);
  ASSERT_EQ(images.size(), 1u);
  const common::Image& image = *images[0];
  // The size is checked fatally because correlation reads a fixed 64 x 64 pixels from both images.
  ASSERT_EQ(image.get_width(), 64);
  ASSERT_EQ(image.get_height(), 64);
  ASSERT_EQ(image.get_type(), common::kGreyImage);

  common::Image64_64 normalized;
  common::normalize_to_64x64(shape, normalized);
  normalized.binarize(128);
  const double straight = correlation(image, normalized, false);
  const double transposed = correlation(image, normalized, true);
  EXPECT_GT(straight, 0.4);
  // A recreation with x and y exchanged would correlate better with the transposed shape. The
  // margin of 0.3 requires a shape that clearly differs from its own transpose, so replacing it
  // with a symmetric one would break the test.
  EXPECT_GT(straight, transposed + 0.3);
}

TEST(GaborImageRecreator, BlockExtractorRecreatesFromUnpermutedMagnitudes) {
  for (bool permute : {true, false}) {
    SCOPED_TRACE(permute);
    ocr::GaborFeatureExtractorInlinedByBlock block;
    ocr::GaborBlockSettings settings;
    settings.permute_features = permute;
    block.set_settings(settings);
    block.init(u"");
    std::vector<double> features;
    block.compute_features(features_testing::corner_shape(), features, nullptr);

    ocr::GaborFeatureExtractorInlinedByBlock plain_order;
    // The settings are reused with just the order changed, so a difference between the two results
    // can come only from the permutation.
    settings.permute_features = false;
    plain_order.set_settings(settings);
    plain_order.init(u"");
    std::vector<double> unpermuted;
    plain_order.compute_features(features_testing::corner_shape(), unpermuted, nullptr);
    // In plain order the shape feature is last, so removing the final value leaves the 300
    // magnitudes.
    unpermuted.pop_back();
    // recreation_magnitudes has to undo the permutation and drop the shape feature, which is first
    // when permuted and last otherwise. The plain bank behind the recreation expects its targets
    // in window order, so a mistake here would pair magnitudes with the wrong filters.
    EXPECT_EQ(block.recreation_magnitudes(features), unpermuted);
  }
}

}  // namespace
