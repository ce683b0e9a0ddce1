// OR and AND pastes of an A4 page at 300 dpi (2480 x 3508 bilevel) into a
// page of the same size, at a byte-aligned offset (whole bytes combined) and
// at an odd offset (each byte built from two shifted source bytes).
#include <benchmark/benchmark.h>

#include <random>

#include "foundation/image/basic_image.h"
#include "foundation/image/image_algorithms.h"

namespace {

common::BasicImage noisy_page(unsigned seed) {
  common::BasicImage page(3508, 2480, common::kBilevelImage, 300, 300);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < page.get_height(); ++y) {
    uint8_t* row = page.get_row(y);
    for (int32_t i = 0; i < 310; ++i) row[i] = static_cast<uint8_t>(random());
  }
  return page;
}

void BM_PasteBilevel(benchmark::State& state) {
  static const common::BasicImage source = noisy_page(3);
  common::BasicImage destination = noisy_page(4);
  const double x = static_cast<double>(state.range(0));
  const bool use_and = state.range(1) != 0;
  for (auto _ : state) {
    if (use_and) {
      common::and_bilevel_image(destination, source, x, 0);
    } else {
      common::paste_bilevel_image(destination, source, x, 0);
    }
    benchmark::DoNotOptimize(destination.get_data());
  }
}
// (offset x, AND)
BENCHMARK(BM_PasteBilevel)->Args({0, 0})->Args({8, 0})->Args({3, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
