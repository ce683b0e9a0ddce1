// The single-character stage over one page of 30 horizontal lines of 40
// characters (one atom each), with a recognizer that answers at once: the
// cost of the builder itself (images, chains, start points, the result),
// read well (every character stops the growth at once) and read poorly
// (every start point also tries the cut and the one-atom fallback).
#include <benchmark/benchmark.h>

#include <memory>

#include "decision/single_char/early_stop_builder.h"
#include "tests/decision/single_char/stage_fixtures.h"

namespace {

constexpr int kLines = 30;
constexpr int kCharacters = 40;

stage_test::TestPage page_of_lines() {
  stage_test::TestPage page(kCharacters * 36, kLines * 40, ocr_asian::kHorizontalText);
  for (int l = 0; l < kLines; ++l) {
    const double top = 40.0 * l;
    page.add_line(Box{kCharacters * 36.0, top + 40, 0, top});
    for (int w = 0; w < kCharacters / 5; ++w) {
      page.add_word();
      for (int c = 0; c < 5; ++c) {
        const double x = 36.0 * (5 * w + c);
        page.add_atom(Box{x + 30, top + 35, x, top + 5});
      }
    }
  }
  page.finish();
  return page;
}

void run_stage(benchmark::State& state, double proba) {
  const stage_test::TestPage page = page_of_lines();
  auto script = std::make_shared<stage_test::Script>();
  script->answers[{30, 30}] = stage_test::Answer{{{u"\u65E5", proba}, {u"\u66F0", proba / 2}, {u"\u76EE", proba / 4}}};
  stage_test::SpanRecognizer recognizer(script, "main");
  ocr::SingleCharStageSettings settings;
  settings.recognizer = &recognizer;
  for (auto _ : state) {
    ocr::BasicOCRResult result;
    ocr::EarlyStopOCRResultBuilder builder(result, page.text, settings);
    builder.build();
    script->calls.clear();
    benchmark::DoNotOptimize(result.blobs().size());
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCharacters);
}

void BM_StageReadWell(benchmark::State& state) { run_stage(state, 0.9); }
void BM_StageReadPoorly(benchmark::State& state) { run_stage(state, 0.3); }

BENCHMARK(BM_StageReadWell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageReadPoorly)->Unit(benchmark::kMillisecond);

}  // namespace
