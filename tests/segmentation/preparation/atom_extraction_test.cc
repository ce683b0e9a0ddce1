// extract_atoms: the page filters by area, side ratio and size with their
// boundaries, the pixel count of big sparse components, the minimum area on
// crowded pages, and zone mode's ink under each component.
#include "segmentation/preparation/atom_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/image_algorithms.h"
#include "tests/segmentation/preparation/drawn_pages.h"

namespace {

using namespace ocr_asian;
using preparation_test::box_of;
using preparation_test::fill;

struct Extracted {
  AtomPool pool;
  std::vector<int32_t> ids;
};

Extracted extract(const common::Image& component_image, const common::Image* ink, bool page_mode) {
  Extracted out;
  AtomExtraction e;
  e.ink_image_ = ink;
  e.component_image_ = &component_image;
  e.atoms_ = &out.pool;
  e.atom_ids_ = &out.ids;
  extract_atoms(e, page_mode);
  return out;
}

Extracted extract_page(const common::Image& page) { return extract(page, &page, true); }

TEST(PageAtoms, FiltersByAreaRatioAndSize) {
  struct Case {
    const char* name;
    int w, h;
    bool ballast;  // a 20 x 20 square beside it: the minimum area becomes 5
    bool accepted;
  } cases[] = {
      {"30 x 1, ratio 30", 30, 1, false, true},
      {"31 x 1, ratio 31", 31, 1, false, false},
      {"1 x 30, ratio 30", 1, 30, false, true},
      {"area 5", 5, 1, true, true},
      {"area 4", 4, 1, true, false},
      {"600 x 100, big and elongated", 600, 100, false, true},
      {"600 x 300, big and squat", 600, 300, false, false},
      {"512 x 300, not big", 512, 300, false, true},
      {"513 x 300, big", 513, 300, false, false},
      {"300 x 513, big", 300, 513, false, false},
  };
  for (const Case& c : cases) {
    common::BasicImage page(c.h + 40, c.w + 40, common::kBilevelImage, 300, 300);
    fill(page, 5, 5, c.w, c.h);
    if (c.ballast) {
      page = common::BasicImage(60, 60, common::kBilevelImage, 300, 300);
      fill(page, 5, 5, c.w, c.h);
      fill(page, 30, 30, 20, 20);
    }
    const Extracted x = extract_page(page);
    const size_t components = c.ballast ? 2 : 1;
    ASSERT_EQ(x.pool.size(), components) << c.name;  // a record for every component
    bool listed = false;
    for (int32_t id : x.ids) listed |= x.pool[id].box == box_of(5, 5, c.w, c.h);
    EXPECT_EQ(listed, c.accepted) << c.name;
    if (!c.accepted) {
      // The rejected record keeps its box and an empty image.
      const BasicSegmentedAtom& rejected = x.pool[0];
      EXPECT_EQ(rejected.box, box_of(5, 5, c.w, c.h)) << c.name;
      EXPECT_EQ(rejected.image.get_width(), 0) << c.name;
      EXPECT_EQ(rejected.nb_pixels, 0u) << c.name;
    }
  }
}

TEST(PageAtoms, BigSparseComponentsHaveNoPixelCount) {
  struct Case {
    const char* name;
    int stem_width;  // below a bar 600 x 10, 90 rows down
    uint32_t nb_pixels;
  } cases[] = {
      {"less than a quarter of the box", 99, 0},
      // 600 x 10 + 100 x 90 = 15000 pixels: exactly a quarter of 600 x 100.
      {"exactly a quarter", 100, 15000},
  };
  for (const Case& c : cases) {
    common::BasicImage page(120, 620, common::kBilevelImage, 300, 300);
    fill(page, 10, 10, 600, 10);
    fill(page, 10, 20, c.stem_width, 90);
    const Extracted x = extract_page(page);
    ASSERT_EQ(x.ids.size(), 1u) << c.name;
    const BasicSegmentedAtom& atom = x.pool[x.ids[0]];
    EXPECT_EQ(atom.box, box_of(10, 10, 600, 100)) << c.name;
    EXPECT_EQ(atom.nb_pixels, c.nb_pixels) << c.name;
    EXPECT_EQ(common::count_black_pixels(atom.image), 600 * 10 + c.stem_width * 90) << c.name;
  }
  // A small component always keeps its count, however sparse.
  common::BasicImage page(40, 40, common::kBilevelImage, 300, 300);
  fill(page, 5, 5, 20, 1);
  fill(page, 5, 5, 1, 20);
  const Extracted x = extract_page(page);
  ASSERT_EQ(x.ids.size(), 1u);
  EXPECT_EQ(x.pool[x.ids[0]].nb_pixels, 39u);
}

TEST(PageAtoms, CrowdedPagesLowerTheMinimumArea) {
  // 1000 components holding 30000 pixels: the minimum area is 30 / 15 = 2.
  // 997 blocks 5 x 6, one 29 x 3, a domino 2 x 1 (area 2, kept) and a dot
  // (area 1, rejected).
  common::BasicImage page(400, 400, common::kBilevelImage, 300, 300);
  for (int k = 0; k < 997; ++k) fill(page, 10 * (k % 40), 10 * (k / 40) + 60, 5, 6);
  fill(page, 0, 0, 29, 3);
  fill(page, 40, 0, 2, 1);
  fill(page, 50, 0, 1, 1);
  ASSERT_EQ(common::count_black_pixels(page), 30000);
  const Extracted x = extract_page(page);
  EXPECT_EQ(x.pool.size(), 1000u);
  ASSERT_EQ(x.ids.size(), 999u);
  bool domino = false, dot = false;
  for (int32_t id : x.ids) {
    domino |= x.pool[id].box == box_of(40, 0, 2, 1);
    dot |= x.pool[id].box == box_of(50, 0, 1, 1);
  }
  EXPECT_TRUE(domino);
  EXPECT_FALSE(dot);
}

TEST(PageAtoms, WhitePageGivesNothing) {
  common::BasicImage page(50, 70, common::kBilevelImage, 300, 300);
  AtomPool pool;
  std::vector<int32_t> ids{7, 8};
  AtomExtraction e{&page, &page, &pool, &ids};
  extract_atoms(e, true);
  extract_atoms(e, false);
  EXPECT_EQ(ids, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(pool.size(), 0u);
}

TEST(PageAtoms, AtomsTakeFreedRecordsFirst) {
  AtomPool pool;
  for (int k = 0; k < 3; ++k) pool.add(BasicSegmentedAtom());
  pool.clear();  // free list 0, 1, 2: records come back from 2 down
  common::BasicImage page(20, 40, common::kBilevelImage, 300, 300);
  fill(page, 2, 2, 5, 5);
  fill(page, 20, 2, 5, 5);
  std::vector<int32_t> ids;
  AtomExtraction e{&page, &page, &pool, &ids};
  extract_atoms(e, true);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(pool[2].box, box_of(2, 2, 5, 5));
}

TEST(PageAtoms, MissingArgumentsAreRefused) {
  common::BasicImage page(5, 5, common::kBilevelImage, 300, 300);
  AtomPool pool;
  std::vector<int32_t> ids;
  EXPECT_THROW(extract_atoms(AtomExtraction{&page, nullptr, &pool, &ids}, true), std::string);
  EXPECT_THROW(extract_atoms(AtomExtraction{&page, &page, nullptr, &ids}, true), std::string);
  EXPECT_THROW(extract_atoms(AtomExtraction{&page, &page, &pool, nullptr}, true), std::string);
  EXPECT_THROW(extract_atoms(AtomExtraction{nullptr, &page, &pool, &ids}, false), std::string);
  EXPECT_NO_THROW(extract_atoms(AtomExtraction{nullptr, &page, &pool, &ids}, true));
}

TEST(ZoneAtoms, EachAtomHoldsTheInkUnderItsComponent) {
  // Two characters that touch in the transformed image only through a line
  // it gained: one atom, holding only their own ink, in the box of that ink.
  common::BasicImage ink(40, 40, common::kBilevelImage, 300, 300);
  fill(ink, 10, 5, 6, 4);
  fill(ink, 10, 20, 6, 10);
  ink.set_pixel(30, 30, 1);  // ink under no component
  common::BasicImage transformed(ink);
  fill(transformed, 12, 9, 1, 11);  // the joining line
  fill(transformed, 2, 34, 30, 3);  // a component over no ink
  transformed.set_pixel(30, 30, 0);
  const Extracted x = extract(transformed, &ink, false);
  ASSERT_EQ(x.ids.size(), 2u);
  const BasicSegmentedAtom& joined = x.pool[x.ids[0]];
  EXPECT_EQ(joined.box, box_of(10, 5, 6, 25));
  EXPECT_EQ(common::count_black_pixels(joined.image), 6 * 4 + 6 * 10);
  EXPECT_EQ(joined.image.get_pixel(2, 5), 0u);  // the line is not ink
  EXPECT_EQ(joined.image.get_pixel(0, 0), 1u);
  EXPECT_EQ(joined.nb_pixels, 0u);
  const BasicSegmentedAtom& empty = x.pool[x.ids[1]];
  EXPECT_EQ(empty.box, (Box{0, 0, 0, 0}));
  EXPECT_EQ(empty.image.get_width(), 0);
  EXPECT_EQ(empty.image.get_height(), 0);
}

TEST(ZoneAtoms, InkOfAnotherComponentInTheBoxIsLeftOut) {
  // An L and a dot inside its box: the L's atom gets only the L.
  common::BasicImage ink(30, 30, common::kBilevelImage, 300, 300);
  fill(ink, 2, 2, 2, 20);
  fill(ink, 2, 20, 20, 2);
  fill(ink, 12, 6, 3, 3);
  const Extracted x = extract(ink, &ink, false);
  ASSERT_EQ(x.ids.size(), 2u);
  const BasicSegmentedAtom& l = x.pool[x.ids[0]];
  EXPECT_EQ(l.box, box_of(2, 2, 20, 20));
  EXPECT_EQ(common::count_black_pixels(l.image), 2 * 20 + 18 * 2);
}

TEST(ZoneAtoms, InkBoxWithinRuns) {
  // A run covering ink only at its two ends, and one covering none.
  common::BasicImage ink(5, 20, common::kBilevelImage, 300, 300);
  ink.set_pixel(3, 1, 1);
  ink.set_pixel(15, 1, 1);
  common::BasicImage component(5, 20, common::kBilevelImage, 300, 300);
  fill(component, 0, 1, 20, 1);
  fill(component, 0, 2, 1, 3);
  const common::ConnectedComponents found(component, true);
  ASSERT_NE(found.begin(), found.end());
  EXPECT_EQ(ink_box_within_runs(ink, *found.begin()), box_of(3, 1, 13, 1));
}

}  // namespace
