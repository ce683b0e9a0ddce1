// PagePreparation beyond the drawn zones: the speck size over three strips
// (white strips and the columns past the last strip left out), the debug
// images and the colour dump, a zone without atoms, and a failing rule
// removal that leaves the zone image as it was.
#include "segmentation/preparation/page_preparation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/image/image_algorithms.h"
#include "foundation/imageio/image_files.h"
#include "segmentation/preparation/atom_extraction.h"
#include "tests/segmentation/preparation/drawn_pages.h"
#include "tests/test_out_dir.h"

namespace {

using namespace ocr_asian;
using namespace preparation_test;
namespace fs = std::filesystem;

common::BasicImage zone(int width, int height) {
  return common::BasicImage(height, width, common::kBilevelImage, 300, 300);
}

TEST(SpeckSize, HorizontalTextOverThreeStrips) {
  // Zone 90 high (a third: 30); text 40 high, or a mark 10 high, in each
  // strip (0: white); despeckle 40 fortieths.
  struct Case {
    const char* name;
    int width;
    int heights[3];
    int mark_column;  // a mark 10 high alone in the last strip, -1 for none
    int32_t expected;
  } cases[] = {
      {"50 wide: the zone's height", 50, {40, 10, 40}, -1, 90},
      {"51 wide: strips of 17", 51, {40, 40, 40}, -1, 40},
      {"51 wide, a short strip", 51, {10, 40, 40}, -1, 30},  // max(10, 30)
      {"white strips do not count", 100, {40, 0, 0}, -1, 40},
      {"100 wide: column 99 is in no strip", 100, {40, 40, 0}, 99, 40},
      {"100 wide: column 98 is", 100, {40, 40, 0}, 98, 30},
  };
  for (const Case& c : cases) {
    common::BasicImage z = zone(c.width, 90);
    const int strip = c.width / 3;
    for (int k = 0; k < 3; ++k) {
      if (c.heights[k] > 0) fill(z, k * strip + 1, 20, 2, c.heights[k]);
    }
    if (c.mark_column >= 0) fill(z, c.mark_column, 5, 1, 10);
    EXPECT_EQ(despeckle_speck_size(z, kHorizontalLines, 40), c.expected) << c.name;
  }
  // The fortieths scale the size, truncated.
  common::BasicImage z = zone(120, 90);
  for (int k = 0; k < 3; ++k) fill(z, k * 40 + 1, 20, 2, 40);
  EXPECT_EQ(despeckle_speck_size(z, kHorizontalLines, 3), 3);  // 40 x 3 / 40
  EXPECT_EQ(despeckle_speck_size(z, kHorizontalLines, 5), 5);
  EXPECT_EQ(despeckle_speck_size(z, kHorizontalLines, 0), 0);
  EXPECT_EQ(despeckle_speck_size(zone(120, 90), kHorizontalLines, 40), 90);  // white zone: its height
}

TEST(SpeckSize, VerticalTextTakesATenthMore) {
  // Zone 90 wide, columns of text 40 wide: 44; short zones take the width.
  common::BasicImage tall = zone(90, 120);
  for (int k = 0; k < 3; ++k) fill(tall, 20, k * 40 + 1, 40, 2);
  EXPECT_EQ(despeckle_speck_size(tall, kVerticalColumns, 40), 44);
  common::BasicImage only_first = zone(90, 120);
  fill(only_first, 20, 1, 40, 2);
  EXPECT_EQ(despeckle_speck_size(only_first, kVerticalColumns, 40), 44);
  common::BasicImage short_zone = zone(90, 50);
  fill(short_zone, 20, 1, 40, 2);
  EXPECT_EQ(despeckle_speck_size(short_zone, kVerticalColumns, 40), 99);
}

// A line of six glyphs (bars, frames, stroke pairs) over a rule that
// touches them, with a 3 x 3 speck in a gap, as page atoms.
struct RuledLine {
  common::BasicImage page{80, 400, common::kBilevelImage, 300, 300};
  AtomPool pool;
  std::vector<int32_t> ids;
  RuledLine() {
    for (int k = 0; k < 6; ++k) draw_glyph(page, (k % 3 == 0) ? 0 : (k % 3 == 1) ? 2 : 3, 40 + 32 * k, 20);
    fill(page, 30, 44, 201, 2);  // the rule under the glyphs, touching them
    fill(page, 195, 30, 3, 3);   // the speck, 7 columns from any glyph
    AtomExtraction e{&page, &page, &pool, &ids};
    extract_atoms(e, true);
  }
};

// A directory of this test's own, emptied.
fs::path out_dir(const std::string& name) {
  const fs::path dir = test_support::test_out_dir("segmentation_test_out") / name;
  fs::remove_all(dir);
  return dir;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t tiff_ink(const fs::path& path) {
  common::BasicImage image;
  common::read_tiff(image, path.u16string());
  return common::count_black_pixels(image);
}

TEST(PagePreparation, DebugImagesShowEachStage) {
  for (bool remove_lines : {false, true}) {
    RuledLine line;
    const fs::path dir = out_dir(remove_lines ? "removed" : "kept");
    std::vector<int32_t> out;
    PagePreparation p(line.pool, line.pool, out, line.ids, kHorizontalLines, library(), remove_lines, 10);
    p.set_debug_images((dir / "original_image_0.tiff").u16string(), (dir / "transformed_image_0.tiff").u16string());
    p.prepare();
    const int64_t page_ink = common::count_black_pixels(line.page);
    const int64_t rule = 201 * 2;
    const int64_t speck = 9;
    // Before despeckling: the rebuilt zone, or the zone without its rule.
    EXPECT_EQ(tiff_ink(dir / "original_image_0_withoutDespeckle.tiff"), remove_lines ? page_ink - rule : page_ink)
        << remove_lines;
    EXPECT_EQ(tiff_ink(dir / "original_image_0.tiff"),
              (remove_lines ? page_ink - rule : page_ink) - speck)
        << remove_lines;
    EXPECT_GT(tiff_ink(dir / "transformed_image_0.tiff"), tiff_ink(dir / "original_image_0.tiff"));
    // Without removal the rule holds the line together.
    EXPECT_EQ(out.size(), remove_lines ? 8u : 1u);
  }
}

TEST(PagePreparation, ColourDumpIsReproducibleAndLeavesTheHostsRandomState) {
  std::string first_dump;
  for (int run = 0; run < 2; ++run) {
    RuledLine line;
    const fs::path dir = out_dir("colour" + std::to_string(run));
    std::vector<int32_t> out;
    PagePreparation p(line.pool, line.pool, out, line.ids, kHorizontalLines, library(), false, 0);
    p.set_color_image((dir / "binary_image_blobs_in_color.ppm").u16string());
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    p.prepare();
    EXPECT_EQ(std::rand(), expected);
    const std::string dump = contents(dir / "binary_image_blobs_in_color.ppm");
    const Box& z = p.zone_box();
    const size_t pixels = static_cast<size_t>(z.width() + 1) * static_cast<size_t>(z.height() + 1);
    ASSERT_GT(dump.size(), 3 * pixels);
    const std::string body = dump.substr(dump.size() - 3 * pixels);
    // White but where the atoms' ink lies.
    size_t coloured = 0;
    for (size_t k = 0; k < pixels; ++k) coloured += body.compare(3 * k, 3, "\xFF\xFF\xFF") != 0;
    EXPECT_EQ(static_cast<int64_t>(coloured), common::count_black_pixels(line.page));
    if (run == 0) first_dump = dump;
    else EXPECT_EQ(dump, first_dump);
  }
  // Without a path nothing is written.
  RuledLine line;
  std::vector<int32_t> out;
  const fs::path cwd = fs::current_path();
  const fs::path dir = out_dir("nothing");
  fs::create_directories(dir);
  fs::current_path(dir);
  PagePreparation p(line.pool, line.pool, out, line.ids, kHorizontalLines, library(), true, 5);
  p.prepare();
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(PagePreparation, NewAtomsLiveBesideTheOldOnes) {
  RuledLine line;
  const std::vector<Box> before = [&] {
    std::vector<Box> boxes;
    for (int32_t id : line.ids) boxes.push_back(line.pool[id].box);
    return boxes;
  }();
  std::vector<int32_t> out{99};  // an earlier entry stays as it is
  PagePreparation p(line.pool, line.pool, out, line.ids, kHorizontalLines, library(), true, 0);
  p.prepare();
  ASSERT_EQ(out.size(), 1u + 9u);  // eight glyph atoms and the speck
  EXPECT_EQ(out[0], 99);
  for (size_t k = 0; k < line.ids.size(); ++k) {
    EXPECT_TRUE(line.pool.is_live(line.ids[k]));
    EXPECT_EQ(line.pool[line.ids[k]].box, before[k]);
  }
  for (size_t k = 1; k < out.size(); ++k) {
    EXPECT_EQ(std::count(line.ids.begin(), line.ids.end(), out[k]), 0);
    // Page coordinates: inside the page's ink.
    EXPECT_TRUE(inside(line.pool[out[k]].box, box_of(30, 20, 201, 26)));
  }
}

TEST(PagePreparation, ZoneWithoutAtoms) {
  AtomPool pool;
  std::vector<int32_t> in, out;
  PagePreparation p(pool, pool, out, in, kHorizontalLines, library(), true, 5);
  p.prepare();
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(p.image_without_despeckle(), nullptr);
  EXPECT_EQ(p.zone_box(), (Box{}));
}

TEST(PagePreparation, FailedRuleRemovalKeepsTheZoneImage) {
  RuledLine line;
  common::PreproFunctions table = *library();
  table.lrm_init_mem = nullptr;
  std::vector<int32_t> out;
  PagePreparation p(line.pool, line.pool, out, line.ids, kHorizontalLines, &table, true, 0);
  try {
    p.prepare();
    FAIL() << "no exception";
  } catch (const std::string& message) {
    EXPECT_EQ(message, "preprocessing function lrm_init_mem is missing");
  }
  // The rebuilt zone, not the line-removal image.
  ASSERT_NE(p.zone_image(), nullptr);
  EXPECT_EQ(p.zone_image()->get_type(), common::kBilevelImage);
  EXPECT_EQ(p.zone_image()->get_width(), static_cast<int>(p.zone_box().width()) + 1);
  EXPECT_EQ(common::count_black_pixels(*p.zone_image()), common::count_black_pixels(line.page));
  EXPECT_TRUE(out.empty());
}

}  // namespace
