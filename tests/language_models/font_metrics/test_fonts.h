// Small hand-made fonts for the font metrics tests.
//
// The square font: every glyph's ink is 10 x 10 from its origin (x 0..10,
// y -10..0, the baseline at y 0), its advance 12 both ways, so two glyphs set
// side by side leave an expected gap of 2. The space advances 5 (the spacing
// unit) and has no ink; "1" is 10 high (alignment scale 12); "_" spans x
// 0..10 and "M" is 10 high, so a turned box is measured back from x 10.
#ifndef TESTS_LANGUAGE_MODELS_FONT_METRICS_TEST_FONTS_H_
#define TESTS_LANGUAGE_MODELS_FONT_METRICS_TEST_FONTS_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "language_models/font_metrics/font_metrics.h"
#include "tools/font_metrics/font_metrics_writer.h"

namespace font_metrics_test {

inline ocr::GlyphBox glyph_box(int x_min, int y_min, int x_max, int y_max) {
  ocr::GlyphBox box;
  box.min = ocr::GlyphPoint{static_cast<int16_t>(x_min), static_cast<int16_t>(y_min)};
  box.max = ocr::GlyphPoint{static_cast<int16_t>(x_max), static_cast<int16_t>(y_max)};
  return box;
}

inline ocr::GlyphEntry glyph(char16_t c, ocr::GlyphBox horizontal, ocr::GlyphBox vertical, int advance,
                             int vertical_advance, bool already_rotated = false) {
  ocr::GlyphEntry entry;
  entry.first = c;
  entry.second.horizontal_box = horizontal;
  entry.second.vertical_box = vertical;
  entry.second.size_full_char = static_cast<int16_t>(advance);
  entry.second.height_full_char = static_cast<int16_t>(vertical_advance);
  entry.second.vertical_box_already_rotated = already_rotated;
  return entry;
}

// A glyph of the square font.
inline ocr::GlyphEntry square(char16_t c) {
  return glyph(c, glyph_box(0, -10, 10, 0), glyph_box(-5, 0, 5, 10), 12, 12);
}

// Sets the bucket counts and groups the records so that they can be found.
inline void finish_tables(ocr::FontDescription& font) {
  font.features.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.features.values.size());
  font.kerning.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.kerning.values.size());
  font_metrics_tool::group_by_bucket(font.features);
  font_metrics_tool::group_by_bucket(font.kerning);
  font.features.prepare_after_read();
  font.kerning.prepare_after_read();
}

// The four reference glyphs of the square font.
inline void add_references(ocr::FontDescription& font) {
  font.features.values.push_back(glyph(u' ', glyph_box(0, 0, 0, 0), glyph_box(0, 0, 0, 0), 5, 5));
  font.features.values.push_back(glyph(u'1', glyph_box(1, -10, 6, 0), glyph_box(-3, 0, 2, 10), 12, 12));
  font.features.values.push_back(glyph(u'M', glyph_box(0, -10, 10, 0), glyph_box(-5, 0, 5, 10), 12, 12));
  font.features.values.push_back(glyph(u'_', glyph_box(0, 1, 10, 2), glyph_box(-5, 9, 5, 10), 12, 12));
}

// The square font holding the reference glyphs and the given characters.
inline ocr::FontDescription square_font(const std::u16string& name, const std::u16string& characters,
                                        std::initializer_list<ocr::PairEntry> kerning = {}) {
  ocr::FontDescription font;
  font.name = name;
  font.size = 12;
  font.resolution = 300;
  add_references(font);
  for (char16_t c : characters) font.features.values.push_back(square(c));
  for (const ocr::PairEntry& pair : kerning) font.kerning.values.push_back(pair);
  finish_tables(font);
  return font;
}

inline ocr::AllFontMetrics metrics_of(std::initializer_list<ocr::FontDescription> fonts, double average = 1.0) {
  ocr::AllFontMetrics metrics;
  for (const auto& font : fonts) metrics.font_descriptions.push_back(font);
  metrics.average_proba = average;
  return metrics;
}

}  // namespace font_metrics_test

#endif  // TESTS_LANGUAGE_MODELS_FONT_METRICS_TEST_FONTS_H_
