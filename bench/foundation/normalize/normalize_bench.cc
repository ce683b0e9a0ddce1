// Moment normalisation of one candidate character into a 64 x 64 image, as
// the feature extractors call it: shared moment tables, a reused target.
// The time of one iteration is the time per character.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"

namespace {

// A character-like bilevel image: a few strokes with ragged edges.
common::BasicImage character(int32_t side, uint32_t seed) {
  std::mt19937 random(seed);
  common::BasicImage image(side, side, common::kBilevelImage, 300, 300);
  const int32_t stroke = side / 8 + 1;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const bool bar = (y > side / 4 && y < side / 4 + stroke) || (x > side / 2 && x < side / 2 + stroke) ||
                       (x + y > side && x + y < side + stroke);
      if (bar && random() % 8 != 0) image.set_pixel(x, y, 1);
    }
  }
  return image;
}

void BM_NormalizeCharacter(benchmark::State& state) {
  const common::BasicImage image = character(static_cast<int32_t>(state.range(0)), 3);
  const auto tables = std::make_shared<const common::ImageStatsMappingTables>();
  common::Image64_64 target;
  uint8_t flags[2] = {0, 0};
  for (auto _ : state) {
    const auto spread = common::normalize_to_64x64(image, target, tables, flags);
    benchmark::DoNotOptimize(spread);
    benchmark::DoNotOptimize(target.get_data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormalizeCharacter)->Arg(24)->Arg(48)->Arg(120);

// A character cut out of a page by a view, as segmentation hands it over.
void BM_NormalizeCharacterInPage(benchmark::State& state) {
  const common::BasicImage page = character(400, 5);
  const common::BoxedImage view(page, 251.0, 240.0, 203.0, 190.0);
  const auto tables = std::make_shared<const common::ImageStatsMappingTables>();
  common::Image64_64 target;
  for (auto _ : state) {
    const auto spread = common::normalize_to_64x64(view, target, tables);
    benchmark::DoNotOptimize(spread);
    benchmark::DoNotOptimize(target.get_data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormalizeCharacterInPage);

}  // namespace
