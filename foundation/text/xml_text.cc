// XML text escaping and unescaping.
#include "foundation/text/xml_text.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "foundation/text/utf8.h"

namespace common {
namespace {

// Appends a line feed and restarts the count when the current line already
// carries more than line_length source bytes.
void break_line_if_due(int line_length, size_t& count, std::string& out) {
  if (line_length >= 1 && count > static_cast<size_t>(line_length)) {
    out.push_back('\n');
    count = 0;
  }
}

void report_not_utf8(const std::string& text) {
  std::cout << "error in filter_for_xml with text: " << text << std::endl;
  for (unsigned char byte : text) std::cout << static_cast<unsigned>(byte) << std::endl;
  std::cout << "text is found NOT to be utf8" << std::endl;
}

// is_utf8 over the whole text: a NUL byte stands alone, so each run between
// NUL bytes is tested as a C string of its own.
bool is_utf8_with_nuls(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\0', start), text.size());
    if (!is_utf8(text.substr(start, end - start).c_str())) return false;
    start = end + 1;
  }
  return true;
}

struct Entity {
  std::string_view name;
  char value;
};

constexpr Entity kEntities[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'},
};

}  // namespace

std::string filter_for_xml(const std::string& text, int line_length) {
  if (!is_utf8_with_nuls(text)) report_not_utf8(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t count = 0;
  for (char byte : text) {
    break_line_if_due(line_length, count, out);
    switch (byte) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(byte); break;
    }
    ++count;
  }
  return out;
}

std::string unfilter_for_xml(const std::string& text, int line_length) {
  std::string out;
  out.reserve(text.size());
  const std::string_view view(text);
  size_t count = 0;
  size_t i = 0;
  while (i < view.size()) {
    break_line_if_due(line_length, count, out);
    size_t used = 1;
    char value = view[i];
    if (value == '&') {
      for (const Entity& entity : kEntities) {
        if (view.substr(i, entity.name.size()) == entity.name) {
          value = entity.value;
          used = entity.name.size();
          break;
        }
      }
    }
    out.push_back(value);
    i += used;
    count += used;
  }
  return out;
}

}  // namespace common
