// UTF-8 <-> UTF-16 conversion, one UTF-16 unit at a time.
#include "foundation/text/utf8.h"

#include <boost/filesystem/path.hpp>
#include <cstring>
#include <exception>

namespace common {
namespace {

// Converts text between UTF-8 and single UTF-16 units, and checks the structure of UTF-8.
// decode_utf8 repeatedly calls decode_utf8_char and advances by the count it returns; encode_utf8
// appends the result of encode_utf8_char for each unit. A round trip can lose data: four-byte
// sequences come back as U+FFFD, and NUL units vanish on encoding. narrow_to_wide stands apart and
// relies on the path conversion of boost::filesystem.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Looser than the decoder: the overlong pair C0 80 passes here, yet decode_utf8_char returns 0 for
// it and decode_utf8 throws.
bool is_utf8(const char* text) {
  if (text == nullptr) return false;
  int expected = 0;  // continuation bytes still owed by the open sequence
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const unsigned char b = *p;
    if (expected > 0) {
      if (!is_continuation(b)) return false;
      --expected;
    } else if (b < 0x80) {
      // stands alone
    } else if (b < 0xC0) {
      return false;
    } else if (b < 0xE0) {
      expected = 1;
    } else if (b < 0xF0) {
      expected = 2;
    } else if (b < 0xF8) {
      expected = 3;
    } else {
      return false;
    }
  }
  // A text cut inside a sequence fails here: E3 81 ends with one byte still owed.
  return expected == 0;
}

int decode_utf8_char(const unsigned char* text, char16_t& unit, int bytes_left) {
  if (text == nullptr || bytes_left < 1) return 0;
  const unsigned char b = text[0];
  if (b < 0x80) {
    unit = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    // The length test comes first so that text[1] is not read past the limit.
    if (bytes_left < 2 || !is_continuation(text[1])) return 0;
    const unsigned value = (b & 0x1Fu) * 64u + (text[1] & 0x3Fu);
    if (value < 0x80) return 0;  // overlong
    unit = static_cast<char16_t>(value);
    return 2;
  }
  if ((b & 0xF0) == 0xE0) {
    if (bytes_left < 3 || !is_continuation(text[1]) || !is_continuation(text[2])) return 0;
    // For E3 81 82 this gives 3 * 4096 + 1 * 64 + 2 = 12354, which is U+3042.
    const unsigned value = (b & 0x0Fu) * 4096u + (text[1] & 0x3Fu) * 64u + (text[2] & 0x3Fu);
    if (value < 0x800) return 0;  // overlong
    unit = static_cast<char16_t>(value);
    return 3;
  }
  if ((b & 0xF8) == 0xF0) {
    // Characters beyond the Basic Multilingual Plane are not represented;
    // the following bytes are not examined, but they must exist.
    if (bytes_left < 4) return 0;
    unit = 0xFFFD;
    return 4;
  }
  return 0;
}

void decode_utf8(const std::string& in, std::u16string& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  const size_t size = in.size();
  size_t used = 0;
  while (used < size) {
    const size_t left = size - used;
    // No sequence is longer than 4 bytes, and the cap keeps the cast to int in range for texts of
    // any size.
    const int limit = left > 4 ? 4 : static_cast<int>(left);
    char16_t unit = 0;
    const int n = decode_utf8_char(bytes + used, unit, limit);
    // A count of 0 has to leave the loop, since used would never advance.
    if (n == 0) throw std::string(kUtf8DecodeError);
    out.push_back(unit);
    used += static_cast<size_t>(n);
  }
}

std::u16string decode_utf8(const std::string& in) {
  std::u16string out;
  decode_utf8(in, out);
  return out;
}

std::string encode_utf8_char(char16_t unit) {
  std::string out;
  const unsigned u = unit;
  if (u == 0) return out;
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    // U+3042 splits into 3, 1 and 2, giving E3 81 82. Surrogate units also take this branch, three
    // bytes each.
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

void encode_utf8(const std::u16string& in, std::string& out) {
  out.reserve(out.size() + in.size());
  for (char16_t unit : in) out += encode_utf8_char(unit);
}

std::string encode_utf8(const std::u16string& in) {
  std::string out;
  encode_utf8(in, out);
  return out;
}

void assign_wide_cstring(const char16_t* text, std::u16string& out) {
  if (text == nullptr) {
    out.clear();
    return;
  }
  out.assign(text);
}

std::u16string narrow_to_wide(const char* text) {
  std::u16string out;
  if (text == nullptr) return out;
  try {
    const std::wstring wide = boost::filesystem::path(text).wstring();
    out.reserve(wide.size());
    for (wchar_t c : wide) {
      // Where wchar_t has 32 bits, a value may exceed one unit and is replaced.
      const auto value = static_cast<unsigned long>(c);
      out.push_back(value > 0xFFFF ? char16_t{0xFFFD} : static_cast<char16_t>(value));
    }
  } catch (const std::exception&) {
    // The failure may come after some units were appended, so the fallback starts from an empty
    // string.
    out.clear();
    // Without the unsigned cast, a signed char 0xE9 would become U+FFE9 instead of U+00E9.
    for (const char* p = text; *p != 0; ++p) out.push_back(static_cast<unsigned char>(*p));
  }
  return out;
}

std::string copy_narrow_string(const std::string& text) { return text; }

}  // namespace common
