// Tests of the width rescaling of bilevel images and of the cubic
// resampling, the latter against a plain per-pixel evaluation through
// get_pixel with the bounds test everywhere.
#include "foundation/normalize/rescale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "foundation/image/boxed_image.h"

namespace common {
namespace {

// Compares the cubic resampling with a direct evaluation of the formula, and the bilevel width
// rescaling with bit strings worked out by hand. plain_rescale runs plain_cubic along the rows and
// then down the columns, and its result must equal that of rescale_image exactly. The width tests
// read rows back as text through bits_of, and views are checked against a compact copy of the same
// pixels. Refusals are checked through thrown_text, which turns a thrown message into a string.
std::string thrown_text(void (*f)()) {
  try {
    // Only a thrown const char* is turned into text; an exception of another type passes through
    // to the test runner.
    f();
  } catch (const char* text) {
    return text;
  }
  return "<nothing thrown>";
}

BasicImage random_grey(int32_t height, int32_t width, uint32_t seed) {
  std::mt19937 random(seed);
  // The two resolutions differ from each other and from 300, so swapped or replaced values would
  // be noticed in the result.
  BasicImage image(height, width, kGreyImage, 240, 120);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, random() % 256);
  }
  return image;
}

// One Catmull-Rom sample at x along a line read through `at`.
template <typename At>
int32_t plain_cubic(At at, int32_t length, double x) {
  // Floor, not a cast, picks the pixel left of x, so t stays in 0 to 1 even for negative x.
  const int32_t k = static_cast<int32_t>(std::floor(x));
  const double t = x - k;
  // Each of the four neighbours is tested on its own, and those outside the line count as white.
  auto p = [&](int32_t i) -> int32_t { return (i >= 0 && i < length) ? at(i) : 255; };
  const int32_t p0 = p(k - 1), p1 = p(k), p2 = p(k + 1), p3 = p(k + 2);
  const double v = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                          (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  // The curve can overshoot its pixels: 255, 0, 0, 255 gives -31.875 halfway. The cast drops the
  // fraction towards zero before the clamp, so 80.625 becomes 80, not 81.
  return std::clamp(static_cast<int32_t>(v), 0, 255);
}

// The rows pass stores its samples as bytes, so they are truncated and clamped before the columns
// pass reads them. Swapping the passes could therefore change pixels.
BasicImage plain_rescale(const BasicImage& source, int32_t width, int32_t height) {
  BasicImage rows(source.get_height(), width, kGreyImage, 300, 300);
  // First and last samples fall on the first and last pixel: 17 columns to 5 gives a step of 16 /
  // 4 = 4, hence 0, 4, 8, 12, 16. A single output column would divide by 0, so it takes step 0 and
  // samples column 0.
  const double sx = width > 1 ? (source.get_width() - 1.0) / (width - 1) : 0.0;
  for (int32_t y = 0; y < source.get_height(); ++y) {
    for (int32_t i = 0; i < width; ++i) {
      rows.set_pixel(i, y, plain_cubic([&](int32_t x) { return int32_t(source.get_pixel(x, y)); },
                                       source.get_width(), i * sx));
    }
  }
  BasicImage result(height, width, kGreyImage, 300, 300);
  const double sy = height > 1 ? (source.get_height() - 1.0) / (height - 1) : 0.0;
  for (int32_t j = 0; j < height; ++j) {
    for (int32_t x = 0; x < width; ++x) {
      result.set_pixel(x, j, plain_cubic([&](int32_t y) { return int32_t(rows.get_pixel(x, y)); },
                                         source.get_height(), j * sy));
    }
  }
  return result;
}

TEST(RescaleImageTest, AgreesWithThePlainRule) {
  const BasicImage source = random_grey(13, 17, 5);
  // Pairs are width, then height, as rescale_image takes them. They include the unchanged size,
  // growth in one direction with shrinking in the other, and 1 by 1, where both steps are 0.
  const std::pair<int32_t, int32_t> sizes[] = {{17, 13}, {40, 7}, {5, 30}, {1, 1}, {2, 3}, {64, 64}};
  for (const auto& [width, height] : sizes) {
    const auto result = rescale_image(source, width, height);
    ASSERT_EQ(result->get_width(), width);
    ASSERT_EQ(result->get_height(), height);
    EXPECT_EQ(result->get_x_resolution(), 240);
    EXPECT_EQ(result->get_y_resolution(), 120);
    const BasicImage expected = plain_rescale(source, width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        ASSERT_EQ(result->get_pixel(x, y), expected.get_pixel(x, y))
            << width << "x" << height << " at " << x << "," << y;
      }
    }
  }
}

// With an unchanged size each sample falls on a whole pixel. There t is 0 and the formula reduces
// to that pixel, so both passes must copy exactly.
TEST(RescaleImageTest, SameSizeReproducesTheImage) {
  const BasicImage source = random_grey(9, 11, 3);
  const auto result = rescale_image(source, 11, 9);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 11; ++x) ASSERT_EQ(result->get_pixel(x, y), source.get_pixel(x, y));
  }
}

TEST(RescaleImageTest, BordersBlendWithWhite) {
  // Two columns of 100 sampled at 0, 0.5 and 1: the middle sample's outer
  // neighbours lie outside the image and count as white. (Black would give
  // 112 and repeated edge pixels 100.)
  BasicImage grey(2, 2, kGreyImage, 300, 300);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 2; ++x) grey.set_pixel(x, y, 100);
  }
  BasicImage rows(2, 3, kGreyImage, 300, 300);
  // The range 0 to 2 spread over three outputs gives the positions 0, 0.5 and 1.
  resample_rows_cubic(grey, rows, 0.0, 2.0);
  EXPECT_EQ(rows.get_pixel(0, 0), 100u);
  // Halfway the weights are -1, 9, 9, -1 over 16, so (1800 - 510) / 16 = 80.625, cut to 80.
  EXPECT_EQ(rows.get_pixel(1, 0), 80u);
  EXPECT_EQ(rows.get_pixel(2, 0), 100u);
  BasicImage columns(3, 2, kGreyImage, 300, 300);
  resample_columns_cubic(grey, columns, 0.0, 2.0);
  EXPECT_EQ(columns.get_pixel(1, 0), 100u);
  EXPECT_EQ(columns.get_pixel(1, 1), 80u);
  // A white image stays white.
  BasicImage white(5, 5, kGreyImage, 300, 300);
  // The weights add up to 1, so white pixels with white surroundings must give 255 everywhere,
  // borders included.
  white.fill_white();
  const auto bigger = rescale_image(white, 9, 9);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(bigger->get_pixel(x, y), 255u);
  }
}

TEST(RescaleImageTest, BilevelImagesComeBackBilevel) {
  BasicImage bilevel(10, 12, kBilevelImage, 200, 200);
  for (int32_t y = 2; y < 8; ++y) {
    for (int32_t x = 3; x < 9; ++x) bilevel.set_pixel(x, y, 1);
  }
  const auto same = rescale_image(bilevel, 12, 10);
  ASSERT_EQ(same->get_type(), kBilevelImage);
  // Bilevel results report 300 although the source has 200, whereas grey results keep the
  // resolution of their source.
  EXPECT_EQ(same->get_x_resolution(), 300);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(same->get_pixel(x, y), bilevel.get_pixel(x, y));
  }
  const auto doubled = rescale_image(bilevel, 24, 20);
  EXPECT_EQ(doubled->get_type(), kBilevelImage);
  // Column 12 samples 12 * 11 / 23, about 5.74, and row 10 samples 10 * 9 / 19, about 4.74, both
  // well inside the ink. Pixel 1, 1 samples near 0.48 in both directions, where no column it reads
  // has ink.
  EXPECT_EQ(doubled->get_pixel(12, 10), 1u);
  EXPECT_EQ(doubled->get_pixel(1, 1), 0u);
}

TEST(RescaleImageTest, OtherTypesAreRefused) {
  EXPECT_EQ(thrown_text([] { rescale_image(BasicImage(3, 3, kColourImage, 300, 300), 5, 5); }),
            "rescale_image works on bilevel and grey images only");
}

BasicImage row_with(int32_t width, std::initializer_list<int32_t> black) {
  BasicImage image(1, width, kBilevelImage, 300, 300);
  for (int32_t x : black) image.set_pixel(x, 0, 1);
  return image;
}

// Writes one character per pixel, leftmost first, so a mismatch can be read directly in the test
// output.
std::string bits_of(const Image& image, int32_t y) {
  std::string s;
  for (int32_t x = 0; x < image.get_width(); ++x) s += image.get_pixel(x, y) ? '1' : '0';
  return s;
}

// Output column i samples i * source width / target width. A sample between two pixels is ink only
// if both are. For ink at 2 and 3 stretched from 8 to 16, columns 4, 5 and 6 sample 2, 2.5 and 3
// and are ink, while column 3 samples 1.5 and stays white.
TEST(RescaleWidthTest, StretchesAndSqueezesRows) {
  struct Case {
    BasicImage source;
    int32_t width;
    const char* expected;
  } cases[] = {
      {row_with(8, {2, 3}), 16, "0000111000000000"},  // column 7 samples 3.5: black then white
      {row_with(8, {7}), 16, "0000000000000011"},     // the right edge keeps the last pixel
      {row_with(8, {0, 1, 2, 3}), 4, "1100"},
      {row_with(8, {1, 3, 5, 7}), 4, "0000"},         // squeezing samples the even columns
      {row_with(5, {0, 4}), 5, "10001"},
  };
  for (const Case& c : cases) {
    // The target starts empty; rescale_width has to give it its type, size and resolution.
    BasicImage target;
    rescale_width(c.source, target, c.width);
    EXPECT_EQ(target.get_type(), kBilevelImage);
    EXPECT_EQ(target.get_x_resolution(), 300);
    EXPECT_EQ(bits_of(target, 0), c.expected) << bits_of(c.source, 0) << " to " << c.width;
    // Padding bits of the new rows stay 0.
    EXPECT_EQ(target.get_bytes_per_row(), target.bytes_per_row_for(c.width));
  }
}

TEST(RescaleWidthTest, ViewsReadFromTheirBitOffset) {
  std::mt19937 random(17);
  BasicImage page(6, 90, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 90; ++x) page.set_pixel(x, y, random() % 2);
  }
  // Column 37 is bit 5 of its byte and the view is 43 wide. The widths below therefore cover
  // copying, stretching and squeezing from an unaligned start.
  const BoxedImage view(page, 80.0, 6.0, 37.0, 0.0);
  const BasicImage compact(view);
  for (const int32_t width : {43, 100, 20}) {
    BasicImage from_view, from_copy;
    rescale_width(view, from_view, width);
    rescale_width(compact, from_copy, width);
    for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(bits_of(from_view, y), bits_of(from_copy, y)) << width;
  }
}

// A third kind of Image, neither BasicImage nor BoxedImage. It reports itself as bilevel, so a
// check of the type alone would let it through.
class ForeignImage : public Image {
 public:
  int32_t get_height() const override { return 1; }
  int32_t get_width() const override { return 8; }
  int32_t get_bytes_per_row() const override { return 4; }
  int32_t get_x_resolution() const override { return 300; }
  int32_t get_y_resolution() const override { return 300; }
  int32_t get_type() const override { return kBilevelImage; }
  uint8_t* get_row(int32_t) const override { return row_; }
  uint32_t get_pixel(int32_t, int32_t) const override { return 0; }
  void set_pixel(int32_t, int32_t, uint32_t) override {}

 private:
  // Mutable because get_row is const but hands out a writable pointer. The same four bytes serve
  // for any row number.
  mutable uint8_t row_[4] = {0, 0, 0, 0};
};

// Each call breaks one condition only: the first source has the right type but a foreign class,
// the second the right class but a grey type. The message thus shows which check refused it.
TEST(RescaleWidthTest, RefusesOtherKindsAndTypes) {
  EXPECT_EQ(thrown_text([] {
              BasicImage target;
              rescale_width(ForeignImage(), target, 4);
            }),
            "Can not cast input image to BasicImage or BoxedImage");
  EXPECT_EQ(thrown_text([] {
              BasicImage target;
              rescale_width(BasicImage(2, 2, kGreyImage, 300, 300), target, 4);
            }),
            "rescale_width works on bilevel images only");
}

}  // namespace
}  // namespace common
