// Segmentation of rendered pages: the lines in reading order against the
// renderer's own line boxes, the words of a Korean line, the direction the
// automatic mode chooses; at three resolutions, straight and turned by half
// a degree; the lines of pages with frames and the rules of a table; and
// pages of two blocks of text side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

using test_support::PageLayout;
using test_support::TextLine;

struct Page {
  const char* name;
  std::vector<TextLine> lines;
  bool vertical;
  common::LanguageTag language;
  // Words expected on each line; 0: not checked (no spaces in the text).
  std::vector<int> words;
};

std::vector<Page> pages() {
  const auto cjk = test_support::cjk_font();
  const auto korean = test_support::korean_font();
  const auto latin = test_support::latin_font();
  return {
      {"horizontal Chinese",
       {{U"中华人民共和国是工人阶级领导的人民民主专政的社会主义国家", cjk},
        {U"社会主义制度是中华人民共和国的根本制度", cjk},
        {U"禁止任何组织或者个人破坏社会主义制度", cjk},
        {U"国家的一切权力属于人民", cjk}},
       false,
       common::SCHINESE,
       {}},
      {"horizontal Korean",
       {{U"대한민국은 민주공화국이다", korean},
        {U"모든 국민은 인간으로서의 존엄과 가치를 가진다", korean},
        {U"국가는 개인이 가지는 불가침의 기본적 인권을 확인한다", korean},
        {U"모든 국민은 법 앞에 평등하다 누구든지 성별 종교 또는 사회적 신분에 의하여", korean}},
       false,
       common::KOREAN,
       {2, 6, 7, 12}},
      {"vertical Japanese",
       {{U"吾輩は猫である名前はまだ無い", cjk},
        {U"どこで生れたかとんと見当がつかぬ", cjk},
        {U"何でも薄暗いじめじめした所で", cjk},
        {U"ニャーニャー泣いていた事だけは記憶している", cjk}},
       true,
       common::JAPANESE,
       {}},
      {"mixed with a Latin line",
       {{U"中华人民共和国是工人阶级领导的国家", cjk},
        {U"The quick brown fox jumps over the lazy dog", latin},
        {U"社会主义制度是中华人民共和国的根本制度", cjk}},
       false,
       common::SCHINESE,
       {}},
  };
}

double overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// The segmented line stands for the rendered one: it covers most of the
// rendered line along the text and most of its thickness across, and reaches
// little beyond it across.
::testing::AssertionResult same_line(const Box& found, const Box& drawn, bool vertical) {
  const double along = vertical ? overlap(found.y_min, found.y_max, drawn.y_min, drawn.y_max) / drawn.height()
                                : overlap(found.x_min, found.x_max, drawn.x_min, drawn.x_max) / drawn.width();
  const double across = vertical ? overlap(found.x_min, found.x_max, drawn.x_min, drawn.x_max) / drawn.width()
                                 : overlap(found.y_min, found.y_max, drawn.y_min, drawn.y_max) / drawn.height();
  const double thickness = vertical ? found.width() / drawn.width() : found.height() / drawn.height();
  if (along > 0.9 && across > 0.8 && thickness < 1.5) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found (" << found.x_min << "," << found.y_min << ")-(" << found.x_max
                                       << "," << found.y_max << ") for drawn (" << drawn.x_min << "," << drawn.y_min
                                       << ")-(" << drawn.x_max << "," << drawn.y_max << "): along " << along
                                       << ", across " << across << ", thickness " << thickness;
}

struct Variant {
  double dpi;
  double rotation;
};

class RenderedPages : public ::testing::TestWithParam<Variant> {};

TEST_P(RenderedPages, LinesInReadingOrderAndTheDirection) {
  for (const auto& font : {test_support::cjk_font(), test_support::korean_font(), test_support::latin_font()}) {
    if (!test_support::font_available(font)) GTEST_SKIP() << "missing font " << font.path;
  }
  auto segmentor = segment_test::make_segmentor();
  for (const Page& p : pages()) {
    SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(GetParam().dpi) + " dpi, turned " +
                 std::to_string(GetParam().rotation));
    PageLayout layout;
    layout.dpi = GetParam().dpi;
    layout.rotation_degrees = GetParam().rotation;
    layout.vertical = p.vertical;
    const auto page = test_support::render_page(p.lines, layout);
    ocr_asian::SegmentedText* text = segmentor->segment(&page.grey, page.binarized, p.language, nullptr, nullptr);
    EXPECT_EQ(text->get_text_direction(), p.vertical ? ocr_asian::kVerticalText : ocr_asian::kHorizontalText);
    EXPECT_EQ(segmentor->chosen_direction(), text->get_text_direction());
    const auto lines = segment_test::read_lines(*text);
    ASSERT_EQ(lines.size(), p.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      EXPECT_TRUE(same_line(lines[i].box, page.line_boxes[i], p.vertical));
      if (p.vertical) EXPECT_EQ(lines[i].words, 1) << "a column is one word";
      // At 150 dpi the gaps of 12 pt Hangul are 1 to 6 px: one gap within a
      // word of the long line may read as a space.
      if (!p.words.empty() && GetParam().dpi >= 200) EXPECT_EQ(lines[i].words, p.words[i]);
      if (!p.words.empty() && GetParam().dpi < 200) EXPECT_NEAR(lines[i].words, p.words[i], 1);
    }
  }
}

// Draws a rule of thickness t from (x0, y0) to (x1, y1) (one of the two
// the same) in black on both images of the page.
void draw_rule(test_support::RenderedPage& page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t t) {
  for (int32_t y = y0; y <= std::max(y1, y0 + t - 1); ++y) {
    for (int32_t x = x0; x <= std::max(x1, x0 + t - 1); ++x) {
      page.binarized.set_pixel(x, y, 1);
      page.grey.set_pixel(x, y, 0);
    }
  }
}

// Segments the page: its direction must be the one given and its lines the
// drawn ones, in their order.
void expect_drawn_lines(ocr_asian::NearestNeighborSegmentor& segmentor, const test_support::RenderedPage& page,
                        common::LanguageTag language, bool vertical) {
  ocr_asian::SegmentedText* text = segmentor.segment(&page.grey, page.binarized, language, nullptr, nullptr);
  EXPECT_EQ(text->get_text_direction(), vertical ? ocr_asian::kVerticalText : ocr_asian::kHorizontalText);
  const auto found = segment_test::read_lines(*text);
  ASSERT_EQ(found.size(), page.line_boxes.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_TRUE(same_line(found[i].box, page.line_boxes[i], vertical));
  }
}

TEST(RenderedPagesInFrames, LinesInAFrameOrATableStayApart) {
  // A frame is one component whose box holds every line inside it; it must
  // not make one zone of them, whose lines then ran into one another.
  if (!test_support::font_available(test_support::cjk_font())) GTEST_SKIP() << "missing CJK font";
  struct Case {
    const char* name;
    size_t page;  // of pages()
    bool rules_between_lines;
    bool frame_per_line;
    bool rule_through_last_line;  // touching its characters, which must stay
  } cases[] = {{"a frame around the lines", 0, false, false, false},
               {"a table of one column, a rule between the rows", 0, true, false, false},
               {"a frame around each line", 0, false, true, false},
               {"a frame with a rule through the feet of its last line", 0, false, false, true},
               {"a frame around columns", 2, false, false, false}};
  const std::vector<Page> drawn = pages();
  auto segmentor = segment_test::make_segmentor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Page& p = drawn[c.page];
    PageLayout layout;
    layout.vertical = p.vertical;
    auto page = test_support::render_page(p.lines, layout);
    constexpr int32_t kMargin = 20, kThickness = 3;
    const auto frame = [&](const Box& b, int32_t margin) {
      const auto x0 = static_cast<int32_t>(b.x_min) - margin, x1 = static_cast<int32_t>(b.x_max) + margin;
      const auto y0 = static_cast<int32_t>(b.y_min) - margin, y1 = static_cast<int32_t>(b.y_max) + margin;
      draw_rule(page, x0, y0, x1, y0, kThickness);
      draw_rule(page, x0, y1, x1, y1, kThickness);
      draw_rule(page, x0, y0, x0, y1, kThickness);
      draw_rule(page, x1, y0, x1, y1 + kThickness - 1, kThickness);
    };
    Box all = page.line_boxes[0];
    for (const Box& b : page.line_boxes) {
      all = Box{std::max(all.x_max, b.x_max), std::max(all.y_max, b.y_max), std::min(all.x_min, b.x_min),
                std::min(all.y_min, b.y_min)};
    }
    if (c.frame_per_line) {
      for (const Box& b : page.line_boxes) frame(Box{all.x_max, b.y_max, all.x_min, b.y_min}, kMargin / 2);
    } else {
      frame(all, kMargin);
    }
    if (c.rules_between_lines) {
      for (size_t i = 1; i < page.line_boxes.size(); ++i) {
        const auto y = static_cast<int32_t>((page.line_boxes[i - 1].y_max + page.line_boxes[i].y_min) / 2);
        draw_rule(page, static_cast<int32_t>(all.x_min) - kMargin, y, static_cast<int32_t>(all.x_max) + kMargin, y,
                  kThickness);
      }
    }
    if (c.rule_through_last_line) {
      const auto y = static_cast<int32_t>(page.line_boxes.back().y_max) - 2;
      draw_rule(page, static_cast<int32_t>(all.x_min) - kMargin, y, static_cast<int32_t>(all.x_max) + kMargin, y,
                kThickness);
    }
    expect_drawn_lines(*segmentor, page, p.language, p.vertical);
  }
}

TEST(RenderedPagesInBlocks, ColumnsAndTiersAreReadOneAfterTheOther) {
  // The lines of two blocks side by side along the lines, a gutter between
  // them, must not run across the gutter, and the block read first must
  // give all its lines first.
  for (const auto& font : {test_support::cjk_font(), test_support::korean_font(), test_support::latin_font()}) {
    if (!test_support::font_available(font)) GTEST_SKIP() << "missing font " << font.path;
  }
  struct Case {
    const char* name;
    std::vector<size_t> first, second;  // the pages() whose lines make each block
    bool vertical;                      // tiers of columns
    double page_inches;                 // the length of each block's page along the lines
    double margin_inches;               // the gutter is twice this
    bool line_across;                   // a line under the blocks, across the gutter
  } cases[] = {{"Chinese beside Korean, a gutter of 1.8 characters", {0, 3}, {1, 0}, false, 6.0, 0.15, false},
               {"Korean beside Chinese and Latin, a wide gutter", {1, 1}, {3, 0}, false, 6.0, 0.6, false},
               {"the same with a line across both under them", {1, 1}, {3, 0}, false, 6.0, 0.6, true},
               {"Japanese tiers, a gutter of 1.8 characters", {2, 2}, {2, 2}, true, 4.0, 0.15, false},
               // Word spaces in a column are empty cells, wider than the
               // column: the longest column's last words reach past the
               // others' ends, a space before them.
               {"Korean tiers, columns of words", {1, 1}, {1, 1}, true, 8.5, 0.3, false}};
  const std::vector<Page> drawn = pages();
  auto segmentor = segment_test::make_segmentor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Page& p = drawn[c.first.front()];
    const auto block = [&](const std::vector<size_t>& of) {
      std::vector<TextLine> lines;
      for (const size_t k : of) lines.insert(lines.end(), drawn[k].lines.begin(), drawn[k].lines.end());
      return lines;
    };
    PageLayout layout;
    layout.vertical = c.vertical;
    layout.margin_inches = c.margin_inches;
    (c.vertical ? layout.height_inches : layout.width_inches) = c.page_inches;
    (c.vertical ? layout.width_inches : layout.height_inches) = 4.0;
    // Columns side by side, tiers one under the other.
    auto page = test_support::join_pages(test_support::render_page(block(c.first), layout),
                                         test_support::render_page(block(c.second), layout), c.vertical);
    if (c.line_across) {
      PageLayout wide = layout;
      wide.width_inches = 2 * c.page_inches;
      wide.height_inches = 1.0;
      const std::vector<TextLine> across = {
          {U"中华人民共和国是工人阶级领导的人民民主专政的社会主义国家社会主义制度是中华人民共和国的根本制度",
           test_support::cjk_font()}};
      page = test_support::join_pages(page, test_support::render_page(across, wide), true);
    }
    expect_drawn_lines(*segmentor, page, p.language, c.vertical);
  }
}

TEST(RenderedPagesInBlocks, AHeadingSetAcrossLeavesTheColumnsWhole) {
  // The characters of a heading set across above columns are no part of
  // the columns under them: each column reads as drawn, in order, and the
  // heading's characters come apart.
  if (!test_support::font_available(test_support::cjk_font())) GTEST_SKIP() << "missing CJK font";
  const std::vector<Page> drawn = pages();
  std::vector<TextLine> columns;
  for (int k = 0; k < 3; ++k) columns.insert(columns.end(), drawn[2].lines.begin(), drawn[2].lines.end());
  PageLayout layout;
  layout.vertical = true;
  layout.width_inches = 3.6;
  layout.height_inches = 4.0;
  layout.margin_inches = 0.15;
  PageLayout across = layout;
  across.vertical = false;
  across.height_inches = 0.6;
  const auto page = test_support::join_pages(
      test_support::render_page({{U"吾輩は猫である名前はまだ無いどこで生れたか", test_support::cjk_font()}}, across),
      test_support::render_page(columns, layout), true);
  auto segmentor = segment_test::make_segmentor();
  ocr_asian::SegmentedText* text = segmentor->segment(&page.grey, page.binarized, common::JAPANESE, nullptr, nullptr);
  ASSERT_EQ(text->get_text_direction(), ocr_asian::kVerticalText);
  const Box& heading = page.line_boxes.front();
  const auto within = [](const Box& inner, const Box& outer) {
    constexpr double kSlack = 40.0;  // the line boxes reach a little past the ink
    return inner.x_min >= outer.x_min - kSlack && inner.x_max <= outer.x_max + kSlack &&
           inner.y_min >= outer.y_min - kSlack && inner.y_max <= outer.y_max + kSlack;
  };
  size_t column = 0;
  for (const auto& line : segment_test::read_lines(*text)) {
    if (within(line.box, heading)) continue;
    ASSERT_LT(column, columns.size());
    SCOPED_TRACE("column " + std::to_string(column));
    const Box& drawn_column = page.line_boxes[column + 1];
    EXPECT_TRUE(within(line.box, drawn_column) && same_line(line.box, drawn_column, true))
        << "found (" << line.box.x_min << "," << line.box.y_min << ")-(" << line.box.x_max << "," << line.box.y_max
        << ")";
    ++column;
  }
  EXPECT_EQ(column, columns.size());
}

TEST(RenderedPagesInBlocks, AShortLabelStaysOnItsLine) {
  // A wide blank at the same place in every line, with only a word or two
  // before it, is no gutter: each line stays whole.
  if (!test_support::font_available(test_support::cjk_font())) GTEST_SKIP() << "missing CJK font";
  const auto cjk = test_support::cjk_font();
  const std::vector<TextLine> lines = {{U"氏名　　　中华人民共和国是工人阶级领导的国家", cjk},
                                       {U"住所　　　社会主义制度是中华人民共和国的根本制度", cjk},
                                       {U"電話　　　禁止任何组织或者个人破坏社会主义制度", cjk},
                                       {U"備考　　　国家的一切权力属于人民", cjk},
                                       {U"職業　　　禁止任何组织或者个人破坏社会主义制度", cjk},
                                       {U"国籍　　　中华人民共和国是工人阶级领导的国家", cjk}};
  auto segmentor = segment_test::make_segmentor();
  const auto page = test_support::render_page(lines, PageLayout{});
  expect_drawn_lines(*segmentor, page, common::JAPANESE, false);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, RenderedPages,
                         ::testing::Values(Variant{300, 0.0}, Variant{150, 0.0}, Variant{400, 0.0},
                                           Variant{300, 0.5}, Variant{150, 0.5}, Variant{400, 0.5}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::to_string(static_cast<int>(info.param.dpi)) + "dpi" +
                                  (info.param.rotation != 0.0 ? "_turned" : "");
                         });

}  // namespace
