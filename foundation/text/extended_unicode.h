// common::ExtendedUnicode: one UTF-16 unit with a flag for characters read
// turned by 90 degrees (brackets, dashes and Latin letters in vertical text),
// its printing, and how a character read in vertical text is stored.
#ifndef FOUNDATION_TEXT_EXTENDED_UNICODE_H_
#define FOUNDATION_TEXT_EXTENDED_UNICODE_H_

#include <compare>
#include <cstdint>
#include <ostream>

namespace common {

struct ExtendedUnicode {
  uint16_t unicode = 0;    // one UTF-16 unit
  uint8_t is_rotated = 0;  // 1 when the character is read turned by 90 degrees

  friend bool operator==(const ExtendedUnicode&, const ExtendedUnicode&) = default;
  // By code unit, then unrotated before rotated.
  friend auto operator<=>(const ExtendedUnicode&, const ExtendedUnicode&) = default;
};

// Writes "rotated(" + UTF-8 of the unit + ")" for a rotated character, the
// UTF-8 of the unit alone otherwise.
std::ostream& stream_extended_unicode(std::ostream& out, const ExtendedUnicode& value);

// The same as stream_extended_unicode; lets boost::lexical_cast<std::string>
// print an ExtendedUnicode.
std::ostream& operator<<(std::ostream& out, const ExtendedUnicode& value);

// How a character read in vertical text is stored: full-width and small-form
// brackets become the ASCII bracket, rotated; the brackets, dashes, ellipses
// and the long vowel mark that turn in vertical text, and every Latin letter
// or digit, keep their value, rotated; anything else is kept unrotated.
ExtendedUnicode to_vertical_extended_unicode(char16_t c);

// True for a rotated character and for the vertical commas U+FE10..FE12.
bool is_rotated_or_vertical_comma(const ExtendedUnicode& value);

}  // namespace common

#endif  // FOUNDATION_TEXT_EXTENDED_UNICODE_H_
