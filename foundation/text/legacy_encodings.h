// Conversion of characters of the legacy Asian character sets (JIS X 0208,
// Shift-JIS, KS C 5601 / Unified Hangul Code, GB 2312 / GBK, Big5) and of
// single-byte Arabic to UTF-16.
//
// A code is 16 bits: the lead byte high (0 for a single-byte character) and
// the trail byte low. Each double-byte set has a two-level table built into
// the program: a page index per lead byte and, per page, the UTF-16 value of
// each trail byte (0 = not mapped).
//
// Encoding numbers: 0 none (the code is the unit), 1 JIS X 0208 (row and
// cell 0x21..0x7E), 2 Shift-JIS, 3 JIS X 0208 with vertical forms, 4 KSC,
// 5 GB, 6 Big5, 7 single-byte Arabic; any other number gives unit 0.
#ifndef FOUNDATION_TEXT_LEGACY_ENCODINGS_H_
#define FOUNDATION_TEXT_LEGACY_ENCODINGS_H_

#include <cstdint>

#include "foundation/text/extended_unicode.h"

namespace common {

// The character of a code. Throws when the code's lead byte has no page in
// its table: a std::string naming the code in decimal for JIS (encodings 1
// and 3), a const char* for the other tables. An unmapped code of an existing
// page gives unit 0.
ExtendedUnicode legacy_to_extended_unicode(uint32_t encoding, uint16_t code);

// The unit of legacy_to_extended_unicode, without the rotated flag.
char16_t legacy_code_to_unicode(uint32_t encoding, uint16_t code);

namespace internal {

// The generated tables.
extern const uint8_t kJisIndex[256];
extern const char16_t kJisPages[][256];
extern const uint8_t kSjisIndex[256];
extern const char16_t kSjisPages[][256];
extern const uint8_t kKscIndex[256];
extern const char16_t kKscPages[][256];
extern const uint8_t kGbIndex[256];
extern const char16_t kGbPages[][256];
extern const uint8_t kBig5Index[256];
extern const char16_t kBig5Pages[][256];
extern const char16_t kArabicSingleByte[256];

}  // namespace internal
}  // namespace common

#endif  // FOUNDATION_TEXT_LEGACY_ENCODINGS_H_
