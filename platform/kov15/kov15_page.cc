// The page model's builder, the scripted-page reader and the UTF conversions.
#include "platform/kov15/kov15_page.h"

#include <sstream>

namespace kov15 {

// Appends zones, cells, lines, words and blobs to a page's flat vectors and links them by index,
// with -1 ending a chain. The builder remembers the last record of each kind, so calls must come
// in reading order: a zone, in a table a cell, then a line, a word and its blobs.
// parse_scripted_page drives the same builder from a text description and stops at the first
// record that fails. Two free functions convert text between UTF-8 and UTF-16.
int32_t PageBuilder::add_zone(int32_t type, const Rect& box, int32_t rows) {
  Zone zone;
  zone.type = type;
  zone.box = box;
  zone.rows = rows;
  const auto id = static_cast<int32_t>(page_.zones.size());
  page_.zones.push_back(zone);
  if (last_zone_ < 0) {
    page_.first_zone = id;
  } else {
    page_.zones[last_zone_].next = id;
  }
  last_zone_ = id;
  // A new table starts without a cell, so add_line refuses until add_cell has run for this zone.
  last_cell_ = -1;
  return id;
}

bool PageBuilder::add_cell(int32_t row, int32_t row_span, int32_t col, int32_t col_span, const Rect& box) {
  if (last_zone_ < 0 || page_.zones[last_zone_].type != 2) return false;
  Cell cell;
  cell.row = row;
  cell.row_span = row_span;
  cell.col = col;
  cell.col_span = col_span;
  cell.box = box;
  const auto id = static_cast<int32_t>(page_.cells.size());
  page_.cells.push_back(cell);
  // The tail index kept in the zone makes each append constant time: the old tail's next is set,
  // then the tail moves on. The first cell also becomes the head.
  Zone& zone = page_.zones[last_zone_];
  if (zone.last_child < 0) {
    zone.first_child = id;
  } else {
    page_.cells[zone.last_child].next = id;
  }
  zone.last_child = id;
  last_cell_ = id;
  return true;
}

bool PageBuilder::add_line(const Rect& box) {
  if (last_zone_ < 0) return false;
  const bool in_table = page_.zones[last_zone_].type == 2;
  if (in_table && last_cell_ < 0) return false;
  Line line;
  line.box = box;
  const auto id = static_cast<int32_t>(page_.lines.size());
  page_.lines.push_back(line);
  // Picks the chain ends of the parent, the current cell in a table or else the zone, so the
  // linking below serves both. The references stay valid because only the lines vector has grown.
  int32_t& first = in_table ? page_.cells[last_cell_].first_line : page_.zones[last_zone_].first_child;
  int32_t& last = in_table ? page_.cells[last_cell_].last_line : page_.zones[last_zone_].last_child;
  if (last < 0) {
    first = id;
  } else {
    page_.lines[last].next_in_parent = id;
  }
  last = id;
  if (last_line_ >= 0) page_.lines[last_line_].next = id;
  last_line_ = id;
  // Blobs are refused until the new line gets a word; otherwise they would join the previous
  // line's last word.
  last_word_ = -1;
  return true;
}

bool PageBuilder::add_word(const Rect& box) {
  if (last_line_ < 0) return false;
  Word word;
  word.box = box;
  const auto id = static_cast<int32_t>(page_.words.size());
  page_.words.push_back(word);
  Line& line = page_.lines[last_line_];
  if (line.last_word < 0) {
    line.first_word = id;
  } else {
    page_.words[line.last_word].next = id;
  }
  line.last_word = id;
  last_word_ = id;
  return true;
}

bool PageBuilder::add_blob(Blob blob) {
  if (last_word_ < 0) return false;
  // The blob comes from the caller with whatever link it held; as the new tail it must end the
  // chain.
  blob.next = -1;
  const auto id = static_cast<int32_t>(page_.blobs.size());
  page_.blobs.push_back(std::move(blob));
  Word& word = page_.words[last_word_];
  if (word.last_blob < 0) {
    word.first_blob = id;
  } else {
    page_.blobs[word.last_blob].next = id;
  }
  word.last_blob = id;
  return true;
}

namespace {

// Splits the token at dots and reads each part as one code unit of one to four hex digits, so
// "61.1" gives 0x0061 and 0x0001. Surrogate pairs are written as two units.
bool parse_text(const std::string& token, std::u16string& text) {
  text.clear();
  if (token == "-") return true;
  std::size_t start = 0;
  // The <= lets a trailing dot be caught: for "28." start becomes 3, equal to the size, and the
  // empty unit fails.
  while (start <= token.size()) {
    const std::size_t dot = token.find('.', start);
    const std::string unit = token.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (unit.empty() || unit.size() > 4) return false;
    unsigned value = 0;
    for (char c : unit) {
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    text.push_back(static_cast<char16_t>(value));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}

bool parse_rect(std::istringstream& in, Rect& box) {
  return static_cast<bool>(in >> box.x_min >> box.x_max >> box.y_min >> box.y_max);
}

// Reads the box and solution, then takes the remaining tokens in any order: one starting with '+'
// adds styles, any other must be a TEXT:DISTANCE choice. Choices keep their written order and are
// not sorted.
bool parse_blob(std::istringstream& in, Blob& blob) {
  std::string token;
  if (!parse_rect(in, blob.box) || !(in >> token) || !parse_text(token, blob.solution)) return false;
  while (in >> token) {
    if (token[0] == '+') {
      for (std::size_t i = 1; i < token.size(); ++i) {
        const std::string letters = "bipsud";
        const auto k = letters.find(token[i]);
        if (k == std::string::npos) return false;
        // The letter's position in "bipsud" is its bit in Style: 's' is at 3, giving 8, which is
        // kSubscript. The order of the letters must match the enum.
        blob.styles |= 1u << k;
      }
      continue;
    }
    const auto colon = token.rfind(':');
    if (colon == std::string::npos) return false;
    Choice choice;
    if (!parse_text(token.substr(0, colon), choice.text)) return false;
    int distance = 0;
    // std::stoi throws on text without a leading number and on overflow; both become a parse
    // failure here.
    try {
      distance = std::stoi(token.substr(colon + 1));
    } catch (...) {
      return false;
    }
    if (distance < 0 || distance > 255) return false;
    choice.distance = static_cast<uint8_t>(distance);
    blob.alternatives.push_back(std::move(choice));
  }
  return true;
}

}  // namespace

// Resets the page before reading, so nothing from an earlier parse remains. The && chains call the
// builder only once a record's fields have parsed, and an unknown kind leaves ok false and ends
// the parse.
bool parse_scripted_page(const std::string& description, Page& page) {
  page = Page{};
  PageBuilder builder(page);
  std::istringstream lines(description);
  std::string text;
  while (std::getline(lines, text)) {
    std::istringstream in(text);
    std::string kind;
    if (!(in >> kind) || kind[0] == '#') continue;
    Rect box;
    bool ok = false;
    if (kind == "page") {
      ok = static_cast<bool>(in >> page.width >> page.height);
    } else if (kind == "zone") {
      int32_t type = 0, rows = 0;
      ok = (in >> type) && parse_rect(in, box);
      // The row count is optional; a zone record that ends after its box gets 0.
      if (ok && !(in >> rows)) rows = 0;
      if (ok) builder.add_zone(type, box, rows);
    } else if (kind == "cell") {
      int32_t row = 0, row_span = 0, col = 0, col_span = 0;
      ok = (in >> row >> row_span >> col >> col_span) && parse_rect(in, box) &&
           builder.add_cell(row, row_span, col, col_span, box);
    } else if (kind == "line") {
      ok = parse_rect(in, box) && builder.add_line(box);
    } else if (kind == "word") {
      ok = parse_rect(in, box) && builder.add_word(box);
    } else if (kind == "blob") {
      Blob blob;
      ok = parse_blob(in, blob) && builder.add_blob(std::move(blob));
    }
    if (!ok) return false;
  }
  return true;
}

std::u16string utf8_to_utf16(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // This default stands for bytes that cannot start a sequence: a stray continuation byte or
    // 0xF8 and above. Each yields one U+FFFD and advances by one.
    unsigned value = 0xFFFD;
    std::size_t length = 1;
    if (c < 0x80) {
      value = c;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
    }
    if (length > 1) {
      if (i + length > text.size()) {
        length = 1;
      } else {
        // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
        // 4. E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
        value = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
          const auto d = static_cast<unsigned char>(text[i + k]);
          if ((d & 0xC0) != 0x80) {
            value = 0xFFFD;
            // Skips only the bytes that fitted, so the offending one is read afresh: E2 82 41
            // gives U+FFFD and then 'A'.
            length = k;
            break;
          }
          value = (value << 6) | (d & 0x3F);
        }
      }
    }
    if (value >= 0x10000 && value <= 0x10FFFF) {
      // U+1F600 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
      // give 0xDE00.
      value -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(value > 0xFFFF ? 0xFFFD : value));
    }
    i += length;
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned value = text[i];
    if (value >= 0xD800 && value < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Reverses the split in utf8_to_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
      // 0x1F600. The extra step of i keeps the low half from being written again.
      value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (value < 0x80) {
      out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (value >> 6)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (value >> 12)));
      out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (value >> 18)));
      out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  return out;
}

}  // namespace kov15
