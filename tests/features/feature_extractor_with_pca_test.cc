// The PCA extractor: fixed-point projection, its refusals, the wrapping
// operations and the back-projection.
#include "features/feature_extractor_with_pca.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/image/basic_image.h"
#include "tests/features/pca_test_support.h"

namespace {

using features_testing::FixedExtractor;
using features_testing::identity_container;
using features_testing::TestContainer;

const common::BasicImage kImage(4, 4, common::kBilevelImage, 300, 300);

// The sub-extractor's values are rounded before projection, halves upward, so 1.4 becomes 1 and
// -2.5 becomes -2. The identity matrix then leaves these integers unchanged.
TEST(PcaExtractor, IdentityProjectionGivesTheSubExtractorsIntegers) {
  auto sub = std::make_shared<FixedExtractor>(std::vector<double>{1.4, -2.5, 300.0});
  ocr::FeatureExtractorWithPCA pca(sub, identity_container(3));
  std::vector<int32_t> features;
  uint8_t flags[2] = {0, 0};
  pca.extract(kImage, features, flags);
  EXPECT_EQ(features, (std::vector<int32_t>{1, -2, 300}));
  EXPECT_EQ(flags[0], 1);  // handed on to the sub-extractor
  EXPECT_EQ(pca.get_nb_features(), 3);
  EXPECT_EQ(pca.get_nb_input_features(), 3);
  EXPECT_EQ(pca.get_inner_vector_size(), 3);
  // A name that is not a number yields -1 here, whereas the interface default throws
  // boost::bad_lexical_cast for the same name.
  EXPECT_EQ(pca.get_feature_index("std_dev_ratio"), -1);
  EXPECT_EQ(pca.get_feature_name(2), "2");
  EXPECT_EQ(pca.get_class_name(), "FeatureExtractorWithPCA");
}

// The row (-3, 0) times (32768, 7) is -98304, and dividing by the scale of 65536 gives -1.5.
// Integer output cuts this to -1, where rounding down would give -2; the double output keeps the
// fraction.
TEST(PcaExtractor, QuotientsTruncateTowardZeroInExtractOnly) {
  // One projected feature: -98304 / 65536 = -1.5.
  auto container = std::make_shared<TestContainer>();
  container->t = {{-3, 0}};
  container->r = {0};
  auto sub = std::make_shared<FixedExtractor>(std::vector<double>{32768.0, 7.0});
  ocr::FeatureExtractorWithPCA pca(sub, container);
  std::vector<int32_t> integers;
  std::vector<double> doubles;
  pca.extract(kImage, integers, nullptr);
  pca.compute_features(kImage, doubles, nullptr);
  EXPECT_EQ(integers, std::vector<int32_t>{-1});
  EXPECT_EQ(doubles, std::vector<double>{-1.5});
}

// The sums need 64-bit accumulation, and just the quotient is narrowed to int32_t. The first sum
// is 2^32 + 2^31 - 1 = 6442450943, which divided by 2^20 truncates to 6143. The second is 2 + 2 +
// 5 = 9 and truncates to 0.
TEST(PcaExtractor, SumsDoNotWrapAt32Bits) {
  // 2 x 2^30 x 2 + 2^31 - 1 would wrap in 32 bits; the quotient fits.
  auto container = std::make_shared<TestContainer>();
  container->t = {{1 << 30, 1 << 30}, {1, 1}};
  container->r = {std::numeric_limits<int32_t>::max(), 5};
  container->scale = 1 << 20;
  auto sub = std::make_shared<FixedExtractor>(std::vector<double>{2.0, 2.0});
  ocr::FeatureExtractorWithPCA pca(sub, container);
  std::vector<int32_t> projected, raw;
  // The raw features come before the projected ones in the argument list; both are int32_t
  // vectors, so swapping them would compile.
  pca.extract_and_project(kImage, raw, projected, nullptr);
  EXPECT_EQ(raw, (std::vector<int32_t>{2, 2}));
  const int64_t first = (int64_t{4} << 30) + std::numeric_limits<int32_t>::max();
  EXPECT_EQ(projected, (std::vector<int32_t>{static_cast<int32_t>(first / (1 << 20)), 0}));
  std::vector<int32_t> extracted;
  pca.extract(kImage, extracted, nullptr);
  EXPECT_EQ(extracted, projected);
}

// Three inconsistent containers are tried against both projection entry points. A row shorter than
// the input would be read past its end, a recentring vector longer than the output has nowhere to
// go, and a zero scale would divide by zero.
TEST(PcaExtractor, UnsoundContainersAreRefused) {
  struct Case {
    const char* what;
    void (*change)(TestContainer&);
    const char* message;
  };
  const Case cases[] = {
      {"short row", [](TestContainer& c) { c.t[1].pop_back(); }, ocr::kPcaShortRow},
      {"long recentring", [](TestContainer& c) { c.r.push_back(1); }, ocr::kPcaLongRecenter},
      {"zero scale", [](TestContainer& c) { c.scale = 0; }, ocr::kPcaBadScale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto container = identity_container(3);
    c.change(*container);
    ocr::FeatureExtractorWithPCA pca(std::make_shared<FixedExtractor>(std::vector<double>{1, 2, 3}), container);
    // The nines are markers: they must survive the refusal, which shows that a failing call leaves
    // the caller's vectors as they were.
    std::vector<int32_t> integers{9};
    std::vector<double> doubles{9.0};
    for (int form = 0; form < 2; ++form) {
      try {
        if (form == 0) pca.extract(kImage, integers, nullptr);
        if (form == 1) pca.compute_features(kImage, doubles, nullptr);
        FAIL() << form;
      } catch (const std::string& text) {
        EXPECT_EQ(text, c.message);
      }
    }
    EXPECT_EQ(integers, std::vector<int32_t>{9});
    EXPECT_EQ(doubles, std::vector<double>{9.0});
  }
  // A shorter recentring vector only adds where it has entries.
  auto container = identity_container(2, 1);
  // One entry for two outputs is accepted: the first becomes 1 + 10 = 11 and the second stays 2.
  container->r = {10};
  ocr::FeatureExtractorWithPCA pca(std::make_shared<FixedExtractor>(std::vector<double>{1, 2}), container);
  std::vector<int32_t> features;
  pca.extract(kImage, features, nullptr);
  EXPECT_EQ(features, (std::vector<int32_t>{11, 2}));
}

// An extractor can be constructed with a null part; the failure comes when an operation needs it.
// Without a container the feature count is 0 and extract throws. Without a sub-extractor init and
// extract throw, but setting the debug directory is tolerated.
TEST(PcaExtractor, MissingPartsAreRefusedClearly) {
  std::vector<int32_t> features;
  ocr::FeatureExtractorWithPCA no_container(std::make_shared<FixedExtractor>(std::vector<double>{1}), nullptr);
  EXPECT_EQ(no_container.get_nb_features(), 0);
  try {
    no_container.extract(kImage, features, nullptr);
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, ocr::kPcaNoContainer);
  }
  ocr::FeatureExtractorWithPCA no_sub(nullptr, identity_container(1));
  try {
    no_sub.init(u"dir");
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, ocr::kPcaNoSubExtractor);
  }
  EXPECT_THROW(no_sub.extract(kImage, features, nullptr), std::string);
  EXPECT_NO_THROW(no_sub.set_debug_directory(u"x"));
}

// Initialisation and the debug settings are forwarded to the sub-extractor. A clone gets its own
// copy of the sub-extractor but shares the container pointer with the original.
TEST(PcaExtractor, WrappingOperationsReachTheSubExtractor) {
  auto sub = std::make_shared<FixedExtractor>(std::vector<double>{1, 2});
  auto container = identity_container(2);
  ocr::FeatureExtractorWithPCA pca(sub, container);
  // Switched on so that the false found in the clone proves a reset and not merely a default.
  pca.set_serialize_matrix_container(true);
  pca.init(u"search/dir");
  EXPECT_EQ(sub->paths, std::vector<std::u16string>{u"search/dir"});
  pca.set_debug_directory(u"debug");
  pca.set_print_debug(true);
  pca.set_debug_name("name");
  EXPECT_EQ(sub->debug_directory, u"debug");
  EXPECT_TRUE(sub->print_debug);
  EXPECT_EQ(sub->debug_name, "name");

  auto clone = std::dynamic_pointer_cast<ocr::FeatureExtractorWithPCA>(pca.clone(true));
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone->get_serialize_matrix_container());
  EXPECT_EQ(clone->get_matrix_container(), container);
  auto sub_clone = std::dynamic_pointer_cast<FixedExtractor>(clone->get_sub_extractor());
  ASSERT_TRUE(sub_clone);
  EXPECT_NE(sub_clone, sub);
  // The argument given to the outer clone is handed on to the clone of the sub-extractor.
  EXPECT_TRUE(sub_clone->cloned_with);
  // A later container of the original does not reach the clone.
  pca.set_matrix_container(identity_container(1));
  EXPECT_EQ(clone->get_matrix_container(), container);
}

// Subtracting the mean (1, -1) from (5, 3) gives z = (4, 4). The columns of P have squared lengths
// 2 * 2 = 4 and 1 + 1 = 2, whose reciprocals form the diagonal. The entries of u are then 4 / 4 *
// 2 = 2 and, twice, 4 / 2 * 1 = 2.
TEST(PcaExtractor, BackProjectionThroughTheDiagonalInverse) {
  // P with orthogonal columns (not unit): the inverse is exact, no warning.
  auto container = std::make_shared<TestContainer>();
  container->p = ocr::PcaMatrix(3, 2, 0.0);
  container->p(0, 0) = 2.0;
  container->p(1, 1) = 1.0;
  container->p(2, 1) = 1.0;
  container->m = ocr::PcaVector(2);
  container->m(0) = 1.0;
  container->m(1) = -1.0;
  container->t = {{1, 0, 0}, {0, 1, 1}};
  container->r = {0, 0};
  auto sub = std::make_shared<FixedExtractor>(std::vector<double>{0, 0, 0});
  ocr::FeatureExtractorWithPCA pca(sub, container);
  // The warning goes to standard output, so it is captured there. Googletest allows one capture at
  // a time, so this one must be collected before the next begins.
  testing::internal::CaptureStdout();
  pca.recreate_image({5.0, 3.0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // z = (4, 4); Q = diag(1/4, 1/2) P^T; u = z Q = (2, 2, 2).
  EXPECT_EQ(sub->recreated_from, (std::vector<double>{2.0, 2.0, 2.0}));

  // Columns that overlap: the warning, and the result all the same.
  container->p(0, 1) = 1.0;
  testing::internal::CaptureStdout();
  pca.recreate_image({5.0, 3.0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning : not able to reverse PCA matrix\n");
  EXPECT_EQ(sub->recreated_from.size(), 3u);

  // Three values cannot be matched with two components, and this is refused with a string rather
  // than a warning.
  EXPECT_THROW(pca.recreate_image({1.0, 2.0, 3.0}), std::string);  // more than the components
}

// For orthonormal columns the transpose is the pseudo-inverse. The tolerance absorbs rounding, as
// 0.6 and 0.8 are not exact in binary. Shapes that do not fit give false rather than an exception,
// even for zero matrices under a tolerance of 1.0.
TEST(PseudoInverse, ThreeConditionsAgainstTheTolerance) {
  ocr::PcaMatrix b(3, 2, 0.0);  // orthonormal columns
  b(0, 0) = 1.0;
  b(1, 1) = 0.6;
  b(2, 1) = 0.8;
  EXPECT_TRUE(ocr::is_pseudo_inverse(ocr::PcaMatrix(boost::numeric::ublas::trans(b)), b, 0.1));

  ocr::PcaMatrix identity(2, 2, 0.0);
  identity(0, 0) = identity(1, 1) = 1.0;
  ocr::PcaMatrix a = identity;
  // With the identity as the other matrix, A*A - A has a single nonzero entry, 0.4 - 0.2 = 0.2.
  // That lies above the tolerance of 0.1 and below 0.21, so the same matrix fails one check and
  // passes the other.
  a(0, 1) = 0.2;  // all three measures are 0.2
  EXPECT_FALSE(ocr::is_pseudo_inverse(a, identity, 0.1));
  EXPECT_TRUE(ocr::is_pseudo_inverse(a, identity, 0.21));
  // A largest measure equal to the tolerance is not enough.
  ocr::PcaMatrix c = identity;
  // 0.125 is a power of two and exact in binary, so the comparison at the boundary is not blurred
  // by rounding. It shows that the test against the tolerance is strict.
  c(0, 1) = 0.125;
  EXPECT_FALSE(ocr::is_pseudo_inverse(c, identity, 0.125));
  // Shapes that cannot multiply.
  EXPECT_FALSE(ocr::is_pseudo_inverse(ocr::PcaMatrix(2, 3, 0.0), ocr::PcaMatrix(2, 3, 0.0), 1.0));
}

}  // namespace
