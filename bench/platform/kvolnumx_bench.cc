// The outside engine library's recognitions: one character against a
// dictionary of about 300 Japanese characters (the tests' size) and of 2000,
// and a rendered page of two lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kvolnumx/kvolnumx.h"
#include "tests/support/page_renderer.h"
#include "tools/kvolnumx_dictionary/kvolnumx_dictionary.h"

namespace {

// Owns a dictionary and the engine initialised from it. The constructor builds the dictionary,
// saves it to a temporary file and loads it back through the library, all outside the timed loops.
struct Engine {
  void* dictionary = nullptr;
  void* engine = nullptr;
  explicit Engine(size_t characters) {
    const auto fonts =
        dictionary_builder::resolve_fonts(dictionary_builder::core_training_fonts(), "/usr/share/fonts");
    const auto chars = dictionary_builder::spread_subset(
        dictionary_builder::script_characters(dictionary_builder::Script::kJapanese), characters);
    // The size is part of the name, so the 300 and 2000 character dictionaries get separate files.
    const auto path = std::filesystem::temp_directory_path() / ("bench_kvolnumx_" + std::to_string(characters));
    kvolnumx_dictionary::save_dictionary(kvolnumx_dictionary::build_dictionary(1, chars, fonts, {32, 48}),
                                         path.string());
    // The library takes the path as 16-bit units, and this string must stay alive while its
    // pointer is in use.
    const std::u16string text = path.u16string();
    Olvu_ore_dic_read_base_wc(reinterpret_cast<const uint16_t*>(text.c_str()), &dictionary);
    Olvu_ore_init(dictionary, &engine);
    // Removed only after loading and initialisation, so the file is present during both calls.
    std::filesystem::remove(path);
  }
  ~Engine() {
    // Reverse order of creation: the engine ends before the dictionary it was given.
    Olvu_ore_term(&engine);
    Olvu_ore_dic_term_base(&dictionary);
  }
};

test_support::RenderedPage page() {
  test_support::PageLayout layout;
  layout.width_inches = 4;
  layout.height_inches = 1.6;
  layout.margin_inches = 0.3;
  return test_support::render_page(
      {{U"日本語の文章を読む", test_support::cjk_font()}, {U"東京大学出版会", test_support::cjk_font()}}, layout);
}

// Stores the address of the first row, not a copy of the pixels, so the image must outlive the
// record; callers keep the page in a local for that reason.
KvolnumxImage record(const common::BasicImage& image) {
  return KvolnumxImage{reinterpret_cast<uintptr_t>(image.get_row(0)), static_cast<uint32_t>(image.get_bytes_per_row()),
                       static_cast<uint32_t>(image.get_width()), static_cast<uint32_t>(image.get_height()), 300, 300,
                       KVOLNUMX_IMAGE_MAGIC};
}

void BM_OneCharacter(benchmark::State& state) {
  const Engine engine(static_cast<size_t>(state.range(0)));
  const auto p = page();
  const KvolnumxImage image = record(p.binarized);
  const Box& line = p.line_boxes[0];
  // A 50-pixel-wide cell at the left end of the first line, as high as the line; the casts drop
  // fractions, so 12.7 becomes 12.
  const KvolnumxArea area{static_cast<int32_t>(line.x_min), static_cast<int32_t>(line.y_min), 50,
                          static_cast<int32_t>(line.y_max - line.y_min)};
  for (auto _ : state) {
    // Zeroed on every pass so that no result carries over; the 8 passed below matches the length
    // of both arrays.
    uint16_t codes[8] = {}, scores[8] = {};
    Olvu_ore_one_character_recognition(engine.engine, &image, &area, 7, codes, scores, 8);
    benchmark::DoNotOptimize(codes[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
// The argument is the dictionary size, so the two runs show how the time grows with it.
BENCHMARK(BM_OneCharacter)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Page(benchmark::State& state) {
  const Engine engine(300);
  const auto p = page();
  const KvolnumxImage image = record(p.binarized);
  const KvolnumxArea area{0, 0, p.binarized.get_width(), p.binarized.get_height()};
  // Allocated once and reused by every pass; its size is passed in 32-bit elements, not bytes.
  std::vector<uint32_t> buffer(262144);
  for (auto _ : state) {
    // Reset so that each pass starts from the same value.
    uint64_t flag = 0;
    Olvu_ore_recognition(engine.engine, &image, &area, buffer.data(), buffer.size(), &flag, 0, 263, nullptr);
    benchmark::DoNotOptimize(flag);
  }
}
BENCHMARK(BM_Page)->Unit(benchmark::kMillisecond);

}  // namespace
