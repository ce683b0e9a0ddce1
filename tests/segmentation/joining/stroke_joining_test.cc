// Stroke joining: the run passes on drawn shapes and run rows, the
// extension lines across gaps up to their reach and not beyond, nesting,
// small atoms, vertical text and the sparse margins of vertical zones.
#include "segmentation/joining/stroke_joining.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/image/connected_components.h"
#include "foundation/image/image_algorithms.h"

namespace {

using common::BasicImage;
using common::Run;
using common::RunList;
using namespace ocr_asian;

std::shared_ptr<BasicImage> blank(int width, int height) {
  return std::make_shared<BasicImage>(height, width, common::kBilevelImage, 300, 300);
}

void fill(common::Image& image, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) image.set_pixel(x, y, 1);
  }
}

int components(const common::Image& image) {
  const common::ConnectedComponents found(image, false);
  int n = 0;
  for (auto it = found.begin(); it != found.end(); ++it) ++n;
  return n;
}

// Rows of an image as text, '#' for black.
std::vector<std::string> picture(const common::Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.get_height(); ++y) {
    std::string row;
    for (int x = 0; x < image.get_width(); ++x) row += image.get_pixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::shared_ptr<BasicImage> drawn(const std::vector<std::string>& rows) {
  auto image = blank(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == '#') image->set_pixel(static_cast<int>(x), static_cast<int>(y), 1);
    }
  }
  return image;
}

TEST(JoinRuns, RunRows) {
  struct Case {
    const char* name;
    RunList bridge;
    RunList row;
    RunList joined;
  } cases[] = {
      {"a run reaching both", {{3, 4}}, {{0, 2}, {5, 7}}, {{0, -1}, {0, 7}}},
      {"a run starting after the first ends + 1", {{4, 4}}, {{0, 2}, {5, 7}}, {{0, 2}, {5, 7}}},
      {"diagonal contact on both sides", {{3, 3}}, {{0, 2}, {4, 7}}, {{0, -1}, {0, 7}}},
      {"a run reaching only the first", {{1, 2}}, {{0, 2}, {5, 7}}, {{0, 2}, {5, 7}}},
      {"two bridges, two gaps", {{3, 4}, {8, 9}}, {{0, 2}, {5, 7}, {10, 12}}, {{0, -1}, {0, -1}, {0, 12}}},
      {"a bridge starting after the joined run ends + 1", {{3, 4}, {9, 9}}, {{0, 2}, {5, 7}, {10, 12}},
       {{0, -1}, {0, 7}, {10, 12}}},
      // The cursor passes a bridging run once: one long run closes the first
      // gap only (the next row or the other pass may close the rest).
      {"one long run, two gaps", {{0, 20}}, {{0, 2}, {5, 7}, {10, 12}}, {{0, -1}, {0, 7}, {10, 12}}},
  };
  for (const Case& c : cases) {
    std::vector<RunList> rows{c.bridge, c.row};
    join_run_rows(rows);
    EXPECT_EQ(rows[1], c.joined) << c.name;
    if (c.bridge.size() == 1) EXPECT_EQ(rows[0], c.bridge) << c.name;  // nothing to join
  }
  // The upward pass reads the row the downward pass joined: the two bridging
  // runs are joined by it in turn.
  std::vector<RunList> rows{{{3, 4}, {8, 9}}, {{0, 2}, {5, 7}, {10, 12}}};
  join_run_rows(rows);
  EXPECT_EQ(rows[0], (RunList{{3, 2}, {3, 9}}));
}

TEST(JoinRuns, FillsHollowAndConcaveShapes) {
  auto square = drawn({
      "#######",
      "#.....#",
      "#.....#",
      "#######",
  });
  join_runs(square, kHorizontalLines);
  EXPECT_EQ(picture(*square), std::vector<std::string>(4, "#######"));

  // The U has no top: the upward pass fills it from its bottom stroke.
  auto u = drawn({
      "#.....#",
      "#.....#",
      "#######",
  });
  join_runs(u, kHorizontalLines);
  EXPECT_EQ(picture(*u), std::vector<std::string>(3, "#######"));

  const std::vector<std::string> strokes{
      "#######",
      ".......",
      "#######",
  };
  auto apart = drawn(strokes);
  join_runs(apart, kHorizontalLines);
  EXPECT_EQ(picture(*apart), strokes);
}

TEST(JoinRuns, VerticalTextJoinsAlongColumns) {
  // A C shape shape joined as rows stays open on the right.
  auto rows = drawn({
      "####.",
      "#....",
      "#....",
      "####.",
      ".....",
  });
  join_runs(rows, kHorizontalLines);
  EXPECT_EQ(picture(*rows)[1], "#....");
  join_runs(rows, kVerticalColumns);
  EXPECT_EQ(picture(*rows), (std::vector<std::string>{"####.", "####.", "####.", "####.", "....."}));
  EXPECT_EQ(rows->get_width(), 5);
  EXPECT_EQ(rows->get_height(), 5);
}

// One zone with a vertical stroke (3 x 40) and a bar 10 x 3 set `gap` white
// rows above (or below) it, offset so that neither is nested under the other
// and the bar's own line misses the stroke.
struct StackedPieces {
  std::shared_ptr<BasicImage> zone = blank(40, 200);
  AtomPool atoms;
  std::vector<int32_t> ids;

  void add(int x, int y, int w, int h) {
    fill(*zone, x, y, w, h);
    BasicSegmentedAtom atom;
    atom.box = Box{static_cast<double>(x + w), static_cast<double>(y + h), static_cast<double>(x),
                   static_cast<double>(y)};
    atom.image.reset(h, w, common::kBilevelImage, 300, 300);
    fill(atom.image, 0, 0, w, h);
    ids.push_back(atoms.add(atom));
  }
  // Components of the transformed image after the extension.
  int joined_components() {
    BasicImage transformed(*zone);
    extend_atoms(atoms, ids, Box{40, 200, 0, 0}, kHorizontalLines, *zone, transformed);
    return components(transformed);
  }
};

TEST(ExtendAtoms, HorizontalTextJoinsUpToTheReachAndNotBeyond) {
  // Stroke 3 x 40: L = 40; up L + 1 pixels, down L pixels.
  const struct {
    int gap;
    bool above;
    int expected;
  } cases[] = {
      {1, true, 1}, {20, true, 1}, {40, true, 1}, {41, true, 1}, {42, true, 2}, {60, true, 2},
      {1, false, 1}, {39, false, 1}, {40, false, 1}, {41, false, 2}, {60, false, 2},
  };
  for (const auto& c : cases) {
    StackedPieces zone;
    const int stroke_top = 70;
    zone.add(10, stroke_top, 3, 40);
    if (c.above) {
      zone.add(11, stroke_top - c.gap - 3, 10, 3);
    } else {
      zone.add(11, stroke_top + 40 + c.gap, 10, 3);
    }
    EXPECT_EQ(zone.joined_components(), c.expected) << "gap " << c.gap << (c.above ? " above" : " below");
  }
}

TEST(ExtendAtoms, NestedAtomReachesTheZoneBorder) {
  // A stroke 3 x 20 (L = 20) and a piece 110 rows below it: too far...
  StackedPieces alone;
  alone.add(10, 20, 3, 20);
  alone.add(11, 150, 10, 3);
  EXPECT_EQ(alone.joined_components(), 2);
  // ...unless the stroke lies within the extent of a wider atom (a bar above
  // it, which its line up also reaches): then its line down runs on to the
  // piece.
  StackedPieces nested;
  nested.add(0, 10, 30, 4);
  nested.add(10, 20, 3, 20);
  nested.add(11, 150, 10, 3);
  BasicImage transformed(*nested.zone);
  extend_atoms(nested.atoms, nested.ids, Box{40, 200, 0, 0}, kHorizontalLines, *nested.zone, transformed);
  EXPECT_EQ(components(transformed), 1);
  for (int y = 14; y < 20; ++y) EXPECT_EQ(transformed.get_pixel(11, y), 1u) << y;
  for (int y = 40; y < 150; ++y) EXPECT_EQ(transformed.get_pixel(11, y), 1u) << y;
  // Nothing is drawn on the ink of Z or beyond the piece it stopped at.
  EXPECT_EQ(transformed.get_pixel(11, 153), 0u);
}

TEST(ExtendAtoms, SmallAtomsStopBesideInk) {
  // A 2 x 2 atom at columns 5-6 (px = 6): ink at column 7 beside its line
  // stops it after that row; the same ink at column 5 also stops it (5 > 0).
  for (int side : {7, 5}) {
    auto zone = blank(20, 30);
    fill(*zone, 5, 20, 2, 2);
    zone->set_pixel(side, 12, 1);
    BasicImage atom(2, 2, common::kBilevelImage, 300, 300);
    fill(atom, 0, 0, 2, 2);
    BasicImage transformed(*zone);
    extend_atom_vertically(atom, 5, 20, true, *zone, transformed);
    for (int y = 12; y < 20; ++y) EXPECT_EQ(transformed.get_pixel(6, y), 1u) << "side " << side << " row " << y;
    EXPECT_EQ(transformed.get_pixel(6, 11), 0u) << "side " << side;
  }
  // An atom of 5 pixels' area does not look aside.
  auto zone = blank(20, 30);
  fill(*zone, 4, 20, 5, 1);
  zone->set_pixel(7, 12, 1);
  BasicImage atom(1, 5, common::kBilevelImage, 300, 300);
  fill(atom, 0, 0, 5, 1);
  BasicImage transformed(*zone);
  extend_atom_vertically(atom, 4, 20, true, *zone, transformed);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(transformed.get_pixel(6, y), 1u) << y;
}

TEST(ExtendAtoms, VerticalTextJoinsSidePiecesAtAnyDistance) {
  auto zone = blank(300, 40);
  AtomPool atoms;
  std::vector<int32_t> ids;
  auto add = [&](int x, int y, int w, int h) {
    fill(*zone, x, y, w, h);
    BasicSegmentedAtom atom;
    atom.box = Box{double(x + w), double(y + h), double(x), double(y)};
    atom.image.reset(h, w, common::kBilevelImage, 300, 300);
    fill(atom.image, 0, 0, w, h);
    ids.push_back(atoms.add(atom));
  };
  add(10, 10, 4, 20);   // middle row 20
  add(250, 15, 6, 10);  // 236 columns to the right, covering row 20
  BasicImage transformed(*zone);
  extend_atoms(atoms, ids, Box{300, 40, 0, 0}, kVerticalColumns, *zone, transformed);
  EXPECT_EQ(components(transformed), 1);
  // The left piece's line runs to the zone's left border.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(transformed.get_pixel(x, 20), 1u) << x;
}

// A vertical zone 150 columns wide: a dense column block in the middle, a
// sparse strip at the left, an empty column between.
BasicImage vertical_zone(int left_pixels_per_column, int dense_height) {
  BasicImage zone(200, 150, common::kBilevelImage, 300, 300);
  for (int x = 0; x < 20; ++x) fill(zone, x, 0, 1, left_pixels_per_column);
  for (int x = 60; x < 140; ++x) fill(zone, x, 0, 1, dense_height);
  return zone;
}

TEST(CutSparseMargins, ClearsASparseLeadingStrip) {
  // Profile: 0-19 hold 3, 20-59 are empty, 60-139 hold 120. Search on the
  // left covers 30-59 (i = 30, 0 < 120 / 20); the mean 64 is at least twice
  // the mean 2 of columns 0-29. On the right the search covers 90-119, where
  // every column holds 120: nothing is cut.
  BasicImage zone = vertical_zone(3, 120);
  BasicImage transformed(zone);
  transformed.set_pixel(25, 199, 1);  // only in T, also cleared
  cut_sparse_margins(zone, transformed);
  std::vector<int32_t> profile;
  common::count_black_pixels_per_column(zone, profile);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(profile[x], 0) << x;
  EXPECT_EQ(transformed.get_pixel(25, 199), 0u);
  EXPECT_EQ(profile[60], 120);
  EXPECT_EQ(common::count_black_pixels(transformed), 80 * 120);
}

TEST(CutSparseMargins, KeepsWhatItMustKeep) {
  {
    // A largest column of 99: nothing is cut.
    BasicImage zone = vertical_zone(3, 99);
    BasicImage transformed(zone);
    cut_sparse_margins(zone, transformed);
    EXPECT_EQ(common::count_black_pixels(zone), 20 * 3 + 80 * 99);
  }
  {
    // A strip as dense as half the mean stays.
    BasicImage zone = vertical_zone(80, 120);
    BasicImage transformed(zone);
    cut_sparse_margins(zone, transformed);
    EXPECT_EQ(common::count_black_pixels(zone), 20 * 80 + 80 * 120);
  }
  // Narrow zones: two columns or fewer leave no range, three or four a
  // leading range of column 0 alone, before which nothing lies.
  for (int width : {1, 2, 3, 4}) {
    BasicImage zone(120, width, common::kBilevelImage, 300, 300);
    fill(zone, 0, 0, width, 120);
    BasicImage transformed(zone);
    cut_sparse_margins(zone, transformed);
    EXPECT_EQ(common::count_black_pixels(zone), 120 * width) << width;
  }
}

}  // namespace
