// The general engine adapter over the real libkov15.so: resources, its own
// instance and its clones', reading rendered Latin text, single characters,
// character sets, and the library's error reports.
#include "adapters/kov/kov_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/result/basic_ocr_result.h"
#include "foundation/image/boxed_image.h"
#include "foundation/text/utf8.h"
#include "tests/foundation/resources/temp_dir.h"
#include "tests/support/page_renderer.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

namespace kov = common::kov;

// Drives the engine adapter end to end: text is rendered to an image, a freshly loaded engine
// reads it, and the result tree is flattened to a string for comparison. Engines are loaded anew
// in each test, since reads, character sets and debug settings change their state. The last two
// tests need neither font nor engine and call the adapter's error callback and row supplier
// directly.
std::vector<std::u16string> data_directories() { return {common::decode_utf8(ASIAN_TEST_DATA_DIR)}; }

std::shared_ptr<ocr::OCREngineFromKOV> loaded_engine(bool english = true) {
  auto engine = std::make_shared<ocr::OCREngineFromKOV>();
  // Set before the resources are loaded, so that loading already sees the choice.
  engine->load_english_decision = english;
  static_cast<ocr::OCREngine&>(*engine).init_ressources(data_directories());
  return engine;
}

// Makes a page low enough for one line: 0.8 inches less two margins of 0.2 leaves 0.4, and 16
// points take 16 / 72, about 0.22. Single characters pass a width of 0.8, which leaves 0.4 inches
// across as well.
test_support::RenderedPage render(const std::u32string& text, double width_inches = 4.0) {
  test_support::PageLayout layout;
  layout.width_inches = width_inches;
  layout.height_inches = 0.8;
  layout.margin_inches = 0.2;
  layout.point_size = 16;
  return test_support::render_page({{text, test_support::latin_font()}}, layout);
}

// Walks zones, lines, words and blobs of the first page, where a negative index ends each level.
// Words are joined by one space even across lines and zones, so the string shows reading order but
// not line breaks.
std::u16string page_text(const ocr::OCRResult& r) {
  std::u16string text;
  for (int32_t z = r.get_first_text_zone(r.get_first_page()); z >= 0; z = r.get_next_text_zone(z)) {
    for (int32_t l = r.get_first_line(z); l >= 0; l = r.get_next_line(l)) {
      for (int32_t w = r.get_first_word(l); w >= 0; w = r.get_next_word(w)) {
        if (!text.empty()) text += u' ';
        for (int32_t b = r.get_first_blob(w); b >= 0; b = r.get_next_blob(b)) text += r.get_blob_value(b);
      }
    }
  }
  return text;
}

class KovEngine : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so without the font no test of this
    // fixture loads an engine.
    if (!test_support::font_available(test_support::latin_font())) GTEST_SKIP() << "no Latin font";
  }
};

TEST_F(KovEngine, LoadsItsResourcesAndOwnsAnInstance) {
  const auto engine = loaded_engine();
  ASSERT_NE(engine->kov_ressources(), nullptr);
  EXPECT_NE(engine->kov_handle(), nullptr);
  EXPECT_TRUE(engine->owns_kov_handle());
  EXPECT_EQ(engine->variant_table().size(), 7u);
  EXPECT_EQ(engine->variant_table().at(u'0').size(), 4u);
  EXPECT_EQ(engine->variant_table().at(u'\'').size(), 4u);
  EXPECT_EQ(engine->get_nb_languages(), 1);
  // Index 3 lies past the single language reported above, and the answer is still English.
  EXPECT_EQ(static_cast<const ocr::OCREngine&>(*engine).get_nth_language(3), common::ENGLISH);
  EXPECT_EQ(engine->get_class_name(), "OCREngineFromKOV");
  // The library's Latin set, with the space.
  const CharacterSet set = engine->get_default_character_set();
  EXPECT_FALSE(set.all_characters());
  EXPECT_TRUE(set.test({u'A', 0}));
  EXPECT_TRUE(set.test({u' ', 0}));
  // 0x4E00 is a Chinese ideograph, so it must lie outside a Latin set.
  EXPECT_FALSE(set.test({0x4E00, 0}));
}

TEST_F(KovEngine, WithoutAutoInitNothingIsLoadedAndTheCharacterSetIsWhole) {
  ocr::OCREngineFromKOV engine;
  // Has to come before init_ressources, which otherwise loads the Latin resources and creates an
  // instance.
  engine.set_auto_init_latin_resources(false);
  static_cast<ocr::OCREngine&>(engine).init_ressources(data_directories());
  EXPECT_EQ(engine.kov_ressources(), nullptr);
  EXPECT_EQ(engine.kov_handle(), nullptr);
  EXPECT_TRUE(engine.get_default_character_set().all_characters());
  // With no instance to pass the limit to, the call only has to return without throwing.
  engine.set_character_set(CharacterSet(u"abc", false));
}

TEST_F(KovEngine, ReadsALineInEveryPixelType) {
  const auto engine = loaded_engine();
  const auto page = render(U"Quick brown fox");
  const common::BasicImage colour = [&] {
    common::BasicImage c(page.grey.get_height(), page.grey.get_width(), 3, 300, 300);
    for (int32_t y = 0; y < c.get_height(); ++y) {
      for (int32_t x = 0; x < c.get_width(); ++x) {
        // The grey value goes into all three channels, so the colour image shows the same page and
        // must give the same text.
        for (int k = 0; k < 3; ++k) c.get_row(y)[3 * x + k] = page.grey.get_row(y)[x];
      }
    }
    return c;
  }();
  common::BasicImage wide_pixels(page.grey.get_height(), page.grey.get_width(), 4, 300, 300);
  for (int32_t y = 0; y < wide_pixels.get_height(); ++y) {
    for (int32_t x = 0; x < wide_pixels.get_width(); ++x) {
      for (int k = 0; k < 4; ++k) wide_pixels.get_row(y)[4 * x + k] = page.grey.get_row(y)[x];
    }
  }
  const common::BoxedImage boxed(page.grey, Box{static_cast<double>(page.grey.get_width()),
                                                static_cast<double>(page.grey.get_height()), 0, 0});
  // The casts give the list one element type, since the boxed image and the basic ones are
  // different classes.
  for (const common::Image* image : {static_cast<const common::Image*>(&page.binarized),
                                     static_cast<const common::Image*>(&page.grey),
                                     static_cast<const common::Image*>(&colour),
                                     static_cast<const common::Image*>(&wide_pixels),
                                     static_cast<const common::Image*>(&boxed)}) {
    // Names the image type in a failure message, as the loop runs the same checks for all five
    // images.
    SCOPED_TRACE(image->get_type());
    const auto result = engine->read(*image, nullptr, nullptr);
    ASSERT_NE(dynamic_cast<ocr::BasicOCRResult*>(result.get()), nullptr);
    EXPECT_EQ(page_text(*result), u"Quick brown fox");
  }
}

// Counts this process's threads: Linux keeps one entry per thread under /proc/self/task.
size_t thread_count() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// A parallel step of the recogniser would leave its team of threads behind,
// spinning between steps: a read keeps to the caller's thread.
TEST_F(KovEngine, ReadsOnTheCallersThreadAlone) {
  const auto engine = loaded_engine();
  const auto page = render(U"Quick brown fox");
  // Counted after loading and rendering, so threads started by those steps do not count against
  // the read.
  const size_t before = thread_count();
  const auto result = engine->read(page.grey, nullptr, nullptr);
  EXPECT_EQ(page_text(*result), u"Quick brown fox");
  // Counted while the engine is still alive, so a worker left waiting after the read would show.
  EXPECT_EQ(thread_count(), before);
}

TEST_F(KovEngine, ReadsInkThatTouchesTheImageEdges) {
  // Cut to the ink, as the decision hands a Latin run over.
  const auto page = render(U"400-123-4567");
  const common::BasicImage& grey = page.grey;
  // The bounds start inside out, so the first dark pixel sets all four. If no pixel is below 128,
  // x1 stays at -1 and the assertion after the scan stops the test before an image of impossible
  // size is made.
  int32_t x0 = grey.get_width(), y0 = grey.get_height(), x1 = -1, y1 = -1;
  for (int32_t y = 0; y < grey.get_height(); ++y) {
    for (int32_t x = 0; x < grey.get_width(); ++x) {
      if (grey.get_row(y)[x] >= 128) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  ASSERT_GE(x1, x0);
  // Both bounds are inclusive, hence the added one: ink in columns 10 to 12 gives 12 - 10 + 1 = 3
  // columns. The height comes first in the constructor.
  common::BasicImage cut(y1 - y0 + 1, x1 - x0 + 1, grey.get_type(), 300, 300);
  for (int32_t y = 0; y < cut.get_height(); ++y) {
    std::copy_n(grey.get_row(y0 + y) + x0, cut.get_width(), cut.get_row(y));
  }
  const auto result = loaded_engine()->read(cut, nullptr, nullptr);
  EXPECT_EQ(page_text(*result), u"400-123-4567");
  // The text has no spaces, so the first word is expected to hold all its characters and following
  // its blobs covers the line.
  const int32_t first = result->get_first_blob(result->get_first_word(result->get_first_line(
      result->get_first_text_zone(result->get_first_page()))));
  for (int32_t b = first; b >= 0; b = result->get_next_blob(b)) {
    // Boxes are given in the coordinates of the image passed in, so even a character touching the
    // border may not reach outside the cut.
    const Box box = result->get_blob_box(b);
    EXPECT_GE(box.x_min, 0);
    EXPECT_GE(box.y_min, 0);
    EXPECT_LE(box.x_max, cut.get_width());
    EXPECT_LE(box.y_max, cut.get_height());
  }
}

TEST_F(KovEngine, ClonesOfAnOwnedInstanceGetTheirOwn) {
  const auto engine = loaded_engine();
  // Both fields are moved off their defaults, so a clone that copied them would be told apart from
  // one that starts afresh.
  engine->current_char_index = 5;
  engine->debug_log_dir = u"elsewhere";
  const auto copy = std::dynamic_pointer_cast<ocr::OCREngineFromKOV>(engine->clone(false));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->kov_handle(), nullptr);
  // The handles differ while the resources below are the same object: a clone shares the loaded
  // tables and has an instance of its own to destroy.
  EXPECT_NE(copy->kov_handle(), engine->kov_handle());
  EXPECT_TRUE(copy->owns_kov_handle());
  EXPECT_EQ(copy->kov_ressources(), engine->kov_ressources());
  EXPECT_EQ(copy->current_char_index, 0);
  EXPECT_EQ(copy->debug_log_dir, u"classification_from_kov");
  // Unlike the index and the debug directory, this setting is carried over to the clone.
  EXPECT_EQ(copy->load_english_decision, true);
  const auto page = render(U"Copy works");
  EXPECT_EQ(page_text(*copy->read(page.grey, nullptr, nullptr)), u"Copy works");
  const auto single = engine->clone_single_char(false);
  EXPECT_NE(dynamic_cast<ocr::OCREngineFromKOV*>(single.get()), nullptr);
}

TEST_F(KovEngine, RecognisesASingleCharacterAndRefusesAListToTry) {
  const auto engine = loaded_engine();
  const auto page = render(U"W", 0.8);
  const ocr::SingleBlobResult* answer = engine->recognise(page.grey, nullptr, nullptr, false, nullptr, nullptr);
  ASSERT_NE(answer, nullptr);
  ASSERT_GE(answer->get_first_alternative(), 0);
  EXPECT_EQ(answer->get_alternative_value(answer->get_first_alternative()), u"W");
  // One recognition moves the index from 0 to 1; the debug dumps use it to name their directory.
  EXPECT_EQ(engine->current_char_index, 1);
  const std::vector<int> list = {65};
  try {
    // The refusal is thrown as a plain C string, so the handler must catch const char*; a
    // std::exception handler would miss it.
    engine->recognise(page.grey, nullptr, nullptr, false, &list, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Class OCREngineFromKOV can not use a list of chars to try.");
  }
  // The refused call leaves the index at 1, so the blank image below moves it to 2.
  EXPECT_EQ(engine->current_char_index, 1);
  // A blank image: no candidates, the index still moves.
  common::BasicImage blank(40, 40, 2, 300, 300);
  blank.fill_white();
  const auto* none = engine->recognise_single_char(blank, nullptr, nullptr, false);
  // No candidate is told by a negative first index, not by a null result.
  EXPECT_LT(none->get_first_alternative(), 0);
  EXPECT_EQ(engine->current_char_index, 2);
}

TEST_F(KovEngine, SameProbabilityEquivalentsJoinTheCandidates) {
  const auto dir = test_support::test_out_dir("adapters_kov_same_proba");
  // Declares two equivalents of an upright W: an upright w and an M whose second member, 1, marks
  // it as rotated. The first may join in both runs, the second only where rotated answers are
  // allowed.
  const std::vector<ocr::SameProbaEntry> entries = {{{u'W', 0}, {{u'w', 0}, {u'M', 1}}}};
  dictionary_writer::save(dir / "same.bin", dictionary_writer::same_proba_bytes(entries, 1, dictionary_writer::Form::kBinary));
  const auto page = render(U"W", 0.8);
  const auto candidates = [&](bool allow_rotated) {
    auto engine = std::make_shared<ocr::OCREngineFromKOV>();
    // The file is given by name alone and looked up in the directories passed to init_ressources,
    // so both the name and the extra directory must be set before that call.
    engine->same_proba_file = u"same.bin";
    std::vector<std::u16string> dirs = data_directories();
    dirs.push_back(common::decode_utf8(dir.string()));
    static_cast<ocr::OCREngine&>(*engine).init_ressources(dirs);
    const ocr::SingleBlobResult* r = engine->recognise(page.grey, nullptr, nullptr, allow_rotated, nullptr, nullptr);
    std::vector<std::pair<std::u16string, bool>> out;
    for (int32_t a = r->get_first_alternative(); a >= 0; a = r->get_next_alternative(a)) {
      // The answer is a bare pointer and the engine ends with this lambda, so values and flags are
      // copied out first.
      out.emplace_back(r->get_alternative_value(a), r->is_alternative_rotated(a));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  using Candidates = std::vector<std::pair<std::u16string, bool>>;
  const Candidates upright = candidates(false);
  EXPECT_NE(std::find(upright.begin(), upright.end(), std::make_pair(std::u16string(u"w"), false)), upright.end());
  EXPECT_EQ(std::find(upright.begin(), upright.end(), std::make_pair(std::u16string(u"M"), true)), upright.end());
  const Candidates rotated = candidates(true);
  EXPECT_NE(std::find(rotated.begin(), rotated.end(), std::make_pair(std::u16string(u"M"), true)), rotated.end());
  // Adding equivalents must not list the recognised character a second time.
  EXPECT_EQ(std::count(rotated.begin(), rotated.end(), std::make_pair(std::u16string(u"W"), false)), 1);
}

TEST_F(KovEngine, TheCharacterLimitReachesTheLibrary) {
  const auto engine = loaded_engine(false);
  // Set after loading, because the limit is passed on to an instance that must already exist.
  engine->set_character_set(CharacterSet(u"0123456789", false));
  const auto page = render(U"2024");
  EXPECT_EQ(page_text(*engine->read(page.grey, nullptr, nullptr)), u"2024");
}

TEST_F(KovEngine, PagesTooWideForSixteenBitsAreRefused) {
  const auto engine = loaded_engine();
  // Two rows of 70000 pixels: the width exceeds 65535, the largest 16-bit value, while the image
  // stays small in memory.
  common::BasicImage wide(2, 70000, 2, 300, 300);
  try {
    engine->read(wide, nullptr, nullptr);
    // Reached only if the read returns, and then fails the test. This refusal arrives as a
    // std::string, unlike the C string thrown for a list of characters.
    ADD_FAILURE() << "accepted";
  } catch (const std::string& text) {
    EXPECT_NE(text.find("too wide"), std::string::npos) << text;
  }
}

TEST_F(KovEngine, DebugDumpsGoToTheCharacterDirectory) {
  const auto engine = loaded_engine();
  const auto dir = test_support::test_out_dir("adapters_kov_engine");
  engine->debug_log_dir = common::decode_utf8(dir.string());
  engine->print_debug_log = true;
  // The index names the subdirectory, so the dumps are expected under 3, which the test does not
  // create itself.
  engine->current_char_index = 3;
  const auto page = render(U"Dump");
  engine->read(page.binarized, nullptr, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "3" / "image.tiff"));
  EXPECT_TRUE(std::filesystem::exists(dir / "3" / "result.dot"));
}

TEST_F(KovEngine, NoDebugDumpsWithoutADirectory) {
  const auto engine = loaded_engine();
  const resources_test::TempDir dir;
  // The directory is emptied while printing stays on, so the empty path alone has to hold the
  // dumps back.
  engine->debug_log_dir.clear();
  engine->print_debug_log = true;
  engine->current_char_index = 0;
  const auto page = render(U"Dump");
  {
    // The read runs in dir, where an empty debug directory would put the dumps.
    const resources_test::CurrentDirectory in_dir(dir.path());
    engine->read(page.binarized, nullptr, nullptr);
  }
  // The directory object was declared outside the inner block, so it still exists here and can be
  // listed.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The callback's context is a string it overwrites with the report's text, and it returns 0 in
// each case. With owner 6144 known codes get a fixed text and 300 gets an empty one; owner 12 gets
// its three numbers spelled out.
TEST(KovErrorCallback, TextsOfTheReports) {
  struct Case {
    int32_t owner, severity, code;
    std::string text;
  };
  const Case cases[] = {
      {6144, 1, 288, "error in kov: File opening problem\n"},
      {6144, 1, 256, " error in kov: Memory allocation problem"},
      {6144, 1, 293, "error in kov: File tell problem\n"},
      {6144, 1, 300, ""},
      {12, 3, 7, "error in kov  owner =12 severity =3 code =7"},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a report replaces the old text, even when the new text is
    // empty.
    std::string text = "previous";
    EXPECT_EQ(ocr::internal::kov_error_callback(&text, c.owner, c.severity, c.code), 0);
    EXPECT_EQ(text, c.text);
  }
}

// Two rows of three bytes lie four bytes apart, so each 9 is padding that must not reach the
// buffer. The middle argument steers the source: 0 goes back to the first row, 1 moves to the
// next. Row 1 therefore starts at offset 4 with the value 4, one more step gives -1, and 0 starts
// over.
TEST(KovRowSource, RowsAreTakenAtTheImagesBytesPerRow) {
  const uint8_t pixels[] = {1, 2, 3, 9, 4, 5, 6, 9};
  ocr::internal::KovRowSource rows{2, 3, 1, 0, pixels, 4};
  unsigned char buffer[3] = {};
  EXPECT_EQ(ocr::internal::supply_image_row(&rows, 0, buffer), 0);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(ocr::internal::supply_image_row(&rows, 1, buffer), 0);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(ocr::internal::supply_image_row(&rows, 1, buffer), -1);
  EXPECT_EQ(ocr::internal::supply_image_row(&rows, 0, buffer), 0);
  EXPECT_EQ(buffer[0], 1);
}

}  // namespace
