// Copying any ocr::OCRResult into an ocr::BasicOCRResult, and the table and
// page-order passes that rebuild the links a copy cannot read.
//
// Method: a chain is copied from its end. The copy of an element first copies
// the rest of its chain, then everything below the element, and adds the
// element last with the identifier of its copied successor; so in a fresh
// result the identifiers of a chain run downward from its head. The chains
// are collected first and copied back to front, and the two-way structures
// (a word's next and alternate words, a word's blob graph) are copied in the
// same post-order with an explicit stack, so no copy recurses. Memos per line
// (source word -> copied word, source blob -> copied blob) copy a node that
// several paths reach once, so the copy is as large as the source, not as
// the number of its paths. A link that would lead back into a node still
// being copied (a loop in the source) is copied as -1.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/chain_walk.h"

namespace ocr {

using internal::collect_chain;

BasicOCRResult::BasicOCRResult(const OCRResult& source) {
  const int32_t page = source.get_first_page();
  bounding_box_ = source.get_page_box(page);
  const int32_t zone = source.get_first_zone(page);
  if (zone < 0) return;
  first_zone_ = copy_zone_chain(source, zone);
  link_lines_in_page_order(first_zone_);
}

int32_t BasicOCRResult::copy_zone_chain(const OCRResult& source, int32_t zone) {
  const std::vector<int32_t> chain = collect_chain(zone, [&](int32_t z) { return source.get_next_zone(z); });
  int32_t next = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int32_t z = *it;
    switch (source.get_zone_type(z)) {
      case ZONE_TEXT: {
        const int32_t first_line = copy_line_chain(source, source.get_first_line(z));
        next = zones_.add(BasicZone(next, first_line, -1, source.get_zone_box(z),
                                    source.get_text_direction(z), ZONE_TEXT));
        break;
      }
      case ZONE_GRAPHIC:
      case ZONE_BARCODE:
        next = zones_.add(BasicZone(next, -1, -1, source.get_zone_box(z), kHorizontalText,
                                    source.get_zone_type(z)));
        break;
      case ZONE_TABLE: {
        const int32_t first_row = copy_row_chain(source, source.get_first_row(z));
        next = zones_.add(BasicZone(next, -1, first_row, source.get_zone_box(z),
                                    source.get_text_direction(z), ZONE_TABLE));
        link_table_row_lines(next);
        set_table_row_first_lines(next);
        break;
      }
      default:
        // A zone of no known type is skipped: the zone before it links to
        // the copy of the zone after it.
        break;
    }
  }
  return next;
}

int32_t BasicOCRResult::copy_row_chain(const OCRResult& source, int32_t row) {
  const std::vector<int32_t> chain = collect_chain(row, [&](int32_t r) { return source.get_next_row(r); });
  int32_t next = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int32_t first_cell = copy_cell_chain(source, source.get_first_cell(*it));
    next = rows_.add(BasicRow(first_cell, -1, next));
  }
  return next;
}

int32_t BasicOCRResult::copy_cell_chain(const OCRResult& source, int32_t cell) {
  const std::vector<int32_t> chain = collect_chain(cell, [&](int32_t c) { return source.get_next_cell(c); });
  int32_t next = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int32_t c = *it;
    const int32_t first_line = copy_line_chain(source, source.get_cell_first_line(c));
    int32_t start_row = 0, row_span = 1, start_col = 0, col_span = 1;
    source.get_cell_rows(c, start_row, row_span);
    source.get_cell_columns(c, start_col, col_span);
    next = cells_.add(BasicCell(source.get_cell_box(c), first_line, next, start_row, start_col, row_span,
                                col_span));
  }
  return next;
}

int32_t BasicOCRResult::copy_line_chain(const OCRResult& source, int32_t line) {
  const std::vector<int32_t> chain = collect_chain(line, [&](int32_t l) { return source.get_next_line(l); });
  int32_t next = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int32_t l = *it;
    const int32_t first_word = copy_word_chain(source, source.get_first_word(l));
    next = lines_.add(BasicLine(next, first_word, source.get_line_proba(l), source.get_line_box(l),
                                source.get_last_character_terminates_a_word(l), false, nullptr));
  }
  return next;
}

namespace {

// One node of a post-order copy over two links (next, then alternate).
struct CopyFrame {
  int32_t source;
  int stage;  // 0: copy the next link, 1: copy the alternate link, 2: add
  int32_t next_copy;
  int32_t alternate_copy;
};

// Copies the graph reached from `start` over two links, children first, on
// an explicit stack. `memo` maps each source node to its copy, so a node
// reached twice is copied once; a link back onto the path being copied is
// cut. `add(source, next_copy, alternate_copy)` makes one copy and returns
// its identifier.
template <class Next, class Alternate, class Add>
int32_t copy_two_link_graph(int32_t start, std::unordered_map<int32_t, int32_t>& memo, Next next,
                            Alternate alternate, Add add) {
  if (start < 0) return -1;
  if (const auto found = memo.find(start); found != memo.end()) return found->second;
  std::vector<CopyFrame> stack{{start, 0, -1, -1}};
  std::unordered_set<int32_t> on_path{start};
  int32_t result = -1;
  while (!stack.empty()) {
    CopyFrame& frame = stack.back();
    if (frame.stage < 2) {
      const int32_t child = frame.stage == 0 ? next(frame.source) : alternate(frame.source);
      int32_t& slot = frame.stage == 0 ? frame.next_copy : frame.alternate_copy;
      ++frame.stage;
      if (child < 0 || on_path.count(child)) {
        slot = -1;
      } else if (const auto found = memo.find(child); found != memo.end()) {
        slot = found->second;
      } else {
        on_path.insert(child);
        stack.push_back({child, 0, -1, -1});
      }
      continue;
    }
    const int32_t node = frame.source;
    const int32_t id = add(node, frame.next_copy, frame.alternate_copy);
    memo[node] = id;
    on_path.erase(node);
    stack.pop_back();
    if (stack.empty()) {
      result = id;
    } else {
      CopyFrame& parent = stack.back();
      (parent.stage == 1 ? parent.next_copy : parent.alternate_copy) = id;
    }
  }
  return result;
}

}  // namespace

int32_t BasicOCRResult::copy_word_chain(const OCRResult& source, int32_t word) {
  // One memo for the whole line: a word reached through several words (the
  // word after a word and its alternates) is copied once, and so is a blob
  // shared by several words, so the copy has the shape of the source.
  std::unordered_map<int32_t, int32_t> word_memo;  // source word -> copy
  std::unordered_map<int32_t, int32_t> blob_memo;  // source blob -> copy
  return copy_two_link_graph(
      word, word_memo, [&](int32_t w) { return source.get_next_word(w); },
      [&](int32_t w) { return source.get_next_alternate_word(w); },
      [&](int32_t w, int32_t next_copy, int32_t alternate_copy) {
        const int32_t first_blob = copy_blob_graph(source, source.get_first_blob(w), blob_memo);
        return words_.add(BasicWord(next_copy, first_blob, alternate_copy, source.get_word_local_proba(w),
                                    source.get_word_global_proba(w), source.get_word_box(w),
                                    source.is_word_flagged(w)));
      });
}

int32_t BasicOCRResult::copy_blob_graph(const OCRResult& source, int32_t blob,
                                        std::unordered_map<int32_t, int32_t>& memo) {
  return copy_two_link_graph(
      blob, memo, [&](int32_t b) { return source.get_next_blob(b); },
      [&](int32_t b) { return source.get_next_alternate_blob(b); },
      [&](int32_t b, int32_t next_copy, int32_t alternate_copy) {
        return blobs_.add(BasicBlob(next_copy, alternate_copy, -1, source.get_blob_local_proba(b),
                                    source.get_blob_global_proba(b), source.get_distance_to_model(b),
                                    source.get_blob_value(b), source.get_blob_box(b),
                                    source.get_blob_point_size(b), source.get_blob_aux_size(b),
                                    source.get_blob_nb_pixels(b), kEngineUnset, false));
      });
}

namespace {

struct TableCell {
  int32_t id;
  int64_t start_row, row_span, start_col, col_span;
  std::vector<int32_t> lines;  // along get_next_line_in_parent

  bool covers_row(int64_t r) const { return start_row <= r && r < start_row + row_span; }
  // The line that stands at table row r, counting from the cell's first row.
  int32_t line_at_row(int64_t r) const {
    const int64_t k = r - start_row;
    return k >= 0 && k < static_cast<int64_t>(lines.size()) ? lines[k] : -1;
  }
};

std::vector<TableCell> gather_table_cells(const OCRResult& result, int32_t zone) {
  std::vector<TableCell> cells;
  for (int32_t row : collect_chain(result.get_first_row(zone), [&](int32_t r) { return result.get_next_row(r); })) {
    for (int32_t cell :
         collect_chain(result.get_first_cell(row), [&](int32_t c) { return result.get_next_cell(c); })) {
      int32_t start_row = 0, row_span = 1, start_col = 0, col_span = 1;
      result.get_cell_rows(cell, start_row, row_span);
      result.get_cell_columns(cell, start_col, col_span);
      cells.push_back({cell, start_row, row_span, start_col, col_span,
                       collect_chain(result.get_cell_first_line(cell),
                                     [&](int32_t l) { return result.get_next_line_in_parent(l); })});
    }
  }
  return cells;
}

void sort_by_column(std::vector<const TableCell*>& cells) {
  std::stable_sort(cells.begin(), cells.end(),
                   [](const TableCell* a, const TableCell* b) { return a->start_col < b->start_col; });
}

}  // namespace

void BasicOCRResult::link_table_row_lines(int32_t table_zone) {
  const std::vector<TableCell> cells = gather_table_cells(*this, table_zone);
  for (const TableCell& cell : cells) {
    const int64_t last_col = cell.start_col + cell.col_span - 1;
    size_t k = 0;  // position of L in the cell's lines
    for (int64_t r = cell.start_row; r < cell.start_row + cell.row_span && k < cell.lines.size(); ++r, ++k) {
      std::vector<const TableCell*> right;
      for (const TableCell& other : cells) {
        if (&other != &cell && other.covers_row(r) && other.start_col > last_col) right.push_back(&other);
      }
      if (right.empty()) continue;
      sort_by_column(right);
      const int32_t target = right.front()->line_at_row(r);
      if (target >= 0) line_at(cell.lines[k]).next_line_in_row = target;
    }
  }
}

void BasicOCRResult::set_table_row_first_lines(int32_t table_zone) {
  const std::vector<TableCell> cells = gather_table_cells(*this, table_zone);
  const std::vector<int32_t> rows =
      collect_chain(get_first_row(table_zone), [&](int32_t r) { return get_next_row(r); });
  int64_t r = 0;
  size_t i = 0;  // position of R in the rows
  while (i < rows.size()) {
    std::vector<const TableCell*> covering;
    for (const TableCell& cell : cells) {
      if (!cell.lines.empty() && cell.covers_row(r)) covering.push_back(&cell);
    }
    if (covering.empty()) {
      ++i;
      ++r;
      continue;
    }
    sort_by_column(covering);
    const TableCell& first = *covering.front();
    if (first.start_col == 0 && first.row_span == static_cast<int64_t>(first.lines.size())) {
      for (size_t k = 0; k < first.lines.size() && i < rows.size(); ++k, ++i) {
        row_at(rows[i]).first_line = first.lines[k];
      }
      r += first.row_span;
      continue;
    }
    const int32_t line = first.line_at_row(r);
    if (line >= 0) row_at(rows[i]).first_line = line;
    ++i;
    ++r;
  }
}

void BasicOCRResult::link_lines_in_page_order(int32_t first_zone) {
  int32_t previous = -1;
  auto visit = [&](int32_t line) {
    if (previous >= 0) line_at(previous).next_line_in_page = line;
    previous = line;
  };
  auto next_in_parent = [&](int32_t l) { return get_next_line_in_parent(l); };
  for (int32_t zone : collect_chain(first_zone, [&](int32_t z) { return get_next_zone(z); })) {
    const ZoneTypeEnum type = get_zone_type(zone);
    if (type == ZONE_TEXT) {
      for (int32_t line : collect_chain(get_first_line(zone), [&](int32_t l) { return get_next_line(l); })) visit(line);
    } else if (type == ZONE_TABLE) {
      for (int32_t row : collect_chain(get_first_row(zone), [&](int32_t r) { return get_next_row(r); })) {
        for (int32_t cell : collect_chain(get_first_cell(row), [&](int32_t c) { return get_next_cell(c); })) {
          for (int32_t line : collect_chain(get_cell_first_line(cell), next_in_parent)) visit(line);
        }
      }
    }
  }
}

}  // namespace ocr
