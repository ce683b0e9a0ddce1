// Run-length images and connected components: row scanning on awkward bit
// layouts, round trips, drawn fixtures, and random pages checked against a
// plain flood-fill labelling.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/connected_components.h"
#include "foundation/image/image_as_runs.h"
#include "test_images.h"

namespace {

using common::BasicImage;
using common::BoxedImage;
using common::ConnectedComponents;
using common::ImageAsRuns;
using common::RunList;
using image_test::drawn;

// Bits are numbered from the most significant bit of the first byte. With offset 27, column 0 is
// bit 3 of the fourth byte, and 0x10 sets just that bit, hence the run {0, 0}. In the long case
// 0x01 in byte 7 is column 63 and 0x80 in byte 14 is column 112, so one run spans both and the six
// full bytes between them.
TEST(ScanRowRuns, FindsMaximalRunsWithinTheWidth) {
  struct Case {
    std::vector<uint8_t> bytes;
    int64_t offset;
    int32_t width;
    RunList runs;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0, 32, {}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 32, {{0, 31}}},
      {{0x81, 0x80}, 0, 9, {{0, 0}, {7, 8}}},
      // Padding bits set past the width: the last run stops at width - 1 and
      // bits past the width start nothing.
      {{0x00, 0x3F}, 0, 12, {{10, 11}}},
      {{0x00, 0x05}, 0, 12, {}},
      // Column 0 five bits in; an offset of 8 or more advances whole bytes.
      {{0x07, 0xC0}, 5, 6, {{0, 4}}},
      {{0xFF, 0x0F, 0x00}, 12, 12, {{0, 3}}},
      {{0xFF, 0xFF, 0x00, 0x10}, 27, 5, {{0, 0}}},
      // Long white and black stretches crossing 32-bit words.
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80},
       0, 120, {{63, 112}}},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 3, 70, {}},
  };
  for (const Case& c : cases) {
    // The marker run would disappear if the scan cleared the list or overwrote its start.
    RunList runs{{-5, -5}};  // runs are appended
    common::scan_row_runs(runs, c.bytes.data(), c.offset, c.width);
    RunList want{{-5, -5}};
    want.insert(want.end(), c.runs.begin(), c.runs.end());
    EXPECT_EQ(runs, want) << "offset " << c.offset << " width " << c.width;
  }
}

TEST(ImageAsRunsTest, RoundTripThroughViewsAndShifts) {
  BasicImage plain = image_test::patterned(1, 77, 9);
  // The view ends at column 70 and starts at column 13, so it is 57 wide and its first pixel lies
  // 5 bits into a byte.
  BoxedImage view(plain, 70, 9, 13, 0);
  ImageAsRuns runs(view);
  EXPECT_EQ(runs.get_width(), 57);
  EXPECT_EQ(runs.get_height(), 9);
  auto back = runs.to_image();
  EXPECT_EQ(back->get_x_resolution(), 300);
  EXPECT_EQ(image_test::as_text(*back), image_test::as_text(view));
  for (const RunList& row : runs.get_rows()) {
    // A run must start at least two columns after the previous one ends. If it started at last +
    // 1, the two would touch and should have been a single run.
    for (size_t i = 1; i < row.size(); ++i) EXPECT_GT(row[i].first, row[i - 1].second + 1);
  }

  ImageAsRuns target(6, 3);
  const common::Run a{4, 6}, b{0, 1}, c{9, 9};
  // Columns move by (int) -3.9 = -3, rows go to (int) (row - 9.5).
  target.add_runs_shifted({{&a, 10}, {&b, 10}, {&c, 11}}, -3.9, -9.5);
  // Run a moves from columns 4 to 6 to columns 1 to 3, and b from 0 to 1 to -3 to -2. Row 10
  // becomes (int) 0.5 = 0. The result is ordered by column although a was passed first, and
  // columns outside the image are kept.
  EXPECT_EQ(target.get_rows()[0], (RunList{{-3, -2}, {1, 3}}));
  EXPECT_EQ(target.get_rows()[1], (RunList{{6, 6}}));
  // Painting clips to the width; a run whose last is below its first paints nothing.
  target.get_rows()[2].push_back({3, 2});
  // Only {1, 3} is visible: {-3, -2} lies left of the image, and {6, 6} starts just past its last
  // column, 5.
  EXPECT_EQ(image_test::as_text(*target.to_image()),
            (std::vector<std::string>{".###..", "......", "......"}));
  EXPECT_THROW(target.add_runs_shifted({{&b, 0}, {&a, 10}}, 0, 0), std::string);
  // Run b alone would have fitted into row 0, but row 10 is outside a target of height 3. The size
  // is still 2, so the refused call added nothing, not even the run that came before the bad one.
  EXPECT_EQ(target.get_rows()[0].size(), 2u);
  EXPECT_THROW(ImageAsRuns(-1, 3), std::string);
}

struct Summary {
  Box box;
  std::vector<std::string> pixels;
};

// Copies boxes and pixel text out in iteration order, so two results can be compared by index.
std::vector<Summary> summarise(const ConnectedComponents& components) {
  std::vector<Summary> out;
  for (const common::Component& c : components) {
    out.push_back({c.bounding_box(), image_test::as_text(*c.to_image())});
  }
  return out;
}

// Boxes are written as x_max, y_max, x_min, y_min with exclusive maxima, so the single pixel at
// column 2, row 1 gives {3, 2, 2, 1}. In "corner" the second row starts at column 9, diagonally
// next to column 8, and joins the first. In "diagonal gap" column 10 is white in both rows, so two
// components remain.
TEST(ConnectedComponentsTest, DrawnFixtures) {
  struct Case {
    const char* name;
    std::vector<std::string> page;
    std::vector<Box> boxes;  // in creation order of the heads
  } cases[] = {
      {"white", {"......", "......"}, {}},
      {"one pixel", {"....", "..#.", "...."}, {{3, 2, 2, 1}}},
      {"corner", {"#########...", ".........###"}, {{12, 2, 0, 0}}},
      {"diagonal gap", {"##########..", "...........#"}, {{10, 1, 0, 0}, {12, 2, 11, 1}}},
      {"anti-diagonal", {"...#", "..#.", ".#..", "#..."}, {{4, 4, 0, 0}}},
      {"U", {"#...#", "#...#", "#...#", "#####"}, {{5, 4, 0, 0}}},
      {"hole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, {{5, 5, 0, 0}, {3, 3, 2, 2}}},
      {"touching boxes", {"##.##", "##.##", ".....", "#.#.#"},
       {{2, 2, 0, 0}, {5, 2, 3, 0}, {1, 4, 0, 3}, {3, 4, 2, 3}, {5, 4, 4, 3}}},
      {"comb", {"#.#.#.#", "#.#.#.#", "#######"}, {{7, 3, 0, 0}}},
      {"V joining late", {"#.....#", ".#...#.", "..#.#..", "...#..."}, {{7, 4, 0, 0}}},
  };
  for (const Case& c : cases) {
    const BasicImage page = drawn(c.page);
    // Boxes must not depend on whether runs are kept; only get_page_runs() differs.
    for (bool keep : {true, false}) {
      ConnectedComponents components(page, keep);
      std::vector<Box> boxes;
      for (const common::Component& comp : components) boxes.push_back(comp.bounding_box());
      EXPECT_EQ(boxes, c.boxes) << c.name << (keep ? " keeping runs" : "");
      EXPECT_EQ(components.begin() == components.end(), c.boxes.empty()) << c.name;
      EXPECT_EQ(components.get_page_runs() != nullptr, keep);
    }
  }
}

TEST(ConnectedComponentsTest, ComponentImagesNeedKeptRuns) {
  const BasicImage page = drawn({"........", ".#.#.#..", ".#####..", "...#....", "......##"});
  ConnectedComponents kept(page, true);
  const std::vector<Summary> parts = summarise(kept);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].box, (Box{6, 4, 1, 1}));
  EXPECT_EQ(parts[0].pixels, (std::vector<std::string>{"#.#.#", "#####", "..#.."}));
  auto image = kept.begin()->to_image();
  EXPECT_EQ(image->get_width(), 5);
  EXPECT_EQ(image->get_height(), 3);
  EXPECT_EQ(image->get_x_resolution(), 300);
  std::vector<common::RowRun> runs;
  kept.begin()->collect_runs(runs);
  // Three single-pixel runs in the first row, one run of five pixels in the second and one pixel
  // in the third.
  EXPECT_EQ(runs.size(), 5u);

  ConnectedComponents bare(page, false);
  const std::vector<Summary> bare_parts = summarise(bare);
  ASSERT_EQ(bare_parts.size(), 2u);
  EXPECT_EQ(bare_parts[0].box, parts[0].box);
  // Without kept runs the image still has the size of the box, 5 by 3, but contains no ink.
  EXPECT_EQ(bare_parts[0].pixels, (std::vector<std::string>{".....", ".....", "....."}));
}

TEST(ConnectedComponentsTest, GreyPagesAreBinarisedAndOtherTypesRefused) {
  BasicImage grey(3, 6, 2, 300, 300);
  grey.fill_white();
  grey.set_pixel(1, 1, 128);  // black: at most the threshold
  grey.set_pixel(4, 1, 129);  // white
  ConnectedComponents components(grey, true);
  const std::vector<Summary> parts = summarise(components);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].box, (Box{2, 2, 1, 1}));
  BasicImage colour(3, 6, 3, 300, 300);
  EXPECT_THROW(ConnectedComponents(colour, false), std::string);
}

// Plain 8-connected flood fill: a label per black pixel, -1 for white.
std::vector<std::vector<int>> flood_labels(const common::Image& page, int& count) {
  const int h = page.get_height();
  const int w = page.get_width();
  std::vector<std::vector<int>> label(h, std::vector<int>(w, -1));
  count = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Skips pixels already labelled as well as white ones, so a new label starts only at the
      // first pixel of an unvisited component in row order.
      if (label[y][x] >= 0 || page.get_pixel(x, y) == 0) continue;
      label[y][x] = count;
      stack.push_back({x, y});
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[ny][nx] >= 0) continue;
            if (page.get_pixel(nx, ny) == 0) continue;
            // The label is set when the pixel is pushed, not when it is popped. Otherwise several
            // neighbours could push the same pixel before it was handled.
            label[ny][nx] = count;
            stack.push_back({nx, ny});
          }
        }
      }
      // Raised after the flood is complete, so labels run from 0 to count - 1 and count ends as
      // the number of components.
      ++count;
    }
  }
  return label;
}

// Random pages (and a view with an odd bit offset): every component's pixels
// and box agree with the flood fill, and the boxes are the same without runs.
TEST(ConnectedComponentsTest, AgreesWithAFloodFillOnRandomPages) {
  struct Case {
    int width, height, x_min;
    double density;
    unsigned seed;
  } cases[] = {{40, 30, 0, 0.3, 1}, {40, 30, 0, 0.5, 2}, {64, 40, 0, 0.6, 3},
               {77, 33, 5, 0.45, 4}, {100, 50, 37, 0.4, 5}, {33, 70, 0, 0.55, 6}};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::bernoulli_distribution ink(c.density);
    BasicImage plain(c.height, c.width + c.x_min, 1, 300, 300);
    for (int y = 0; y < c.height; ++y) {
      // The columns left of the view get random ink too, so a scan that strayed outside the view
      // would change the components found.
      for (int x = 0; x < c.width + c.x_min; ++x) plain.set_pixel(x, y, ink(random) ? 1 : 0);
    }
    BoxedImage page(plain, c.width + c.x_min, c.height, c.x_min, 0);
    int count = 0;
    const auto reference = flood_labels(page, count);
    ConnectedComponents components(page, true);
    ConnectedComponents bare(page, false);
    std::vector<std::vector<int>> found(c.height, std::vector<int>(c.width, -1));
    std::map<int, int> to_reference;
    int index = 0;
    // Walks the components built without runs in step with the others, so the order must agree as
    // well as the boxes.
    auto bare_it = bare.begin();
    for (const common::Component& comp : components) {
      ASSERT_NE(bare_it, bare.end());
      const Box box = comp.bounding_box();
      EXPECT_EQ(bare_it->bounding_box(), box);
      ++bare_it;
      const auto image = comp.to_image();
      // Starts inverted, with maxima of -1 and minima of 1e9, so the first black pixel replaces
      // all four sides. The + 1 on the maxima below keeps them exclusive, as in bounding_box().
      Box ink_box{-1, -1, 1e9, 1e9};
      for (int y = 0; y < image->get_height(); ++y) {
        for (int x = 0; x < image->get_width(); ++x) {
          if (!image->get_pixel(x, y)) continue;
          // Pixels of a component image are relative to its box, so the box minimum is added to
          // get back to page coordinates.
          const int px = x + static_cast<int>(box.x_min), py = y + static_cast<int>(box.y_min);
          ASSERT_EQ(found[py][px], -1) << "pixel in two components";
          found[py][px] = index;
          ink_box = Box{std::max<double>(ink_box.x_max, px + 1), std::max<double>(ink_box.y_max, py + 1),
                        std::min<double>(ink_box.x_min, px), std::min<double>(ink_box.y_min, py)};
        }
      }
      EXPECT_EQ(ink_box, box) << "box wider than the pixels";
      ++index;
    }
    EXPECT_EQ(bare_it, bare.end());
    // Needed for the comparison below: the map alone would let two found components share one
    // reference label. With equal counts and the same black pixels, each reference label is
    // matched by exactly one component.
    ASSERT_EQ(index, count) << "seed " << c.seed;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(found[y][x] >= 0, reference[y][x] >= 0) << x << "," << y;
        if (found[y][x] < 0) continue;
        // emplace keeps the pairing made by a component's first pixel. A later pixel with another
        // reference label then fails the next check, which shows two separate blobs merged into
        // one.
        auto [it, fresh] = to_reference.emplace(found[y][x], reference[y][x]);
        ASSERT_EQ(it->second, reference[y][x]) << "seed " << c.seed << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
