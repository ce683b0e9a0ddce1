// The font metrics distances against values worked out by hand on the
// square font of test_fonts.h (10 x 10 glyphs, advance 12, expected gap 2,
// spacing unit 5, alignment scale 12 with a dead zone of 0.4).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "language_models/font_metrics/font_metrics.h"
#include "tests/language_models/font_metrics/test_fonts.h"

namespace {

using font_metrics_test::glyph;
using font_metrics_test::glyph_box;
using font_metrics_test::metrics_of;
using font_metrics_test::square_font;
using ocr::kMaxFontDistance;

// Compares font distances, text layout and spacing with values that can be worked out on paper
// from a synthetic font. string_box lays a text out in font units and gives its box and end pen
// position, which spacing_distance then sets against the observed boxes. The pair distance adds up
// size, alignment and spacing terms. best_font_distance takes the smallest result over the fonts,
// and robust_distance blends the best with the average of the better half. A pair that cannot be
// judged gets kMaxFontDistance.
constexpr uint32_t kHorizontal = 2;
constexpr uint32_t kVertical = 1;

// Box{x_max, y_max, x_min, y_min}.
Box box(double x_min, double y_min, double x_max, double y_max) { return Box{x_max, y_max, x_min, y_min}; }

// About 0.1757, or 0.0309 squared. The upright case below therefore expects 10 * (0.4 * 0.0309 +
// 0.00064), about 0.13, and the rotated one 8 * 0.0309, about 0.25.
const double kSizeDiff = 0.6 * (1 - std::sqrt(0.5));  // a 10 x 10 box beside a 10 x 20 one

// One pair of texts with the boxes observed for them. Just the first text can be rotated; the loop
// passes false for the second.
struct DistanceCase {
  const char* what;
  std::u16string previous;
  bool previous_rotated;
  Box previous_box;
  std::u16string current;
  Box current_box;
  uint32_t mode;
  double expected;
};

TEST(FontMetricsDistance, BoxPairsAgainstHandComputedValues) {
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Square", u"あいab")});
  const Box first = box(100, 50, 110, 60);
  // The first box ends at x = 110 and y = 60, so the font's gap of 2 puts the second at x = 112 in
  // a horizontal text and at y = 62 in a vertical one. Rows move or stretch the second box from
  // there. The gap term is one-sided: three units too far costs nothing, one unit too close costs
  // 0.04. The dead zone is subtracted from a larger offset, so three lower gives (2.6 / 12)^2 *
  // 10, about 0.47.
  const DistanceCase cases[] = {
      {"as the font sets them", u"あ", false, first, u"い", box(112, 50, 122, 60), kHorizontal, 0.0},
      {"wider gap than expected", u"あ", false, first, u"い", box(115, 50, 125, 60), kHorizontal, 0.0},
      // spacing (2 - 1) / 5 = 0.2; 10 x 0.1 x 0.2^2
      {"one unit too close", u"あ", false, first, u"い", box(111, 50, 121, 60), kHorizontal, 0.04},
      // alignment (3 - 0.4) / 12
      {"three lower", u"あ", false, first, u"い", box(112, 53, 122, 63), kHorizontal,
       10 * std::pow(2.6 / 12, 2)},
      {"two lower, within the dead zone", u"あ", false, first, u"い", box(112, 50.3, 122, 60.3), kHorizontal, 0.0},
      // scale 0.8: 8 x 8 beside 8 x 16, gap 1.6 of 2
      {"second twice as high", u"あ", false, first, u"い", box(112, 45, 122, 65), kHorizontal,
       10 * (0.4 * kSizeDiff * kSizeDiff + 0.1 * std::pow(0.4 / 5, 2))},
      {"Latin pair counts twice", u"a", false, first, u"b", box(111, 50, 121, 60), kHorizontal, 0.08},
      {"rotated keeps the size term only", u"あ", true, first, u"い", box(112, 45, 122, 65), kHorizontal,
       8 * kSizeDiff * kSizeDiff},
      {"vertical, as the font sets them", u"あ", false, first, u"い", box(100, 62, 110, 72), kVertical, 0.0},
      {"vertical, three to the right", u"あ", false, first, u"い", box(103, 62, 113, 72), kVertical,
       10 * std::pow(2.6 / 12, 2)},
  };
  for (const DistanceCase& c : cases) {
    // Names the row in a failure message, since all rows share the same expectation line.
    SCOPED_TRACE(c.what);
    const double d = metrics.best_font_distance(c.previous, c.previous_rotated, c.previous_box, c.current, false,
                                                c.current_box, c.mode, false, nullptr);
    EXPECT_NEAR(d, c.expected, 1e-12);
  }
}

// Observed boxes are measured against the size of the font's glyphs before gaps are compared. At
// 30 x 30 the scale is 3, so a gap of 6 equals the expected 2 and costs nothing, while a gap of 3
// equals 1 and costs the same 0.04 as the unscaled pair.
TEST(FontMetricsDistance, ScaleDoesNotMatter) {
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Square", u"あい")});
  // The exact pair drawn three times larger, and the too-close pair too.
  EXPECT_NEAR(metrics.best_font_distance(u"あ", false, box(300, 150, 330, 180), u"い", false,
                                         box(336, 150, 366, 180), kHorizontal, false, nullptr),
              0.0, 1e-12);
  EXPECT_NEAR(metrics.best_font_distance(u"あ", false, box(300, 150, 330, 180), u"い", false,
                                         box(333, 150, 363, 180), kHorizontal, false, nullptr),
              0.04, 1e-12);
}

TEST(FontMetricsDistance, BestFontSkipsFontsThatCannotSetThePair) {
  const ocr::FontDescription lacking = square_font(u"Lacking", u"あ");
  const ocr::FontDescription full = square_font(u"Full", u"あい");
  const Box first = box(100, 50, 110, 60), second = box(111, 50, 121, 60);
  const ocr::AllFontMetrics both = metrics_of({lacking, full});
  // The maximum is a marker and not a computed value, so it is compared exactly. It loses against
  // any font that can set the pair, which is why the result for both fonts is that of the full
  // one.
  EXPECT_EQ(lacking.pair_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr),
            kMaxFontDistance);
  EXPECT_NEAR(both.best_font_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr), 0.04,
              1e-12);
  const ocr::AllFontMetrics none = metrics_of({lacking});
  EXPECT_EQ(none.best_font_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr),
            kMaxFontDistance);
  EXPECT_EQ(none.robust_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr),
            kMaxFontDistance);
  // With no fonts at all there is nothing to average, and the result must still be the maximum.
  EXPECT_EQ(ocr::AllFontMetrics().robust_distance(u"あ", false, first, u"い", false, second, kHorizontal, false,
                                                  nullptr),
            kMaxFontDistance);
}

TEST(FontMetricsDistance, DegenerateBoxesGiveTheMaximum) {
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Square", u"あい")});
  const Box first = box(100, 50, 110, 60);
  const Box flat = box(112, 50, 122, 50), thin = box(112, 50, 112, 60);
  // The bad box is tried as the second one for the best distance and as the first one for the
  // robust distance, so both positions are covered.
  for (const Box& bad : {flat, thin}) {
    EXPECT_EQ(metrics.best_font_distance(u"あ", false, first, u"い", false, bad, kHorizontal, false, nullptr),
              kMaxFontDistance);
    EXPECT_EQ(metrics.robust_distance(u"あ", false, bad, u"い", false, first, kHorizontal, false, nullptr),
              kMaxFontDistance);
  }
  // A text of an inkless glyph: reported, then refused rather than NaN.
  testing::internal::CaptureStdout();
  // The space has an empty box in the font, although the observed box given for it is a normal
  // one. The check is thus on the font's side and not on the input boxes.
  const double d =
      metrics.best_font_distance(u" ", false, first, u"い", false, box(112, 50, 122, 60), kHorizontal, false, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error, found a null box in font metrics for character' ' (32) \n");
  EXPECT_EQ(d, kMaxFontDistance);
}

TEST(FontMetricsDistance, MissingReferenceGlyphThrowsOnceBothTextsAreSet) {
  ocr::FontDescription font;
  // The glyphs are listed by hand because square_font would also add the reference glyphs, and "1"
  // has to be missing here.
  font.features.values = {font_metrics_test::square(u'あ'), font_metrics_test::square(u'い'),
                          glyph(u' ', glyph_box(0, 0, 0, 0), glyph_box(0, 0, 0, 0), 5, 5)};
  // Has to follow the last change to the list of glyphs, as in the layout tests below, so that the
  // tables cover all of them.
  font_metrics_test::finish_tables(font);
  const ocr::AllFontMetrics metrics = metrics_of({font});
  const Box first = box(100, 50, 110, 60), second = box(112, 50, 122, 60);
  try {
    metrics.best_font_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr);
    FAIL() << "no exception";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "get: key not found in hash map");
  }
  // The robust distance does not turn the missing glyph into a maximum either; the same exception
  // type reaches the caller.
  EXPECT_THROW(metrics.robust_distance(u"あ", false, first, u"い", false, second, kHorizontal, false, nullptr),
               std::string);
  // A text the font cannot set is decided before "1" is needed.
  EXPECT_EQ(metrics.best_font_distance(u"あ", false, first, u"う", false, second, kHorizontal, false, nullptr),
            kMaxFontDistance);
}

// The expected gap is 2 plus the kerning, at least 0.001, and the result is (expected - observed)
// / 5, or 0 when the observed gap is larger. Kerning -1 with gap 0 gives (1 - 0) / 5 = 0.2.
// Kerning -5 would make the expected gap -3; the floor makes it 0.001, so boxes that overlap by 1
// give 1.001 / 5.
TEST(FontMetricsSpacing, KerningAndTheExpectedGapFloor) {
  struct Case {
    const char* what;
    int kerning;  // of (あ, い); 0 for none
    uint32_t mode;
    double gap;
    double expected;
  };
  const Case cases[] = {
      {"no kerning", 0, kHorizontal, 0.0, 2.0 / 5},
      {"kerning narrows", -1, kHorizontal, 0.0, 1.0 / 5},
      {"kerning widens", 2, kHorizontal, 0.0, 4.0 / 5},
      {"gap above the expected one", 2, kHorizontal, 4.5, 0.0},
      {"expected gap floored at 0.001", -5, kHorizontal, -1.0, (0.001 + 1.0) / 5},
      {"vertical ignores kerning", 2, kVertical, 0.0, 2.0 / 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ocr::FontDescription font =
        c.kerning == 0 ? square_font(u"F", u"あい") : square_font(u"F", u"あい", {ocr::PairEntry{{u'あ', u'い'}, c.kerning}});
    Box a, b;
    double pen = 0, unused = 0;
    // The pen position after the first text is kept, as spacing_distance needs it to know where
    // the font would place the second text. The second text's own pen position plays no part.
    ASSERT_TRUE(font.string_box(u"あ", c.mode, false, a, pen));
    ASSERT_TRUE(font.string_box(u"い", c.mode, false, b, unused));
    // The observed boxes are 10 x 10 like the glyphs, so the scale is 1 and the gap can be given
    // directly in font units.
    const Box o1 = box(0, 0, 10, 10);
    // The gap is laid along the direction of writing: in x for a horizontal text, in y for a
    // vertical one.
    const Box o2 = c.mode == kHorizontal ? box(10 + c.gap, 0, 20 + c.gap, 10) : box(0, 10 + c.gap, 10, 20 + c.gap);
    double expected_gap = 0;
    EXPECT_NEAR(font.spacing_distance(u"あ", a, o1, pen, u"い", b, o2, c.mode, false, expected_gap), c.expected, 1e-12);
  }
}

// An opening bracket before a CJK character, or a closing one after it, expects a gap of 1 and not
// 2. At an observed gap of 0.5 that gives 0.5 / 5 = 0.1, against 1.5 / 5 = 0.3 under the plain
// rule.
TEST(FontMetricsSpacing, CornerBracketsBetweenCjkCountHalfTheGap) {
  const ocr::FontDescription font = square_font(u"F", u"「」あa");
  struct Case {
    std::u16string previous, current;
    double gap;
    double expected;
  };
  const Case cases[] = {
      {u"「", u"あ", 0.5, (1.0 - 0.5) / 5},
      {u"「", u"あ", 1.0, 0.0},  // not below half of the expected gap
      {u"あ", u"」", 0.5, (1.0 - 0.5) / 5},
      {u"「", u"a", 0.5, (2.0 - 0.5) / 5},  // a Latin neighbour keeps the plain rule
      {u"あ", u"あ", 0.5, (2.0 - 0.5) / 5},
  };
  for (const Case& c : cases) {
    Box a, b;
    double pen = 0, unused = 0;
    ASSERT_TRUE(font.string_box(c.previous, kHorizontal, false, a, pen));
    ASSERT_TRUE(font.string_box(c.current, kHorizontal, false, b, unused));
    double expected_gap = 0;
    EXPECT_NEAR(font.spacing_distance(c.previous, a, box(0, 0, 10, 10), pen, c.current, b,
                                      box(10 + c.gap, 0, 20 + c.gap, 10), kHorizontal, false, expected_gap),
                c.expected, 1e-12);
  }
}

TEST(FontMetricsLayout, TextsUseEachGlyphsOwnAdvance) {
  ocr::FontDescription font = square_font(u"F", u"あ");
  font.features.values.push_back(glyph(u'W', glyph_box(1, -12, 18, 0), glyph_box(-9, 2, 9, 20), 20, 22));
  font_metrics_test::finish_tables(font);
  Box b;
  double pen = 0;
  ASSERT_TRUE(font.string_box(u"あW", kHorizontal, false, b, pen));
  // "W" starts at pen 12, so its right edge at 18 lands on 30, and its top at -12 becomes the top
  // of the text. The pen ends at 12 + 20 = 32, beyond the ink.
  EXPECT_EQ(b, box(0, -12, 12 + 18, 0));
  EXPECT_EQ(pen, 32);
  ASSERT_TRUE(font.string_box(u"あW", kVertical, false, b, pen));
  // Vertically "W" starts at y = 12 and its box reaches 20 further, to 32. The pen uses the
  // vertical advance of 22 and ends at 34.
  EXPECT_EQ(b, box(-9, 0, 9, 12 + 20));
  EXPECT_EQ(pen, 34);
  // One missing glyph fails the whole text, and so does an empty text. The box and pen are
  // meaningful after a true result.
  EXPECT_FALSE(font.string_box(u"あX", kHorizontal, false, b, pen));
  EXPECT_FALSE(font.string_box(u"", kHorizontal, false, b, pen));
}

// A turned box runs from K - y_max to K - y_min in x and from x_min - x_max to 0 in y. With K =
// 10, the box (2, -5, 8, 5), 6 wide and 10 high, becomes (5, -6, 15, 0), 10 wide and 6 high.
TEST(FontMetricsLayout, RotatedVerticalBoxesAreTurned) {
  ocr::FontDescription font = square_font(u"F", u"");
  font.features.values.push_back(glyph(u'(', glyph_box(0, -10, 4, 0), glyph_box(2, -5, 8, 5), 5, 12));
  // Same boxes as "(", but the last argument marks the vertical box as already turned, so
  // string_box must not turn it a second time.
  font.features.values.push_back(glyph(u'[', glyph_box(0, -10, 4, 0), glyph_box(2, -5, 8, 5), 5, 12, true));
  font_metrics_test::finish_tables(font);
  // K = 10 + (10 - 0) - 10 from "_" and "M".
  EXPECT_EQ(font.rotate_box(box(2, -5, 8, 5)), box(10 - 5, 2 - 8, 10 + 5, 0));
  Box b;
  double pen = 0;
  ASSERT_TRUE(font.string_box(u"(", kVertical, true, b, pen));
  EXPECT_EQ(b, box(5, -6, 15, 0));
  ASSERT_TRUE(font.string_box(u"[", kVertical, true, b, pen));
  EXPECT_EQ(b, box(2, -5, 8, 5));  // already turned
  // Without the rotation flag the vertical box comes back as stored.
  ASSERT_TRUE(font.string_box(u"(", kVertical, false, b, pen));
  EXPECT_EQ(b, box(2, -5, 8, 5));
}

TEST(FontMetricsAverageBox, MeanOfTheVerticalBoxes) {
  ocr::FontDescription narrow = square_font(u"Narrow", u"");
  narrow.features.values.push_back(glyph(u'あ', glyph_box(0, -10, 10, 0), glyph_box(-4, 1, 4, 9), 12, 12));
  narrow.features.values.push_back(glyph(u'い', glyph_box(0, -10, 10, 0), glyph_box(0, 0, 0, 0), 12, 12));
  font_metrics_test::finish_tables(narrow);
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Square", u"あ"), narrow});
  Box out;
  // The square font's vertical box is (-5, 0, 5, 10) and the narrow one's (-4, 1, 4, 9); each edge
  // is averaged by itself, for example (-5 - 4) / 2 = -4.5.
  EXPECT_EQ(metrics.average_box(out, common::ExtendedUnicode{u'あ', 0}), box(-4.5, 0.5, 4.5, 9.5));
  // An empty box is left out of the mean. With nothing left to average, the result is a default
  // Box, the same as for a character that no font has.
  EXPECT_EQ(metrics.average_box(u'い', false), Box{});  // only an empty vertical box
  EXPECT_EQ(metrics.average_box(u'う', false), Box{});  // no font has it
}

TEST(FontMetricsRobust, HalfTheBestPlusHalfTheBetterHalf) {
  const Box first = box(100, 50, 110, 60), lower = box(112, 53, 122, 63);
  const ocr::FontDescription square = square_font(u"Square", u"あい");
  // Its "1" is twice as high: an alignment scale of 24.
  ocr::FontDescription tall_one = square_font(u"Tall one", u"あい");
  // Changes the box in place and leaves the keys and their order alone; finish_tables is not run
  // again after it.
  for (auto& e : tall_one.features.values) {
    if (e.first == u'1') e.second.horizontal_box = glyph_box(1, -20, 6, 0);
  }
  // The shape distance has no dead zone: the full offset of 3 counts, which gives 10 * (3 / 12)^2
  // = 0.625, where best_font_distance has about 0.47 for the same boxes. The robust distance is
  // built on this value.
  EXPECT_NEAR(square.shape_distance(u"あ", false, first, u"い", false, lower, kHorizontal, false, nullptr),
              10 * std::pow(3.0 / 12, 2), 1e-12);
  // One font: the best alone, never 0 / 0.
  EXPECT_NEAR(metrics_of({square}).robust_distance(u"あ", false, first, u"い", false, lower, kHorizontal, false,
                                                   nullptr),
              0.625, 1e-12);
  // Sorted 0.15625, 0.625, 0.625, max: the better half averages 0.390625.
  const ocr::AllFontMetrics four = metrics_of({square, square_font(u"Lacking", u"あ"), square, tall_one});
  // The fonts are passed unsorted, with the one that cannot set the pair in second place, so the
  // result depends on sorting first. Half of four fonts is two: (0.15625 + 0.625) / 2 = 0.390625,
  // and the blend with the best is 0.2734375. The maximum falls in the worse half and does not
  // spoil the average.
  EXPECT_NEAR(four.robust_distance(u"あ", false, first, u"い", false, lower, kHorizontal, false, nullptr),
              0.5 * 0.390625 + 0.5 * 0.15625, 1e-12);
}

}  // namespace
