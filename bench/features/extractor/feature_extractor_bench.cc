// Speed of the block Gabor extractor on one character image, normalisation
// included, in both output forms; and of the PCA projection over it.
// Reported per character.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "features/feature_extractor_with_pca.h"
#include "features/gabor_block_extractor.h"
#include "foundation/image/basic_image.h"

namespace {

// A bilevel character of 48 x 52 pixels: two horizontal strokes, a
// vertical one and a slanted one.
common::BasicImage character(int32_t type) {
  // The constructor takes the height first: 52 rows of 48 columns, matching the bounds checked in
  // ink.
  common::BasicImage image(52, 48, common::kBilevelImage, 300, 300);
  // Pixels outside the image are dropped. The strokes below all fit, the slanted one reaching x =
  // 6 + 35 + 3 = 44, so the check matters only if they are moved or widened.
  auto ink = [&](int x, int y) {
    if (x >= 0 && x < 48 && y >= 0 && y < 52) image.set_pixel(x, y, 1);
  };
  for (int y = 4; y < 48; ++y) {
    for (int w = 0; w < 4; ++w) ink(22 + w, y);
  }
  for (int x = 4; x < 44; ++x) {
    for (int w = 0; w < 4; ++w) ink(x, 14 + w);
    for (int w = 0; w < 3; ++w) ink(x, 36 + w);
  }
  for (int t = 0; t < 36; ++t) {
    for (int w = 0; w < 4; ++w) ink(6 + t + w, 8 + t);
  }
  if (type == common::kBilevelImage) return image;
  common::BasicImage grey(52, 48, common::kGreyImage, 300, 300);
  for (int y = 0; y < 52; ++y) {
    // The polarity flips between the forms: ink is 1 in the bilevel image but 0, on paper of 255,
    // in the grey one.
    for (int x = 0; x < 48; ++x) grey.set_pixel(x, y, image.get_pixel(x, y) ? 0 : 255);
  }
  return grey;
}

// The argument is the image type, so both forms of the same character are measured. Initialisation
// stays outside the loop, as does the feature vector, whose storage can then be reused.
void BM_BlockExtractIntegers(benchmark::State& state) {
  const common::BasicImage image = character(static_cast<int32_t>(state.range(0)));
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  extractor.init(u"");
  std::vector<int32_t> features;
  for (auto _ : state) {
    extractor.extract(image, features, nullptr);
    benchmark::DoNotOptimize(features.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockExtractIntegers)->Arg(common::kBilevelImage)->Arg(common::kGreyImage);

void BM_BlockComputeDoubles(benchmark::State& state) {
  const common::BasicImage image = character(common::kBilevelImage);
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  extractor.init(u"");
  std::vector<double> features;
  for (auto _ : state) {
    extractor.compute_features(image, features, nullptr);
    benchmark::DoNotOptimize(features.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockComputeDoubles);

// A square projection of the 301 features onto 128 components.
struct DenseContainer : ocr::PCAMatrixContainer {
  // The transform has 128 rows of 301 weights between -1000 and 1000, with hardly any zeros. For i
  // = 1 and c = 2 the weight is (31 + 34) % 2001 - 1000 = -935. The cast comes before the
  // subtraction because size_t is unsigned and would wrap below zero.
  DenseContainer() : t(128, std::vector<int32_t>(301)), r(128, 7) {
    for (size_t i = 0; i < t.size(); ++i) {
      for (size_t c = 0; c < t[i].size(); ++c) t[i][c] = static_cast<int32_t>((i * 31 + c * 17) % 2001) - 1000;
    }
  }
  // p and m stay as default-constructed; only the integer tables t and r are filled.
  const ocr::PcaMatrix& get_pca_transform() const override { return p; }
  const ocr::PcaVector& get_pca_recenter() const override { return m; }
  const std::vector<std::vector<int32_t>>& get_trans_pca_transform_stl() const override { return t; }
  const std::vector<int32_t>& get_pca_recenter_stl() const override { return r; }
  int32_t get_pca_stl_divisor() const override { return 65536; }
  std::string get_class_name() const override { return "DenseContainer"; }
  ocr::PcaMatrix p;
  ocr::PcaVector m;
  std::vector<std::vector<int32_t>> t;
  std::vector<int32_t> r;
};

// Extraction is timed together with the projection. To judge the projection alone, compare with
// the bilevel case of BM_BlockExtractIntegers, which uses the same image.
void BM_PcaExtractAndProject(benchmark::State& state) {
  const common::BasicImage image = character(common::kBilevelImage);
  auto block = std::make_shared<ocr::GaborFeatureExtractorInlinedByBlock>();
  ocr::FeatureExtractorWithPCA pca(block, std::make_shared<DenseContainer>());
  // Only the wrapper is initialised here, once and before timing; this function never calls init
  // on the block extractor itself.
  pca.init(u"");
  std::vector<int32_t> raw, projected;
  for (auto _ : state) {
    pca.extract_and_project(image, raw, projected, nullptr);
    benchmark::DoNotOptimize(projected.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PcaExtractAndProject);

}  // namespace
