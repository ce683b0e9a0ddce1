// The nearest-neighbour segmentor's settings, resources and debug names.
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/core/exceptions.h"
#include "segmentation/segmentor/nearest_neighbor_ressources_manager.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tools/power_table/power_table.h"
#include "tests/test_out_dir.h"

namespace {

using ocr_asian::NearestNeighborSegmentor;
using ocr_asian::NearestNeighborSettings;

// The static local runs its initialiser once per process, so the table files are written on the
// first call and each later call returns the same directory.
std::filesystem::path table_dir() {
  static const std::filesystem::path dir = [] {
    const auto d = test_support::test_out_dir("segmentation_test_out/segmentor_tables");
    power_table::write_power_table_files(d, power_table::make_inverse_table());
    return d;
  }();
  return dir;
}

// The first directory does not exist, so a file is found only if the search goes on to the second
// entry instead of stopping at the first miss.
ocr::SearchDirectories search_in(const std::filesystem::path& dir) {
  return {std::u16string(u"/nonexistent_search_dir"), dir.u16string()};
}

// Tests compare only the address of this table, to recognise the pointer that came through
// fake_prepro; its contents are not checked.
common::PreproFunctions g_table;
const common::PreproFunctions* fake_prepro() { return &g_table; }

class Segmentor : public testing::Test {
 protected:
  // The table source is set through a free function, so it outlives the fixture; without this
  // reset a test that installs fake_prepro would pass it on to the next one.
  void TearDown() override { ocr_asian::set_prepro_table_source(nullptr); }

  // Loads the generated table into the segmentor through a fresh manager.
  std::shared_ptr<common::RessourcesManager> load(NearestNeighborSegmentor& segmentor) {
    // Several tests drop the returned manager and still segment or clone, so they also rely on the
    // loaded function staying usable without the caller's handle.
    auto manager = segmentor.create_ressources_manager();
    const auto dirs = search_in(table_dir());
    segmentor.set_ressources(dirs.begin(), dirs.end(), *manager);
    return manager;
  }

  // Height comes first: both images have 30 rows and 50 columns. No test draws on them, so
  // segment() works on a page without ink.
  common::BasicImage page_{30, 50, common::kBilevelImage, 300, 300};
  common::BasicImage grey_{30, 50, common::kGreyImage, 300, 300};
};

TEST_F(Segmentor, DefaultsAndClassName) {
  NearestNeighborSegmentor segmentor;
  const NearestNeighborSettings& s = segmentor.settings();
  EXPECT_EQ(s.force_text_direction, 3u);
  EXPECT_EQ(s.max_nb_atoms_per_blob, 4u);
  EXPECT_EQ(s.max_blob_width_height_ratio, 2.5);
  EXPECT_TRUE(s.readColumnsFromRightToLeft);
  EXPECT_EQ(s.file_fast_invert_x_power_y, "fast_invert_x_power_y.bin");
  EXPECT_EQ(s.despeckle_max_pixels, 0u);
  EXPECT_TRUE(s.remove_horizontal_lines);
  EXPECT_TRUE(s.remove_vertical_lines);
  EXPECT_FALSE(s.print_lines_or_not || s.print_columns || s.print_words_or_not || s.print_blobs_or_not);
  EXPECT_EQ(s.debug_directory, std::filesystem::current_path());
  EXPECT_EQ(segmentor.fast_power_function(), nullptr);
  // Asked through the base type, the name must still be that of the derived class.
  const ocr_asian::TextSegmentor& base = segmentor;
  EXPECT_EQ(base.get_class_name(), "NearestNeighborSegmentor");
}

TEST_F(Segmentor, SettersReachTheSettings) {
  NearestNeighborSegmentor segmentor;
  // A relative directory is resolved against the current one, while an absolute directory, as
  // below, replaces it entirely.
  segmentor.set_debug_directory("dbg");
  EXPECT_EQ(segmentor.settings().debug_directory, std::filesystem::current_path() / "dbg");
  segmentor.set_debug_directory("/tmp/abs_dbg");
  EXPECT_EQ(segmentor.settings().debug_directory, "/tmp/abs_dbg");
  segmentor.set_text_direction(2);
  // The minimum distance comes before the maximum pixel count, and in the next call horizontal
  // comes before vertical; the unequal values would expose swapped arguments.
  segmentor.set_despeckle(7, 9);
  segmentor.set_lines_removal(false, true);
  EXPECT_EQ(segmentor.settings().force_text_direction, 2u);
  EXPECT_EQ(segmentor.settings().despeckle_min_distance, 7u);
  EXPECT_EQ(segmentor.settings().despeckle_max_pixels, 9u);
  EXPECT_FALSE(segmentor.settings().remove_horizontal_lines);
  EXPECT_TRUE(segmentor.settings().remove_vertical_lines);
}

TEST_F(Segmentor, SetRessourcesLoadsTheTableFromTheSearchDirectories) {
  ocr_asian::set_prepro_table_source(&fake_prepro);
  NearestNeighborSegmentor segmentor;
  auto manager = load(segmentor);
  ASSERT_NE(segmentor.fast_power_function(), nullptr);
  // The table holds inverses: 1 / 8 = 0.125, which is exact in binary, so plain equality is
  // enough.
  EXPECT_EQ((*segmentor.fast_power_function())(8.0), 0.125);
  EXPECT_EQ(segmentor.prepro_functions(), &g_table);
  // A second segmentor on the same manager shares the loaded function.
  NearestNeighborSegmentor other;
  // The name differs from the first segmentor's, yet the same pointer is expected below: the
  // manager hands out what it already holds instead of loading again.
  other.settings().file_fast_invert_x_power_y = "fast_invert_x_power_y.xml";
  const auto dirs = search_in(table_dir());
  other.set_ressources(dirs.begin(), dirs.end(), *manager);
  EXPECT_EQ(other.fast_power_function(), segmentor.fast_power_function());
}

TEST_F(Segmentor, ManagerOfAnotherClassIsRefused) {
  ocr_asian::set_prepro_table_source(&fake_prepro);
  NearestNeighborSegmentor segmentor;
  common::RessourcesManager plain;
  const ocr::SearchDirectories dirs;
  try {
    segmentor.set_ressources(dirs.begin(), dirs.end(), plain);
    FAIL();
  } catch (const char* message) {
    // This refusal is thrown as a const char*, the failed search in the next test as a
    // std::string. Handlers do not convert between the two, so callers must catch both types.
    EXPECT_STREQ(message, "can't cast ref to NearestNeighborRessourcesManager");
  }
  // The prepro table is in place although the call threw, so it does not depend on the manager's
  // type; the power function does.
  EXPECT_EQ(segmentor.prepro_functions(), &g_table);
  EXPECT_EQ(segmentor.fast_power_function(), nullptr);
}

TEST_F(Segmentor, FileMissingFromTheSearchPathPassesTheSearchMessage) {
  NearestNeighborSegmentor segmentor;
  segmentor.settings().file_fast_invert_x_power_y = "no_table_here.bin";
  auto manager = segmentor.create_ressources_manager();
  const auto dirs = search_in(table_dir());
  try {
    segmentor.set_ressources(dirs.begin(), dirs.end(), *manager);
    FAIL();
  } catch (const std::string& message) {
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(message.rfind("error while searching for file in search path \n", 0), 0u) << message;
  }
  EXPECT_EQ(segmentor.fast_power_function(), nullptr);
}

TEST_F(Segmentor, SegmentWithoutPowerFunctionThrowsABasicException) {
  NearestNeighborSegmentor segmentor;
  // With no file name set_ressources succeeds even without search directories and loads nothing;
  // the lack shows only when segment() is called.
  segmentor.settings().file_fast_invert_x_power_y.clear();
  auto manager = segmentor.create_ressources_manager();
  const ocr::SearchDirectories dirs;
  segmentor.set_ressources(dirs.begin(), dirs.end(), *manager);
  EXPECT_EQ(segmentor.fast_power_function(), nullptr);
  try {
    segmentor.segment(&grey_, page_, common::JAPANESE, nullptr, nullptr);
    FAIL();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -10004);
  }
}

TEST_F(Segmentor, SegmentResetsTheTextAndStoresThePageImages) {
  NearestNeighborSegmentor segmentor;
  load(segmentor);
  // A line is put in beforehand so that the is_none() check below proves a reset; on a fresh text
  // it would hold anyway.
  segmentor.segmented_text().add_line({});
  ocr_asian::SegmentedText* text = segmentor.segment(&grey_, page_, common::JAPANESE, nullptr, nullptr);
  // The result points at the segmentor's own text, so the caller must not delete it.
  ASSERT_EQ(text, &segmentor.segmented_text());
  EXPECT_TRUE(text->get_first_line().is_none());
  // The text keeps the addresses of the caller's images, which must therefore live as long as they
  // are read through it.
  EXPECT_EQ(text->get_binarized_image(), &page_);
  EXPECT_EQ(text->get_grey_image(), &grey_);
  EXPECT_EQ(text->get_text_direction(), segmentor.chosen_direction());
}

TEST_F(Segmentor, CloneCopiesSettingsAndSharesResources) {
  ocr_asian::set_prepro_table_source(&fake_prepro);
  NearestNeighborSegmentor segmentor;
  load(segmentor);
  // The settings change after loading, to values such as direction 1 instead of 3 and ratio 3.25
  // instead of 2.5, so a clone built with defaults would fail the comparison.
  NearestNeighborSettings& s = segmentor.settings();
  s.print_words_or_not = true;
  s.file_path_for_words = "words/w.dia";
  s.debug_directory = "/tmp/cloned";
  s.force_text_direction = 1;
  s.max_nb_atoms_per_blob = 6;
  s.max_blob_width_height_ratio = 3.25;
  s.readColumnsFromRightToLeft = false;
  s.print_binary_image_blobs_in_color = true;
  s.despeckle_min_distance = 2;
  s.despeckle_max_pixels = 5;
  s.remove_vertical_lines = false;
  // Gives the source a line, so that the clone's empty text shows that results are not copied
  // along with the settings.
  segmentor.segmented_text().add_line({});
  auto copy = std::dynamic_pointer_cast<NearestNeighborSegmentor>(segmentor.clone(true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->settings(), segmentor.settings());
  EXPECT_EQ(copy->fast_power_function(), segmentor.fast_power_function());
  EXPECT_EQ(copy->prepro_functions(), &g_table);
  EXPECT_TRUE(copy->segmented_text().lines().empty());
  // The clone segments without resources of its own.
  EXPECT_NO_THROW(copy->segment(nullptr, page_, common::KOREAN, nullptr, nullptr));
}

TEST_F(Segmentor, DebugFilesAreNamedAfterTheirPatterns) {
  NearestNeighborSegmentor segmentor;
  NearestNeighborSettings& s = segmentor.settings();
  s.debug_directory = "/dbg";
  // The three patterns cover a subdirectory of the debug directory, an absolute path that ignores
  // it, and a bare file name.
  s.file_path_for_lines = "para/lines.dia";
  s.file_path_for_columns = "/abs/cols.dia";
  s.file_path_for_words = "zone.dia";
  // Horizontal text takes the lines pattern and vertical text the columns pattern; for logs the
  // extension .dia becomes .txt.
  EXPECT_EQ(segmentor.paragraph_log_path(ocr_asian::kHorizontalText), "/dbg/para/lines.txt");
  EXPECT_EQ(segmentor.paragraph_log_path(ocr_asian::kVerticalText), "/abs/cols.txt");
  EXPECT_EQ(segmentor.orientation_log_path(ocr_asian::kHorizontalText),
            "/dbg/para/lines_text_orientation_score.txt");
  // The suffix goes between stem and extension: cols.dia with _after_merge gives
  // cols_after_merge.dia.
  EXPECT_EQ(segmentor.paragraph_diagram_path(ocr_asian::kVerticalText, "_after_merge"),
            "/abs/cols_after_merge.dia");
  EXPECT_EQ(segmentor.paragraph_diagram_path(ocr_asian::kHorizontalText, "_before"), "/dbg/para/lines_before.dia");
  // Box lists right, bottom, left, top, but the file name prints the left top corner first: {30,
  // 40, 10, 20} becomes (10,20) ; (30,40).
  const Box zone{30, 40, 10, 20};
  EXPECT_EQ(segmentor.zone_log_path(3, zone), "/dbg/zone3_[(10,20) ; (30,40)[.txt");
  EXPECT_EQ(segmentor.zone_diagram_path(3, zone), "/dbg/zone3_[(10,20) ; (30,40)[.dia");
  // The image names are fixed and use no pattern from the settings, only the debug directory and,
  // except for the colour image, the number passed in.
  EXPECT_EQ(segmentor.original_image_path(2), "/dbg/original_image_2.tiff");
  EXPECT_EQ(segmentor.original_image_without_despeckle_path(2), "/dbg/original_image_2_withoutDespeckle.tiff");
  EXPECT_EQ(segmentor.transformed_image_path(0), "/dbg/transformed_image_0.tiff");
  EXPECT_EQ(segmentor.blobs_in_color_path(), "/dbg/binary_image_blobs_in_color.ppm");
}

}  // namespace
