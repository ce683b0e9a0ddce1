// Speed of the nearest-pair clustering at the paragraph level over the
// atoms of a drawn page: rows of 160 characters of varying size and ink
// across the page, in paragraphs of 12 rows, with the settings of a
// horizontal run. Only cluster() is timed; the atoms are added with the
// timer paused.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "foundation/image/basic_image.h"
#include "segmentation/clustering/one_level_segmentor.h"
#include "tools/power_table/power_table.h"

namespace {

using ocr_asian::ParagraphSegmentor;

std::shared_ptr<common::FastPowerFunction> inverse_function() {
  const power_table::PowerTable t = power_table::make_inverse_table();
  auto f = std::make_shared<common::FastPowerFunction>();
  f->assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation, t.lastXInFirstArray,
            t.firstArray, t.secondArray);
  return f;
}

struct DrawnAtom {
  Box box;
  common::BasicImage image;
};

std::vector<DrawnAtom> draw_page(int64_t n) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> width(5, 12), height(9, 16), ink_share(40, 90);
  std::vector<DrawnAtom> atoms;
  atoms.reserve(static_cast<size_t>(n));
  // Rows of 160 characters across a page 2,400 pixels wide, in paragraphs
  // of 12 rows with a blank row between them.
  for (int64_t k = 0; k < n; ++k) {
    const int64_t row = k / 160;
    const double x = 15.0 * static_cast<double>(k % 160);
    const double y = 24.0 * static_cast<double>(row + row / 12);
    const int w = width(random), h = height(random);
    common::BasicImage image(h, w, common::kBilevelImage, 300, 300);
    const int pixels = w * h * ink_share(random) / 100;
    for (int p = 0; p < pixels; ++p) image.set_pixel(p % w, p / w, 1);
    const double top = y + 16 - h;  // characters stand on a baseline
    atoms.push_back(DrawnAtom{Box{x + w, top + h, x, top}, std::move(image)});
  }
  return atoms;
}

void BM_ParagraphClustering(benchmark::State& state) {
  const std::vector<DrawnAtom> atoms = draw_page(state.range(0));
  const auto power = inverse_function();
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<ParagraphSegmentor>();
    s->set_fast_power_function(power);
    s->set_widen_tall_boxes(true, 0.6);
    s->set_keep_marked_children(true);
    s->set_reading_direction(1);
    for (size_t k = 0; k < atoms.size(); ++k) s->add_atom(static_cast<int32_t>(k), atoms[k].box, atoms[k].image);
    state.ResumeTiming();
    s->cluster();
    benchmark::DoNotOptimize(s->nodes().live_count());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParagraphClustering)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
