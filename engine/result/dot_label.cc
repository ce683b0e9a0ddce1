// Escaping of GraphViz label texts.
#include "engine/result/dot_label.h"

#include <cstddef>

namespace ocr {
namespace {

constexpr int kMaxLineCharacters = 60;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that starts at text[i] (a byte of 0x7F or
// above), looking only at bytes inside the text; 0 when none starts there.
size_t sequence_length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const size_t left = text.size() - i;
  if (lead == 0x7F) return 1;
  if ((lead & 0xE0) == 0xC0) {
    if (left < 2 || !is_continuation(byte(i + 1))) return 0;
    const unsigned value = ((lead & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
    return value >= 0x80 ? 2 : 0;
  }
  if ((lead & 0xF0) == 0xE0) {
    if (left < 3 || !is_continuation(byte(i + 1)) || !is_continuation(byte(i + 2))) return 0;
    const unsigned value = ((lead & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
    return value >= 0x800 ? 3 : 0;
  }
  // F0..F7: four bytes. The three after the lead must be continuation bytes:
  // copying a lead with whatever follows it would let a quote or a backslash
  // through unescaped and end the label early.
  if ((lead & 0xF8) == 0xF0) {
    if (left < 4) return 0;
    for (size_t k = 1; k < 4; ++k) {
      if (!is_continuation(byte(i + k))) return 0;
    }
    return 4;
  }
  return 0;
}

}  // namespace

std::string escape_dot_label(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  int on_line = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (on_line > kMaxLineCharacters) {
      out += "\\n";
      on_line = 0;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x7F) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case 0x01: out += "1 or l"; break;
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        default: out += static_cast<char>(c); break;
      }
      on_line = c == '\n' ? 1 : on_line + 1;
      ++i;
      continue;
    }
    const size_t length = sequence_length(text, i);
    if (length > 0) {
      out.append(text, i, length);
      on_line += 1;
      i += length;
    } else {
      out += "chr(" + std::to_string(c) + ")";
      on_line += 9;
      ++i;
    }
  }
  return out;
}

}  // namespace ocr
