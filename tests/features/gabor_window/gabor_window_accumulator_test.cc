// Tests of the window accumulator: the listed cases of single windows, a
// differential test against the direct sum of the effective kernels over
// random images, the closing routines and the refusals.
#include "features/gabor_window/gabor_window_accumulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ocr {
namespace {

constexpr int kSide = kGaborImageSide;

// Both bounds are inclusive image coordinates, so a standard window spans 46 - 14 + 1 = 33
// columns. They may lie outside 0 to 63: a minimum of -10 or a maximum of 70 marks a window
// hanging over the edge.
struct Window {
  int32_t min_x, max_x, min_y, max_y;
};

// Image pixel (x, y) lies in window column x - 14 and row y - 14, so the window's centre, row 16
// and column 16, is pixel (30, 30). The listed figures can be traced through the tables with this
// shift.
constexpr Window kCentre{14, 46, 14, 46};
// The starts are 12 apart and a window ends 32 past its start. The first hangs 10 pixels over the
// low edge and the last ends at 70, 7 past the last pixel; the middle three lie wholly inside.
constexpr int32_t kPositions[5] = {-10, 2, 14, 26, 38};

// A 64 x 64 image in a buffer of exactly 4,096 bytes, so that the sanitizer
// sees any read outside it.
struct Image {
  // Starts as ink (0), so a test draws just its paper pixels.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kSide * kSide, 0);
  void fill(uint8_t value) { std::memset(pixels.data(), value, pixels.size()); }
  // There is no bounds check: x and y must both be in 0 to 63. The default of 255 is the one byte
  // value that counts as paper.
  void set(int x, int y, uint8_t value = 255) { pixels[static_cast<size_t>(y * kSide + x)] = value; }
  uint8_t get(int x, int y) const { return pixels[static_cast<size_t>(y * kSide + x)]; }
};

// The sums are added to what the block already holds, so a test that wants the figures of one
// window must pass a fresh block.
void accumulate(const Image& image, GaborBlockResponses& block, const Window& w) {
  accumulate_gabor_block(image.pixels, kSide, block, w.min_x, w.max_x, w.min_y, w.max_y);
}

// Filter 0, filter 9 and the sum of all 24 values, the figures the cases
// below are given in.
struct Summary {
  // A total cannot tell swapped filters or swapped parts apart, so two filters are also compared
  // part by part.
  int32_t f0_even, f0_odd, f9_even, f9_odd, sum;
  bool operator==(const Summary&) const = default;
};

// googletest prints a failed comparison through this operator, which it finds because it stands in
// the same namespace as Summary.
std::ostream& operator<<(std::ostream& out, const Summary& s) {
  return out << "filter 0 (" << s.f0_even << ", " << s.f0_odd << "), filter 9 (" << s.f9_even
             << ", " << s.f9_odd << "), sum " << s.sum;
}

Summary summarize(const GaborBlockResponses& block) {
  Summary s{block.filters[0].even, block.filters[0].odd, block.filters[9].even,
            block.filters[9].odd, 0};
  for (const GaborResponse& r : block.filters) s.sum += r.even + r.odd;
  return s;
}

// Looks at the values one by one rather than at their sum, since positive and negative responses
// could cancel to 0.
bool is_zero(const GaborBlockResponses& block) {
  for (const GaborResponse& r : block.filters) {
    if (r.even != 0 || r.odd != 0) return false;
  }
  return true;
}

// Both ends are included: 14 to 46 sets 33 pixels, or 17 with a step of 2.
void row_range(Image& image, int y, int first_x, int last_x, int step = 1) {
  for (int x = first_x; x <= last_x; x += step) image.set(x, y);
}

// The name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores. The draw function receives an image that is still all ink.
struct WindowCase {
  const char* name;
  std::function<void(Image&)> draw;
  Window window;
  Summary expected;
};

class WindowCaseTest : public ::testing::TestWithParam<WindowCase> {};

// The expected figures count from zero, so this relies on a new block starting with zero
// responses.
TEST_P(WindowCaseTest, AddsTheListedSums) {
  const WindowCase& c = GetParam();
  Image image;
  c.draw(image);
  GaborBlockResponses block;
  accumulate(image, block, c.window);
  EXPECT_EQ(summarize(block), c.expected);
}

// A white run over window columns a to b of row r adds S'(r, b + 1) - S'(r, a). For filter 0 even
// in row 16, columns 22 to 32 give 4888 - 3729 = 1159, and stopping one pixel earlier gives 4855 -
// 3729 = 1126. In a window starting at 38, columns 16 to 25 end at the image edge and close with
// the clipped total: 4389 - 2320 = 2069.
INSTANTIATE_TEST_SUITE_P(
    Listed, WindowCaseTest,
    ::testing::Values(
        WindowCase{"all_ink", [](Image& i) { i.fill(0); }, kCentre, {0, 0, 0, 0, 0}},
        WindowCase{"all_254", [](Image& i) { i.fill(254); }, kCentre, {0, 0, 0, 0, 0}},
        WindowCase{"all_1", [](Image& i) { i.fill(1); }, kCentre, {0, 0, 0, 0, 0}},
        WindowCase{"centre_pixel", [](Image& i) { i.set(30, 30); }, kCentre, {248, 0, 248, 0, 2979}},
        WindowCase{"centre_pixel_among_near_white",
                   [](Image& i) {
                     // The neighbours 254 and 1 must not lengthen the run, so column 16 alone
                     // counts: S'(16, 17) - S'(16, 16) = 2568 - 2320 = 248 for filter 0, as for
                     // the lone centre pixel.
                     i.set(30, 30);
                     i.set(29, 30, 254);
                     i.set(31, 30, 1);
                   },
                   kCentre, {248, 0, 248, 0, 2979}},
        WindowCase{"top_left_corner", [](Image& i) { i.set(14, 14); }, kCentre, {0, 0, 0, 0, 0}},
        WindowCase{"first_pixel_of_centre_row", [](Image& i) { i.set(14, 30); }, kCentre,
                   {33, 0, -32, 0, 1}},
        WindowCase{"whole_centre_row", [](Image& i) { row_range(i, 30, 14, 46); }, kCentre,
                   {4888, 0, 0, 0, 17666}},
        WindowCase{"centre_row_split_by_254",
                   [](Image& i) {
                     // The 254 splits the row into two runs and removes exactly the centre pixel's
                     // share: 4888 - 248 = 4640 for filter 0, and 17666 - 2979 = 14687 for the
                     // sum.
                     row_range(i, 30, 14, 46);
                     i.set(30, 30, 254);
                   },
                   kCentre, {4640, 0, -248, 0, 14687}},
        WindowCase{"every_other_pixel", [](Image& i) { row_range(i, 30, 14, 46, 2); }, kCentre,
                   {2462, 0, -68, 0, 8807}},
        WindowCase{"run_to_row_end", [](Image& i) { row_range(i, 30, 36, 46); }, kCentre,
                   {1159, 0, -52, 322, -4589}},
        WindowCase{"run_closed_by_last_pixel", [](Image& i) { row_range(i, 30, 36, 45); }, kCentre,
                   {1126, 0, -12, 322, -4542}},
        WindowCase{"run_to_image_edge", [](Image& i) { row_range(i, 30, 54, 63); },
                   Window{38, 70, 14, 46}, {2069, 0, -100, -353, 430}},
        WindowCase{"run_short_of_image_edge", [](Image& i) { row_range(i, 30, 54, 62); },
                   Window{38, 70, 14, 46}, {1938, 0, -154, -493, 875}},
        WindowCase{"run_from_image_edge", [](Image& i) { row_range(i, 30, 0, 5); },
                   Window{-10, 22, 14, 46}, {1357, 0, -264, 760, 16962}},
        WindowCase{"runs_do_not_continue_into_the_next_row",
                   [](Image& i) {
                     // These are the last pixel of window row 16 and the first of row 17. The row
                     // end closes the first run with 4888 - 4855 = 33; the second run opens anew
                     // at boundary 0 and adds 32, which makes 65.
                     i.set(46, 30);
                     i.set(14, 31);
                   },
                   kCentre, {65, 0, -72, 0, -48}},
        WindowCase{"all_paper_centre", [](Image& i) { i.fill(255); }, kCentre,
                   {5378, 0, 346, 0, 43654}},
        WindowCase{"all_paper_left", [](Image& i) { i.fill(255); }, Window{-10, 22, 14, 46},
                   {4277, 0, -2386, 5137, 52607}},
        WindowCase{"all_paper_right", [](Image& i) { i.fill(255); }, Window{38, 70, 14, 46},
                   {4793, 0, -3574, 2524, 60385}},
        WindowCase{"all_paper_top", [](Image& i) { i.fill(255); }, Window{14, 46, -10, 22},
                   {18632, -3972, 255, 0, 67601}},
        WindowCase{"all_paper_bottom", [](Image& i) { i.fill(255); }, Window{14, 46, 38, 70},
                   {13151, -2694, 346, 0, 56505}},
        WindowCase{"all_paper_top_left", [](Image& i) { i.fill(255); }, Window{-10, 22, -10, 22},
                   {14958, -3188, -1970, 4121, 69268}},
        WindowCase{"all_paper_bottom_right", [](Image& i) { i.fill(255); },
                   Window{38, 70, 38, 70}, {11790, -2426, -3281, 2330, 72776}},
        WindowCase{"frame_outside_the_window",
                   [](Image& i) {
                     // The ring lies one pixel outside the window on each side, so a bound that is
                     // off by one would take in white pixels.
                     for (int k = 13; k <= 47; ++k) {
                       i.set(13, k);
                       i.set(47, k);
                       i.set(k, 13);
                       i.set(k, 47);
                     }
                   },
                   kCentre, {0, 0, 0, 0, 0}},
        // Only maxX is compared with 70 for the row cut, only minX chooses
        // the closing total: this in-image window reads columns 0 to 25 and
        // still closes its runs with the full row totals.
        WindowCase{"cut_rows_closed_by_min_x", [](Image& i) { i.fill(255); },
                   Window{14, 70, 14, 46}, {5378, 0, 346, 0, 43654}},
        // A minX outside the five positions: fine while no run is open at a
        // row end.
        WindowCase{"unexpected_min_x_all_ink", [](Image& i) { i.fill(0); }, Window{0, 32, 0, 32},
                   {0, 0, 0, 0, 0}},
        WindowCase{"unexpected_min_x_closed_run", [](Image& i) { i.set(31, 16); },
                   Window{0, 32, 0, 32}, {44, 0, -29, -43, -112}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST(GaborWindowAccumulatorTest, CentrePixelWeighsTheEffectiveNotTheRawKernel) {
  Image image;
  image.set(30, 30);
  GaborBlockResponses block;
  accumulate(image, block, kCentre);
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    // In these three filters the running sum before the centre is 1, which the table stores as 0.
    // The next stored value is 1 + 248 = 249, so the centre pixel weighs 249 although its raw
    // kernel value is 248.
    const bool cut_before_centre = k == 3 || k == 7 || k == 11;
    EXPECT_EQ(block.filters[k].even, cut_before_centre ? 249 : 248) << k;
    EXPECT_EQ(block.filters[k].odd, 0) << k;
  }
}

TEST(GaborWindowAccumulatorTest, AllPaperInnerWindowsAddTheWindowTotals) {
  // Each figure is the sum of the filter's 33 row totals S'(r, 33). Small row totals are stored as
  // 0, so it can differ from the raw kernel sum: filter 7 gives -126 where its kernel sums to -52.
  const int32_t evens[12] = {5378, 7994, 7994, 5378, 7994, 7994, 684, -126, 74, 346, 74, -130};
  Image image;
  image.fill(255);
  // Windows starting at 2, 14 and 26 end at 34, 46 and 58, so no row or column is cut and the
  // result must not depend on the position.
  for (int32_t x : {2, 14, 26}) {
    for (int32_t y : {2, 14, 26}) {
      GaborBlockResponses block;
      accumulate(image, block, Window{x, x + 32, y, y + 32});
      for (int k = 0; k < kGaborWindowFilters; ++k) {
        EXPECT_EQ(block.filters[k].even, evens[k]) << x << ", " << y << ", filter " << k;
        // The odd kernels change sign through the centre, so the totals of rows r and 32 - r
        // cancel.
        EXPECT_EQ(block.filters[k].odd, 0) << x << ", " << y << ", filter " << k;
      }
    }
  }
}

TEST(GaborWindowAccumulatorTest, AddsToTheBlockWithoutClearingIt) {
  Image image;
  image.fill(255);
  GaborBlockResponses block;
  accumulate(image, block, kCentre);
  accumulate(image, block, kCentre);
  // Twice the figures of one all-paper pass: 2 * 5378 = 10756 and 2 * 43654 = 87308.
  EXPECT_EQ(summarize(block), (Summary{10756, 0, 692, 0, 87308}));

  image.fill(0);
  const GaborBlockResponses before = block;
  accumulate(image, block, kCentre);
  EXPECT_EQ(summarize(block), summarize(before));
  for (int k = 0; k < kGaborWindowFilters; ++k) EXPECT_EQ(block.filters[k].even, before.filters[k].even);

  // A block already at the edge of the 32-bit range wraps instead of
  // overflowing.
  GaborBlockResponses full;
  full.filters[0].even = std::numeric_limits<int32_t>::max();
  image.set(30, 30);
  accumulate(image, full, kCentre);
  // The centre pixel adds 248 to the maximum. The first unit wraps to the minimum and the other
  // 247 count up from there.
  EXPECT_EQ(full.filters[0].even, std::numeric_limits<int32_t>::min() + 247);
}

TEST(GaborWindowAccumulatorTest, RunOpenAtRowEndWithAnUnexpectedMinXThrows) {
  struct Case {
    const char* name;
    std::function<void(Image&)> draw;
    // What the block holds after the exception. Contributions made before the throw are not rolled
    // back, so a caller that catches it is left with a partial sum.
    Summary held;
  };
  const Case cases[] = {
      // The entry of the run is subtracted before row 16's end throws; the
      // pixel of window row 20 is never reached.
      {"open_run_in_row_16",
       [](Image& i) {
         // With the window starting at 0 this is column 32, the last one, so the run is still open
         // at the row end. Its entry has already subtracted S'(16, 32) = 4855 from filter 0.
         i.set(32, 16);
         i.set(31, 20);
       },
       {-4855, 0, -40, 0, -17713}},
      // The run of row 0 opens at boundary 0, whose values are all 0.
      {"all_paper", [](Image& i) { i.fill(255); }, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Image image;
    c.draw(image);
    GaborBlockResponses block;
    try {
      accumulate(image, block, Window{0, 32, 0, 32});
      // Reached just when nothing was thrown. The refusals are string literals, not std::exception
      // objects, which is why the handler takes a const char*.
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const char* text) {
      EXPECT_STREQ(text, "minX value non expected in generation of inlined code") << c.name;
    }
    EXPECT_EQ(summarize(block), c.held) << c.name;
  }
}

// The direct sum, over the white pixels the accumulator reads, of the
// effective kernel S'(r, c + 1) - S'(r, c).
GaborBlockResponses direct_sum(const Image& image, const Window& w) {
  // Serves as the reference for the run method. Inside a run the differences telescope, leaving S'
  // after its last pixel minus S' at its first, so both ways must agree exactly, cut values
  // included.
  const GaborWindowTables& t = GaborWindowTables::instance();
  GaborBlockResponses block;
  // The limits keep the unchecked get() inside the image for the 25 standard windows: -10 + 10 = 0
  // is the first pixel read and 38 + 25 = 63 the last.
  const int first_row = w.min_y == -10 ? 10 : 0, row_end = w.max_y == 70 ? 26 : 33;
  const int first_col = w.min_x == -10 ? 10 : 0, col_end = w.max_x == 70 ? 26 : 33;
  for (int r = first_row; r < row_end; ++r) {
    for (int c = first_col; c < col_end; ++c) {
      if (image.get(w.min_x + c, w.min_y + r) != 255) continue;
      for (int k = 0; k < kGaborWindowFilters; ++k) {
        block.filters[k].even += t.at(r, c + 1, k, GaborPart::kEven) - t.at(r, c, k, GaborPart::kEven);
        block.filters[k].odd += t.at(r, c + 1, k, GaborPart::kOdd) - t.at(r, c, k, GaborPart::kOdd);
      }
    }
  }
  return block;
}

TEST(GaborWindowAccumulatorTest, EqualsTheDirectSumOverRandomImagesInAllWindows) {
  // The fixed seed makes a failure repeatable. Another standard library may draw other images,
  // which does no harm because the expected values are computed from the same image.
  std::mt19937 random(12);
  for (int image_index = 0; image_index < 24; ++image_index) {
    Image image;
    // Densities from sparse ink to sparse paper; every fourth image has
    // bytes other than 0 and 255 as well, which count as ink.
    std::bernoulli_distribution paper((image_index % 6 + 1) / 7.0);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint8_t& p : image.pixels) {
      // The remainder by 255 keeps the other bytes in 0 to 254, so none of them becomes paper by
      // chance and the density stays as drawn.
      p = paper(random) ? 255 : (image_index % 4 == 3 ? static_cast<uint8_t>(byte(random) % 255) : 0);
    }
    for (int32_t x : kPositions) {
      for (int32_t y : kPositions) {
        const Window w{x, x + 32, y, y + 32};
        GaborBlockResponses block;
        accumulate(image, block, w);
        const GaborBlockResponses expected = direct_sum(image, w);
        for (int k = 0; k < kGaborWindowFilters; ++k) {
          ASSERT_EQ(block.filters[k].even, expected.filters[k].even)
              << "image " << image_index << " window " << x << ", " << y << " filter " << k;
          ASSERT_EQ(block.filters[k].odd, expected.filters[k].odd)
              << "image " << image_index << " window " << x << ", " << y << " filter " << k;
          // Widened to 64 bits before multiplying, so that the check itself cannot overflow. It
          // shows that even squared plus odd squared fits a signed 32-bit integer for these
          // images.
          const int64_t energy = int64_t{block.filters[k].even} * block.filters[k].even +
                                 int64_t{block.filters[k].odd} * block.filters[k].odd;
          ASSERT_LT(energy, int64_t{1} << 31);
        }
      }
    }
  }
}

TEST(GaborWindowAccumulatorTest, TwentyFiveBlocksLieInOneRunOf300Responses) {
  static_assert(sizeof(GaborResponse) == 2 * sizeof(int32_t));
  static_assert(sizeof(GaborBlockResponses[25]) == 300 * sizeof(GaborResponse));
  GaborBlockResponses blocks[25];
  const GaborResponse* values = &blocks[0].filters[0];
  // Response k of block b has index 12 * b + k in the flat run, here 43. Any padding or extra
  // member in a block would break this.
  EXPECT_EQ(&blocks[3].filters[7], values + 12 * 3 + 7);
}

TEST(CloseRunAtRowEndTest, AddsTheRowTotalOrTheClippedTotalByMinX) {
  const GaborWindowTables& t = GaborWindowTables::instance();
  for (int row : {0, 7, 16, 32}) {
    for (int32_t min_x : kPositions) {
      GaborBlockResponses block;
      // A nonzero start in one value shows that the routine adds to the block rather than
      // overwriting it.
      block.filters[5].odd = 1000;
      close_run_at_row_end(row, block, min_x);
      // Just the window at 38 loses columns on the right, so it alone closes at boundary 26. The
      // window at -10 loses columns on the left and still ends at the full total.
      const int boundary = min_x == 38 ? 26 : 33;
      for (int k = 0; k < kGaborWindowFilters; ++k) {
        EXPECT_EQ(block.filters[k].even, t.at(row, boundary, k, GaborPart::kEven)) << row;
        EXPECT_EQ(block.filters[k].odd, t.at(row, boundary, k, GaborPart::kOdd) + (k == 5 ? 1000 : 0))
            << row;
      }
    }
  }
}

TEST(CloseRunAtRowEndTest, RefusesOtherMinXWithoutAddingAnything) {
  // Takes the direct neighbours of the outermost positions -10 and 38, some values further off and
  // the lowest integer.
  for (int32_t min_x : {0, 1, -9, -11, 37, 39, 70, std::numeric_limits<int32_t>::min()}) {
    GaborBlockResponses block;
    block.filters[0].even = 7;
    try {
      close_run_at_row_end(16, block, min_x);
      ADD_FAILURE() << min_x;
    } catch (const char* text) {
      EXPECT_STREQ(text, "minX value non expected in generation of inlined code");
    }
    EXPECT_EQ(summarize(block), (Summary{7, 0, 0, 0, 7})) << min_x;
  }
  GaborBlockResponses block;
  // The minX of 14 is valid here, so the row alone causes the refusal. Rows run from 0 to 32, and
  // this error is an exception object, unlike the one for minX.
  EXPECT_THROW(close_run_at_row_end(-1, block, 14), std::out_of_range);
  EXPECT_THROW(close_run_at_row_end(33, block, 14), std::out_of_range);
  EXPECT_TRUE(is_zero(block));
}

TEST(GaborWindowAccumulatorTest, RefusesWindowsThatLeaveTheImageBeforeReading) {
  // What a driver whose settings do not give the half side 16 would pass
  // (half sides 15 and 17), and other positions whose read region leaves the
  // image. The image buffer holds exactly 64 x 64 bytes.
  const Window outside[] = {
      {-9, 21, -9, 21},    {45, 75, 45, 75},   {-11, 23, 14, 46}, {14, 46, -11, 23},
      {39, 71, 14, 46},    {14, 46, 39, 71},   {38, 60, 14, 46},  {14, 46, 38, 60},
      {-10, 22, 40, 72},   {-20, 12, 14, 46},  {2, 34, 40, 72},
      {std::numeric_limits<int32_t>::max(), 70, 14, 46},
      {std::numeric_limits<int32_t>::min(), 22, 14, 46},
  };
  Image image;
  image.fill(255);
  for (const Window& w : outside) {
    GaborBlockResponses block;
    try {
      accumulate(image, block, w);
      ADD_FAILURE() << w.min_x << ", " << w.max_x << ", " << w.min_y << ", " << w.max_y;
    } catch (const char* text) {
      EXPECT_STREQ(text, "Gabor window position outside the 64 x 64 character image");
    }
    EXPECT_TRUE(is_zero(block));
  }
}

TEST(GaborWindowAccumulatorTest, RefusesABufferTooSmallForItsRows) {
  // One byte less than the 63 * 64 + 64 = 4096 that a stride of 64 needs.
  const std::vector<uint8_t> short_buffer(kSide * kSide - 1, 255);
  // Exact fit for a stride of 65: the last row needs its 64 pixels but no padding after them. A
  // stride of 66 would need 66 * 63 + 64 = 4222 bytes, more than these 4159.
  const std::vector<uint8_t> padded(65 * 63 + 64, 255);
  GaborBlockResponses block;
  const struct {
    std::span<const uint8_t> pixels;
    int32_t bytes_per_row;
  } cases[] = {{short_buffer, 64}, {padded, 63}, {padded, 66}, {padded, -64}};
  for (const auto& c : cases) {
    try {
      accumulate_gabor_block(c.pixels, c.bytes_per_row, block, 14, 46, 14, 46);
      ADD_FAILURE() << c.bytes_per_row;
    } catch (const char* text) {
      EXPECT_STREQ(text, "character image buffer too small for its 64 x 64 pixels");
    }
  }
  EXPECT_TRUE(is_zero(block));
  // A padded row stride is followed.
  accumulate_gabor_block(padded, 65, block, 14, 46, 14, 46);
  // The refused calls left the block at zero, so these are the figures of a single all-paper pass.
  EXPECT_EQ(summarize(block), (Summary{5378, 0, 346, 0, 43654}));
}

}  // namespace
}  // namespace ocr

namespace ocr {
namespace {

// An image that records the calls the accumulator makes of it.
class RecordingImage : public common::Image {
 public:
  // Keeps a reference to the buffer, so the vector must outlive the image and must not be resized
  // while a returned row pointer is in use.
  RecordingImage(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t stride,
                 int32_t type)
      : pixels_(pixels), width_(width), height_(height), stride_(stride), type_(type) {}

  int32_t get_height() const override { return height_; }
  int32_t get_width() const override { return width_; }
  int32_t get_bytes_per_row() const override {
    // Only the stride, row and pixel accessors record themselves. Asking for size or type leaves
    // no trace, so the expected call list does not restrict those.
    calls_.push_back("get_bytes_per_row");
    return stride_;
  }
  int32_t get_x_resolution() const override { return 300; }
  int32_t get_y_resolution() const override { return 300; }
  int32_t get_type() const override { return type_; }
  uint8_t* get_row(int32_t y) const override {
    calls_.push_back("get_row " + std::to_string(y));
    // An empty buffer yields a null row, which is how the no_rows case is made.
    return pixels_.empty() ? nullptr : pixels_.data() + static_cast<size_t>(y) * stride_;
  }
  uint32_t get_pixel(int32_t, int32_t) const override {
    calls_.push_back("get_pixel");
    return 0;
  }
  void set_pixel(int32_t, int32_t, uint32_t) override {}

  // Mutable because the recording accessors are const overrides.
  mutable std::vector<std::string> calls_;

 private:
  std::vector<uint8_t>& pixels_;
  int32_t width_, height_, stride_, type_;
};

TEST(GaborWindowImageTest, AsksForRowZeroThenTheStrideOnceAndReadsDirectly) {
  std::vector<uint8_t> pixels(70 * 64, 255);  // stride 70: rows padded
  RecordingImage image(pixels, 64, 64, 70, common::kGreyImage);
  GaborBlockResponses block;
  accumulate_gabor_block(image, block, 14, 46, 14, 46);
  EXPECT_EQ(summarize(block), (Summary{5378, 0, 346, 0, 43654}));
  // The list must match exactly: a second get_row, a repeated stride request or any get_pixel call
  // would fail here.
  EXPECT_EQ(image.calls_, (std::vector<std::string>{"get_row 0", "get_bytes_per_row"}));
}

TEST(GaborWindowImageTest, RefusesImagesThatAreNotGrey64By64) {
  struct Case {
    const char* name;
    size_t bytes;
    int32_t width, height, stride, type;
  };
  // Each buffer that is not empty fits its own width, height and stride, so the refusal must come
  // from the type or the size. The colour image, for instance, has 192 bytes per row, more than
  // the 64 a grey row needs.
  const Case cases[] = {
      {"no_rows", 0, 64, 64, 64, common::kGreyImage},
      {"bilevel", 64 * 8, 64, 64, 8, common::kBilevelImage},
      {"colour", 64 * 192, 64, 64, 192, common::kColourImage},
      {"narrow", 63 * 64, 63, 64, 63, common::kGreyImage},
      {"short", 64 * 63, 64, 63, 64, common::kGreyImage},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(c.bytes, 255);
    RecordingImage image(pixels, c.width, c.height, c.stride, c.type);
    GaborBlockResponses block;
    try {
      accumulate_gabor_block(image, block, 14, 46, 14, 46);
      ADD_FAILURE() << c.name;
    } catch (const char* text) {
      EXPECT_STREQ(text, "character image buffer too small for its 64 x 64 pixels") << c.name;
    }
    EXPECT_TRUE(is_zero(block)) << c.name;
  }
}

}  // namespace
}  // namespace ocr
