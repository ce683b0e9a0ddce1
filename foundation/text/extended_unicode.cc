// Printing of common::ExtendedUnicode and the storing of vertical characters.
#include "foundation/text/extended_unicode.h"

#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"

namespace common {

// Prints one UTF-16 unit with its orientation, and decides how a character read in vertical text
// is stored. The stream operator forwards to the function below. The flag set by
// to_vertical_extended_unicode is what this printing shows: U+FF08 is stored as '(' with flag 1
// and prints as "rotated(()".
std::ostream& stream_extended_unicode(std::ostream& out, const ExtendedUnicode& value) {
  if (value.is_rotated) {
    out << "rotated(" << encode_utf8_char(value.unicode) << ")";
  } else {
    out << encode_utf8_char(value.unicode);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const ExtendedUnicode& value) {
  return stream_extended_unicode(out, value);
}

ExtendedUnicode to_vertical_extended_unicode(char16_t c) {
  switch (c) {
    case 0xFF08: case 0xFE59: return {u'(', 1};
    case 0xFF09: case 0xFE5A: return {u')', 1};
    case 0xFF3B: return {u'[', 1};
    case 0xFF3D: return {u']', 1};
    case 0xFF5B: return {u'{', 1};
    case 0xFF5D: return {u'}', 1};
    case u'(': case u')': case u'[': case u']': case u'_': case u'{': case u'}':
    case 0x2013: case 0x2014: case 0x2025: case 0x2026: case 0x30FC:
      return {c, 1};
    default:
      break;
  }
  // U+3012 and U+3013 lie between the two bracket ranges, so they fall through and stay unrotated.
  if ((c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x3017) || is_latin_alphanumeric(c)) {
    return {c, 1};
  }
  return {c, 0};
}

bool is_rotated_or_vertical_comma(const ExtendedUnicode& value) {
  return value.is_rotated == 1 || (value.unicode >= 0xFE10 && value.unicode <= 0xFE12);
}

}  // namespace common
