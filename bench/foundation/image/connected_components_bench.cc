// Connected components of an A4 page at 300 dpi (2480 x 3508 bilevel) set
// with 3,120 synthetic glyphs (60 lines of 52) of one to three parts each,
// about 5,500 components, with and without keeping the runs; and the run
// scan of the same page alone.
#include <benchmark/benchmark.h>

#include <random>

#include "foundation/image/basic_image.h"
#include "foundation/image/connected_components.h"
#include "foundation/image/image_as_runs.h"

namespace {

void fill_rect(common::BasicImage& page, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h && y < page.get_height(); ++y) {
    for (int x = x0; x < x0 + w && x < page.get_width(); ++x) page.set_pixel(x, y, 1);
  }
}

// Lines of 40 x 48 glyph cells between 200-pixel margins; each glyph has a
// vertical stroke, sometimes a bar across and a separate dot or tick.
const common::BasicImage& text_page() {
  static const common::BasicImage page = [] {
    common::BasicImage p(3508, 2480, common::kBilevelImage, 300, 300);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(0, 6);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int line = 0; line < 60; ++line) {
      const int top = 200 + line * 52;
      for (int cell = 0; cell < 52; ++cell) {
        const int left = 200 + cell * 40;
        const int x = left + jitter(random);
        const int y = top + jitter(random);
        fill_rect(p, x + 10, y, 4, 36);  // stem
        const int k = kind(random);
        if (k >= 1) fill_rect(p, x, y + 12, 26, 4);        // bar joined to the stem
        if (k >= 2) fill_rect(p, x + 22, y + 40, 5, 5);    // separate dot
        if (k == 3) fill_rect(p, x + 2, y + 28, 3, 3);     // diagonal tick, separate
      }
    }
    return p;
  }();
  return page;
}

void BM_ConnectedComponents(benchmark::State& state) {
  const common::BasicImage& page = text_page();
  const bool keep_runs = state.range(0) != 0;
  int64_t components = 0;
  for (auto _ : state) {
    common::ConnectedComponents found(page, keep_runs);
    components = 0;
    for (auto it = found.begin(); it != found.end(); ++it) ++components;
    benchmark::DoNotOptimize(components);
  }
  state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_ConnectedComponents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ImageAsRuns(benchmark::State& state) {
  const common::BasicImage& page = text_page();
  for (auto _ : state) {
    common::ImageAsRuns runs(page);
    benchmark::DoNotOptimize(runs.get_rows().data());
  }
}
BENCHMARK(BM_ImageAsRuns)->Unit(benchmark::kMillisecond);

}  // namespace
