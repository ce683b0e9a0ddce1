// Image algorithms: combining at offsets against a per-pixel reference,
// lines, ink extents and counts on views, rotations, binarisation, colour to
// grey and the cut searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/bit_rows.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "test_images.h"

namespace {

using common::BasicImage;
using common::BoxedImage;
using image_test::drawn;
using image_test::pattern;
using image_test::patterned;

enum class Op { kOr, kAnd, kCopy };

// Per-pixel reference of the three combining operations.
void reference_combine(common::Image& dst, const common::Image& src, int ox, int oy, Op op) {
  for (int y = 0; y < dst.get_height(); ++y) {
    for (int x = 0; x < dst.get_width(); ++x) {
      const int sx = x - ox;
      const int sy = y - oy;
      if (sx < 0 || sy < 0 || sx >= src.get_width() || sy >= src.get_height()) continue;
      const uint32_t s = src.get_pixel(sx, sy);
      const uint32_t d = dst.get_pixel(x, y);
      dst.set_pixel(x, y, op == Op::kOr ? (d | s) : op == Op::kAnd ? (d & s) : s);
    }
  }
}

TEST(CombineBilevel, MatchesThePerPixelReferenceOnViewsAndOffsets) {
  struct Case {
    double x, y;
    int dst_x_min, src_x_min;  // views when non-zero (odd first-bit offsets)
  } cases[] = {{0, 0, 0, 0},   {8, 3, 0, 0},   {5, 1, 0, 0},    {-3.7, 2.2, 0, 0}, {13, -4, 0, 0},
               {40, 0, 0, 0},  {-9, -9, 0, 0}, {200, 0, 0, 0},  {16, 2, 3, 0},    {16, 2, 0, 11},
               {7, 1, 5, 29},  {0, 0, 32, 33}, {-1, 0, 17, 1}};
  for (const Case& c : cases) {
    for (Op op : {Op::kOr, Op::kAnd, Op::kCopy}) {
      BasicImage dst_plain = patterned(1, 100, 12, 3);
      BasicImage src_plain = patterned(1, 70, 9, 4);
      BasicImage ref_plain = dst_plain;
      BoxedImage dst(dst_plain, 60 + c.dst_x_min, 12, c.dst_x_min, 0);
      BoxedImage ref(ref_plain, 60 + c.dst_x_min, 12, c.dst_x_min, 0);
      BoxedImage src(src_plain, 37 + c.src_x_min, 9, c.src_x_min, 0);
      if (op == Op::kOr) common::paste_bilevel_image(dst, src, c.x, c.y);
      if (op == Op::kAnd) common::paste_bilevel_image_shifted(dst, src, c.x, c.y);
      if (op == Op::kCopy) common::paste_image(dst, src, c.x, c.y);
      reference_combine(ref, src, static_cast<int>(c.x), static_cast<int>(c.y), op);
      // The whole inner image must agree: pixels outside the view are untouched.
      ASSERT_EQ(image_test::as_text(dst_plain), image_test::as_text(ref_plain))
          << "offset " << c.x << "," << c.y << " views " << c.dst_x_min << "," << c.src_x_min
          << " op " << static_cast<int>(op);
      EXPECT_TRUE(image_test::padding_is_clear(dst_plain));
    }
  }
}

// Rows long enough for whole 64-byte blocks (and a tail), at byte-aligned
// and shifted offsets, into plain images and views.
TEST(CombineBilevel, WideRowsMatchTheReference) {
  struct Case {
    int32_t width;
    double x, y;
    int view_x_min;  // both images seen through views starting here, or 0
  } cases[] = {{700, 0, 0, 0}, {700, 8, 1, 0}, {1100, 64, -2, 0}, {1100, -136, 3, 0},
               {1100, 16, 0, 5}, {520, 0, 0, 3}, {1030, 512, 0, 0},
               // Shifted sources: each byte from two source bytes.
               {700, 3, 0, 0}, {700, -5, 1, 0}, {1100, 13, 0, 6}, {1100, 1, -1, 30}};
  for (const Case& c : cases) {
    for (Op op : {Op::kOr, Op::kAnd, Op::kCopy}) {
      BasicImage dst_plain = patterned(1, c.width + c.view_x_min, 6, 11);
      BasicImage src_plain = patterned(1, c.width + c.view_x_min, 5, 12);
      BasicImage ref_plain = dst_plain;
      const double right = c.width + c.view_x_min;
      BoxedImage dst(dst_plain, right, 6, c.view_x_min, 0);
      BoxedImage ref(ref_plain, right, 6, c.view_x_min, 0);
      BoxedImage src(src_plain, right, 5, c.view_x_min, 0);
      if (op == Op::kOr) common::paste_bilevel_image(dst, src, c.x, c.y);
      if (op == Op::kAnd) common::and_bilevel_image(dst, src, c.x, c.y);
      if (op == Op::kCopy) common::paste_image(dst, src, c.x, c.y);
      reference_combine(ref, src, static_cast<int>(c.x), static_cast<int>(c.y), op);
      ASSERT_EQ(image_test::as_text(dst_plain), image_test::as_text(ref_plain))
          << "width " << c.width << " offset " << c.x << "," << c.y << " view " << c.view_x_min
          << " op " << static_cast<int>(op);
      EXPECT_TRUE(image_test::padding_is_clear(dst_plain));
    }
  }
  // An image combined with itself: the spans are the same bytes.
  BasicImage self = patterned(1, 900, 3, 13);
  const BasicImage before = self;
  common::paste_bilevel_image(self, self, 0, 0);
  common::and_bilevel_image(self, self, 0, 0);
  EXPECT_EQ(image_test::as_text(self), image_test::as_text(before));
}

// Every alignment of short spans, each source exactly as long as its span
// (a heap buffer of its own, so a read past it shows under the address
// sanitizer), against a bit-by-bit reference.
TEST(CombineBilevel, SpansReadNoSourceByteBeyondThemselves) {
  auto bit = [](const std::vector<uint8_t>& v, int64_t b) { return (v[b >> 3] >> (7 - (b & 7))) & 1; };
  for (int s0 = 0; s0 < 8; ++s0) {
    for (int d0 = 0; d0 < 8; ++d0) {
      for (int count = 1; count <= 24; ++count) {
        SCOPED_TRACE(std::to_string(s0) + " " + std::to_string(d0) + " " + std::to_string(count));
        std::vector<uint8_t> src(static_cast<size_t>((s0 + count + 7) / 8));
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
        std::vector<uint8_t> dst(8, 0x81);
        const std::vector<uint8_t> before = dst;
        common::internal::combine_bits(dst.data(), d0, src.data(), s0, count, common::internal::BitOp::kOr);
        for (int64_t b = 0; b < 64; ++b) {
          const bool inside = b >= d0 && b < d0 + count;
          const int expected = bit(before, b) | (inside ? bit(src, s0 + b - d0) : 0);
          ASSERT_EQ(bit(dst, b), expected) << "bit " << b;
        }
      }
    }
  }
}

TEST(CombineBilevel, NegativeFractionalOffsetTruncatesTowardZero) {
  BasicImage dst(12, 12, 1, 300, 300);
  BasicImage src(10, 10, 1, 300, 300);
  for (int y = 0; y < 10; ++y) src.set_pixel(3, y, 1);  // source column 3
  common::paste_bilevel_image(dst, src, -3.7, 2.2);      // offset (-3, 2)
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(dst.get_pixel(x, y), (x == 0 && y >= 2) ? 1u : 0u) << x << "," << y;
    }
  }
}

TEST(CombineBilevel, AndWithAWhiteSourceClearsOnlyTheOverlap) {
  BasicImage dst = patterned(1, 30, 8);
  BasicImage before = dst;
  BasicImage white(3, 5, 1, 300, 300);
  common::and_bilevel_image(dst, white, 10, 2);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x < 15 && y >= 2 && y < 5;
      EXPECT_EQ(dst.get_pixel(x, y), inside ? 0u : before.get_pixel(x, y));
    }
  }
}

TEST(PasteImage, CopiesValuesAcrossTypesAndStrides) {
  struct Case {
    int32_t dst_type, src_type;
  } cases[] = {{2, 2}, {3, 3}, {2, 1}, {1, 2}, {3, 2}};
  for (const Case& c : cases) {
    BasicImage dst = patterned(c.dst_type, 20, 10, 7);
    BasicImage ref = dst;
    BasicImage src_plain = patterned(c.src_type, 16, 8, 9);
    BoxedImage src(src_plain, 15, 8, 2, 1);
    common::paste_image(dst, src, 6.9, -1.5);
    reference_combine(ref, src, 6, -1, Op::kCopy);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(dst.get_pixel(x, y), ref.get_pixel(x, y)) << c.dst_type << c.src_type;
    }
  }
}

TEST(DrawLine, BresenhamClippedAndAlwaysEnding) {
  BasicImage image(6, 8, 1, 300, 300);
  common::draw_line(image, 2, 2, 5, 3, 1);
  EXPECT_EQ(image_test::as_text(image),
            (std::vector<std::string>{"........", "........", "..##....", "....##..", "........",
                                      "........"}));
  BasicImage clipped(4, 4, 2, 300, 300);
  common::draw_line(clipped, -2, 1, 6, 1, 9);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(clipped.get_pixel(x, 1), 9u);
  EXPECT_EQ(common::count_black_pixels(clipped), 12);
  // Ends whose truncations differ by one while the doubles differ by less.
  BasicImage short_line(3, 3, 1, 300, 300);
  common::draw_line(short_line, 0.6, 0.9, 1.4, 1.1, 1);
  EXPECT_EQ(short_line.get_pixel(0, 0), 1u);
  EXPECT_EQ(short_line.get_pixel(1, 1), 1u);
  EXPECT_EQ(common::count_black_pixels(short_line), 2);
}

TEST(InkExtents, SinglePixelWhiteImageAndViews) {
  BasicImage one(10, 9, 1, 300, 300);
  one.set_pixel(4, 7, 1);
  Box box{-1, -1, -1, -1};
  ASSERT_TRUE(common::find_black_bounding_box(one, box));
  EXPECT_EQ(box, (Box{5, 8, 4, 7}));

  BasicImage white(4, 20, 1, 300, 300);
  Box untouched{1, 2, 3, 4};
  EXPECT_FALSE(common::find_black_bounding_box(white, untouched));
  EXPECT_FALSE(common::find_black_y_extent(white, untouched));
  EXPECT_EQ(untouched, (Box{1, 2, 3, 4}));
  EXPECT_TRUE(common::find_black_x_extent(white, untouched));
  EXPECT_EQ(untouched.x_min, 20);
  EXPECT_EQ(untouched.x_max, 0);
  EXPECT_EQ(untouched.y_min, 4);

  // A view must not see the ink just past its right edge or before its left.
  BasicImage page(8, 64, 1, 300, 300);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) page.set_pixel(x, y, (x < 13 || x >= 34) ? 1 : 0);
  }
  page.set_pixel(20, 3, 1);
  page.set_pixel(25, 5, 1);
  BoxedImage view(page, 34, 8, 13, 1);  // columns 13..33
  ASSERT_TRUE(common::find_black_bounding_box(view, box));
  EXPECT_EQ(box, (Box{13, 5, 7, 2}));
  EXPECT_EQ(common::count_black_pixels(view), 2);
  std::vector<int32_t> columns;
  common::count_black_pixels_per_column(view, columns);
  ASSERT_EQ(columns.size(), 21u);
  for (int x = 0; x < 21; ++x) EXPECT_EQ(columns[x], (x == 7 || x == 12) ? 1 : 0) << x;
}

TEST(InkCounts, BilevelBitsAndGreyZeros) {
  BasicImage grey(3, 4, 2, 300, 300);
  grey.fill_white();
  grey.set_pixel(0, 0, 0);
  grey.set_pixel(1, 1, 1);
  grey.set_pixel(3, 2, 0);
  EXPECT_EQ(common::count_black_pixels(grey), 2);
  BasicImage colour(3, 4, 3, 300, 300);
  EXPECT_EQ(common::count_black_pixels(colour), 0);

  BasicImage bilevel = patterned(1, 45, 7);
  int expected = 0;
  std::vector<int32_t> want(45, 0);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 45; ++x) {
      expected += static_cast<int>(bilevel.get_pixel(x, y));
      want[x] += static_cast<int>(bilevel.get_pixel(x, y));
    }
  }
  EXPECT_EQ(common::count_black_pixels(bilevel), expected);
  std::vector<int32_t> columns{99, 99};
  common::count_black_pixels_per_column(bilevel, columns);
  EXPECT_EQ(columns, want);
}

TEST(Rotations, QuarterTurnsMovePixelsAndUndoEachOther) {
  BasicImage small(2, 3, 2, 200, 100);
  small.set_pixel(0, 0, 42);
  auto turned = common::rotate_image_clockwise(small);
  EXPECT_EQ(turned->get_width(), 2);
  EXPECT_EQ(turned->get_height(), 3);
  EXPECT_EQ(turned->get_pixel(1, 0), 42u);
  EXPECT_EQ(turned->get_x_resolution(), 200);
  EXPECT_EQ(turned->get_y_resolution(), 100);

  for (int32_t type : {1, 2, 3}) {
    BasicImage plain = patterned(type, 41, 9);
    BoxedImage view(plain, 40, 9, 3, 0);
    auto cw = common::rotate_image_clockwise(view);
    auto ccw = common::rotate_image_counterclockwise(view);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 37; ++x) {
        ASSERT_EQ(cw->get_pixel(8 - y, x), view.get_pixel(x, y)) << type;
        ASSERT_EQ(ccw->get_pixel(y, 36 - x), view.get_pixel(x, y)) << type;
      }
    }
    auto back = common::rotate_image_counterclockwise(*cw);
    EXPECT_EQ(back->get_width(), 37);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 37; ++x) ASSERT_EQ(back->get_pixel(x, y), view.get_pixel(x, y));
    }
  }
}

TEST(Binarize, ThresholdIsInclusiveAndRowsByStride) {
  std::vector<uint8_t> host = {128, 129, 0, 255, 7, 7, 7, 7, 7, 7,    // row 0 + 0 padding bytes used below
                               129, 128, 200, 3, 9, 9, 9, 9, 9, 9};
  // Ten pixels wide rows of a grey image with a stride of 10, then one with 12.
  BasicImage wrapped(host.data(), 10, 2, 10, 2, 150, 150);
  BasicImage grey(wrapped);
  grey.binarize(128);
  EXPECT_EQ(grey.get_type(), 1);
  EXPECT_EQ(grey.get_bytes_per_row(), 4);
  EXPECT_EQ(grey.get_x_resolution(), 150);
  EXPECT_EQ(image_test::as_text(grey), (std::vector<std::string>{"#.#.######", ".#.#######"}));
  EXPECT_TRUE(image_test::padding_is_clear(grey));

  std::vector<uint8_t> padded(2 * 12, 255);
  padded[0] = 0;
  padded[12 + 4] = 100;
  padded[5] = 0;  // a padding byte past the width of row 0: not a pixel
  BasicImage strided_wrap(padded.data(), 5, 2, 12, 2, 300, 300);
  BasicImage strided;
  strided.assign(strided_wrap);
  strided.binarize(128);
  EXPECT_EQ(image_test::as_text(strided), (std::vector<std::string>{"#....", "....#"}));
  EXPECT_TRUE(image_test::padding_is_clear(strided));
}

TEST(ColourToGrey, PlainAndWeighted) {
  for (bool weighted : {false, true}) {
    BasicImage colour(1, 3, 3, 150, 150);
    colour.set_pixel(0, 0, 0xFF0000);
    colour.set_pixel(1, 0, 0xFFFFFF);
    colour.set_pixel(2, 0, 0x00FF00);
    colour.convert_rgb_to_grey(weighted);
    EXPECT_EQ(colour.get_type(), 2);
    EXPECT_EQ(colour.get_x_resolution(), 300);
    EXPECT_EQ(colour.get_pixel(0, 0), weighted ? 76u : 85u);
    EXPECT_EQ(colour.get_pixel(1, 0), 255u);
    EXPECT_EQ(colour.get_pixel(2, 0), weighted ? 149u : 85u);
  }
  BasicImage grey = patterned(2, 4, 4);
  BasicImage before = grey;
  grey.convert_rgb_to_grey(true);  // not colour: unchanged
  EXPECT_EQ(image_test::as_text(grey), image_test::as_text(before));
}

// Rows 9 and 5 are the only ones whose ink does not continue into the next
// row (each is black on the left half, the next row on the right half).
BasicImage two_cut_blob() {
  std::vector<std::string> rows(20, "##########");
  rows[9] = rows[5] = "#####.....";
  rows[10] = rows[6] = ".....#####";
  return drawn(rows);
}

TEST(CutSearch, RowTiesGoToTheNearerRowAndTheScanStopsBelowTheWindow) {
  const BasicImage blob = two_cut_blob();
  EXPECT_EQ(common::find_cut_row(blob, 8, 4), 9);
  // Columns: the same blob turned so that row k becomes column k.
  auto turned = common::rotate_image_counterclockwise(blob);
  EXPECT_EQ(common::find_cut_column(*turned, 8, 4), 9);

  // Ink growing downward: every row upward is better, so the scan runs on
  // past the window to row 0.
  std::vector<std::string> wedge;
  for (int k = 0; k < 12; ++k) wedge.push_back(std::string(k + 1, '#') + std::string(11 - k, '.'));
  EXPECT_EQ(common::find_cut_row(drawn(wedge), 8, 2), 0);

  // No row to examine, or a type without a measure: the start comes back.
  EXPECT_EQ(common::find_cut_row(drawn({"###"}), 5, 3), 5);
  BasicImage colour(10, 10, 3, 300, 300);
  EXPECT_EQ(common::find_cut_column(colour, 4, 2), 4);
}

TEST(CutSearch, GreyBlobsCutAtTheBrightestPair) {
  BasicImage grey(6, 12, 2, 300, 300);  // all black
  for (int y = 0; y < 6; ++y) {
    grey.set_pixel(7, y, 255);
    grey.set_pixel(3, y, 200);
  }
  // Pairs (6, 7) and (7, 8) are equally bright; 6 is nearer to 5. Pair (8, 9)
  // is examined first and ties with the initial best without being nearer.
  EXPECT_EQ(common::find_cut_column(grey, 5, 3), 6);
  auto turned = common::rotate_image_clockwise(grey);  // column k becomes row k
  EXPECT_EQ(common::find_cut_row(*turned, 5, 3), 6);
}

TEST(CutSearch, ProfilesShowTheMeasures) {
  const BasicImage blob = two_cut_blob();
  BasicImage profile;
  EXPECT_EQ(common::find_cut_row(blob, 8, 4, &profile), 9);
  EXPECT_EQ(profile.get_width(), 20);
  EXPECT_EQ(profile.get_height(), 20);
  EXPECT_EQ(profile.get_pixel(0, 0), 1u);   // the blob on the left
  EXPECT_EQ(profile.get_pixel(10, 9), 1u);  // measure 0: only the start pixel
  EXPECT_EQ(profile.get_pixel(11, 9), 0u);
  EXPECT_EQ(profile.get_pixel(15, 10), 1u);  // measure 5
  EXPECT_EQ(profile.get_pixel(16, 10), 0u);
  EXPECT_EQ(profile.get_pixel(10, 3), 0u);   // above where the scan stopped

  auto turned = common::rotate_image_counterclockwise(blob);
  BasicImage column_profile;
  EXPECT_EQ(common::find_cut_column(*turned, 8, 4, &column_profile), 9);
  EXPECT_EQ(column_profile.get_height(), 20);
  EXPECT_EQ(column_profile.get_width(), 20);
  EXPECT_EQ(column_profile.get_pixel(9, 15), 1u);   // the choice is marked down to the bottom
  EXPECT_EQ(column_profile.get_pixel(9, 14), 0u);
  EXPECT_EQ(column_profile.get_pixel(2, 19), 1u);  // columns past the stop are still drawn
}

}  // namespace
