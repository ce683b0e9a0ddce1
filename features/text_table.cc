// Rendering of ocr::TextTable.
#include "features/text_table.h"

#include <algorithm>

namespace ocr {

// Stores the cells column by column and lays them out as text in one pass over the finished table.
// Setters may be called in any order, and a cell never set renders as blanks. The titles give the
// column count and the row labels the row count, so both vectors must keep the dimensions of the
// cells.
TextTable::TextTable(int32_t nb_columns, int32_t nb_rows)
    : cells_(static_cast<size_t>(std::max(nb_columns, 0)),
             std::vector<std::string>(static_cast<size_t>(std::max(nb_rows, 0)))),
      titles_(static_cast<size_t>(std::max(nb_columns, 0))),
      row_labels_(static_cast<size_t>(std::max(nb_rows, 0))) {}

void TextTable::set_header(int32_t column, const std::string& text) {
  if (column < 0 || static_cast<size_t>(column) >= titles_.size()) return;
  titles_[column] = text;
}

void TextTable::set_cell(int32_t column, int32_t row, const std::string& text) {
  if (column < 0 || static_cast<size_t>(column) >= cells_.size()) return;
  if (row < 0 || static_cast<size_t>(row) >= row_labels_.size()) return;
  std::string& cell = cells_[column][row];
  cell = text;
  // One byte replaces one byte, so the stored size still matches the width the cell takes up in
  // the padded line.
  std::replace(cell.begin(), cell.end(), '\t', ' ');
}

std::string TextTable::render() const {
  std::vector<size_t> widths(titles_.size());
  for (size_t c = 0; c < titles_.size(); ++c) {
    widths[c] = titles_[c].size();
    for (const std::string& cell : cells_[c]) widths[c] = std::max(widths[c], cell.size());
  }
  size_t label_width = 0;
  for (const std::string& label : row_labels_) label_width = std::max(label_width, label.size());

  std::string out;
  // The width must not be below the text's size, or the unsigned difference wraps; the maxima
  // taken above guarantee this.
  auto padded = [&out](const std::string& text, size_t width) {
    out += text;
    out.append(width - text.size(), ' ');
  };
  out.append(label_width, ' ');
  out += " |";
  for (size_t c = 0; c < titles_.size(); ++c) {
    out += ' ';
    padded(titles_[c], widths[c]);
  }
  out += '\n';
  out.append(label_width, '-');
  out += "-|";
  // The extra dash lies under the blank before each column: widths 3 and 5 give 4 and 6 dashes.
  for (size_t width : widths) out.append(width + 1, '-');
  out += '\n';
  for (size_t r = 0; r < row_labels_.size(); ++r) {
    padded(row_labels_[r], label_width);
    out += " |";
    for (size_t c = 0; c < titles_.size(); ++c) {
      out += ' ';
      padded(cells_[c][r], widths[c]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace ocr
