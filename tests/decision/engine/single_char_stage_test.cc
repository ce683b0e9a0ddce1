// The single-character stage an engine starts with: the plain early-stop
// builder, or the seeded one when the engine has a seed engine, which is
// told the text's direction and reads the page first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "tests/decision/single_char/stage_fixtures.h"
#include "tests/engine/result/result_builder.h"

namespace {

using stage_test::Answer;
using stage_test::Script;
using stage_test::SpanRecognizer;
using stage_test::TestPage;

// Answers every read with one line holding one character over the page's
// first atom, and notes the directions and image sizes it got.
class SeedEngine : public ocr::OCREngine {
 public:
  // Holds one entry per set_text_direction call, in call order, so a repeated call would show as a
  // longer list.
  std::vector<int> directions;
  std::vector<std::pair<int, int>> reads;

  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  // The pixels are ignored: the page's size is noted and a hand-built result comes back. Its
  // character differs from the one the recognizer's script holds, which marks where a value came
  // from.
  std::shared_ptr<ocr::OCRResult> read(const common::Image& page, common::ProgressMonitor*,
                                       ocr::MetaData* meta_data) override {
    reads.emplace_back(page.get_width(), page.get_height());
    // The list of times is optional. The entry goes in under the plain name "read", and the seeded
    // test expects to find it under a longer one.
    if (meta_data != nullptr) meta_data->push_back(common::TimeResult{boost::posix_time::seconds(1), "read"});
    ocr::testing::ResultBuilder b;
    // A Box is given as right, bottom, left, top: columns 0 to 30 and rows 5 to 35, the same box
    // as the atom in one_atom_page.
    const int32_t blob = b.blob(u"\u65E5", Box{30, 35, 0, 5}, 0.95);
    b.page({b.zone({b.line({b.word_of_blobs({blob})}, Box{100, 38, 0, 2})})});
    return std::make_shared<ocr::BasicOCRResult>(b.result());
  }
  int get_nb_languages() const override { return 0; }
  common::LanguageTag get_nth_language(int) const override { return common::NOLANGUAGE; }
  void set_text_direction(int direction) override { directions.push_back(direction); }
};

// A page 100 wide and 40 high with one line, one word and one atom of 30 by 30.
TestPage one_atom_page() {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(Box{100, 40, 0, 0});
  page.add_word();
  page.add_atom(Box{30, 35, 0, 5});
  page.finish();
  return page;
}

void run_stage(ocr::DecisionEngine& engine, ocr::BasicOCRResult& result, const TestPage& page,
               ocr::MetaData& meta_data) {
  // A thrown std::string is no std::exception, so it needs its own handler for its text to reach
  // the report. FAIL() returns from this helper alone; the test body goes on to its own checks.
  try {
    ocr::early_stop_single_char_stage(engine, result, page.text, nullptr, &meta_data);
  } catch (const std::string& e) {
    FAIL() << e;
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
}

TEST(SingleCharStage, WithASeedEngineTheSeededBuilderReadsThePageFirst) {
  ocr::DecisionEngine engine;
  auto script = std::make_shared<Script>();
  // The recognizer would answer U+76EE where the seed engine answers U+65E5, so the value left in
  // the result tells which of the two was used.
  script->answers[{30, 30}] = Answer{{{u"\u76EE", 0.9}}};
  auto recognizer = std::make_shared<SpanRecognizer>(script, "main");
  recognizer->languages = {common::JAPANESE};
  engine.components().recognizer = recognizer;
  auto seed = std::make_shared<SeedEngine>();
  engine.components().other_engine = seed;
  engine.settings().fast_combination_ = true;

  const TestPage page = one_atom_page();
  ocr::BasicOCRResult result;
  ocr::MetaData meta_data;
  run_stage(engine, result, page, meta_data);

  EXPECT_EQ(seed->directions, (std::vector<int>{static_cast<int>(ocr_asian::kHorizontalText)}));
  EXPECT_EQ(seed->reads, (std::vector<std::pair<int, int>>{{100, 40}}));
  // Fast combination takes the matched seed as it stands.
  EXPECT_TRUE(script->calls.empty());
  // Fatal, because the next check indexes the first entry.
  ASSERT_FALSE(meta_data.empty());
  EXPECT_EQ(meta_data[0].name, "read_corvane");
  const int32_t zone = result.get_first_text_zone(result.get_first_page());
  const int32_t word = result.get_first_word(result.get_first_line(zone));
  EXPECT_EQ(result.get_blob_value(result.get_first_blob(word)), u"\u65E5");
}

// The same script and page as in the seeded test, but other_engine stays unset, so the
// recognizer's U+76EE must now reach the result.
TEST(SingleCharStage, WithoutASeedEngineTheRecognizerReadsTheAtoms) {
  ocr::DecisionEngine engine;
  auto script = std::make_shared<Script>();
  script->answers[{30, 30}] = Answer{{{u"\u76EE", 0.9}}};
  auto recognizer = std::make_shared<SpanRecognizer>(script, "main");
  recognizer->languages = {common::JAPANESE};
  engine.components().recognizer = recognizer;

  const TestPage page = one_atom_page();
  ocr::BasicOCRResult result;
  ocr::MetaData meta_data;
  run_stage(engine, result, page, meta_data);

  EXPECT_FALSE(script->calls.empty());
  const int32_t zone = result.get_first_text_zone(result.get_first_page());
  const int32_t word = result.get_first_word(result.get_first_line(zone));
  EXPECT_EQ(result.get_blob_value(result.get_first_blob(word)), u"\u76EE");
}

}  // namespace
