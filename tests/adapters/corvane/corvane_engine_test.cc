// The outside engine reading whole pages through the real library: rendered
// rows and columns (the direction found once and kept), the white margin,
// grey pages, timings, clones, a shared manager, the empty answer and the
// refused manager; and the seeded early-stop builder with this engine as its
// seed on a rendered page.
#include "adapters/corvane/corvane_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapters/corvane/corvane_recognizer.h"
#include "asian_ocr.h"
#include "tools/resource_writer/resource_writer.h"
#include "decision/single_char/seeded_builder.h"
#include "foundation/image/boxed_image.h"
#include "foundation/text/utf8.h"
#include "tests/adapters/corvane/corvane_fixtures.h"
#include "tests/adapters/corvane/fake_library.h"

namespace {

using corvane_test::agreeing;
using corvane_test::line_texts;
using corvane_test::utf16;

// Tests on this fixture render pages and recognise them with a dictionary trained from installed
// fonts, so a machine lacking either is skipped, not failed. A skip inside SetUp keeps the test
// body from running.
class CorvanePages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The font is checked first because dictionary_dir() builds the dictionary on its first call;
    // later tests in the process get the stored path.
    if (!test_support::font_available(test_support::cjk_font())) GTEST_SKIP() << "no CJK font";
    if (!corvane_test::dictionary_dir()) GTEST_SKIP() << "the training fonts are not installed";
  }
};

void expect_page_read(const std::vector<std::u16string>& read) {
  const auto& texts = corvane_test::page_texts();
  // A fatal assertion here leaves only this helper, not the test that called it; it guards the
  // read[k] accesses below.
  ASSERT_EQ(read.size(), texts.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::u16string expected = utf16(texts[k]);
    EXPECT_EQ(read[k].size(), expected.size()) << k;
    // The bound is nine tenths in whole numbers. The page texts have 9 and 7 characters: 8 * 10 =
    // 80 is below 81 and 6 * 10 = 60 is below 63, so at these lengths every character must agree.
    // A text of 10 or more would tolerate a miss.
    EXPECT_GE(agreeing(read[k], expected) * 10, expected.size() * 9) << common::encode_utf8(read[k]);
  }
}

TEST_F(CorvanePages, RowsAreReadAndTheDirectionIsFoundOnce) {
  const auto engine = corvane_test::loaded_engine();
  // A freshly loaded engine reports 3; the first read replaces it with the direction it found, 2
  // for these rows.
  EXPECT_EQ(engine->text_direction(), 3u);
  const test_support::RenderedPage page = corvane_test::rendered_page(false);
  ocr::MetaData timings;
  const auto result = engine->read(page.binarized, nullptr, &timings);
  expect_page_read(line_texts(*result));
  EXPECT_EQ(engine->text_direction(), 2u);
  // The size is asserted fatally because the next checks index both entries.
  ASSERT_EQ(timings.size(), 2u) << "the direction search adds no timing";
  EXPECT_EQ(timings[0].name, "binarization");
  EXPECT_EQ(timings[1].name, "total_read_time");
  // The reference cast also tests the result's class: any other type would throw std::bad_cast.
  const auto& r = dynamic_cast<const ocr::OCRResultFromCorvane&>(*result);
  EXPECT_EQ(r.language, common::JAPANESE);
  EXPECT_EQ(r.text_direction, 2);
  // Every character lies in its rendered line.
  const int32_t zone = r.get_first_text_zone(0);
  size_t k = 0;
  // k advances with the line chain, so the engine's reading order must match the order in which
  // the lines were rendered. Each edge may differ by at most 2 pixels.
  for (int32_t line = r.get_first_line(zone); line >= 0; line = r.get_next_line(line), ++k) {
    const Box expected = page.line_boxes[k];
    const Box got = r.get_line_box(line);
    EXPECT_NEAR(got.x_min, expected.x_min, 2);
    EXPECT_NEAR(got.y_min, expected.y_min, 2);
    EXPECT_NEAR(got.x_max, expected.x_max, 2);
    EXPECT_NEAR(got.y_max, expected.y_max, 2);
  }
  // A clone keeps the direction found and makes its own library engine.
  const auto clone = std::dynamic_pointer_cast<ocr::OCREngineFromCorvane>(engine->clone(false));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->text_direction(), 2u);
  // The handle belongs to one engine while the dictionary is shared, which lets the clone read
  // below without a load_ressources call of its own.
  EXPECT_NE(clone->engine_handle(), engine->engine_handle());
  EXPECT_EQ(clone->dictionary(), engine->dictionary());
  expect_page_read(line_texts(*clone->read(page.binarized, nullptr, nullptr)));
}

TEST_F(CorvanePages, ColumnsAreReadRightToLeft) {
  const auto engine = corvane_test::loaded_engine();
  const test_support::RenderedPage page = corvane_test::rendered_page(true);
  const auto result = engine->read(page.binarized, nullptr, nullptr);
  EXPECT_EQ(engine->text_direction(), 1u);
  // The texts are compared in reading order. Columns returned the other way round would already
  // fail on length, 9 characters against 7.
  expect_page_read(line_texts(*result));
}

TEST_F(CorvanePages, TheWhiteMarginLeavesBoxesInTheCallersCoordinates) {
  const test_support::RenderedPage page = corvane_test::rendered_page(false);
  const auto plain = corvane_test::loaded_engine();
  // Both engines get the same fixed direction, so neither searches for one and the margin is the
  // only setting that differs.
  plain->set_text_direction(2);
  const auto framed = corvane_test::loaded_engine();
  framed->set_text_direction(2);
  framed->white_surrounding = 5;
  const auto a = plain->read(page.binarized, nullptr, nullptr);
  const auto b = framed->read(page.binarized, nullptr, nullptr);
  EXPECT_EQ(line_texts(*a), line_texts(*b));
  const auto& ra = dynamic_cast<const ocr::BasicOCRResult&>(*a);
  const auto& rb = dynamic_cast<const ocr::BasicOCRResult&>(*b);
  // Equal counts make the indexing below valid for both results; comparing id by id also requires
  // the blobs to be stored in the same order.
  ASSERT_EQ(ra.blobs().live_count(), rb.blobs().live_count());
  // Boxes must match exactly, without the 2 pixel tolerance used against rendered lines, so a
  // margin of 5 left in the coordinates would show.
  for (int32_t id = 0; id < ra.blobs().live_count(); ++id) EXPECT_EQ(ra.blobs()[id].coordinates, rb.blobs()[id].coordinates);
  // A grey page is binarised first and reads the same.
  expect_page_read(line_texts(*plain->read(page.grey, nullptr, nullptr)));
}

TEST_F(CorvanePages, EnginesOfOneManagerShareItsDictionary) {
  auto manager = std::make_shared<ocr::CorvaneRessourceManager>();
  // This load fills the manager and must come before the second engine's, whose file name leads
  // nowhere.
  const auto first = corvane_test::loaded_engine(manager);
  auto second = std::make_shared<ocr::OCREngineFromCorvane>();
  second->dico_file_name_ = u"no such file";  // not looked at once the manager holds one
  second->language = common::JAPANESE;
  const ocr::SearchDirectories dirs = corvane_test::search_directories();
  second->load_ressources(dirs.begin(), dirs.end(), *manager);
  EXPECT_EQ(first->dictionary(), second->dictionary());
  EXPECT_EQ(first->functions(), second->functions());
  EXPECT_NE(first->engine_handle(), second->engine_handle());
  // The single-character face reads the image as a page.
  const test_support::RenderedPage page = corvane_test::rendered_page(false);
  second->set_text_direction(2);
  const auto read = second->read(page.binarized, nullptr, nullptr);
  const Box box = read->get_blob_box(read->get_first_blob(read->get_first_word(read->get_first_line(0))));
  // The box of the page's first character is widened by 3 pixels on each side. The arguments go
  // maximum corner first, then minimum corner.
  const common::BoxedImage one(page.binarized, box.x_max + 3, box.y_max + 3, box.x_min - 3, box.y_min - 3);
  const ocr::SingleBlobResult* answer = second->recognise(one, nullptr, nullptr, true, nullptr, nullptr);
  ASSERT_GE(answer->get_first_alternative(), 0);
  // U+65E5 is the first character of the first page text.
  EXPECT_EQ(answer->get_alternative_value(answer->get_first_alternative()), u"\u65E5");
}

TEST(CorvaneEngine, NoResultFromTheLibraryGivesAnEmptyResultAndOtherManagersAreRefused) {
  // The fake library is one shared object, so what other tests left in it is cleared first.
  corvane_test::FakeLibrary::reset();
  const auto dir = test_support::test_out_dir("adapters_corvane_out/empty");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the engine loads it.
  std::ofstream(dir / "fake.dic") << "x";
  ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
  ocr::OCREngineFromCorvane engine;
  engine.dico_file_name_ = u"fake.dic";
  engine.language = common::KOREAN;
  engine.set_text_direction(2);
  const ocr::SearchDirectories dirs{dir.u16string(), segment_test::table_dir().u16string()};
  {
    // The manager dies at the end of this block, before the read below, so the engine must keep
    // what it needs by itself.
    ocr::CorvaneRessourceManager manager(corvane_test::FakeLibrary::table());
    engine.load_ressources(dirs.begin(), dirs.end(), manager);
  }
  common::BasicImage page(40, 40, common::kBilevelImage, 300, 300);
  const auto result = engine.read(page, nullptr, nullptr);
  const auto& r = dynamic_cast<const ocr::OCRResultFromCorvane&>(*result);
  // The empty result carries neither the language nor the direction set on the engine: KOREAN and
  // 2 went in, NOLANGUAGE and 3 come out.
  EXPECT_EQ(r.language, common::NOLANGUAGE);
  EXPECT_EQ(r.text_direction, 3);
  EXPECT_EQ(r.get_nb_zones(), 0);
  // Both base interfaces offer this call, so each is asked through its own cast. Index 5 lies past
  // the count of 1 and still gets an answer.
  EXPECT_EQ(static_cast<ocr::OCREngine&>(engine).get_nth_language(5), common::JAPANESE);
  EXPECT_EQ(static_cast<ocr::SingleCharRecognizer&>(engine).get_nth_language(5), common::JAPANESE);
  EXPECT_EQ(static_cast<ocr::OCREngine&>(engine).get_nb_languages(), 1);
  common::RessourcesManager plain;
  // Failures are thrown as plain std::string, so a handler for std::exception would not see them.
  EXPECT_THROW(engine.load_ressources(dirs.begin(), dirs.end(), plain), std::string);
  // A failing start names the step.
  corvane_test::FakeLibrary::get().init_status = -2;
  ocr::CorvaneRessourceManager manager(corvane_test::FakeLibrary::table());
  try {
    engine.load_ressources(dirs.begin(), dirs.end(), manager);
    // Reached only when the load does not throw; it records the failure and lets the test go on to
    // restore the status.
    ADD_FAILURE();
  } catch (const std::string& e) {
    EXPECT_EQ(e, "error -2 in Olvu_ore_init() while initializing OCREngineFromCorvane");
  }
  // The status outlives this test in the shared fake, so it is put back for whatever runs next.
  corvane_test::FakeLibrary::get().init_status = 0;
}

// The seeded builder: the engine reads the page once, its characters seed
// the builder's lines, and with fast combination the seeds stand as read.
TEST_F(CorvanePages, TheSeededBuilderTakesThisEngineAsItsSeed) {
  const auto engine = corvane_test::loaded_engine();
  const test_support::RenderedPage page = corvane_test::rendered_page(false);
  const auto segmentor = segment_test::make_segmentor();
  segmentor->set_text_direction(2);
  ocr_asian::SegmentedText* text = segmentor->segment(&page.grey, page.binarized, common::JAPANESE, nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  ocr::CorvaneSingleCharRecognizer recognizer;
  recognizer.dico_filename = u"kvolnumx_ja.dic";
  recognizer.languages = {common::JAPANESE};
  {
    const auto manager = recognizer.create_ressources_manager();
    const ocr::SearchDirectories dirs = corvane_test::search_directories();
    recognizer.load_ressources(dirs.begin(), dirs.end(), *manager);
  }
  ocr::BasicOCRResult result;
  ocr::MetaData timings;
  ocr::SingleCharStageSettings settings;
  // The settings hold plain addresses; recognizer and timings are declared before the builder and
  // so outlive it.
  settings.recognizer = &recognizer;
  settings.metadata = &timings;
  ocr::SeededEarlyStopOCRResultBuilder builder(result, *text, engine.get(), settings, true);
  builder.build();
  ASSERT_FALSE(timings.empty());
  EXPECT_EQ(timings.back().name, "total_read_time_corvane");
  std::vector<std::u16string> read;
  size_t seeded = 0, blobs = 0;
  for (int32_t line = result.zones()[result.first_zone()].first_line; line >= 0;
       line = result.lines()[line].next_line) {
    std::u16string line_text;
    for (int32_t w = result.lines()[line].first_word; w >= 0; w = result.words()[w].next_word) {
      for (int32_t b = result.words()[w].first_blob; b >= 0; b = result.blobs()[b].next_blob) {
        line_text += result.blobs()[b].value;
        ++blobs;
        // The comparison adds 1 for a character that came from the engine and 0 otherwise.
        seeded += result.blobs()[b].engine_kind == ocr::kEngineCorvane;
      }
    }
    read.push_back(line_text);
  }
  expect_page_read(read);
  // Seeds whose reading is not clear are grown again by the recognizer.
  EXPECT_GE(seeded * 4, blobs * 3) << "most heads are the engine's characters";
}

// An engine file naming this engine, created and read through the exports.
TEST_F(CorvanePages, AnEngineFileOfThisEngineReadsThroughTheExports) {
  const auto dir = test_support::test_out_dir("adapters_corvane_out/exports");
  // The XML reader goes by position and ignores element names, so these writes must keep the order
  // in which the class reads its fields.
  resource_writer::XmlWriter w;
  w.begin_root("engine");
  // The implementation comes first and its base second; if either were empty, read_root_object
  // would leave the root null.
  w.write_class_names("OCREngineFromCorvane", "OCREngine");
  // read_pointer expects the allocation flag and the index before the body element, so this
  // precedes pointer_value.
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 4);
  w.write_wstring("dico_file_name_", u"kvolnumx_ja.dic");
  w.write_enum("language", "JAPANESE");
  w.write_int("white_surrounding", 4);
  for (const char* name : {"first_candidate_proba", "other_candidate_penalty"}) {
    w.begin_object(name, 0);
    w.write_double("a", 0.002);
    w.write_double("b", -6.0);
    w.end_object(name);
  }
  w.write_bool("skip_latin", false);
  w.end_object("pointer_value");
  w.end_root("engine");
  w.save(dir / "corvane_engine.xml");
  const std::string dirs_text[] = {dir.string(), corvane_test::dictionary_dir()->string(),
                                   segment_test::table_dir().string()};
  // These pointers refer into dirs_text, which must stay alive and unchanged while they are used.
  // The file just saved lies in the first directory, the dictionary in the second.
  const char* dirs[] = {dirs_text[0].c_str(), dirs_text[1].c_str(), dirs_text[2].c_str()};
  EngineHandle* handle = nullptr;
  ASSERT_EQ(asian_create_engine(&handle, "corvane_engine.xml", dirs, dirs + 3, false, nullptr), 0)
      << asian_get_last_error(handle);
  const test_support::RenderedPage page = corvane_test::rendered_page(false);
  ResultHandle* result = asian_create_ocr_result();
  ASSERT_EQ(asian_read(handle, result, const_cast<uint8_t*>(page.grey.get_data()), page.grey.get_width(),
                       page.grey.get_height(), page.grey.get_bytes_per_row(), 2, 300, 300, nullptr, nullptr, nullptr,
                       0, 100),
            0)
      << asian_get_last_error(handle);
  std::vector<std::u16string> read;
  for (int zone = asian_get_first_text_zone(result, 0); zone >= 0; zone = asian_get_next_text_zone(result, zone)) {
    for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
      std::u16string text;
      for (int w = asian_get_first_word(result, line); w >= 0; w = asian_get_next_word(result, w)) {
        for (int b = asian_get_first_blob(result, w); b >= 0; b = asian_get_next_blob(result, b)) {
          char16_t value[8] = {};
          // The buffer starts zeroed and is appended as a terminated string. A blob whose value
          // cannot be fetched is left out and then shows as a length mismatch in expect_page_read.
          if (asian_get_blob_value(result, b, value, 8) == 0) text += value;
        }
      }
      read.push_back(text);
    }
  }
  expect_page_read(read);
  asian_delete_ocr_result(result);
  asian_close(handle);
}

}  // namespace
