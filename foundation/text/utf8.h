// Conversions between UTF-8 (std::string) and the library's UTF-16 text
// (std::u16string, one unit a character).
//
// The conversions are deliberately narrower than full Unicode: UTF-16 units
// are converted one by one (surrogates are never paired), and a four-byte
// UTF-8 sequence decodes to U+FFFD.
#ifndef FOUNDATION_TEXT_UTF8_H_
#define FOUNDATION_TEXT_UTF8_H_

#include <string>

namespace common {

// The text thrown by decode_utf8 on malformed input.
inline constexpr const char* kUtf8DecodeError =
    "The string you want to decode does not fit with utf8 norm";

// Structural test of a NUL-terminated text: lead bytes open sequences of the
// right length and every continuation byte is 0x80..0xBF. Overlong forms,
// surrogates and values above U+10FFFF are not looked for. Null is refused.
bool is_utf8(const char* text);

// Decodes one sequence of at most bytes_left bytes at text into unit.
// Returns the bytes used (1 to 4), or 0 when the sequence is malformed or runs
// past bytes_left (unit is then left unchanged).
int decode_utf8_char(const unsigned char* text, char16_t& unit, int bytes_left);

// Appends the decoding of the whole of in to out. Throws the std::string
// kUtf8DecodeError on the first malformed sequence; the units decoded before
// it stay appended.
void decode_utf8(const std::string& in, std::u16string& out);
std::u16string decode_utf8(const std::string& in);

// The UTF-8 form of one unit (empty for the NUL unit).
std::string encode_utf8_char(char16_t unit);

// Appends the UTF-8 form of every unit of in to out; NUL units are dropped.
void encode_utf8(const std::u16string& in, std::string& out);
std::string encode_utf8(const std::u16string& in);

// Replaces the contents of out by the NUL-terminated text (null gives "").
void assign_wide_cstring(const char16_t* text, std::u16string& out);

// Converts a narrow NUL-terminated text through the code-page facet that
// boost::filesystem uses for path names. Characters outside the Basic
// Multilingual Plane become U+FFFD; if the facet refuses the text, each byte
// becomes one unit.
std::u16string narrow_to_wide(const char* text);

// A plain copy.
std::string copy_narrow_string(const std::string& text);

}  // namespace common

#endif  // FOUNDATION_TEXT_UTF8_H_
