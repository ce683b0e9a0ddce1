// The preprocessing library's algorithms on synthetic pages: which specks
// go, which rules go and what crosses them survives, and skew measuring.
#include "platform/prepro/prepro.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/platform/prepro/test_pages.h"

namespace {

using prepro_test::Bits;
using prepro_test::InkPage;
using prepro_test::rule_state;

// Strokes (kept at every speck size below 20) with squares of several sizes
// between them.
struct SpeckCase {
  // A square goes when its side is at most the speck size: at 3 a side of 3 goes and one of 4
  // stays. Size 0 leaves even a single pixel.
  int speck_size;
  int square;
  bool removed;
};

TEST(PreproDespeckle, RemovesSquaresThatFitAndKeepsStrokes) {
  const SpeckCase cases[] = {{3, 1, true}, {3, 2, true}, {3, 3, true}, {3, 4, false},
                             {3, 5, false}, {1, 1, true}, {1, 2, false}, {6, 5, true}, {0, 1, false}};
  for (const SpeckCase& c : cases) {
    InkPage strokes(120, 80);
    // InkPage::fill takes the end column and row, both exclusive, unlike BitPage::fill, which
    // takes a width and a height.
    strokes.fill(10, 10, 14, 70);   // vertical stroke, 4 x 60
    // Only 3 rows high, yet it must survive speck size 3: a mark is a speck only if both its width
    // and its height fit.
    strokes.fill(20, 40, 110, 43);  // horizontal stroke, 90 x 3
    InkPage page = strokes;
    page.fill(60, 10, 60 + c.square, 10 + c.square);
    page.fill(90, 60, 90 + c.square, 60 + c.square);
    Bits bits(page);
    // The library takes the height before the width, the reverse of the InkPage and Bits
    // constructors.
    ASSERT_EQ(despeckl_mem(bits.bytes.data(), 80, 120, bits.bytes_per_row, c.speck_size), PREPRO_OK);
    // Comparing whole pages also catches a stroke that was nibbled at, or a square removed only in
    // part.
    const InkPage expected = c.removed ? strokes : page;
    EXPECT_EQ(bits.ink().ink, expected.ink) << "speck size " << c.speck_size << ", square " << c.square;
  }
}

TEST(PreproDespeckle, DiagonalNeighboursFormOneComponent) {
  InkPage page(40, 40);
  // The pixels touch only at their corners. Were they counted as separate components, each would
  // be a 1 x 1 speck and the whole chain would vanish at size 3.
  for (int i = 0; i < 12; ++i) page.at(5 + i, 5 + i) = 1;  // 8-connected chain, 12 x 12 box
  page.at(30, 5) = 1;                                      // a lone pixel
  Bits bits(page);
  ASSERT_EQ(despeckl_mem(bits.bytes.data(), 40, 40, bits.bytes_per_row, 3), PREPRO_OK);
  InkPage expected = page;
  expected.at(30, 5) = 0;
  EXPECT_EQ(bits.ink().ink, expected.ink);
}

TEST(PreproDespeckle, KeepDistanceSparesMarksBesideStrokes) {
  // A 2 x 2 dot two white pixels right of a stroke, another far from all.
  InkPage page(100, 60);
  // The stroke ends at column 13 and the near dot begins at 16, so columns 14 and 15 are the two
  // white ones. Distance 2 keeps the dot and distance 1 does not.
  page.fill(10, 10, 14, 50);
  page.fill(16, 20, 18, 22);
  page.fill(70, 30, 72, 32);
  // The far dot has 56 white columns between it and the stroke; a distance
  // far beyond the page keeps every dot.
  struct Case {
    int keep_distance;
    bool near_dot_kept, far_dot_kept;
  } cases[] = {{1, false, false}, {2, true, false}, {5, true, false}, {55, true, false},
               {56, true, true}, {1000000, true, true}, {INT_MAX, true, true}};
  for (const Case& c : cases) {
    Bits bits(page);
    ASSERT_EQ(despeckl_c_mem(bits.bytes.data(), 60, 100, bits.bytes_per_row, 3, c.keep_distance), PREPRO_OK);
    const InkPage result = bits.ink();
    // One pixel stands for the whole dot here, and the last check makes sure the stroke itself is
    // still there.
    EXPECT_EQ(result.at(16, 20) == 1, c.near_dot_kept) << "distance " << c.keep_distance;
    EXPECT_EQ(result.at(70, 30) == 1, c.far_dot_kept) << "distance " << c.keep_distance;
    EXPECT_EQ(result.at(12, 30), 1);
  }
}

TEST(PreproDespeckle, KeepDistanceCountsRowsAsColumns) {
  // A dot with d white rows below a long stroke is kept for distance d.
  for (int gap : {1, 4, 9}) {
    InkPage page(60, 40);
    page.fill(5, 5, 55, 8);
    // The stroke ends at row 7, so a dot starting at 8 + gap has exactly gap white rows above it.
    // With gap 4 these are rows 8 to 11: distance 3 lets the dot go and distance 4 keeps it.
    page.fill(30, 8 + gap, 32, 10 + gap);
    for (int distance = gap - 1; distance <= gap; ++distance) {
      Bits bits(page);
      ASSERT_EQ(despeckl_c_mem(bits.bytes.data(), 40, 60, bits.bytes_per_row, 3, distance), PREPRO_OK);
      EXPECT_EQ(bits.ink().at(30, 8 + gap) == 1, distance >= gap) << "gap " << gap << ", distance " << distance;
    }
  }
}

TEST(PreproRuleRemoval, LengthAndThicknessFieldsDecideWhatIsARule) {
  InkPage page(400, 120);
  page.fill(10, 20, 390, 23);   // 380 x 3 rule
  page.fill(10, 60, 390, 80);   // 380 x 20 solid band
  page.fill(100, 100, 200, 102);  // 100 x 2 short bar
  struct Case {
    int min_length, max_thickness;
    // A bar goes only if it is long enough and thin enough. The 380-pixel rule stays at a minimum
    // of 390, and stays at a thickness of 2 because it has 3 rows. The short bar would pass that
    // thickness but has only 100 of the 300 columns asked for.
    bool rule_gone, band_gone, bar_gone;
  } cases[] = {{300, 8, true, false, false}, {390, 8, false, false, false},
               {300, 2, false, false, false}, {300, 24, true, true, false}, {90, 8, true, false, true}};
  for (const Case& c : cases) {
    // Passes change the bits in place, so each case needs a fresh copy of the page.
    Bits bits(page);
    void* state = rule_state(bits, c.min_length, c.max_thickness);
    ASSERT_NE(state, nullptr);
    // A pass argument of 0 adds no limit of its own: the 20-row band still goes when the state
    // allows 24.
    ASSERT_EQ(lrm_do_horz(state, 0), PREPRO_OK);
    ASSERT_EQ(lrm_exit(state), PREPRO_OK);
    const InkPage result = bits.ink();
    EXPECT_EQ(result.at(200, 21) == 0, c.rule_gone) << c.min_length << " " << c.max_thickness;
    EXPECT_EQ(result.at(200, 70) == 0, c.band_gone) << c.min_length << " " << c.max_thickness;
    EXPECT_EQ(result.at(150, 101) == 0, c.bar_gone) << c.min_length << " " << c.max_thickness;
  }
}

TEST(PreproRuleRemoval, PassArgumentCapsTheThickness) {
  InkPage page(400, 40);
  page.fill(10, 10, 390, 16);  // 6 rows thick
  Bits bits(page);
  void* state = rule_state(bits, 300, 10);
  // The state allows 10 rows, but the argument 4 is the tighter limit and the 6-row rule stays.
  // With 6 it goes, so the limit is inclusive.
  ASSERT_EQ(lrm_do_horz(state, 4), PREPRO_OK);
  // The bits are read while the state is still open. Passes write straight to them, and bits must
  // therefore live until the state is closed.
  EXPECT_EQ(bits.ink().count(), page.count());
  ASSERT_EQ(lrm_do_horz(state, 6), PREPRO_OK);
  EXPECT_EQ(bits.ink().count(), 0);
  lrm_exit(state);
}

TEST(PreproRuleRemoval, VerticalPassWorksOnColumns) {
  InkPage page(120, 400);
  page.fill(50, 10, 53, 390);   // vertical rule
  page.fill(10, 100, 110, 104);  // horizontal stroke crossing it
  Bits bits(page);
  void* state = rule_state(bits, 300, 8);
  ASSERT_EQ(lrm_do_vert(state, 8), PREPRO_OK);
  lrm_exit(state);
  InkPage expected(120, 400);
  // The expected page has the stroke whole, including columns 50 to 52 where the rule crossed it.
  // A pass that blanked the entire rule would leave a gap there.
  expected.fill(10, 100, 110, 104);
  EXPECT_EQ(bits.ink().ink, expected.ink);
}

TEST(PreproSkewMeasure, FindsTheAngleOfRotatedText) {
  const InkPage clean = prepro_test::text_page(900, 700);
  for (double angle : {-4.5, -2.0, -0.3, 0.0, 1.1, 3.7}) {
    Bits bits(prepro_test::rotated(clean, angle));
    int32_t a = 0, b = 0, h = 0, w = 0;
    ASSERT_EQ(skbitmap_mem(bits.bytes.data(), 700, 900, bits.bytes_per_row, &a, &b, &h, &w), PREPRO_OK);
    // a and b act as sine and cosine on a common scale, with 65536 for 1, so atan2 gives the angle
    // without dividing by the scale.
    const double measured = std::atan2(a, b) * 180.0 / prepro_test::kPi;
    EXPECT_NEAR(measured, angle, 0.1) << angle;
    // The reported size has to hold the turned page, so it can't be smaller than the page
    // measured.
    EXPECT_GE(w, 900);
    EXPECT_GE(h, 700);
  }
}

TEST(PreproSkewMeasure, BlankAndTinyPagesAreNotTurned) {
  Bits blank(300, 200);
  // A single pixel gives no line of text to measure an angle from.
  blank.set(10, 10);
  // a and b start at 1, so the values for no turn, 0 and 65536, must have been written by the
  // call.
  int32_t a = 1, b = 1, h = 0, w = 0;
  ASSERT_EQ(skbitmap_mem(blank.bytes.data(), 200, 300, blank.bytes_per_row, &a, &b, &h, &w), PREPRO_OK);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 65536);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(w, 300);
  // A page without pixels may come with a null pointer. h and w still hold 200 and 300 from the
  // call before, so the zeros below are new results.
  ASSERT_EQ(skbitmap_mem(nullptr, 0, 0, 0, &a, &b, &h, &w), PREPRO_OK);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(w, 0);
}

TEST(PreproSkewMeasure, AnAngleUnderATenthOfADegreeIsNone) {
  const InkPage clean = prepro_test::text_page(900, 700);
  for (double angle : {-0.08, 0.06}) {
    Bits bits(prepro_test::rotated(clean, angle));
    int32_t a = 1, b = 1, h = 0, w = 0;
    ASSERT_EQ(skbitmap_mem(bits.bytes.data(), 700, 900, bits.bytes_per_row, &a, &b, &h, &w), PREPRO_OK);
    EXPECT_EQ(a, 0) << angle;
    EXPECT_EQ(b, 65536) << angle;
    // The page keeps its size as well. A real turn by 0.08 degrees would need 700 + 900 *
    // sin(0.08) = 701.26 rows, rounded up to 702.
    EXPECT_EQ(h, 700) << angle;
    EXPECT_EQ(w, 900) << angle;
  }
}

TEST(PreproSkewTurn, NoTurnCopiesThePageExactly) {
  // 333 columns fill 41 bytes and 5 bits of the next, so every row ends inside a byte and has
  // spare bits behind it.
  Bits page(prepro_test::text_page(333, 120));
  Bits out(333, 120);
  ASSERT_EQ(skrotbmp_mem(0, 65536, page.bytes.data(), 120, 333, page.bytes_per_row, out.bytes.data(), 120,
                         333, out.bytes_per_row, 0),
            PREPRO_OK);
  EXPECT_EQ(out.bytes, page.bytes);
  // Bits past the last column of a row are not ink and are not copied.
  Bits padded = page;
  for (int y = 0; y < 120; ++y) {
    // Sets every spare bit from column 333 to the end of the row. The result is then compared with
    // the page that has them clear.
    for (int x = 333; x < padded.bytes_per_row * 8; ++x) {
      const size_t at = static_cast<size_t>(y) * padded.bytes_per_row + x / 8;
      padded.bytes[at] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  ASSERT_EQ(skrotbmp_mem(0, 65536, padded.bytes.data(), 120, 333, padded.bytes_per_row, out.bytes.data(), 120,
                         333, out.bytes_per_row, 0),
            PREPRO_OK);
  EXPECT_EQ(out.bytes, page.bytes);

  std::vector<unsigned char> grey(333 * 120 * 3);
  // Neighbouring bytes always differ in this pattern, so a shift by a pixel or a swap of channels
  // would show.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> turned = grey;
  const unsigned char white[3] = {255, 255, 255};
  // Unlike the bilevel turn there is one buffer for both source and result, with three bytes a
  // pixel and no padding between rows.
  ASSERT_EQ(skrotimg_bg_mem(0, 65536, 3, turned.data(), 120, 333, white, 120, 333, 0), PREPRO_OK);
  EXPECT_EQ(turned, grey);
}

TEST(PreproSkewTurn, EmptySourceTurnsIntoBackgroundOnly) {
  // A page with no pixels, turned into a larger one: every pixel is the
  // background, and nothing of the (empty) source is read.
  struct Case {
    int height, width, new_height, new_width;
  } cases[] = {{0, 0, 1, 1}, {0, 0, 3, 4}, {0, 5, 2, 6}, {4, 0, 5, 2}};
  const unsigned char background[3] = {10, 20, 30};
  for (const Case& c : cases) {
    for (int channels : {1, 3}) {
      // The buffer has the size of the turned page because the result is written into it. 99 is
      // none of the background values, so a pixel left untouched is noticed.
      std::vector<unsigned char> pixels(static_cast<size_t>(c.new_height) * c.new_width * channels, 99);
      ASSERT_EQ(skrotimg_bg_mem(0, 65536, channels, pixels.data(), c.height, c.width, background, c.new_height,
                                c.new_width, 0),
                PREPRO_OK);
      for (size_t i = 0; i < pixels.size(); ++i) {
        // With one channel i % channels is always 0, so only the first background value, 10, is
        // used.
        ASSERT_EQ(pixels[i], background[i % channels]) << c.height << " x " << c.width << " into "
                                                       << c.new_height << " x " << c.new_width;
      }
    }
  }
}

TEST(PreproSkewTurn, TurnedSizeIsTheBoundingBox) {
  int32_t h = 0, w = 0;
  ASSERT_EQ(skrotdim(0, 65536, 700, 500, &h, &w), PREPRO_OK);
  EXPECT_EQ(h, 700);
  EXPECT_EQ(w, 500);
  const double r = 3.0 * prepro_test::kPi / 180.0;
  // Three degrees become 3430 and 65446 in units of 1/65536.
  const int32_t s = static_cast<int32_t>(std::lround(std::sin(r) * 65536)), c = static_cast<int32_t>(std::lround(std::cos(r) * 65536));
  ASSERT_EQ(skrotdim(s, c, 700, 500, &h, &w), PREPRO_OK);
  // 500 * cos + 700 * sin is 535.95, so the width is 536; the height is 725.21, so 726. Both are
  // far enough from a whole number that rounding s and c can't change them. The 1e-6 keeps
  // floating-point noise from pushing an exact whole number up by one.
  EXPECT_EQ(w, static_cast<int32_t>(std::ceil(500 * std::cos(r) + 700 * std::sin(r) - 1e-6)));
  EXPECT_EQ(h, static_cast<int32_t>(std::ceil(500 * std::sin(r) + 700 * std::cos(r) - 1e-6)));
  ASSERT_EQ(skrotdim(-s, c, 700, 500, &h, &w), PREPRO_OK);
  // Turning the other way gives the same box: only the size of the sine counts, not its sign.
  EXPECT_EQ(w, static_cast<int32_t>(std::ceil(500 * std::cos(r) + 700 * std::sin(r) - 1e-6)));
}

}  // namespace

namespace {

// Cleaning only ever takes ink away, on pages of any size, including rows
// that end inside a byte.
TEST(PreproCleaning, OnlyRemovesInkOnPagesOfAnySize) {
  struct Size {
    int width, height;
  } sizes[] = {{1, 1}, {7, 3}, {33, 17}, {65, 1}, {1, 65}, {201, 151}};
  // The fixed seed gives the same pages on every run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const Size& s : sizes) {
    for (int density : {10, 50, 90}) {
      InkPage page(s.width, s.height);
      for (uint8_t& v : page.ink) v = static_cast<int>(random() % 100) < density;
      const Bits original(page);
      // Holds when no bit is set in the cleaned page that was clear in the original, spare bits at
      // the row ends included. The index into the original relies on both having the same number
      // of bytes, which is so for copies of it.
      auto subset = [&](const Bits& cleaned) {
        for (size_t i = 0; i < cleaned.bytes.size(); ++i) {
          if ((cleaned.bytes[i] & ~original.bytes[i]) != 0) return false;
        }
        return true;
      };
      Bits despeckled = original;
      ASSERT_EQ(despeckl_c_mem(despeckled.bytes.data(), s.height, s.width, despeckled.bytes_per_row, 4, 2), PREPRO_OK);
      EXPECT_TRUE(subset(despeckled)) << s.width << " x " << s.height << " at " << density;
      // Starts again from the original and not from the despeckled page, so that a failure points
      // to one kind of cleaning.
      Bits ruled = original;
      void* state = rule_state(ruled, 5, 3);
      ASSERT_NE(state, nullptr);
      // Both passes run on one state, so the vertical pass sees what the horizontal one has left.
      ASSERT_EQ(lrm_do_horz(state, 0), PREPRO_OK);
      ASSERT_EQ(lrm_do_vert(state, 0), PREPRO_OK);
      ASSERT_EQ(lrm_exit(state), PREPRO_OK);
      EXPECT_TRUE(subset(ruled)) << s.width << " x " << s.height << " at " << density;
      int32_t a = 0, b = 0, h = 0, w = 0;
      ASSERT_EQ(skbitmap_mem(original.bytes.data(), s.height, s.width, original.bytes_per_row, &a, &b, &h, &w),
                PREPRO_OK);
      // The target can only be made after measuring, since h and w come from that call. The turn
      // must then be given the same a, b, h and w; only its status is checked, as turned ink may
      // land on new pixels.
      Bits turned(w, h);
      ASSERT_EQ(skrotbmp_mem(a, b, original.bytes.data(), s.height, s.width, original.bytes_per_row,
                             turned.bytes.data(), h, w, turned.bytes_per_row, 0),
                PREPRO_OK);
    }
  }
}

}  // namespace
