// Well-formed UTF-8 (RFC 3629): the byte ranges of each sequence length.
#include "api/error_text.h"

#include <cstdint>

namespace ocr::api {

namespace {

// Length of the well-formed sequence that starts at text[at], or 0.
size_t sequence_length(std::string_view text, size_t at) {
  // Bytes are compared as unsigned values, because a plain char may be signed and 0xE2 would then
  // be negative and miss every lead range below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  // The end of the text is tested before the byte is read, so a sequence cut short there yields 0.
  const auto continuation = [&](size_t i) { return at + i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string printable_utf8(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = sequence_length(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // Only one byte is consumed, so the bytes after it are judged afresh: E2 82 41 comes out as
    // "\xE2\x82A".
    const auto bad = static_cast<uint8_t>(text[at]);
    out += "\\x";
    out += kHex[bad >> 4];
    out += kHex[bad & 0x0F];
    ++at;
  }
  return out;
}

}  // namespace ocr::api
