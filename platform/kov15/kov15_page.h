// The page model of libkov15.so: what a recognition leaves behind for the
// navigation entries, and the scripted form a test may hand over instead.
//
// Identifiers are indexes into the page's vectors. Zones chain through next;
// a text zone's first child is its first line, a table zone's its first
// cell; a cell holds a chain of lines; lines chain in their parent
// (next_in_parent) and all lines of the page in reading order (next). A
// blob's alternatives are the recogniser's choices, best first, each with a
// distance from 0 (best) to 255.
//
// Scripted form, one record a line, blank lines and lines starting with '#'
// skipped; boxes are x_min x_max y_min y_max:
//   page WIDTH HEIGHT
//   zone TYPE BOX [ROWS]            TYPE 0 text, 1 graphic, 2 table
//   cell ROW ROW_SPAN COL COL_SPAN BOX   (in the last table zone)
//   line BOX                        (in the last cell of a table, else the last zone)
//   word BOX
//   blob BOX SOLUTION [TEXT:DISTANCE]... [+STYLES]
// A text is "-" for empty or hex UTF-16 code units joined by '.', so "28",
// "61.1"; STYLES are letters of b(old) i(talic) p (superscript) s(ubscript)
// u(nderline) d(ropcap).
#ifndef PLATFORM_KOV15_KOV15_PAGE_H_
#define PLATFORM_KOV15_KOV15_PAGE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kov15 {

struct Rect {
  int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

enum Style : unsigned { kBold = 1, kItalic = 2, kSuperscript = 4, kSubscript = 8, kUnderline = 16, kDropcap = 32 };

struct Choice {
  std::u16string text;
  uint8_t distance = 0;
};

struct Blob {
  Rect box;
  std::u16string solution;
  std::vector<Choice> alternatives;
  unsigned styles = 0;
  int32_t next = -1;
};

struct Word {
  Rect box;
  int32_t first_blob = -1, last_blob = -1, next = -1;
};

struct Line {
  Rect box;
  int32_t first_word = -1, last_word = -1, next = -1, next_in_parent = -1;
};

struct Cell {
  Rect box;
  int32_t row = 0, row_span = 1, col = 0, col_span = 1;
  int32_t first_line = -1, last_line = -1, next = -1;
};

struct Zone {
  int32_t type = 0;
  Rect box;
  int32_t rows = 0;
  int32_t first_child = -1, last_child = -1, next = -1;
};

struct Page {
  int32_t width = 0, height = 0, orientation = 0;
  int32_t first_zone = -1;
  std::vector<Zone> zones;
  std::vector<Cell> cells;
  std::vector<Line> lines;
  std::vector<Word> words;
  std::vector<Blob> blobs;
};

// Appends records to a page, keeping every chain linked.
class PageBuilder {
 public:
  explicit PageBuilder(Page& page) : page_(page) {}
  int32_t add_zone(int32_t type, const Rect& box, int32_t rows = 0);
  // false without a table zone to hold it.
  bool add_cell(int32_t row, int32_t row_span, int32_t col, int32_t col_span, const Rect& box);
  // false without a zone (or, in a table, a cell) to hold it.
  bool add_line(const Rect& box);
  bool add_word(const Rect& box);
  bool add_blob(Blob blob);

 private:
  Page& page_;
  int32_t last_zone_ = -1, last_cell_ = -1, last_line_ = -1, last_word_ = -1;
};

// false (and the page left partly filled) when a record does not parse.
bool parse_scripted_page(const std::string& description, Page& page);

// UTF-8 to UTF-16 and back; malformed bytes become U+FFFD.
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);

}  // namespace kov15

#endif  // PLATFORM_KOV15_KOV15_PAGE_H_
