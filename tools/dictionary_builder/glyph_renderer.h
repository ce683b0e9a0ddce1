// Glyph rendering for the dictionary builder: the one file that knows
// FreeType. A renderer owns its own FreeType library and faces, so each
// worker thread makes its own; glyphs come out as anti-aliased coverage
// (0 paper .. 255 ink) with their placement relative to the pen on the
// baseline, y downwards.
#ifndef TOOLS_DICTIONARY_BUILDER_GLYPH_RENDERER_H_
#define TOOLS_DICTIONARY_BUILDER_GLYPH_RENDERER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dictionary_builder {

struct Glyph {
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;     // from the pen to the bitmap's first column
  int32_t top = 0;      // from the baseline up to the bitmap's first row
  int32_t advance = 0;  // pixels
  std::vector<uint8_t> coverage;  // width x height, row after row
};

struct FaceMetrics {
  int32_t ascender = 0;   // pixels above the baseline
  int32_t descender = 0;  // pixels below it (positive)
};

class GlyphRenderer {
 public:
  GlyphRenderer();
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // Opens face `index` of a font file; returns its number. Throws a
  // std::string naming the file when FreeType cannot open it.
  int32_t open(const std::string& path, int32_t index);
  bool covers(int32_t face, char32_t c) const;
  // Sets the em size in pixels for the following renders of that face.
  FaceMetrics set_size(int32_t face, int32_t em_pixels);
  // False when the face has no glyph for c or FreeType fails. A widening
  // (1/64 pixel, negative to thin) changes the width of every stroke of the
  // outline by that much before it is rendered.
  bool render(int32_t face, char32_t c, Glyph& glyph, int32_t widening = 0);
  // The face's usual stroke width as a fraction of the em (twice the ink
  // over its outline's length, on a few plain characters at 64 pixels), or
  // 0 when it draws none of them. Leaves the face at 64 pixels.
  double stroke_width(int32_t face);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_GLYPH_RENDERER_H_
