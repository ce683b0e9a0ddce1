// Speed of the nearest-pair clustering at the paragraph level over the
// atoms of drawn pages (rows of characters across the page, blocks of short
// rows in a grid, rows under a scan's noise of specks, or the dots of a
// halftone picture), with the settings of a horizontal run. Only
// cluster() is timed; the atoms are added with the timer paused.
#include <benchmark/benchmark.h>

#include <cmath>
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

// One character of varying size and ink standing on the baseline of its row
// at (x, y).
DrawnAtom draw_character(std::mt19937& random, double x, double y) {
  std::uniform_int_distribution<int> width(5, 12), height(9, 16), ink_share(40, 90);
  const int w = width(random), h = height(random);
  common::BasicImage image(h, w, common::kBilevelImage, 300, 300);
  const int pixels = w * h * ink_share(random) / 100;
  for (int p = 0; p < pixels; ++p) image.set_pixel(p % w, p / w, 1);
  const double top = y + 16 - h;
  return DrawnAtom{Box{x + w, top + h, x, top}, std::move(image)};
}

// Rows of 160 characters across a page 2,400 pixels wide, in paragraphs of
// 12 rows with a blank row between them.
std::vector<DrawnAtom> draw_page(int64_t n) {
  std::mt19937 random(17);
  std::vector<DrawnAtom> atoms;
  atoms.reserve(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    const int64_t row = k / 160;
    atoms.push_back(draw_character(random, 15.0 * static_cast<double>(k % 160),
                                   24.0 * static_cast<double>(row + row / 12)));
  }
  return atoms;
}

// Blocks of 30 rows of 40 characters, laid out in a square grid: the page
// grows on both sides, and so do the clusters that straddle the index's
// split lines near the top of the index.
std::vector<DrawnAtom> draw_columns(int64_t n) {
  std::mt19937 random(17);
  std::vector<DrawnAtom> atoms;
  atoms.reserve(static_cast<size_t>(n));
  const int64_t blocks = (n + 1199) / 1200;
  int64_t grid = 1;
  while (grid * grid < blocks) ++grid;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t row = k / 40, block = row / 30;
    const double x = 700.0 * static_cast<double>(block % grid) + 15.0 * static_cast<double>(k % 40);
    const double y = 800.0 * static_cast<double>(block / grid) + 24.0 * static_cast<double>(row % 30);
    atoms.push_back(draw_character(random, x, y));
  }
  return atoms;
}

// 2,000 characters in rows (as draw_page) under n specks of one or two
// pixels strewn over the page, as a noisy scan binarises: most of the atoms
// are then specks.
std::vector<DrawnAtom> draw_speckled_page(int64_t n) {
  std::vector<DrawnAtom> atoms = draw_page(2000);
  std::mt19937 random(23);
  std::uniform_real_distribution<double> x(0.0, 2400.0), y(0.0, 24.0 * 14.0);
  for (int64_t k = 0; k < n; ++k) {
    const bool two = random() % 2 == 0;
    common::BasicImage image(1, two ? 2 : 1, common::kBilevelImage, 300, 300);
    image.set_pixel(0, 0, 1);
    if (two) image.set_pixel(1, 0, 1);
    const double left = std::floor(x(random)), top = std::floor(y(random));
    atoms.push_back(DrawnAtom{Box{left + (two ? 2 : 1), top + 1, left, top}, std::move(image)});
  }
  return atoms;
}

// n dots of one pixel, four pixels apart in a square, as a halftone picture
// binarises.
std::vector<DrawnAtom> draw_halftone(int64_t n) {
  int64_t side = 1;
  while (side * side < n) ++side;
  std::vector<DrawnAtom> atoms;
  atoms.reserve(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    common::BasicImage image(1, 1, common::kBilevelImage, 300, 300);
    image.set_pixel(0, 0, 1);
    const double x = 4.0 * static_cast<double>(k % side), y = 4.0 * static_cast<double>(k / side);
    atoms.push_back(DrawnAtom{Box{x + 1, y + 1, x, y}, std::move(image)});
  }
  return atoms;
}

void cluster_atoms(benchmark::State& state, const std::vector<DrawnAtom>& atoms) {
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
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(atoms.size()));
}

void BM_ParagraphClustering(benchmark::State& state) { cluster_atoms(state, draw_page(state.range(0))); }
BENCHMARK(BM_ParagraphClustering)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ParagraphClusteringOfColumns(benchmark::State& state) { cluster_atoms(state, draw_columns(state.range(0))); }
BENCHMARK(BM_ParagraphClusteringOfColumns)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ParagraphClusteringOfSpeckledPage(benchmark::State& state) {
  cluster_atoms(state, draw_speckled_page(state.range(0)));
}
BENCHMARK(BM_ParagraphClusteringOfSpeckledPage)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_ParagraphClusteringOfHalftone(benchmark::State& state) { cluster_atoms(state, draw_halftone(state.range(0))); }
BENCHMARK(BM_ParagraphClusteringOfHalftone)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
