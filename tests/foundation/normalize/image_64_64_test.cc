// Tests of the 64 x 64 character image: its fixed geometry, the refusals,
// and the fixed-point window resampling against a plain per-pixel
// evaluation of the same rule.
#include "foundation/normalize/image_64_64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/boxed_image.h"

namespace common {
namespace {

// Exercises Image64_64, which samples a window of a source image into a grey square of 64 by 64.
// The main check compares each sample exactly with plain_sample, a slow evaluation in doubles and
// 64-bit integers, over random windows on grey, padded, bilevel and boxed sources; grey_form turns
// bilevel sources into what that rule can read. Hand-computed windows, sources without buffers,
// refused calls and buffer swapping follow. Errors are expected as C strings, which thrown_text
// catches, letting other exception types through.
std::string thrown_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "<nothing thrown>";
}

// The seed is fixed, so a failing comparison can be repeated with the same pixels.
BasicImage random_grey(int32_t height, int32_t width, uint32_t seed) {
  std::mt19937 random(seed);
  BasicImage image(height, width, kGreyImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, random() % 256);
  }
  return image;
}

// The resampling rule evaluated pixel by pixel, with no precomputation.
uint8_t plain_sample(const BasicImage& grey, double x_min, double x_max, double y_min,
                     double y_max, int i, int j) {
  auto s = [&](int64_t x, int64_t y) -> int64_t {
    // The right limit is the row stride and not the width, so padding bytes count as pixels here.
    // Beyond the stride or the rows the source is white.
    if (x < 0 || x >= grey.get_bytes_per_row() || y < 0 || y >= grey.get_height()) return 255;
    return grey.get_data()[y * grey.get_bytes_per_row() + x];
  };
  const double step_x = x_max - x_min - 1.0;
  const double step_y = y_max - y_min - 1.0;
  // Positions are kept in 64ths of a source pixel. The window is divided into 64 steps of (x_max -
  // x_min - 1) / 64 pixels, and column i is sampled in the middle of its step.
  const double sx = 64.0 * x_min + (i + 0.5) * step_x;
  double sy = 64.0 * y_min + 0.5 * step_y;
  // Adding the step row by row can round differently from one multiplication, and a slightly
  // different position may change a sample. The comparison with this result is exact, so keep the
  // summation.
  for (int k = 0; k < j; ++k) sy += step_y;
  // floor is needed for positions left of the source: sx = -32 gives ix = -1 and fx = 32, while a
  // cast alone would give 0 and a negative weight.
  const int64_t ix = static_cast<int64_t>(std::floor(sx / 64.0));
  const int64_t iy = static_cast<int64_t>(std::floor(sy / 64.0));
  const int64_t fx = static_cast<int64_t>(sx - 64.0 * ix);
  const int64_t fy = static_cast<int64_t>(sy - 64.0 * iy);
  // The horizontal and vertical weights each add up to 64, so the four products add up to 4096.
  // Dividing by that keeps the result within 0 to 255 and drops the fraction.
  const int64_t value = ((64 - fx) * s(ix, iy) + fx * s(ix + 1, iy)) * (64 - fy) +
                        ((64 - fx) * s(ix, iy + 1) + fx * s(ix + 1, iy + 1)) * fy;
  return static_cast<uint8_t>(value / 4096);
}

TEST(Image64_64Test, HasTheFixedGeometry) {
  const Image64_64 image;
  EXPECT_EQ(image.get_height(), 64);
  EXPECT_EQ(image.get_width(), 64);
  EXPECT_EQ(image.get_type(), kGreyImage);
  EXPECT_EQ(image.get_bytes_per_row(), 64);
  EXPECT_EQ(image.get_buffer_size(), 4096);
  EXPECT_TRUE(image.owns_buffer());
  EXPECT_EQ(image.get_x_resolution(), 300);
  EXPECT_EQ(image.get_y_resolution(), 300);
}

// The grey form the resampling reads from a bilevel source: black 0, white
// 255, one byte a column.
BasicImage grey_form(const Image& bilevel) {
  BasicImage grey(bilevel.get_height(), bilevel.get_width(), kGreyImage, 300, 300);
  for (int32_t y = 0; y < bilevel.get_height(); ++y) {
    for (int32_t x = 0; x < bilevel.get_width(); ++x) {
      // A set bit is ink and becomes 0. Going through get_pixel makes this work for a view that
      // starts inside a byte as well.
      grey.set_pixel(x, y, bilevel.get_pixel(x, y) ? 0 : 255);
    }
  }
  return grey;
}

BasicImage random_bilevel(int32_t height, int32_t width, uint32_t seed) {
  std::mt19937 random(seed);
  BasicImage image(height, width, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, random() % 2);
  }
  return image;
}

TEST(Image64_64Test, ResamplingAgreesWithThePlainRule) {
  const BasicImage grey = random_grey(37, 29, 7);
  // A host buffer whose rows are padded: the padding bytes are read as
  // pixels up to the stride, white only beyond it.
  std::vector<uint8_t> host(35 * 37);
  std::mt19937 fill(5);
  for (uint8_t& b : host) b = static_cast<uint8_t>(fill());
  // This constructor takes width 29 before height 37, then the stride 35, whereas the one that
  // allocates by size takes the height first.
  const BasicImage padded(host.data(), 29, 37, 35, kGreyImage, 300, 300);
  const BasicImage bilevel = random_bilevel(37, 29, 9);
  const BasicImage page = random_bilevel(50, 70, 13);
  const BoxedImage view(page, 66.0, 45.0, 37.0, 8.0);  // column 0 at bit 5 of its byte
  const BasicImage view_form = grey_form(view);
  const BasicImage bilevel_form = grey_form(bilevel);
  struct Case {
    const char* name;
    const Image* source;
    const BasicImage* read_as;  // what the plain rule reads
  } cases[] = {{"grey", &grey, &grey},
               {"padded_grey", &padded, &padded},
               {"bilevel", &bilevel, &bilevel_form},
               {"bilevel_view", &view, &view_form}};

  for (const Case& c : cases) {
    // Restarting the generator for each source gives them the same 40 windows.
    std::mt19937 random(11);
    // The range reaches past the edges of the sources on each side. The ends are drawn
    // independently, so x_max may be less than x_min, and the step is then negative and the window
    // is mirrored.
    std::uniform_real_distribution<double> coordinate(-20.0, 60.0);
    for (int trial = 0; trial < 40; ++trial) {
      double x_min = coordinate(random), x_max = coordinate(random);
      double y_min = coordinate(random), y_max = coordinate(random);
      if (trial % 4 == 0) {  // integral windows too
        x_min = std::floor(x_min);
        y_max = std::floor(y_max);
      }
      const Image64_64 image(*c.source, x_min, x_max, y_min, y_max);
      for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 64; ++i) {
          ASSERT_EQ(image.get_pixel(i, j),
                    plain_sample(*c.read_as, x_min, x_max, y_min, y_max, i, j))
              << c.name << " window " << x_min << " " << x_max << " " << y_min << " " << y_max
              << " at " << i << "," << j;
        }
      }
    }
  }
}

TEST(Image64_64Test, TellingWindows) {
  // Column x holds 2x; every row is the same.
  BasicImage ramp(10, 100, kGreyImage, 300, 300);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 100; ++x) ramp.set_pixel(x, y, 2 * x);
  }
  // x_max - x_min = 65: one source pixel a column, both weights 32.
  const Image64_64 unit_step(ramp, 10.0, 75.0, 2.0, 4.0);
  // Column i lies at 64 * (10 + i) + 32, so it averages the source columns 10 + i and 11 + i: (2 *
  // (10 + i) + 2 * (11 + i)) / 2 = 2i + 21.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(unit_step.get_pixel(i, 0), 2u * i + 21) << i;

  // A window one pixel wide samples one position in every column.
  const Image64_64 one_wide(ramp, 20.25, 21.25, 2.0, 4.0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(one_wide.get_pixel(i, 0), one_wide.get_pixel(0, 0));

  // Wholly outside the source: white everywhere.
  for (const double x_min : {-500.0, 200.0, 1.0e12, -1.0e300}) {
    const Image64_64 outside(ramp, x_min, x_min + 50.0, 2.0, 4.0);
    for (int k = 0; k < 4096; ++k) ASSERT_EQ(outside.get_data()[k], 255) << x_min;
  }
  const Image64_64 not_a_number(ramp, std::nan(""), 10.0, std::nan(""), 5.0);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(not_a_number.get_data()[k], 255);

  // One pixel past the right edge blends the last column with white.
  BasicImage black(4, 4, kGreyImage, 300, 300);
  const Image64_64 past_edge(black, 0.0, 5.0, 0.0, 4.0);
  EXPECT_EQ(past_edge.get_pixel(0, 10), 0u);
  // The step is 4, so column 63 lies at 63.5 * 4 = 254, which is source column 3 with weight 62
  // for the white beyond it: 62 * 255 / 64 gives 247.
  EXPECT_GT(past_edge.get_pixel(63, 10), 0u);
  EXPECT_LT(past_edge.get_pixel(63, 10), 255u);
}

TEST(Image64_64Test, BilevelSourcesAndViews) {
  BasicImage bilevel(40, 40, kBilevelImage, 300, 300);
  for (int32_t y = 10; y < 30; ++y) {
    for (int32_t x = 10; x < 30; ++x) bilevel.set_pixel(x, y, 1);
  }
  const Image64_64 image(bilevel, 0.0, 40.0, 0.0, 40.0);
  EXPECT_EQ(image.get_pixel(32, 32), 0u);   // inside the ink
  EXPECT_EQ(image.get_pixel(2, 2), 255u);   // background
  bool has_grey_edge = false;
  // Row 32 runs through the ink, so greys can come only from its left and right edges. Column 15
  // lies at 15.5 * 39 = 604.5, between columns 9 and 10 with weight 28 for the ink, and gives 36 *
  // 255 / 64 = 143.
  for (int i = 0; i < 64; ++i) {
    const uint32_t p = image.get_pixel(i, 32);
    has_grey_edge = has_grey_edge || (p > 0 && p < 255);
  }
  EXPECT_TRUE(has_grey_edge);

  // A view reads as its compact copy would.
  const BoxedImage view(bilevel, 37.0, 35.0, 3.0, 5.0);
  const BasicImage compact(view);
  const Image64_64 from_view(view, 1.5, 30.0, 2.0, 28.0);
  const Image64_64 from_copy(compact, 1.5, 30.0, 2.0, 28.0);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(from_view.get_data()[k], from_copy.get_data()[k]) << k;
}

TEST(Image64_64Test, SourcesWithoutBuffersReadAsTheirGreyForm) {
  BasicImage grey(12, 12, kGreyImage, 300, 300);
  grey.release_data();
  // The window extends beyond the 12 by 12 area on each side, and positions inside it must also
  // read as white once the buffer is gone.
  const Image64_64 from_grey(grey, -2.0, 14.0, -3.0, 13.0);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(from_grey.get_data()[k], 255) << k;

  BasicImage bilevel(12, 12, kBilevelImage, 300, 300);
  bilevel.release_data();
  BasicImage grey_of_bilevel;
  // The expected image expands the same source without its buffer, so the test demands agreement
  // with that expansion and names no pixel value itself.
  grey_of_bilevel.expand_bilevel_to_grey(bilevel);
  const Image64_64 from_bilevel(bilevel, -2.0, 14.0, -3.0, 13.0);
  const Image64_64 expected(grey_of_bilevel, -2.0, 14.0, -3.0, 13.0);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(from_bilevel.get_data()[k], expected.get_data()[k]) << k;
}

TEST(Image64_64Test, Refusals) {
  const BasicImage colour(5, 5, kColourImage, 300, 300);
  EXPECT_EQ(thrown_text([&] { Image64_64 image(colour, 0, 5, 0, 5); }),
            "Image format not managed yet in 64 x 64 images");
  Image64_64 image;
  Image64_64 other;
  BasicImage plain(2, 2, kGreyImage, 300, 300);
  // Swap refuses even another Image64_64; the exchange between two of them goes through
  // swap_contents.
  EXPECT_EQ(thrown_text([&] { image.Swap(other); }), "can not swap BasicImage and Image64_64");
  EXPECT_EQ(thrown_text([&] { image.Swap(plain); }), "can not swap BasicImage and Image64_64");
  // Asking for the geometry the image already has is accepted and does nothing visible, while
  // another type or size is refused.
  EXPECT_EQ(thrown_text([&] { image.resize(64, 64, 2); }), "<nothing thrown>");
  EXPECT_EQ(thrown_text([&] { image.resize(64, 64, 1); }), "can not resize Image64_64");
  EXPECT_EQ(thrown_text([&] { image.resize(63, 64, 2); }), "can not resize Image64_64");
  EXPECT_EQ(thrown_text([&] { image.resize_as(other); }), "<nothing thrown>");
  const BasicImage bilevel64(64, 64, kBilevelImage, 300, 300);
  EXPECT_EQ(thrown_text([&] { image.resize_as(bilevel64); }), "can not resize Image64_64");
  // The refused calls must leave both images with their former width.
  EXPECT_EQ(image.get_width(), 64);
  EXPECT_EQ(plain.get_width(), 2);
}

TEST(Image64_64Test, BinarizeAndSwapContents) {
  Image64_64 image;
  // Each byte value occurs 16 times, so both sides of the threshold are covered, including 127,
  // which becomes 0, and 128, which becomes 255.
  for (int k = 0; k < 4096; ++k) image.get_data()[k] = static_cast<uint8_t>(k % 256);
  image.binarize(128);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(image.get_data()[k], (k % 256) < 128 ? 0 : 255) << k;

  Image64_64 other;
  other.get_data()[0] = 77;
  // The addresses are noted before the swap to show that the buffers themselves change owner and
  // that no pixels are copied.
  uint8_t* const image_buffer = image.get_data();
  uint8_t* const other_buffer = other.get_data();
  image.swap_contents(other);
  EXPECT_EQ(image.get_data(), other_buffer);
  EXPECT_EQ(other.get_data(), image_buffer);
  EXPECT_EQ(image.get_pixel(0, 0), 77u);
  EXPECT_EQ(image.get_width(), 64);
}

}  // namespace
}  // namespace common
