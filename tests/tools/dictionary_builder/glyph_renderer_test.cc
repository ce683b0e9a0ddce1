// The renderer's stroke weight: the estimate of a face's stroke width
// orders the weights of one design, and a widening changes the width of a
// stem by the pixels asked, thinner as well as bolder.
#include <gtest/gtest.h>

#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/glyph_renderer.h"

namespace dictionary_builder {
namespace {

int32_t open(GlyphRenderer& renderer, const char* package, const char* file, int32_t face) {
  const std::vector<ResolvedFont> fonts = resolve_fonts({FontEntry{package, file, face, ""}}, "/usr/share/fonts");
  return renderer.open(fonts.at(0).path, face);
}

TEST(GlyphRenderer, StrokeWidthOrdersTheWeightsOfADesign) {
  GlyphRenderer renderer;
  const int32_t regular = open(renderer, "fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 1);
  const int32_t bold = open(renderer, "fonts-noto-cjk", "opentype/noto/NotoSansCJK-Bold.ttc", 1);
  const int32_t serif = open(renderer, "fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Regular.ttc", 1);
  const double r = renderer.stroke_width(regular), b = renderer.stroke_width(bold), s = renderer.stroke_width(serif);
  // Noto Sans CJK's regular stems are about 0.08 em wide at 64 px.
  EXPECT_NEAR(r, 0.075, 0.01);
  EXPECT_GT(b, r + 0.02);
  EXPECT_LT(s, r - 0.01);  // the serif design's thin horizontals
}

// Ink of the vertical stem 丨 per row, at 64 px.
double stem_width(GlyphRenderer& renderer, int32_t face, int32_t widening) {
  renderer.set_size(face, 64);
  Glyph g;
  EXPECT_TRUE(renderer.render(face, U'丨', g, widening));
  const int32_t y = g.height / 2;
  double ink = 0.0;
  for (int32_t x = 0; x < g.width; ++x) ink += g.coverage[static_cast<size_t>(y * g.width + x)] / 255.0;
  return ink;
}

TEST(GlyphRenderer, AWideningChangesTheStemByThePixelsAsked) {
  GlyphRenderer renderer;
  const int32_t face = open(renderer, "fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 1);
  const double plain = stem_width(renderer, face, 0);
  const struct {
    int32_t widening;  // 1/64 pixel
    double change;     // pixels
  } cases[] = {{64, 1.0}, {128, 2.0}, {-64, -1.0}, {-160, -2.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(stem_width(renderer, face, c.widening) - plain, c.change, 0.1) << c.widening;
  }
}

}  // namespace
}  // namespace dictionary_builder
