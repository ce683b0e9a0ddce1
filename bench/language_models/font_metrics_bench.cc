// Speed of the font metrics: one arc's distances over a set of fonts (the
// typographical model asks for one per arc it weighs) and reading a
// resource of many glyphs from memory.
#include <benchmark/benchmark.h>

#include <string>

#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_records.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"
#include "tools/font_metrics/font_metrics_writer.h"

namespace {

// The variant moves the box edges by 0 to 6 units, which keeps every box open: variant 10 gives v
// = 3, so the horizontal box runs from 7 to 91 across and from -88 to 9 down.
ocr::GlyphEntry glyph_of(char16_t c, int variant) {
  ocr::GlyphEntry e;
  e.first = c;
  const auto v = static_cast<int16_t>(variant % 7);
  e.second.horizontal_box.min = {static_cast<int16_t>(4 + v), -88};
  e.second.horizontal_box.max = {static_cast<int16_t>(94 - v), static_cast<int16_t>(6 + v)};
  e.second.vertical_box.min = {-45, static_cast<int16_t>(6 + v)};
  e.second.vertical_box.max = {45, static_cast<int16_t>(94 - v)};
  e.second.size_full_char = 100;
  e.second.height_full_char = 100;
  return e;
}

// Fonts of the reference glyphs, ASCII and `cjk` ideographs.
ocr::AllFontMetrics metrics_of(int fonts, int cjk) {
  ocr::AllFontMetrics metrics;
  for (int f = 0; f < fonts; ++f) {
    ocr::FontDescription font;
    font.name = u"Font " + std::u16string(1, static_cast<char16_t>(u'A' + f % 26));
    // Adding the font's index to the character makes the same glyph differ from one font to the
    // next; the shapes repeat every seven fonts.
    for (char16_t c = 0x20; c < 0x7F; ++c) font.features.values.push_back(glyph_of(c, f + c));
    for (int i = 0; i < cjk; ++i) font.features.values.push_back(glyph_of(static_cast<char16_t>(0x4E00 + i), f + i));
    // Taken once all glyphs are in, since the count depends on their number: 95 for ASCII plus
    // cjk, so 3095 when cjk is 3000.
    font.features.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.features.values.size());
    font_metrics_tool::group_by_bucket(font.features);
    metrics.font_descriptions.push_back(std::move(font));
  }
  return metrics;
}

void BM_BestFontDistance(benchmark::State& state) {
  // Built before the timed loop. The 3000 ideographs start at U+4E00, so both characters measured
  // below are in every font.
  const ocr::AllFontMetrics metrics = metrics_of(static_cast<int>(state.range(0)), 3000);
  const Box previous{440, 96, 350, 8}, current{548, 99, 455, 6};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        metrics.best_font_distance(u"\u4E01", false, previous, u"\u4E02", false, current, 2, false, nullptr));
  }
  // One pass covers the whole set, so passes are multiplied by fonts: 1000 passes over 20 fonts
  // count as 20000.
  state.counters["fonts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_RobustDistance(benchmark::State& state) {
  const ocr::AllFontMetrics metrics = metrics_of(static_cast<int>(state.range(0)), 3000);
  const Box previous{440, 96, 350, 8}, current{548, 99, 455, 6};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        metrics.robust_distance(u"\u4E01", false, previous, u"\u4E02", false, current, 2, false, nullptr));
  }
}

// Buffer, reader and metrics are made anew on each pass so that every read starts at the first
// byte and fills an empty object; the time therefore includes building and freeing the metrics.
template <class Reader>
void read_metrics(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    common::FileReadBuffer buffer(bytes.data(), bytes.size());
    Reader reader(buffer);
    ocr::AllFontMetrics metrics;
    reader.read_body("font_metrics", metrics);
    benchmark::DoNotOptimize(metrics.font_descriptions.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadBinary(benchmark::State& state) {
  // The bytes are written before the loop starts, and the temporary string lives until
  // read_metrics returns.
  read_metrics<common::BinaryReader>(state, font_metrics_tool::font_metrics_binary(metrics_of(4, 7000)));
}
void BM_ReadXml(benchmark::State& state) {
  // Same metrics as the binary run but a different byte length, so compare the time per pass
  // rather than the bytes per second.
  read_metrics<common::XmlReader>(state, font_metrics_tool::font_metrics_xml(metrics_of(4, 7000)));
}

BENCHMARK(BM_BestFontDistance)->Arg(1)->Arg(20);
BENCHMARK(BM_RobustDistance)->Arg(20);
BENCHMARK(BM_ReadBinary);
BENCHMARK(BM_ReadXml);

}  // namespace
