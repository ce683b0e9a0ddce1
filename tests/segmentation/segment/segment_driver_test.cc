// The segmentation driver: the forced and automatic directions, the stage
// timings, the chain of lines, the lattice the lines lead to, and the debug
// files, which appear only when asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/meta_data.h"
#include "foundation/image/image_algorithms.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"
#include "tests/test_out_dir.h"

namespace {

namespace fs = std::filesystem;
using ocr_asian::kHorizontalText;
using ocr_asian::kVerticalText;
using test_support::PageLayout;

// Renders two lines of text at 150 dpi. With vertical set they become two columns, and line_boxes
// keeps the order of the text, so box 0 is the right column. The font is not checked here, so
// callers rely on the skip in SetUp.
test_support::RenderedPage chinese_page(bool vertical) {
  PageLayout layout;
  layout.vertical = vertical;
  layout.dpi = 150;
  return test_support::render_page({{U"中华人民共和国是工人阶级领导的国家", test_support::cjk_font()},
                                    {U"社会主义制度是中华人民共和国的根本制度", test_support::cjk_font()}},
                                   layout);
}

// Keeps the order in which the timers are stored, so a comparison with a vector also fixes the
// order of the stages.
std::vector<std::string> timer_names(const ocr::MetaData& meta) {
  std::vector<std::string> names;
  for (const auto& t : meta) names.push_back(t.name);
  return names;
}

// Paths are relative to dir, so a file in a subfolder is listed as "logs/lines.txt". Folders
// themselves are left out, and an empty result means that no file was written. The directory must
// exist, or the iterator throws.
std::set<std::string> files_below(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) out.insert(fs::relative(entry.path(), dir).string());
  }
  return out;
}

// Each test gets its own segmentor and an emptied debug directory: settings changed by one test do
// not reach the next, and a file found afterwards was written by the test that looks for it.
class SegmentDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp and keeps the test body from running, so no test meets the null
    // segmentor_.
    if (!test_support::font_available(test_support::cjk_font())) GTEST_SKIP() << "no CJK font";
    segmentor_ = segment_test::make_segmentor();
    debug_dir_ = test_support::test_out_dir("segmentation_segment_out");
    // Files left by an earlier test or run would satisfy the checks for presence and break those
    // for absence.
    fs::remove_all(debug_dir_);
    fs::create_directories(debug_dir_);
    segmentor_->set_debug_directory(debug_dir_);
  }

  std::unique_ptr<ocr_asian::NearestNeighborSegmentor> segmentor_;
  fs::path debug_dir_;
};

TEST_F(SegmentDriver, ForcedAndAutomaticDirections) {
  const auto horizontal = chinese_page(false);
  const auto vertical = chinese_page(true);
  struct Case {
    uint32_t force;
    const test_support::RenderedPage* page;
    uint32_t expected;
  };
  // Value 3 is the one tried on both pages, and the result must follow the page. The direction
  // stays set on the shared segmentor, so each case sets its own.
  for (const Case& c : {Case{0, &vertical, kVerticalText}, Case{1, &vertical, kVerticalText},
                        Case{7, &vertical, kVerticalText}, Case{2, &horizontal, kHorizontalText},
                        Case{3, &horizontal, kHorizontalText}, Case{3, &vertical, kVerticalText}}) {
    SCOPED_TRACE("force " + std::to_string(c.force) + ", expected " + std::to_string(c.expected));
    segmentor_->set_text_direction(c.force);
    // Fresh for each case: timers left from the case before would lengthen the list compared
    // below.
    ocr::MetaData meta;
    auto* text = segmentor_->segment(&c.page->grey, c.page->binarized, common::SCHINESE, nullptr, &meta);
    EXPECT_EQ(text->get_text_direction(), c.expected);
    EXPECT_EQ(segmentor_->chosen_direction(), c.expected);
    EXPECT_EQ(segment_test::read_lines(*text).size(), 2u);
    // The atoms are extracted once, also when both readings are tried.
    EXPECT_EQ(timer_names(meta),
              (std::vector<std::string>{"segmentation_creation_of_atoms", "segmentation_in_word_and_blobs"}));
    // The text points at the caller's own images and holds no copies, so a page must outlive the
    // text read from it.
    EXPECT_EQ(text->get_binarized_image(), &c.page->binarized);
    EXPECT_EQ(text->get_grey_image(), &c.page->grey);
  }
  // Nothing was asked for, so nothing was written.
  EXPECT_TRUE(files_below(debug_dir_).empty());
}

TEST_F(SegmentDriver, ColumnsComeRightToLeftUnlessAskedOtherwise) {
  const auto page = chinese_page(true);  // its first line is the right column
  for (const bool right_to_left : {true, false}) {
    SCOPED_TRACE(right_to_left ? "right to left" : "left to right");
    segmentor_->settings().readColumnsFromRightToLeft = right_to_left;
    // The direction is forced in both passes, so that only the order of the columns differs
    // between them.
    segmentor_->set_text_direction(1);
    const auto lines =
        segment_test::read_lines(*segmentor_->segment(&page.grey, page.binarized, common::JAPANESE, nullptr, nullptr));
    ASSERT_EQ(lines.size(), 2u);
    const Box& right = page.line_boxes[0];
    EXPECT_GE(lines[right_to_left ? 0 : 1].box.x_min, right.x_min - 2);
    EXPECT_LT(lines[right_to_left ? 1 : 0].box.x_max, right.x_min);
  }
}

TEST_F(SegmentDriver, ABlankPageGivesNoLineAndTheHorizontalReading) {
  common::BasicImage page(400, 300, common::kBilevelImage, 300, 300);
  ocr::MetaData meta;
  // The grey image may be null. Both stages are timed even though there is no ink to work on.
  auto* text = segmentor_->segment(nullptr, page, common::SCHINESE, nullptr, &meta);
  EXPECT_TRUE(text->get_first_line().is_none());
  EXPECT_EQ(text->get_text_direction(), kHorizontalText);
  EXPECT_EQ(timer_names(meta).size(), 2u);
  // Without metadata the timings are simply not kept.
  EXPECT_NO_THROW(segmentor_->segment(nullptr, page, common::SCHINESE, nullptr, nullptr));
}

TEST_F(SegmentDriver, EveryLineLeadsToALatticeOfLiveAtoms) {
  const auto page = chinese_page(false);
  // The static_cast is unchecked: it holds only while segment returns a BasicSegmentedText, whose
  // lines and atoms are read directly below.
  const auto& text = static_cast<const ocr_asian::BasicSegmentedText&>(
      *segmentor_->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, nullptr));
  // Declared outside the loops, so an atom shared by words of different lines is caught too.
  std::set<int32_t> seen_atoms;
  ASSERT_FALSE(text.lines().empty());
  for (ocr_asian::LineId l = text.get_first_line(); !l.is_none(); l = text.get_next_line(l)) {
    ASSERT_NE(text.get_line_image(l), nullptr);
    // A zone read in one way only gives its line the full weight. With a cut value of 0.25 the
    // zone's own line would get 0.75.
    EXPECT_DOUBLE_EQ(text.line(l).probability, 1.0);
    for (ocr_asian::WordId w = text.get_first_word(l); !w.is_none(); w = text.get_next_word(w)) {
      // The single-atom candidates along next_blob read the word's atoms in
      // line order; each one is live and inked.
      double last_x = -1.0;
      Box united{};
      bool first = true;
      for (ocr_asian::BlobId b = text.get_first_blob(w); !b.is_none(); b = text.get_next_blob(b)) {
        ASSERT_EQ(text.get_nb_atoms_of_blob(b), 1);
        const ocr_asian::AtomId a = text.get_atom_of_blob(b, 0);
        ASSERT_TRUE(text.atoms().is_live(a.get()));
        EXPECT_TRUE(seen_atoms.insert(a.get()).second) << "an atom in two words";
        const Box& box = text.get_atom_box(a);
        // Equal left edges are allowed, as parts of one character may stand one above the other.
        // The start of -1 lets an atom at x = 0 pass.
        EXPECT_GE(box.x_min, last_x);
        last_x = box.x_min;
        EXPECT_GT(text.get_blob_nb_pixels(b), 0u);
        EXPECT_EQ(static_cast<int32_t>(text.get_blob_nb_pixels(b)),
                  common::count_black_pixels(*text.get_blob_image(b)));
        // The first box replaces the placeholder, whose zeros would otherwise win both minima and
        // stretch the union to the page's corner.
        if (first) united = box;
        // Box takes its maxima first: {30,40,10,20} and {58,40,38,20} unite to {58,40,10,20}.
        united = Box{std::max(united.x_max, box.x_max), std::max(united.y_max, box.y_max),
                     std::min(united.x_min, box.x_min), std::min(united.y_min, box.y_min)};
        first = false;
      }
      EXPECT_EQ(united, text.get_word_box(w));
    }
  }
}

TEST_F(SegmentDriver, ParagraphDebugFilesOfAForcedHorizontalRun) {
  segmentor_->settings().print_lines_or_not = true;
  // The path serves as a pattern: the stage is added before the extension, and the log takes .txt
  // instead. SetUp does not create "logs", so the run has to.
  segmentor_->settings().file_path_for_lines = "logs/lines.dia";
  segmentor_->set_text_direction(2);
  const auto page = chinese_page(false);
  segmentor_->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, nullptr);
  const auto files = files_below(debug_dir_);
  for (const char* name : {"logs/lines.txt", "logs/lines_before.dia", "logs/lines_after_cut.dia",
                           "logs/lines_after_merge.dia"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  // This file belongs to the automatic choice of direction, which a forced run does not make.
  EXPECT_EQ(files.count("logs/lines_after_cut_auto_detect.dia"), 0u);
}

TEST_F(SegmentDriver, AutomaticModeWithOnlyTheColumnsDebugged) {
  // The direction is left at its default, which tries both readings. Asking for the columns also
  // brings the later stages of the lines, but neither their log nor their "before" file.
  segmentor_->settings().print_columns = true;
  segmentor_->settings().file_path_for_lines = "lines.dia";
  segmentor_->settings().file_path_for_columns = "columns.dia";
  const auto page = chinese_page(false);
  segmentor_->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, nullptr);
  const auto files = files_below(debug_dir_);
  for (const char* name : {"columns.txt", "columns_before.dia", "lines_after_cut_auto_detect.dia",
                           "columns_after_cut_auto_detect.dia", "lines_after_cut.dia", "lines_after_merge.dia"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  EXPECT_EQ(files.count("lines.txt"), 0u);
  EXPECT_EQ(files.count("lines_before.dia"), 0u);
}

TEST_F(SegmentDriver, ZoneDebugFiles) {
  segmentor_->settings().print_words_or_not = true;
  segmentor_->settings().file_path_for_words = "words.dia";
  segmentor_->settings().print_transformed_image = true;
  segmentor_->set_text_direction(2);
  const auto page = chinese_page(false);
  segmentor_->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, nullptr);
  const auto files = files_below(debug_dir_);
  for (const char* name : {"original_image_0.tiff", "original_image_0_withoutDespeckle.tiff",
                           "transformed_image_0.tiff", "transformed_image_1.tiff"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  // Counts names that start with "words" and end in ".txt", leaving the part between them open.
  // Searching backwards from position 0 can match only a prefix, and the size test comes before
  // the subtraction, which would wrap round on a shorter name.
  const auto logs = std::count_if(files.begin(), files.end(), [](const std::string& f) {
    return f.rfind("words", 0) == 0 && f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0;
  });
  EXPECT_EQ(logs, 2) << "one line-level log per zone";
}

}  // namespace
