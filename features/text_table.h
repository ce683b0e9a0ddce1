// ocr::TextTable: a plain-text table of debug values with padded columns, a
// title line and a dashed rule, filled cell by cell and rendered once.
//
// Rendering: each column is as wide as its longest title or cell (in bytes);
// the label area in front of the rows is as wide as the longest row label
// (row labels stay empty, so it is 0 wide). The title line is the label area
// in blanks, " |", then per column a blank and the title padded to the
// column's width; the rule is the label area in "-", "-|", then per column
// width + 1 dashes; then one line per row like the title line. Every line
// ends with a line feed, trailing blanks included.
#ifndef FEATURES_TEXT_TABLE_H_
#define FEATURES_TEXT_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ocr {

class TextTable {
 public:
  // Negative counts give an empty dimension.
  TextTable(int32_t nb_columns, int32_t nb_rows);

  // Indexes outside the table are ignored.
  void set_header(int32_t column, const std::string& text);
  // Tabs in the text become blanks.
  void set_cell(int32_t column, int32_t row, const std::string& text);

  std::string render() const;

 private:
  std::vector<std::vector<std::string>> cells_;  // column by column
  std::vector<std::string> titles_;
  std::vector<std::string> row_labels_;
};

}  // namespace ocr

#endif  // FEATURES_TEXT_TABLE_H_
