// The plain-text table: the documented example, widths set by the longest
// title or cell, tabs in cells, tables without rows or columns, and indexes
// outside the table.
#include <gtest/gtest.h>

#include "features/text_table.h"

namespace {

TEST(TextTableTest, TheDocumentedExample) {
  ocr::TextTable t(2, 2);
  t.set_header(0, "index");
  t.set_header(1, "name");
  t.set_cell(0, 0, "0");
  t.set_cell(1, 0, "a");
  t.set_cell(0, 1, "12");
  t.set_cell(1, 1, "bc");
  EXPECT_EQ(t.render(), " | index name\n-|-----------\n | 0     a   \n | 12    bc  \n");
}

TEST(TextTableTest, WidthsTabsAndEdges) {
  ocr::TextTable t(2, 1);
  t.set_header(0, "a\tb");
  t.set_cell(1, 0, "x\ty wide");
  t.set_cell(5, 0, "ignored");
  t.set_cell(0, 3, "ignored");
  t.set_header(-1, "ignored");
  EXPECT_EQ(t.render(), " | a\tb         \n-|-------------\n |     x y wide\n");
  EXPECT_EQ(ocr::TextTable(1, 0).render(), " | \n-|-\n");
  EXPECT_EQ(ocr::TextTable(0, 2).render(), " |\n-|\n |\n |\n");
}

}  // namespace
