// Rendered pages of each script for reading with a built engine: lines of
// characters of the script's small inventory in an order of their own (not
// the builder's lines), or lines of running text, drawn with one training
// font of the script, and the character error rate of a reading. Shared by the end-to-end tests and the
// reading benchmark.
#ifndef TESTS_TOOLS_DICTIONARY_BUILDER_SCRIPT_PAGES_H_
#define TESTS_TOOLS_DICTIONARY_BUILDER_SCRIPT_PAGES_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "asian_ocr.h"
#include "foundation/text/character_classes.h"
#include "tests/support/page_renderer.h"
#include "tools/dictionary_builder/glyph_renderer.h"
#include "tools/dictionary_builder/inventory.h"

namespace script_pages {

using dictionary_builder::Script;

struct PageFont {
  Script script;
  const char* file;  // below /usr/share/fonts
  int32_t face;
};

// One training font of each script, of a style other than the sans-serif
// faces most tests draw with.
inline const std::vector<PageFont>& page_fonts() {
  static const std::vector<PageFont> fonts{
      {Script::kSimplifiedChinese, "opentype/noto/NotoSerifCJK-Regular.ttc", 2},
      {Script::kTraditionalChinese, "opentype/noto/NotoSerifCJK-Regular.ttc", 3},
      {Script::kJapanese, "opentype/ipafont-mincho/ipam.ttf", 0},
      {Script::kKorean, "truetype/nanum/NanumMyeongjo.ttf", 0},
      {Script::kLatin, "truetype/dejavu/DejaVuSerif.ttf", 0},
  };
  return fonts;
}

struct ScriptPage {
  Script script;
  std::u16string truth;  // the lines, a line feed after each
  test_support::RenderedPage page;
};

// The page layout of both kinds of page: 12 pt (or point_size) at 300 dpi,
// horizontal or in columns from the right, as wide as the longest line
// needs, turned by rotation_degrees (counter-clockwise) as a skewed scan.
inline test_support::RenderedPage render_lines(const std::vector<test_support::TextLine>& text_lines,
                                               int longest_line, bool vertical, double point_size = 12.0,
                                               double rotation_degrees = 0.0) {
  test_support::PageLayout layout;
  const double scale = point_size / layout.point_size;
  layout.point_size = point_size;
  layout.width_inches = 0.6 + 0.2 * scale * longest_line;
  layout.height_inches = 0.8 + 0.27 * scale * static_cast<double>(text_lines.size());
  layout.margin_inches = 0.3;
  layout.vertical = vertical;
  if (vertical) std::swap(layout.width_inches, layout.height_inches);
  layout.rotation_degrees = rotation_degrees;
  return test_support::render_page(text_lines, layout);
}

// Lines of characters of the small inventory of small_per_script a script
// (each line of distinct characters, drawn at random with the seed); page
// layout: 12 pt at 300 dpi, horizontal or in columns from the right.
// Characters the font lacks,
// characters outside the Basic Multilingual Plane and spaces are left out,
// and the Hanja too with drop_hanja (for a Korean font that draws their
// Hangul readings at their code points); turned by rotation_degrees.
inline ScriptPage make_page(const PageFont& font, size_t small_per_script, int lines, int chars_per_line,
                            uint32_t seed, bool vertical = false,
                            const std::filesystem::path& fonts_dir = "/usr/share/fonts", bool drop_hanja = false,
                            double rotation_degrees = 0.0) {
  std::vector<char16_t> chars =
      dictionary_builder::make_inventory({font.script}, small_per_script).by_script[static_cast<size_t>(font.script)];
  dictionary_builder::GlyphRenderer renderer;
  const int32_t covering = renderer.open((fonts_dir / font.file).string(), font.face);
  chars.erase(std::remove_if(chars.begin(), chars.end(),
                             [&](char16_t c) {
                               return c == u' ' || c == u'\u3000' || (c >= 0xD800 && c <= 0xDFFF) ||
                                      !renderer.covers(covering, c) || (drop_hanja && dictionary_builder::is_hanja(c));
                             }),
              chars.end());
  std::mt19937 random(seed * 7919u + static_cast<uint32_t>(font.script));
  const test_support::Font face{(fonts_dir / font.file).string(), font.face};
  ScriptPage out;
  out.script = font.script;
  std::vector<test_support::TextLine> text_lines;
  for (int l = 0; l < lines; ++l) {
    std::shuffle(chars.begin(), chars.end(), random);
    std::u32string line;
    for (int i = 0; i < chars_per_line && i < static_cast<int>(chars.size()); ++i) {
      line.push_back(chars[static_cast<size_t>(i)]);
      out.truth.push_back(chars[static_cast<size_t>(i)]);
    }
    out.truth.push_back(u'\n');
    text_lines.push_back({line, face});
  }
  out.page = render_lines(text_lines, chars_per_line, vertical, 12.0, rotation_degrees);
  return out;
}

// A page of the given lines of text in the font (characters it lacks are
// left out), in 12-point type or point_size, turned by rotation_degrees.
// The truth leaves the spaces out, as result_text has none.
inline ScriptPage make_text_page(const PageFont& font, const std::vector<std::u32string>& lines, bool vertical = false,
                                 const std::filesystem::path& fonts_dir = "/usr/share/fonts", double point_size = 12.0,
                                 double rotation_degrees = 0.0) {
  dictionary_builder::GlyphRenderer renderer;
  const int32_t covering = renderer.open((fonts_dir / font.file).string(), font.face);
  const test_support::Font face{(fonts_dir / font.file).string(), font.face};
  ScriptPage out;
  out.script = font.script;
  std::vector<test_support::TextLine> text_lines;
  size_t longest = 0;
  for (const std::u32string& line : lines) {
    std::u32string drawn;
    for (const char32_t c : line) {
      if (c == U' ') {
        drawn.push_back(c);
      } else if (c <= 0xFFFF && renderer.covers(covering, c)) {
        drawn.push_back(c);
        out.truth.push_back(static_cast<char16_t>(c));
      }
    }
    out.truth.push_back(u'\n');
    longest = std::max(longest, drawn.size());
    text_lines.push_back({drawn, face});
  }
  out.page = render_lines(text_lines, static_cast<int>(longest), vertical, point_size, rotation_degrees);
  return out;
}

// Specks of dirt on a grey page, as a scan of a dusty or photocopied page
// shows them: count black squares of 1 to 3 pixels (0.1 to 0.25 mm at 300
// dpi), anywhere on ink or paper, at places drawn from the seed.
inline void scatter_specks(common::BasicImage& grey, int count, uint32_t seed) {
  const int width = grey.get_width(), height = grey.get_height();
  if (width < 3 || height < 3) return;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> side(1, 3), x_at(0, width - 3), y_at(0, height - 3);
  for (int i = 0; i < count; ++i) {
    const int s = side(random), x = x_at(random), y = y_at(random);
    for (int dy = 0; dy < s; ++dy) {
      uint8_t* row = grey.get_data() + static_cast<int64_t>(y + dy) * grey.get_bytes_per_row();
      std::fill(row + x, row + x + s, uint8_t{0});
    }
  }
}

// The grey page printed pale: black becomes ink and white paper (grey
// levels, ink below paper), the levels between in proportion.
inline void fade(common::BasicImage& grey, int ink, int paper) {
  uint8_t map[256];
  for (int v = 0; v < 256; ++v) map[v] = static_cast<uint8_t>(ink + (paper - ink) * v / 255);
  for (int32_t y = 0; y < grey.get_height(); ++y) {
    uint8_t* row = grey.get_data() + static_cast<int64_t>(y) * grey.get_bytes_per_row();
    for (int32_t x = 0; x < grey.get_width(); ++x) row[x] = map[row[x]];
  }
}

// The grey page as a soft scan leaves it: passes of a 3 x 3 box blur (the
// border rows and columns average what of the box lies on the page).
inline void blur_box(common::BasicImage& grey, int passes) {
  const int32_t width = grey.get_width(), height = grey.get_height();
  std::vector<int32_t> sums(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int pass = 0; pass < passes; ++pass) {
    const auto at = [&](int32_t x, int32_t y) {
      return grey.get_data()[static_cast<int64_t>(y) * grey.get_bytes_per_row() + x];
    };
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        int32_t sum = 0, n = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t xx = x + dx, yy = y + dy;
            if (xx >= 0 && yy >= 0 && xx < width && yy < height) sum += at(xx, yy), ++n;
          }
        }
        sums[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = (sum + n / 2) / n;
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = grey.get_data() + static_cast<int64_t>(y) * grey.get_bytes_per_row();
      for (int32_t x = 0; x < width; ++x) {
        row[x] = static_cast<uint8_t>(sums[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
      }
    }
  }
}

// Sensor noise: Gaussian of the given deviation in grey levels on every
// pixel, clipped to the levels, drawn from the seed.
inline void add_noise(common::BasicImage& grey, double deviation, uint32_t seed) {
  if (deviation <= 0.0) return;
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, deviation);
  for (int32_t y = 0; y < grey.get_height(); ++y) {
    uint8_t* row = grey.get_data() + static_cast<int64_t>(y) * grey.get_bytes_per_row();
    for (int32_t x = 0; x < grey.get_width(); ++x) {
      row[x] = static_cast<uint8_t>(std::clamp(std::lround(row[x] + gauss(random)), 0L, 255L));
    }
  }
}

// A scanner's own binarisation: levels below the threshold become black,
// the rest white (a low threshold keeps only the darkest ink: thin strokes).
inline void threshold(common::BasicImage& grey, int level) {
  for (int32_t y = 0; y < grey.get_height(); ++y) {
    uint8_t* row = grey.get_data() + static_cast<int64_t>(y) * grey.get_bytes_per_row();
    for (int32_t x = 0; x < grey.get_width(); ++x) row[x] = row[x] < level ? 0 : 255;
  }
}

inline bool fonts_available(const std::filesystem::path& fonts_dir = "/usr/share/fonts") {
  for (const PageFont& f : page_fonts()) {
    if (!std::filesystem::is_regular_file(fonts_dir / f.file)) return false;
  }
  return true;
}

// The text of a result: per line the blob values of its words in order
// (no space between words), a line feed after each line.
inline std::u16string result_text(ResultHandle* result) {
  std::u16string text;
  for (int page = asian_get_first_page(result); page >= 0; page = asian_get_next_page(result, page)) {
    for (int zone = asian_get_first_text_zone(result, page); zone >= 0;
         zone = asian_get_next_text_zone(result, zone)) {
      for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
        for (int w = asian_get_first_word(result, line); w >= 0; w = asian_get_next_word(result, w)) {
          for (int b = asian_get_first_blob(result, w); b >= 0; b = asian_get_next_blob(result, b)) {
            char16_t value[16] = {};
            if (asian_get_blob_value(result, b, value, 16) == 0) text += value;
          }
        }
        text += u'\n';
      }
    }
  }
  return text;
}

// Levenshtein distance over UTF-16 units, divided by the truth's length.
inline double character_error_rate(const std::u16string& truth, const std::u16string& read) {
  if (truth.empty()) return read.empty() ? 0.0 : 1.0;
  std::vector<size_t> row(read.size() + 1);
  for (size_t j = 0; j <= read.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= truth.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= read.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (truth[i - 1] == read[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return static_cast<double>(row[read.size()]) / static_cast<double>(truth.size());
}

// The text with every full-width ASCII form as its ASCII character (and the
// curly quotes and the ideographic space as to_half_width folds them): the
// same-probability table gives a letter and its full-width form one score,
// and next to CJK characters the decision takes the full-width one.
inline std::u16string fold_widths(std::u16string text) {
  for (char16_t& c : text) c = common::to_half_width(c);
  return text;
}

}  // namespace script_pages

#endif  // TESTS_TOOLS_DICTIONARY_BUILDER_SCRIPT_PAGES_H_
