// test_support::render_page: a page image drawn from lines of text with
// FreeType, for tests that need real glyphs (segmentation, recognition).
//
// Usage:
//   test_support::PageLayout layout;           // A4, 300 dpi, 12 pt
//   layout.vertical = true;                    // columns, right to left
//   const auto page = test_support::render_page(
//       {{U"縦書きの文章", test_support::cjk_font()}}, layout);
//   page.binarized   // 1-bit page, black ink
//   page.grey        // 8-bit page, 0 = black ink, 255 = white paper
//   page.line_boxes  // one box per given line, in the order given
//   join_pages(page, other, false)  // other right of page, as a column
//
// Horizontal lines go top to bottom from the top-left margin; vertical
// lines are columns from the right margin towards the left, each glyph
// centred in its column. The distance between lines is line_spacing times
// the font size in pixels. A line box is the union of the inked pixels of
// the line's glyphs (max x and max y one past the last pixel); a line
// without ink gets a zero box. With rotation_degrees, the drawn page is
// turned about its centre (positive: counter-clockwise as seen on screen)
// and each box becomes the bounding box of its turned corners.
//
// Fonts are Debian's (fonts-noto-cjk, fonts-nanum, fonts-dejavu-core);
// font_available tells a test to skip where a font is missing. Failures
// (a font that cannot be opened, a page too large) throw std::runtime_error.
#ifndef TESTS_SUPPORT_PAGE_RENDERER_H_
#define TESTS_SUPPORT_PAGE_RENDERER_H_

#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"

namespace test_support {

// A font file and the face to take from it (for collections).
struct Font {
  std::string path;
  int face_index = 0;
};

// Noto Sans CJK (Japanese face: kanji, kana, hanzi), NanumGothic (Hangul)
// and DejaVu Sans (Latin).
Font cjk_font();
Font korean_font();
Font latin_font();
bool font_available(const Font& font);

struct TextLine {
  std::u32string text;
  Font font;
};

struct PageLayout {
  double dpi = 300.0;
  double width_inches = 8.27;  // A4
  double height_inches = 11.69;
  double margin_inches = 0.8;
  double point_size = 12.0;
  double line_spacing = 1.6;  // times the font size
  bool vertical = false;      // columns from right to left
  double rotation_degrees = 0.0;
};

struct RenderedPage {
  common::BasicImage binarized;
  common::BasicImage grey;
  std::vector<Box> line_boxes;
};

RenderedPage render_page(const std::vector<TextLine>& lines, const PageLayout& layout);

// Two pages as one, for blocks of text side by side: b right of a, or with
// below under it; white paper where neither reaches. b's line boxes move
// with it and follow a's. The resolution is a's.
RenderedPage join_pages(const RenderedPage& a, const RenderedPage& b, bool below);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PAGE_RENDERER_H_
