// Copying a line whose word alternates share their next word, through the
// walking copy of any result: the time grows with the number of positions
// (the copy keeps the source's sharing), and a memberwise copy of the same
// result for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/result_appender.h"

namespace {

// A line of `positions` words, each with `alternates` alternate words; every
// reading of a position goes on to the head word of the next position. Each
// word holds two blobs, the first with one alternate.
ocr::BasicOCRResult line_with_shared_alternates(int positions, int alternates) {
  ocr::BasicOCRResult r;
  ocr::ResultAppender out(r);
  const int32_t zone = out.add_zone(ocr::BasicZone(), -1);
  const int32_t line = out.add_line(ocr::BasicLine(), zone, -1);
  int32_t previous_heads = -1;
  std::vector<int32_t> previous_readings;
  for (int p = 0; p < positions; ++p) {
    ocr::BasicBlob blob;
    blob.value = std::u16string(1, static_cast<char16_t>(0x4E00 + p));
    const int32_t head = out.add_word(ocr::BasicWord(), previous_heads < 0 ? line : -1, -1);
    for (int32_t reading : previous_readings) r.set_next_word(reading, head);
    previous_readings = {head};
    for (int a = 0; a < alternates; ++a) previous_readings.push_back(out.add_word_alternate(ocr::BasicWord(), head));
    for (int32_t reading : previous_readings) {
      const int32_t first = out.add_blob(blob, reading, -1);
      out.add_blob_alternate(blob, first);
      out.add_blob(blob, reading, first);
    }
    previous_heads = head;
  }
  return r;
}

void BM_WalkingCopyOfSharedAlternates(benchmark::State& state) {
  const ocr::BasicOCRResult source = line_with_shared_alternates(static_cast<int>(state.range(0)), 2);
  for (auto _ : state) {
    ocr::BasicOCRResult copy(static_cast<const ocr::OCRResult&>(source));
    benchmark::DoNotOptimize(copy.words().size());
  }
  state.SetItemsProcessed(state.iterations() * source.words().live_count());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkingCopyOfSharedAlternates)->Arg(40)->RangeMultiplier(4)->Range(10, 640)->Complexity(benchmark::oN);

void BM_MemberwiseCopyOfSharedAlternates(benchmark::State& state) {
  const ocr::BasicOCRResult source = line_with_shared_alternates(static_cast<int>(state.range(0)), 2);
  for (auto _ : state) {
    ocr::BasicOCRResult copy(source);
    benchmark::DoNotOptimize(copy.words().size());
  }
  state.SetItemsProcessed(state.iterations() * source.words().live_count());
}
BENCHMARK(BM_MemberwiseCopyOfSharedAlternates)->Arg(40)->Arg(640);

}  // namespace
