// FreeType behind GlyphRenderer: hinted outlines rendered in 8-bit grey.
#include "tools/dictionary_builder/glyph_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace dictionary_builder {

// Opens font faces through FreeType, sizes them and turns single characters into grey coverage
// with pen placement. open() appends to the one face list held here and hands out positions in it;
// the other methods take such a number and look it up with at(), which throws when it is out of
// range. The size lives in the face itself, so set_size() has to come before render(), and
// stroke_width() goes through both and so replaces the size set earlier.
struct GlyphRenderer::State {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
};

GlyphRenderer::GlyphRenderer() : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) throw std::string("cannot start FreeType");
}

GlyphRenderer::~GlyphRenderer() {
  // Faces go first: closing the library also destroys what it still owns, and a face released
  // after that would be freed twice.
  for (FT_Face face : state_->faces) FT_Done_Face(face);
  FT_Done_FreeType(state_->library);
}

int32_t GlyphRenderer::open(const std::string& path, int32_t index) {
  FT_Face face = nullptr;
  if (FT_New_Face(state_->library, path.c_str(), index, &face) != 0) {
    throw std::string("cannot open the font ") + path + " (face " + std::to_string(index) + ")";
  }
  // Stored only once it has opened, so a failed call uses up no number.
  state_->faces.push_back(face);
  return static_cast<int32_t>(state_->faces.size()) - 1;
}

bool GlyphRenderer::covers(int32_t face, char32_t c) const {
  return FT_Get_Char_Index(state_->faces.at(static_cast<size_t>(face)), c) != 0;
}

FaceMetrics GlyphRenderer::set_size(int32_t face, int32_t em_pixels) {
  FT_Face f = state_->faces.at(static_cast<size_t>(face));
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em_pixels));
  FaceMetrics m;
  // FreeType measures in 1/64 pixel, here rounded up so that no part of a row is cut off: 850
  // (13.3 pixels) gives 14. The descender is negative below the baseline, hence the sign change:
  // -200 gives 263 / 64 = 4.
  m.ascender = static_cast<int32_t>((f->size->metrics.ascender + 63) / 64);
  m.descender = static_cast<int32_t>((-f->size->metrics.descender + 63) / 64);
  // A face that reports no usable extent gets a fixed split of the em: 50 pixels give 44 above and
  // 6 below.
  if (m.ascender <= 0) m.ascender = em_pixels * 88 / 100;
  if (m.descender <= 0) m.descender = em_pixels * 12 / 100;
  return m;
}

bool GlyphRenderer::render(int32_t face, char32_t c, Glyph& glyph, int32_t widening) {
  FT_Face f = state_->faces.at(static_cast<size_t>(face));
  const FT_UInt index = FT_Get_Char_Index(f, c);
  if (index == 0) return false;
  // Embedded bitmaps are refused because only an outline can be widened below.
  if (FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP) != 0) return false;
  if (widening != 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
      FT_Outline_EmboldenXY(&f->glyph->outline, widening, widening) != 0) {
    return false;
  }
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = f->glyph->bitmap;
  glyph.width = static_cast<int32_t>(b.width);
  glyph.height = static_cast<int32_t>(b.rows);
  glyph.left = f->glyph->bitmap_left;
  glyph.top = f->glyph->bitmap_top;
  // Rounded to the nearest pixel: 1000 / 64 = 15.6 gives 16. Widening alters the outline alone, so
  // the advance stays that of the plain glyph.
  glyph.advance = static_cast<int32_t>((f->glyph->advance.x + 32) / 64);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height), 0);
  for (int32_t y = 0; y < glyph.height; ++y) {
    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int32_t x = 0; x < glyph.width; ++x) {
      uint8_t v = 0;
      if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Fewer grey levels are stretched to 0..255: level 8 of 17 becomes 8 * 255 / 16 = 127.
        v = b.num_grays == 256 ? row[x] : static_cast<uint8_t>(row[x] * 255 / (b.num_grays - 1));
      } else if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels a byte, leftmost in the highest bit: x = 10 is bit 5 of byte 1.
        v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      }
      glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)] = v;
    }
  }
  return true;
}

double GlyphRenderer::stroke_width(int32_t face) {
  // Plain strokes in every script the fonts draw.
  static const char32_t kProbes[] = {U'一', U'二', U'三', U'十', U'口', U'日', U'ㅣ', U'ㅡ', U'ㅁ',
                                     U'い', U'こ', U'ロ', U'H', U'I', U'l', U'n', U'm'};
  constexpr int32_t kEm = 64;
  set_size(face, kEm);
  double ink = 0.0, edges = 0.0;
  Glyph g;
  for (char32_t c : kProbes) {
    if (!render(face, c, g)) continue;  // not drawn by this face
    const auto at = [&](int32_t x, int32_t y) {
      return x >= 0 && y >= 0 && x < g.width && y < g.height && g.coverage[static_cast<size_t>(y * g.width + x)] >= 128;
    };
    for (int32_t y = 0; y < g.height; ++y) {
      for (int32_t x = 0; x < g.width; ++x) {
        if (!at(x, y)) continue;
        ink += 1.0;
        edges += (at(x - 1, y) ? 0 : 1) + (at(x + 1, y) ? 0 : 1) + (at(x, y - 1) ? 0 : 1) + (at(x, y + 1) ? 0 : 1);
      }
    }
  }
  // A bar 4 wide and 60 long has 240 ink pixels and 128 edges, so 480 / 128 = 3.75 pixels, or
  // 0.059 of the em; the bar's two ends make it slightly less than 4.
  return edges > 0 ? 2.0 * ink / edges / kEm : 0.0;
}

}  // namespace dictionary_builder
