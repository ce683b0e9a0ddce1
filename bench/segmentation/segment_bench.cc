// Speed of NearestNeighborSegmentor::segment on an A4 page at 300 dpi
// densely filled with 12 pt Chinese (43 lines of 40 characters), in the
// automatic mode (both readings tried) and with the horizontal reading
// forced. The page is rendered once, outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "engine/meta_data.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tests/support/page_renderer.h"
#include "tools/power_table/power_table.h"

namespace {

const test_support::RenderedPage& dense_page() {
  static const test_support::RenderedPage page = [] {
    const std::u32string text =
        U"中华人民共和国是工人阶级领导的以工农联盟为基础的人民民主专政的社会主义国家社会主义制度是中华人民共和国的"
        U"根本制度中国共产党领导是中国特色社会主义最本质的特征禁止任何组织或者个人破坏社会主义制度国家的一切权力"
        U"属于人民人民行使国家权力的机关是全国人民代表大会和地方各级人民代表大会";
    std::vector<test_support::TextLine> lines;
    for (size_t i = 0; i < 43; ++i) {
      std::u32string line;
      for (size_t k = 0; k < 40; ++k) line += text[(i * 7 + k) % text.size()];
      lines.push_back({line, test_support::cjk_font()});
    }
    test_support::PageLayout layout;
    layout.line_spacing = 1.4;
    return test_support::render_page(lines, layout);
  }();
  return page;
}

std::unique_ptr<ocr_asian::NearestNeighborSegmentor> make_segmentor(uint32_t direction) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_segment_tables_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  power_table::write_power_table_files(dir, power_table::make_inverse_table());
  ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
  auto segmentor = std::make_unique<ocr_asian::NearestNeighborSegmentor>();
  auto manager = segmentor->create_ressources_manager();
  const ocr::SearchDirectories dirs{dir.u16string()};
  segmentor->set_ressources(dirs.begin(), dirs.end(), *manager);
  segmentor->set_text_direction(direction);
  std::filesystem::remove_all(dir);
  return segmentor;
}

// A six-digit digest of the candidate blobs (boxes, ink counts, every pixel of
// their images), reported beside the timings so that a faster build can be
// seen to segment the page exactly as before.
double blobs_digest(const ocr_asian::BasicSegmentedText& text) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (const auto& blob : text.blobs()) {
    for (double v : {blob.box.x_min, blob.box.y_min, blob.box.x_max, blob.box.y_max}) mix(static_cast<uint64_t>(v));
    mix(blob.nb_pixels);
    if (blob.image == nullptr) continue;
    const common::Image& image = *blob.image;
    for (int32_t y = 0; y < image.get_height(); ++y) {
      for (int32_t x = 0; x < image.get_width(); ++x) mix(image.get_pixel(x, y));
    }
  }
  return static_cast<double>((h ^ (h >> 32)) % 1000000);  // six digits, shown exactly
}

void run(benchmark::State& state, uint32_t direction) {
  const auto& page = dense_page();
  auto segmentor = make_segmentor(direction);
  size_t lines = 0;
  ocr::MetaData meta;
  for (auto _ : state) {
    meta.clear();
    auto* text = segmentor->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, &meta);
    lines = 0;
    for (auto l = text->get_first_line(); !l.is_none(); l = text->get_next_line(l)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  // The stages the segmentor times itself, in milliseconds, of the last run.
  for (const auto& t : meta) state.counters[t.name] = static_cast<double>(t.duration.total_microseconds()) / 1000.0;
  state.counters["blobs"] = static_cast<double>(segmentor->segmented_text().blobs().size());
  state.counters["digest"] = blobs_digest(segmentor->segmented_text());
}

void BM_SegmentDenseChineseA4Auto(benchmark::State& state) { run(state, 3); }
void BM_SegmentDenseChineseA4Horizontal(benchmark::State& state) { run(state, 2); }

BENCHMARK(BM_SegmentDenseChineseA4Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentDenseChineseA4Horizontal)->Unit(benchmark::kMillisecond);

}  // namespace
