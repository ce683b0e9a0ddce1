// Drawn pages through atom extraction and zone preparation: two columns of
// horizontal text, a vertical column, a ruled table and specks give the
// atoms and zones expected of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "segmentation/preparation/atom_extraction.h"
#include "segmentation/preparation/page_preparation.h"
#include "segmentation/trees/density_tree.h"
#include "tests/segmentation/preparation/drawn_pages.h"
#include "tools/power_table/power_table.h"

namespace {

using namespace ocr_asian;
using namespace preparation_test;

std::vector<int32_t> page_atoms(const common::Image& page, AtomPool& pool) {
  std::vector<int32_t> ids;
  AtomExtraction e;
  e.ink_image_ = &page;
  e.component_image_ = &page;
  e.atoms_ = &pool;
  e.atom_ids_ = &ids;
  extract_atoms(e, true);
  return ids;
}

std::vector<int32_t> atoms_inside(const AtomPool& pool, const std::vector<int32_t>& ids, const Box& area) {
  std::vector<int32_t> in;
  for (int32_t id : ids) {
    if (inside(pool[id].box, area)) in.push_back(id);
  }
  return in;
}

struct Prepared {
  std::vector<int32_t> atoms;
  Box zone_box;
  std::shared_ptr<common::BasicImage> without_despeckle;
};

Prepared prepare(AtomPool& pool, const std::vector<int32_t>& zone, uint32_t direction, bool remove_lines,
                 uint32_t despeckle_max_pixels) {
  Prepared p;
  PagePreparation preparation(pool, pool, p.atoms, zone, direction, library(), remove_lines,
                              despeckle_max_pixels);
  preparation.prepare();
  p.zone_box = preparation.zone_box();
  p.without_despeckle = preparation.image_without_despeckle();
  return p;
}

// The zone atoms that fall in each glyph's box, glyph by glyph.
std::vector<int> atoms_per_glyph(const AtomPool& pool, const std::vector<int32_t>& atoms,
                                 const std::vector<Glyph>& glyphs) {
  std::vector<int> counts;
  for (const Glyph& g : glyphs) counts.push_back(static_cast<int>(atoms_inside(pool, atoms, g.box).size()));
  return counts;
}

common::FastPowerFunction inverse_power() {
  const power_table::PowerTable t = power_table::make_inverse_table();
  common::FastPowerFunction f;
  f.assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation, t.lastXInFirstArray,
           t.firstArray, t.secondArray);
  return f;
}

// Nearest pair first until one cluster is left, as the paragraph level
// clusters a page read in lines; the bounding boxes of every cluster made.
std::vector<Box> cluster_boxes(const AtomPool& pool, const std::vector<int32_t>& ids) {
  DensityTree tree;
  tree.set_fast_power_function(std::make_shared<common::FastPowerFunction>(inverse_power()));
  tree.set_widen_tall_boxes(true, 0.6);
  std::vector<DensityTree::NodeId> top;
  for (int32_t id : ids) top.push_back(tree.add_leaf(id, pool[id].box, pool[id].image));
  std::vector<Box> made;
  while (top.size() > 1) {
    size_t best_i = 0, best_j = 1;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < top.size(); ++i) {
      for (size_t j = i + 1; j < top.size(); ++j) {
        const double d = tree.distance(top[i], top[j]);
        if (d < best) best = d, best_i = i, best_j = j;
      }
    }
    const auto merged = tree.merge(top[best_i], top[best_j]);
    top.erase(top.begin() + static_cast<std::ptrdiff_t>(best_j));
    top[best_i] = merged;
    made.push_back(tree.bounding_box(merged));
  }
  return made;
}

Box line_area(const std::vector<Glyph>& line) {
  Box area = line.front().box;
  for (const Glyph& g : line) area = Box{std::max(area.x_max, g.box.x_max), g.box.y_max, area.x_min, area.y_min};
  return area;
}

TEST(DrawnZones, TwoColumnsOfHorizontalText) {
  common::BasicImage page(296, 672, common::kBilevelImage, 300, 300);
  const int columns[2] = {40, 376};
  std::vector<std::vector<Glyph>> lines;
  for (int c = 0; c < 2; ++c) {
    for (int l = 0; l < 5; ++l) lines.push_back(draw_line(page, columns[c], 40 + 48 * l, 8, l + c));
  }
  AtomPool pool;
  const std::vector<int32_t> ids = page_atoms(page, pool);
  int pieces = 0;
  for (const auto& line : lines) {
    for (const Glyph& g : line) pieces += pieces_of(g.kind);
  }
  ASSERT_EQ(static_cast<int>(ids.size()), pieces);
  for (int32_t id : ids) {
    EXPECT_EQ(pool[id].nb_pixels, static_cast<uint32_t>(common::count_black_pixels(pool[id].image)));
  }

  // The densest groups join first: every line of either column is a
  // cluster of its own before it joins anything else.
  const std::vector<Box> clusters = cluster_boxes(pool, ids);
  for (const auto& line : lines) {
    EXPECT_NE(std::find(clusters.begin(), clusters.end(), line_area(line)), clusters.end());
  }

  // Each line as a zone: one atom per character, two for the glyphs whose
  // strokes stand side by side.
  for (const auto& line : lines) {
    const Box area = line_area(line);
    const std::vector<int32_t> zone = atoms_inside(pool, ids, area);
    const Prepared p = prepare(pool, zone, kHorizontalLines, true, 0);
    std::vector<int> expected;
    int total = 0;
    for (const Glyph& g : line) {
      expected.push_back(horizontal_atoms_of(g.kind));
      total += expected.back();
    }
    EXPECT_EQ(atoms_per_glyph(pool, p.atoms, line), expected);
    EXPECT_EQ(static_cast<int>(p.atoms.size()), total);
    EXPECT_EQ(p.zone_box, area);
    // The zone keeps the page's ink, only in zone coordinates.
    ASSERT_NE(p.without_despeckle, nullptr);
    EXPECT_EQ(p.without_despeckle->get_width(), static_cast<int>(area.width()) + 1);
    int64_t zone_ink = 0, atom_ink = 0;
    for (int32_t id : zone) zone_ink += common::count_black_pixels(pool[id].image);
    for (int32_t id : p.atoms) atom_ink += common::count_black_pixels(pool[id].image);
    EXPECT_EQ(common::count_black_pixels(*p.without_despeckle), zone_ink);
    EXPECT_EQ(atom_ink, zone_ink);
    for (int32_t id : p.atoms) EXPECT_EQ(pool[id].nb_pixels, 0u);
  }
}

TEST(DrawnZones, VerticalColumn) {
  // A column of six glyphs read top to bottom, each a left stroke and a right
  // block 6 columns apart (joined across, to the column's border), or two
  // bars stacked 6 rows apart (left apart: columns are not joined down).
  common::BasicImage page(260, 80, common::kBilevelImage, 300, 300);
  std::vector<Box> glyphs;
  std::vector<int> expected;
  for (int k = 0; k < 6; ++k) {
    const int y = 20 + 36 * k;
    if (k % 2 == 0) {
      fill(page, 20, y, 4, 24);
      fill(page, 30, y + 4, 16, 16);
      expected.push_back(1);
    } else {
      fill(page, 20, y, 26, 9);
      fill(page, 20, y + 15, 26, 9);
      expected.push_back(2);
    }
    glyphs.push_back(box_of(20, y, 26, 24));
  }
  AtomPool pool;
  const std::vector<int32_t> ids = page_atoms(page, pool);
  ASSERT_EQ(ids.size(), 12u);
  const Prepared p = prepare(pool, ids, kVerticalColumns, true, 0);
  std::vector<int> found;
  for (const Box& g : glyphs) found.push_back(static_cast<int>(atoms_inside(pool, p.atoms, g).size()));
  EXPECT_EQ(found, expected);
  EXPECT_EQ(p.atoms.size(), 9u);
  EXPECT_EQ(p.zone_box, box_of(20, 20, 26, 36 * 5 + 24));
}

// A table of one row between two long rules joined by four short bars, with
// a glyph in each of its three cells.
struct RuledRow {
  common::BasicImage page{120, 700, common::kBilevelImage, 300, 300};
  std::vector<Glyph> glyphs;
  RuledRow() {
    fill(page, 40, 30, 600, 3);
    fill(page, 40, 87, 600, 3);
    for (int x : {40, 240, 440, 637}) fill(page, x, 30, 3, 60);
    for (int c = 0; c < 3; ++c) glyphs.push_back(draw_glyph(page, 2, 120 + 200 * c, 48));
  }
};

TEST(DrawnZones, RuledTable) {
  {
    // A table of three such rows is a big graphic of ratio 2: no atom; its
    // glyphs are atoms of their own.
    common::BasicImage page(260, 700, common::kBilevelImage, 300, 300);
    for (int r = 0; r < 4; ++r) fill(page, 40, 30 + 60 * r, 600, 3);
    for (int x : {40, 240, 440, 637}) fill(page, x, 30, 3, 183);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) draw_glyph(page, 2, 120 + 200 * c, 48 + 60 * r);
    }
    AtomPool pool;
    const std::vector<int32_t> ids = page_atoms(page, pool);
    EXPECT_EQ(ids.size(), 9u);
    for (int32_t id : ids) EXPECT_EQ(pool[id].box.width(), 20.0);
  }
  RuledRow row;
  AtomPool pool;
  const std::vector<int32_t> ids = page_atoms(row.page, pool);
  ASSERT_EQ(ids.size(), 4u);  // the rules (600 x 60, ratio 10) and three glyphs
  int32_t table = -1;
  for (int32_t id : ids) {
    if (pool[id].box.width() == 600.0) table = id;
  }
  ASSERT_GE(table, 0);
  EXPECT_EQ(pool[table].nb_pixels, 0u);  // a big sparse component

  // Without rule removal the rules close the whole row: one atom.
  AtomPool kept_pool = pool;
  const Prepared kept = prepare(kept_pool, ids, kHorizontalLines, false, 0);
  EXPECT_EQ(kept.atoms.size(), 1u);
  // With it the rules go; the bars across them stay, and every glyph is an
  // atom of its own.
  const Prepared removed = prepare(pool, ids, kHorizontalLines, true, 0);
  EXPECT_EQ(removed.atoms.size(), 7u);
  for (const Glyph& g : row.glyphs) {
    const auto in = atoms_inside(pool, removed.atoms, g.box);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(pool[in[0]].box, g.box);
  }
  for (int32_t id : removed.atoms) EXPECT_LE(pool[id].box.width(), 20.0);
  EXPECT_EQ(removed.zone_box, box_of(40, 30, 600, 60));
  // The zone image kept for the line is the one without the rules.
  const common::BoxedImage top_rule(*removed.without_despeckle, 600, 3, 10, 0);
  EXPECT_LT(common::count_black_pixels(top_rule), 3 * 20);
}

TEST(DrawnZones, Specks) {
  // One line of glyphs with specks in the gaps: 1 x 1 and 2 x 1 specks fall
  // below the page's smallest atom, 2 x 2 and 3 x 3 ones are atoms of the
  // page, which the zone's despeckling then removes.
  common::BasicImage page(100, 400, common::kBilevelImage, 300, 300);
  const std::vector<Glyph> line = draw_line(page, 40, 40, 8, 0);
  const int speck_x[] = {64, 96, 128, 160, 192, 224, 256};
  const int sizes[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 3}, {2, 2}, {3, 3}, {3, 2}};
  for (int k = 0; k < 7; ++k) fill(page, speck_x[k] + 1, 50, sizes[k][0], sizes[k][1]);
  AtomPool pool;
  const std::vector<int32_t> ids = page_atoms(page, pool);
  int pieces = 0;
  for (const Glyph& g : line) pieces += pieces_of(g.kind);
  ASSERT_EQ(static_cast<int>(ids.size()), pieces + 5);

  AtomPool specks_pool = pool;
  const Prepared with_specks = prepare(specks_pool, ids, kHorizontalLines, false, 0);
  EXPECT_EQ(static_cast<int>(with_specks.atoms.size()), 10 + 5);
  // Text 24 high: speck size 24 x 5 / 40 = 3.
  const Prepared clean = prepare(pool, ids, kHorizontalLines, false, 5);
  EXPECT_EQ(static_cast<int>(clean.atoms.size()), 10);
  std::vector<int> expected;
  for (const Glyph& g : line) expected.push_back(horizontal_atoms_of(g.kind));
  EXPECT_EQ(atoms_per_glyph(pool, clean.atoms, line), expected);
  // The zone kept for the line still has its specks.
  int64_t speck_pixels = 0;
  for (int k = 2; k < 7; ++k) speck_pixels += sizes[k][0] * sizes[k][1];
  int64_t glyph_pixels = 0;
  for (int32_t id : clean.atoms) glyph_pixels += common::count_black_pixels(pool[id].image);
  EXPECT_EQ(common::count_black_pixels(*clean.without_despeckle), glyph_pixels + speck_pixels);
}

}  // namespace
