// A whole read of a rendered page: the nearest-neighbour segmentor, the
// early-stop single-character stage, the decision and the final pass, with
// a recognizer that knows no characters but the size of one (it reads every
// piece of about a glyph's size as a character, smaller pieces poorly).
// What is checked is the plumbing between the stages: lines in reading
// order, one chosen character per glyph, probabilities written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/glyph_size_recognizer.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

using decision_fixtures::make_model;
using decision_fixtures::TestModel;

class ReadRenderedPage : public ::testing::TestWithParam<bool> {};

TEST_P(ReadRenderedPage, EveryGlyphOfEveryLineIsRead) {
  const test_support::Font font = test_support::cjk_font();
  if (!test_support::font_available(font)) GTEST_SKIP() << "no CJK font";
  const std::vector<std::u32string> texts{U"天地玄黄宇宙洪荒", U"日月盈昃辰宿列张", U"寒来暑往秋收冬藏"};
  std::vector<test_support::TextLine> lines;
  for (const std::u32string& text : texts) lines.push_back({text, font});
  test_support::PageLayout layout;
  layout.width_inches = 4;
  layout.height_inches = 2.5;
  layout.margin_inches = 0.4;
  layout.vertical = GetParam();
  if (layout.vertical) std::swap(layout.width_inches, layout.height_inches);
  const test_support::RenderedPage page = test_support::render_page(lines, layout);

  ocr::DecisionEngine engine;
  engine.components().recognizer = std::make_shared<decision_fixtures::GlyphSizeRecognizer>(30);  // 12 pt at 300 dpi: 50 px
  engine.components().segmentor = segment_test::make_segmentor();
  engine.components().language_models_step1 = {make_model(TestModel("one"))};
  engine.settings().one_line_at_a_time = true;
  ocr::MetaData meta_data;
  const auto read = engine.read(page.binarized, nullptr, &meta_data);
  ASSERT_NE(read, nullptr);
  const auto& result = dynamic_cast<const ocr::BasicOCRResult&>(*read);

  std::vector<std::u16string> read_lines;
  const int32_t zone = result.get_first_text_zone(0);
  for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
    std::u16string text;
    for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
      for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
        text += result.get_blob_value(b);
        EXPECT_GT(result.get_blob_global_proba(b), 0.0);
      }
    }
    read_lines.push_back(text);
  }
  EXPECT_EQ(result.get_text_direction(zone), GetParam() ? 1 : 2);
  ASSERT_EQ(read_lines.size(), texts.size());
  for (const std::u16string& text : read_lines) EXPECT_EQ(text, u"字字字字字字字字");
  EXPECT_EQ(engine.decided_lines(), 3u);
  std::vector<std::string> names;
  for (const common::TimeResult& timing : meta_data) names.push_back(timing.name);
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names.front(), "binarization");
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"single_char_OCR", "decision", "segmentation", "total_read_time"}));
}

INSTANTIATE_TEST_SUITE_P(Directions, ReadRenderedPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Vertical" : "Horizontal";
                         });

}  // namespace
