// A whole read of a rendered page: the nearest-neighbour segmentor, the
// early-stop single-character stage, the decision and the final pass, with
// a recognizer that knows no characters but the size of one (it reads every
// piece of about a glyph's size as a character, smaller pieces poorly).
// What is checked is the plumbing between the stages: lines in reading
// order, one chosen character per glyph, probabilities written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <string>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "api/engine_loading.h"
#include "api/handles.h"
#include "asian_ocr.h"
#include "decision/engine/decision_engine.h"
#include "language_models/font_metrics/font_metrics.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tests/decision/engine/engine_file.h"
#include "tests/decision/engine/engine_parts.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/resource_writer/resource_writer.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/glyph_size_recognizer.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

using decision_fixtures::make_model;
using decision_fixtures::TestModel;

// The parameter is the layout's vertical flag, so each expectation below that calls GetParam() has
// one value for columns and one for rows.
class ReadRenderedPage : public ::testing::TestWithParam<bool> {};

TEST_P(ReadRenderedPage, EveryGlyphOfEveryLineIsRead) {
  const test_support::Font font = test_support::cjk_font();
  // Without the font there is nothing to render, so the test is skipped rather than failed.
  if (!test_support::font_available(font)) GTEST_SKIP() << "no CJK font";
  const std::vector<std::u32string> texts{U"天地玄黄宇宙洪荒", U"日月盈昃辰宿列张", U"寒来暑往秋收冬藏"};
  std::vector<test_support::TextLine> lines;
  for (const std::u32string& text : texts) lines.push_back({text, font});
  test_support::PageLayout layout;
  layout.width_inches = 4;
  layout.height_inches = 2.5;
  layout.margin_inches = 0.4;
  layout.vertical = GetParam();
  // Swapping the sides gives a vertical page of 2.5 by 4 inches, so a column has the same length
  // to run along as a row has on the horizontal page.
  if (layout.vertical) std::swap(layout.width_inches, layout.height_inches);
  const test_support::RenderedPage page = test_support::render_page(lines, layout);

  ocr::DecisionEngine engine;
  // The recognizer compares the longer side with 30, so a 50 px glyph gets 0.9 and a 20 by 20
  // piece gets 0.15. A tall half of 25 by 50 also gets 0.9, so the recognizer alone does not
  // settle where glyphs are cut.
  engine.components().recognizer = std::make_shared<decision_fixtures::GlyphSizeRecognizer>(30);  // 12 pt at 300 dpi: 50 px
  engine.components().segmentor = segment_test::make_segmentor();
  engine.components().language_models_step1 = {make_model(TestModel("one"))};
  engine.settings().one_line_at_a_time = true;
  ocr::MetaData meta_data;
  const auto read = engine.read(page.binarized, nullptr, &meta_data);
  ASSERT_NE(read, nullptr);
  // The reference form of dynamic_cast throws on another result type, so no null check follows.
  const auto& result = dynamic_cast<const ocr::BasicOCRResult&>(*read);

  std::vector<std::u16string> read_lines;
  // Only the first text zone is walked, so the line count checked below also requires that the
  // whole text landed in one zone.
  const int32_t zone = result.get_first_text_zone(0);
  for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
    std::u16string text;
    for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
      // get_next_blob steps to the next position in the word. Alternates hang off
      // get_next_alternate_blob and are not visited, so the text gets one value per position.
      for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
        text += result.get_blob_value(b);
        EXPECT_GT(result.get_blob_global_proba(b), 0.0);
      }
    }
    read_lines.push_back(text);
  }
  // The result reports 1 for vertical text and 2 for horizontal.
  EXPECT_EQ(result.get_text_direction(zone), GetParam() ? 1 : 2);
  ASSERT_EQ(read_lines.size(), texts.size());
  // The characters rendered do not matter, only how many pieces were chosen and their size: a
  // glyph cut in two would give nine characters, two glyphs merged would give seven, and a small
  // piece would show up as 丶.
  for (const std::u16string& text : read_lines) EXPECT_EQ(text, u"字字字字字字字字");
  EXPECT_EQ(engine.decided_lines(), 3u);
  std::vector<std::string> names;
  for (const common::TimeResult& timing : meta_data) names.push_back(timing.name);
  // This has to be an ASSERT, because names.end() - 4 below is valid only with at least four
  // entries; the fifth keeps the front entry apart from those four. Entries between them are left
  // unchecked.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names.front(), "binarization");
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"single_char_OCR", "decision", "segmentation", "total_read_time"}));
}

// The text of every line of a result handle, a line feed after each.
std::string handle_text(ResultHandle* result) {
  std::string text;
  // In these walks a negative index ends the level, whether there is no first item or no next one.
  for (int zone = asian_get_first_text_zone(result, 0); zone >= 0; zone = asian_get_next_text_zone(result, zone)) {
    for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
      for (int w = asian_get_first_word(result, line); w >= 0; w = asian_get_next_word(result, w)) {
        for (int b = asian_get_first_blob(result, w); b >= 0; b = asian_get_next_blob(result, b)) {
          char16_t value[8] = {};
          // A blob whose value cannot be fetched adds nothing, so it shows up as a missing
          // character in the compared text.
          if (asian_get_blob_value(result, b, value, 8) == 0) text += common::encode_utf8(value);
        }
      }
      // The line feed is added even for a line without words, so a stray empty line changes the
      // text.
      text += "\n";
    }
  }
  return text;
}

// The page handed over through asian_read as bilevel, grey and colour
// pixels, and as a sub-rectangle of a larger page, reads the same.
TEST(ReadRenderedPageThroughTheExports, EveryPixelFormatAndASubRectangleReadTheSame) {
  const test_support::Font font = test_support::cjk_font();
  if (!test_support::font_available(font)) GTEST_SKIP() << "no CJK font";
  ocr::api::register_resource_classes();
  ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
  engine_parts::register_parts();
  const auto dir = test_support::test_out_dir("decision_test_out/rendered");
  font_metrics_tool::save_font_metrics(ocr::AllFontMetrics{}, dir / "fonts.bin");
  ocr::DecisionEngineSettings settings;
  // The engine file refers to the metrics by bare name; both files are written to the one
  // directory that is passed for the search.
  settings.font_metrics_file_name = "fonts.bin";
  resource_writer::BinaryWriter writer;
  engine_file::write_engine(writer, 17, engine_file::Parts{}, settings);
  writer.save(dir / "engine.bin");
  const std::string dir_text = dir.string();
  // The directories are handed over as a begin and end pair of C strings. The pointer belongs to
  // dir_text, which must stay alive and unchanged during the call.
  const char* dirs[] = {dir_text.c_str()};
  EngineHandle* handle = nullptr;
  ASSERT_EQ(asian_create_engine(&handle, "engine.bin", dirs, dirs + 1, false, nullptr), 0)
      << asian_get_last_error(handle);
  auto* engine = dynamic_cast<ocr::DecisionEngine*>(handle->engine_.get());
  ASSERT_NE(engine, nullptr);
  // The engine loaded from the file keeps its place behind the handle, but its parts are replaced
  // by the test's own, so the reads below depend on glyph size as in the test above.
  engine->components().recognizer = std::make_shared<decision_fixtures::GlyphSizeRecognizer>(30);
  engine->components().segmentor = segment_test::make_segmentor();
  engine->components().language_models_step1 = {make_model(TestModel("one"))};
  engine->components().language_models_step2.clear();
  engine->settings().one_line_at_a_time = true;

  test_support::PageLayout layout;
  layout.width_inches = 4;
  layout.height_inches = 2.5;
  layout.margin_inches = 0.4;
  // Lines of six and four glyphs differ in length, so swapped lines would be noticed even though
  // every glyph reads as the same character.
  const test_support::RenderedPage page =
      test_support::render_page({{U"天地玄黄宇宙", font}, {U"日月盈昃", font}}, layout);
  const common::BasicImage colour = [&] {
    common::BasicImage c(page.grey.get_height(), page.grey.get_width(), common::kColourImage, 300, 300);
    for (int32_t y = 0; y < c.get_height(); ++y) {
      // Each grey value is repeated in the three channels of its pixel, so the colour page holds
      // the same picture as the grey one.
      for (int32_t x = 0; x < c.get_width(); ++x) std::fill_n(c.get_row(y) + 3 * x, 3, page.grey.get_row(y)[x]);
    }
    return c;
  }();
  // One result handle serves all four reads. Lines left over from an earlier read would make a
  // later text longer than the first.
  ResultHandle* result = asian_create_ocr_result();
  std::vector<std::string> texts;
  for (const common::BasicImage* image : {&page.binarized, &page.grey, &colour}) {
    // The null after the two resolutions is the box, so these reads cover the whole image; the
    // later call passes a box there.
    ASSERT_EQ(asian_read(handle, result, const_cast<uint8_t*>(image->get_data()), image->get_width(),
                         image->get_height(), image->get_bytes_per_row(), image->get_type(), 300, 300, nullptr,
                         nullptr, nullptr, 0, 100),
              0)
        << asian_get_last_error(handle);
    texts.push_back(handle_text(result));
  }
  // The same page inside a larger white one, read through a box.
  const int32_t dx = 64;
  const int32_t dy = 30;
  common::BasicImage large(page.grey.get_height() + 2 * dy, page.grey.get_width() + 2 * dx, common::kGreyImage, 300,
                           300);
  // The border is filled with white so that it adds no ink around the page.
  for (int32_t y = 0; y < large.get_height(); ++y) std::fill_n(large.get_row(y), large.get_width(), 255);
  for (int32_t y = 0; y < page.grey.get_height(); ++y) {
    std::copy_n(page.grey.get_row(y), page.grey.get_width(), large.get_row(y + dy) + dx);
  }
  // The order is both x bounds, then both y bounds, and each upper bound is the offset plus the
  // full size. A page of 1200 by 750 pixels would give 64, 1264, 30, 780.
  const double box[4] = {static_cast<double>(dx), static_cast<double>(dx + page.grey.get_width()),
                         static_cast<double>(dy), static_cast<double>(dy + page.grey.get_height())};
  ASSERT_EQ(asian_read(handle, result, large.get_data(), large.get_width(), large.get_height(),
                       large.get_bytes_per_row(), 2, 300, 300, box, nullptr, nullptr, 0, 100),
            0)
      << asian_get_last_error(handle);
  texts.push_back(handle_text(result));
  // The first text is checked against a literal, so reads that agree with each other but are all
  // wrong still fail.
  EXPECT_EQ(texts[0], "字字字字字字\n字字字字\n");
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], texts[0]) << "read " << i;
  asian_delete_ocr_result(result);
  asian_close(handle);
}

INSTANTIATE_TEST_SUITE_P(Directions, ReadRenderedPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The returned text becomes part of the test's name, so it must be
                           // unique for each parameter and hold no spaces.
                           return info.param ? "Vertical" : "Horizontal";
                         });

}  // namespace
