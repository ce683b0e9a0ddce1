// Segmentation of rendered pages: lines in reading order against the
// renderer's line boxes, words on a Korean line, the automatic direction.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

using test_support::PageLayout;
using test_support::TextLine;

TEST(Explore, Print) {
  auto segmentor = segment_test::make_segmentor();
  std::vector<TextLine> lines{{U"中华人民共和国是工人阶级领导的人民民主专政的社会主义国家", test_support::cjk_font()},
                              {U"社会主义制度是中华人民共和国的根本制度", test_support::cjk_font()},
                              {U"禁止任何组织或者个人破坏社会主义制度", test_support::cjk_font()}};
  PageLayout layout;
  layout.vertical = std::getenv("VERT") != nullptr;
  const auto page = test_support::render_page(lines, layout);
  for (auto& b : page.line_boxes) printf("render %g %g %g %g\n", b.x_min, b.y_min, b.x_max, b.y_max);
  auto* text = segmentor->segment(&page.grey, page.binarized, common::SCHINESE, nullptr, nullptr);
  for (auto& l : segment_test::read_lines(*text))
    printf("line %g %g %g %g words %d\n", l.box.x_min, l.box.y_min, l.box.x_max, l.box.y_max, l.words);
  printf("direction %u\n", text->get_text_direction());
}

}  // namespace
