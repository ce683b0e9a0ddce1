// Tests of the moment tables, the ink moments (against a bit-by-bit
// evaluation, on plain images and on views with odd bit offsets, narrower
// and wider than the tables reach) and the 64 x 64 normalisation.
#include "foundation/normalize/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/boxed_image.h"

namespace common {
namespace {

// Checks the fast routines against slower references built here: table lookups against closed
// formulas, compute_ink_moments against plain_moments, and normalize_to_64x64 against an image
// resampled step by step from the same moments. Random pages, drawn rectangles and views of them
// go through both routes; pixels must match byte for byte, while most doubles get a small
// tolerance. composed_normalisation takes its moments from compute_ink_moments, so it relies on
// the moment tests holding. Later tests hand in reused, reshaped or self-referencing targets,
// where state from before the call could leak into the result.
TEST(ImageStatsMappingTablesTest, TellingEntries) {
  const ImageStatsMappingTables tables;
  for (int32_t p = 0; p < 100; ++p) {
    EXPECT_EQ(tables.sum(p, 0), 0u);
    EXPECT_EQ(tables.sum_of_squares(p, 0), 0u);
    // Byte p holds columns 8p to 8p + 7. With all bits set the columns add up to 8 * 8p + (0 + ...
    // + 7) = 64p + 28, and their squares to 512p² + 16p * 28 + 140.
    EXPECT_EQ(tables.sum(p, 255), 64u * p + 28);
    EXPECT_EQ(tables.sum_of_squares(p, 255), 512u * p * p + 448u * p + 140);
  }
  // The highest bit is the leftmost column: value 128 in byte 1 is column 8 alone, and value 1 in
  // byte 0 is column 7 alone.
  EXPECT_EQ(tables.sum(1, 128), 8u);
  EXPECT_EQ(tables.sum_of_squares(1, 128), 64u);
  EXPECT_EQ(tables.sum(0, 1), 7u);
  EXPECT_EQ(tables.sum_of_squares(0, 1), 49u);
  // Pins the storage order, byte position times 256 plus byte value, at the last entry. Position
  // 99 with all bits set gives 64 * 99 + 28 = 6364.
  EXPECT_EQ(tables.sums_[99 * 256 + 255], 6364u);
  EXPECT_EQ(tables.sums_of_squares_[99 * 256 + 255], 5062604u);
}

struct Moments {
  double mean_x = 0, mean_y = 0, sigma_x = 0, sigma_y = 0;
};

// Every pixel through get_pixel, sums in doubles.
Moments plain_moments(const Image& image) {
  double n = 0, sx = 0, sxx = 0, sy = 0, syy = 0;
  for (int32_t y = 0; y < image.get_height(); ++y) {
    for (int32_t x = 0; x < image.get_width(); ++x) {
      if (image.get_pixel(x, y) == 0) continue;
      n += 1;
      sx += x;
      sxx += double(x) * x;
      sy += y;
      syy += double(y) * y;
    }
  }
  Moments m;
  // Without ink there is no mean to divide for, so all four values stay 0; not even the 0.25 is
  // added.
  if (n == 0) return m;
  m.mean_x = sx / n;
  m.mean_y = sy / n;
  // Population standard deviation plus 0.25. The constant keeps the spread of a single column or
  // row above 0, so the window later built from it has some width.
  m.sigma_x = std::sqrt((sxx - sx * sx / n) / n) + 0.25;
  m.sigma_y = std::sqrt((syy - sy * sy / n) / n) + 0.25;
  return m;
}

// Starts from zeros and passes the tables on as given; the default null makes compute_ink_moments
// do without shared ones.
Moments table_moments(const Image& image,
                      const std::shared_ptr<const ImageStatsMappingTables>& tables = nullptr) {
  Moments m;
  compute_ink_moments(image, m.mean_x, m.mean_y, m.sigma_x, m.sigma_y, tables);
  return m;
}

// The fixed seed makes a failure repeatable. Density is a percentage of ink: the remainder is at
// most 99, so 100 sets every pixel and 0 sets none.
BasicImage random_bilevel(int32_t height, int32_t width, uint32_t seed, int density) {
  std::mt19937 random(seed);
  BasicImage image(height, width, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, static_cast<int>(random() % 100) < density);
  }
  return image;
}

// The sigmas get a wider tolerance than the means because they come from a difference of large
// sums followed by a square root, which magnifies rounding.
void expect_same(const Moments& a, const Moments& b, const std::string& what) {
  EXPECT_NEAR(a.mean_x, b.mean_x, 1e-9) << what;
  EXPECT_NEAR(a.mean_y, b.mean_y, 1e-9) << what;
  EXPECT_NEAR(a.sigma_x, b.sigma_x, 1e-6) << what;
  EXPECT_NEAR(a.sigma_y, b.sigma_y, 1e-6) << what;
}

// The tables cover 100 bytes, or 800 columns. Width 801 is one column too many and 1700 more than
// twice the reach, while the single pixel at density 100 is certain to be ink.
TEST(ComputeInkMomentsTest, AgreesWithPlainSumsOnImagesAndViews) {
  const auto tables = std::make_shared<const ImageStatsMappingTables>();
  struct Case {
    int32_t height, width, density;
  } cases[] = {{7, 5, 50}, {20, 33, 30}, {9, 801, 10}, {5, 1700, 60}, {1, 1, 100}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const BasicImage image = random_bilevel(c.height, c.width, seed++, c.density);
    const std::string what = std::to_string(c.width) + " wide";
    expect_same(table_moments(image, tables), plain_moments(image), what);
    expect_same(table_moments(image), plain_moments(image), what + " own tables");
    // Views whose column 0 lies at an odd bit of their first byte.
    for (const double x_min : {3.0, 37.0, 805.0}) {
      // Skips views that would start at or beyond the last column. For the 801 wide image 3 and 37
      // remain, and only the 1700 wide one also gets 805.
      if (x_min + 1 >= c.width) continue;
      // The bounds are given as right, bottom, left, top. Left edge 37 is bit 5 of byte 4, so the
      // first byte of each row also holds pixels that must not be counted.
      const BoxedImage view(image, c.width, c.height, x_min, 0.0);
      expect_same(table_moments(view, tables), plain_moments(view),
                  what + " view from " + std::to_string(x_min));
    }
  }
}

// One pixel has no spread, so its sigmas are exactly the added 0.25 and can be compared without
// tolerance. Images without ink moments must give four zeros.
TEST(ComputeInkMomentsTest, DegenerateImages) {
  BasicImage single(9, 12, kBilevelImage, 300, 300);
  single.set_pixel(7, 4, 1);
  const Moments one = table_moments(single);
  EXPECT_EQ(one.mean_x, 7.0);
  EXPECT_EQ(one.mean_y, 4.0);
  EXPECT_EQ(one.sigma_x, 0.25);
  EXPECT_EQ(one.sigma_y, 0.25);

  const BasicImage white(9, 12, kBilevelImage, 300, 300);
  const BasicImage empty;
  BasicImage grey(4, 4, kGreyImage, 300, 300);  // all 0, but not a bilevel image
  for (const Image* image : {static_cast<const Image*>(&white), static_cast<const Image*>(&empty),
                             static_cast<const Image*>(&grey)}) {
    const Moments m = table_moments(*image);
    EXPECT_EQ(m.mean_x, 0.0);
    EXPECT_EQ(m.mean_y, 0.0);
    EXPECT_EQ(m.sigma_x, 0.0);
    EXPECT_EQ(m.sigma_y, 0.0);
  }
}

// Draws a solid rectangle with exclusive right and bottom ends, so x0 = 14 and x1 = 15 is a stroke
// one pixel wide.
BasicImage filled(int32_t height, int32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  BasicImage image(height, width, kBilevelImage, 300, 300);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) image.set_pixel(x, y, 1);
  }
  return image;
}

struct NormaliseCase {
  const char* name;
  BasicImage image;
};

TEST(NormalizeTo64x64Test, ShapesOfCharacters) {
  const NormaliseCase cases[] = {
      {"thin_vertical_stroke", filled(40, 30, 14, 2, 15, 38)},
      {"horizontal_bar", filled(5, 30, 5, 2, 25, 3)},
      {"very_wide", filled(12, 400, 3, 3, 397, 9)},
      {"very_tall", filled(500, 10, 2, 4, 8, 496)},
      {"block", filled(30, 30, 5, 5, 25, 25)},
      {"random", random_bilevel(50, 45, 99, 40)},
  };
  const auto tables = std::make_shared<const ImageStatsMappingTables>();
  for (const NormaliseCase& c : cases) {
    const Moments m = plain_moments(c.image);
    double sx = m.sigma_x, sy = m.sigma_y;
    // Raises the smaller sigma to the geometric mean. The thin stroke, 1 by 36, has sigmas 0.25
    // and about 10.64, so sx becomes about 1.63. The mean lies between the two, so raising one
    // does not call for raising the other.
    if (sx > sy) sy = std::sqrt(sx * sy);
    if (sy > sx) sx = std::sqrt(sx * sy);

    Image64_64 target;
    const std::pair<double, double> used = normalize_to_64x64(c.image, target, tables);
    EXPECT_NEAR(used.first, sx, 1e-9) << c.name;
    EXPECT_NEAR(used.second, sy, 1e-9) << c.name;
    // The larger spread is never shrunk; the smaller one reaches the geometric mean.
    EXPECT_NEAR(std::max(used.first, used.second), std::max(m.sigma_x, m.sigma_y), 1e-9) << c.name;

    const GreyLevelImage grey(c.image);
    // The window reaches 2.25 sigmas to each side of the mean, shifted by half a pixel, and is
    // given as left, right, top, bottom. For the thin stroke that is about 10.83 to 18.17 across
    // and -3.94 to 43.94 down, beyond the 40 rows of the image.
    const Image64_64 expected(grey, m.mean_x - 2.25 * sx + 0.5, m.mean_x + 2.25 * sx + 0.5,
                              m.mean_y - 2.25 * sy + 0.5, m.mean_y + 2.25 * sy + 0.5);
    for (int k = 0; k < 4096; ++k) {
      // Exact equality: a faster route inside normalize_to_64x64 may not round differently from
      // the plain constructor.
      ASSERT_EQ(target.get_data()[k], expected.get_data()[k]) << c.name << " byte " << k;
    }
    // The character's centre binarises as ink.
    EXPECT_LT(target.get_pixel(32, 32), 128u) << c.name;
  }
}

// The normalisation as the composition of its steps: the moments, the
// window, and the grey copy of the image (black 0, white 255) resampled.
Image64_64 composed_normalisation(const Image& image) {
  // Grey and colour sources are wanted here too. For a source without ink moments all values are
  // 0, neither branch below runs, and the window shrinks to the point 0.5, 0.5.
  Moments m = table_moments(image);
  if (m.sigma_x > m.sigma_y) {
    m.sigma_y = std::sqrt(m.sigma_x * m.sigma_y);
  } else if (m.sigma_y > m.sigma_x) {
    m.sigma_x = std::sqrt(m.sigma_x * m.sigma_y);
  }
  const GreyLevelImage grey(image);
  return Image64_64(grey, m.mean_x - 2.25 * m.sigma_x + 0.5, m.mean_x + 2.25 * m.sigma_x + 0.5,
                    m.mean_y - 2.25 * m.sigma_y + 0.5, m.mean_y + 2.25 * m.sigma_y + 0.5);
}

// Checks everything about a result except its pixels: 64 rows of 64 bytes without padding, 4096 in
// all, held in a buffer of its own.
void expect_fixed_geometry(const Image64_64& image, const std::string& what) {
  EXPECT_EQ(image.get_height(), 64) << what;
  EXPECT_EQ(image.get_width(), 64) << what;
  EXPECT_EQ(image.get_type(), kGreyImage) << what;
  EXPECT_EQ(image.get_bytes_per_row(), 64) << what;
  EXPECT_EQ(image.get_buffer_size(), 4096) << what;
  EXPECT_TRUE(image.owns_buffer()) << what;
  EXPECT_EQ(image.get_x_resolution(), 300) << what;
  EXPECT_EQ(image.get_y_resolution(), 300) << what;
}

TEST(NormalizeTo64x64Test, EverySourceReadsAsItsGreyCopy) {
  const BasicImage page = random_bilevel(60, 90, 21, 35);
  const BoxedImage view(page, 70.0, 50.0, 13.0, 4.0);  // column 0 at bit 5
  const BoxedImage nested(view, 50.0, 40.0, 3.0, 2.0);
  const BasicImage wide = random_bilevel(7, 950, 22, 20);  // beyond the tables' 800 columns
  // Two ink pixels at the right end of the last row. Across, the mean is 18.5 and sigma 0.75, so
  // the window runs from 17.3125 to 20.6875 and leaves the 20 columns.
  BasicImage corner(20, 20, kBilevelImage, 300, 300);
  corner.set_pixel(19, 19, 1);
  corner.set_pixel(18, 19, 1);
  // A host's grey buffer with padded rows.
  std::vector<uint8_t> host(40 * 24, 200);
  // Byte 35 lies in the padding behind the 33 real columns, so this value must not show up as a
  // pixel of the image. The zeros set next, in column 2, are real pixels.
  for (int32_t k = 0; k < 24; ++k) host[k * 40 + 35] = 7;
  for (int32_t k = 0; k < 24; ++k) host[k * 40 + 2] = 0;
  // For a given buffer the width comes before the height, the reverse of the constructor that
  // takes only sizes.
  const BasicImage padded_grey(host.data(), 33, 24, 40, kGreyImage, 300, 300);
  // Grey images have no ink moments, so the window sits at the first pixel;
  // one pixel wide, it reaches into the padding, which reads as black.
  std::vector<uint8_t> narrow_host(4 * 3, 200);
  const BasicImage narrow_padded_grey(narrow_host.data(), 1, 3, 4, kGreyImage, 300, 300);
  const BasicImage one_grey_pixel(1, 1, kGreyImage, 300, 300);
  const BasicImage colour(10, 10, kColourImage, 300, 300);
  const BasicImage empty;
  // Sizes kept, buffers gone: no row can be read.
  BasicImage released_bilevel(12, 12, kBilevelImage, 300, 300);
  released_bilevel.release_data();
  BasicImage released_grey(12, 12, kGreyImage, 300, 300);
  released_grey.release_data();
  struct Case {
    const char* name;
    const Image* image;
  } cases[] = {{"released_bilevel", &released_bilevel},
               {"released_grey", &released_grey},
               {"view", &view},
               {"nested_view", &nested},
               {"wide", &wide},
               {"corner", &corner},
               {"padded_grey", &padded_grey},
               {"narrow_padded_grey", &narrow_padded_grey},
               {"one_grey_pixel", &one_grey_pixel},
               {"colour", &colour},
               {"empty", &empty}};

  const auto tables = std::make_shared<const ImageStatsMappingTables>();
  Image64_64 reused;
  for (const Case& c : cases) {
    const Image64_64 expected = composed_normalisation(*c.image);
    // Overwrites the previous case's result, so a byte that the call fails to write shows up as
    // 99.
    std::fill_n(reused.get_data(), 4096, 99);
    normalize_to_64x64(*c.image, reused, tables);
    expect_fixed_geometry(reused, c.name);
    for (int k = 0; k < 4096; ++k) {
      ASSERT_EQ(reused.get_data()[k], expected.get_data()[k]) << c.name << " byte " << k;
    }
  }
}

// Each change reaches the target through BasicImage&, which does not know about the fixed size.
// The 32 by 128 shape is the subtle one: it also takes 4096 bytes, so a check of the buffer size
// alone would accept it.
TEST(NormalizeTo64x64Test, ATargetChangedThroughItsBaseGetsItsGeometryBack) {
  const BasicImage character = random_bilevel(30, 25, 31, 40);
  const Image64_64 expected = composed_normalisation(character);
  struct Case {
    const char* name;
    void (*change)(BasicImage&);
  } cases[] = {
      {"same_size_other_shape", [](BasicImage& b) { b.reset(32, 128, kGreyImage, 300, 300); }},
      {"other_resolution", [](BasicImage& b) { b.reset(64, 64, kGreyImage, 150, 300); }},
      {"released", [](BasicImage& b) { b.release_data(); }},
      {"small_grey", [](BasicImage& b) { b.expand_bilevel_to_grey(BasicImage(3, 5, kBilevelImage, 300, 300)); }},
  };
  for (const Case& c : cases) {
    Image64_64 target;
    c.change(target);
    normalize_to_64x64(character, target);
    expect_fixed_geometry(target, c.name);
    for (int k = 0; k < 4096; ++k) {
      ASSERT_EQ(target.get_data()[k], expected.get_data()[k]) << c.name << " byte " << k;
    }
  }
}

// Source and target share one buffer here, first directly and then through a view. Writing output
// before the source has been read would feed new pixels into later samples, so the expected images
// are made from the untouched copy.
TEST(NormalizeTo64x64Test, ATargetNormalisedFromItselfReadsItsOldPixels) {
  Image64_64 target;
  // The cast keeps the low byte, so k = 37 gives 259 - 256 = 3 and neighbouring pixels differ.
  for (int k = 0; k < 4096; ++k) target.get_data()[k] = static_cast<uint8_t>(k * 7);
  const Image64_64 before = target;
  const Image64_64 expected = composed_normalisation(before);
  normalize_to_64x64(target, target);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(target.get_data()[k], expected.get_data()[k]) << k;
  const BoxedImage view(before, 60.0, 50.0, 10.0, 3.0);
  Image64_64 second = before;
  const BoxedImage own_view(second, 60.0, 50.0, 10.0, 3.0);
  const Image64_64 expected_view = composed_normalisation(view);
  normalize_to_64x64(own_view, second);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(second.get_data()[k], expected_view.get_data()[k]) << k;
}

TEST(NormalizeTo64x64Test, HorizontalBarRaisesTheSmallerSigma) {
  const BasicImage bar = filled(5, 30, 5, 2, 25, 3);  // 20 wide, 1 high
  Image64_64 target;
  const auto used = normalize_to_64x64(bar, target);
  // A run of n equal columns has variance (n² - 1) / 12. For 20 columns that is 33.25, so sigma_x
  // is about 6.02; the single row has 0.25, raised to about 1.23.
  const double sigma_x = std::sqrt((20.0 * 20.0 - 1.0) / 12.0) + 0.25;
  EXPECT_NEAR(used.first, sigma_x, 1e-9);
  EXPECT_NEAR(used.second, std::sqrt(sigma_x * 0.25), 1e-9);
}

// A bilevel image without ink is a valid input: both returned sigmas are 0 and every byte of the
// target is white.
TEST(NormalizeTo64x64Test, EmptyImageGivesWhite) {
  Image64_64 target;
  const BasicImage white(20, 20, kBilevelImage, 300, 300);
  const auto used = normalize_to_64x64(white, target);
  EXPECT_EQ(used.first, 0.0);
  EXPECT_EQ(used.second, 0.0);
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(target.get_data()[k], 255);
}

// A flag becomes 1 when the window ends inside the image and is otherwise left alone, so flags can
// be gathered over several calls. Ink in 15 to 19 has mean 17 and sigma about 1.66, so its window
// ends near 21.2 of 40. Ink in 5 to 9 ends near 11.2, past the 10 pixels.
TEST(NormalizeTo64x64Test, BorderFlagsAreOnlyEverSet) {
  struct Case {
    const char* name;
    BasicImage image;
    uint8_t before[2];
    uint8_t after[2];
  } cases[] = {
      // Ink in the middle: the window ends before the last column and row.
      {"centred", filled(40, 40, 15, 15, 20, 20), {0, 0}, {1, 1}},
      // Ink up to the right and bottom edges: the window reaches past them.
      {"at_edges", filled(10, 10, 5, 5, 10, 10), {0, 0}, {0, 0}},
      {"kept", filled(10, 10, 5, 5, 10, 10), {1, 1}, {1, 1}},
  };
  for (Case& c : cases) {
    Image64_64 target;
    uint8_t flags[2] = {c.before[0], c.before[1]};
    normalize_to_64x64(c.image, target, nullptr, flags);
    EXPECT_EQ(flags[0], c.after[0]) << c.name;
    EXPECT_EQ(flags[1], c.after[1]) << c.name;
  }
}

}  // namespace
}  // namespace common
