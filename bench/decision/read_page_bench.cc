// A whole read of a rendered A4 page of 30 lines of 30 Chinese characters
// at 300 dpi: the nearest-neighbour segmentor, the early-stop stage with a
// recognizer that answers at once (so the figures are those of the
// pipeline around the recognizer), line-mode decisions with one step-1
// model, and the final pass. The counters are the mean stage timings.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/glyph_size_recognizer.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

void BM_ReadRenderedPage(benchmark::State& state) {
  const test_support::Font font = test_support::cjk_font();
  if (!test_support::font_available(font)) {
    state.SkipWithError("no CJK font");
    return;
  }
  const std::u32string pool = U"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";
  std::vector<test_support::TextLine> lines;
  for (int i = 0; i < 30; ++i) {
    std::u32string text;
    for (int j = 0; j < 30; ++j) text += pool[static_cast<size_t>(i * 7 + j) % pool.size()];
    lines.push_back({text, font});
  }
  test_support::PageLayout layout;
  layout.point_size = 10.0;
  const test_support::RenderedPage page = test_support::render_page(lines, layout);

  ocr::DecisionEngine engine;
  engine.components().recognizer = std::make_shared<decision_fixtures::GlyphSizeRecognizer>(25);
  engine.components().segmentor = segment_test::make_segmentor();
  engine.components().language_models_step1 = {decision_fixtures::make_model(decision_fixtures::TestModel("one"))};
  engine.settings().one_line_at_a_time = true;
  std::map<std::string, double> seconds;
  for (auto _ : state) {
    ocr::MetaData meta_data;
    benchmark::DoNotOptimize(engine.read(page.binarized, nullptr, &meta_data));
    for (const common::TimeResult& t : meta_data) seconds[t.name] += t.duration.total_microseconds() * 1e-6;
  }
  for (const char* name : {"binarization", "segmentation", "single_char_OCR", "decision", "total_read_time"}) {
    state.counters[std::string(name) + "_ms"] = 1000.0 * seconds[name] / static_cast<double>(state.iterations());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRenderedPage)->Unit(benchmark::kMillisecond);

}  // namespace
