// Tests of common::ExtendedUnicode printing and vertical storing.
#include "foundation/text/extended_unicode.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <sstream>

namespace common {
namespace {

// Plain values print as the bare UTF-8 character, and rotation 1 wraps the same bytes in
// "rotated(...)".
TEST(ExtendedUnicode, PrintsRotatedAndPlainForms) {
  struct Case {
    ExtendedUnicode value;
    std::string text;
  } cases[] = {
      {{0x3042, 1}, "rotated(\xE3\x81\x82)"},
      {{0x3042, 0}, "\xE3\x81\x82"},
      {{u'(', 1}, "rotated(()"},
      {{u'a', 0}, "a"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    stream_extended_unicode(out, c.value);
    EXPECT_EQ(out.str(), c.text);
    // For a class type lexical_cast goes through the stream operator, so this ties operator<< to
    // the same text as the function above.
    EXPECT_EQ(boost::lexical_cast<std::string>(c.value), c.text);
  }
}

// Brackets from two blocks fold to ASCII and become rotated: 0xFF08 and 0xFE59 both give '(' with
// 1. Others keep their code and only gain the rotation, such as 0x2014 or 'A'. The last row stays
// unrotated, including 0x3012, which lies between the rotated 0x3011 and 0x3014.
TEST(ExtendedUnicode, VerticalStoring) {
  struct Case {
    char16_t c;
    ExtendedUnicode stored;
  } cases[] = {
      {0xFF08, {u'(', 1}}, {0xFE59, {u'(', 1}}, {0xFF09, {u')', 1}}, {0xFE5A, {u')', 1}},
      {0xFF3B, {u'[', 1}}, {0xFF3D, {u']', 1}}, {0xFF5B, {u'{', 1}}, {0xFF5D, {u'}', 1}},
      {u'(', {u'(', 1}},   {u'_', {u'_', 1}},   {0x2014, {0x2014, 1}}, {0x2026, {0x2026, 1}},
      {0x3008, {0x3008, 1}}, {0x3011, {0x3011, 1}}, {0x3014, {0x3014, 1}}, {0x3017, {0x3017, 1}},
      {0x30FC, {0x30FC, 1}}, {u'A', {u'A', 1}}, {u'7', {u'7', 1}}, {0x00E9, {0x00E9, 1}},
      {0x3012, {0x3012, 0}}, {0x3042, {0x3042, 0}}, {u'.', {u'.', 0}}, {0xFF21, {0xFF21, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_vertical_extended_unicode(c.c), c.stored) << std::hex << unsigned{c.c};
  }
}

// The code decides first and rotation only breaks ties, so a rotated 'a' still sorts before an
// unrotated 'b'.
TEST(ExtendedUnicode, OrdersByCodeThenUnrotatedFirst) {
  EXPECT_LT((ExtendedUnicode{u'a', 1}), (ExtendedUnicode{u'b', 0}));
  EXPECT_LT((ExtendedUnicode{u'a', 0}), (ExtendedUnicode{u'a', 1}));
  EXPECT_NE((ExtendedUnicode{u'a', 0}), (ExtendedUnicode{u'a', 1}));
}

// With rotation 0 the accepted codes are bounded: 0xFE10 and 0xFE12 pass, while the neighbours
// 0xFE0F and 0xFE13 do not.
TEST(ExtendedUnicode, RotatedOrVerticalComma) {
  EXPECT_TRUE(is_rotated_or_vertical_comma({u'a', 1}));
  EXPECT_TRUE(is_rotated_or_vertical_comma({0xFE10, 0}));
  EXPECT_TRUE(is_rotated_or_vertical_comma({0xFE12, 0}));
  EXPECT_FALSE(is_rotated_or_vertical_comma({0xFE13, 0}));
  EXPECT_FALSE(is_rotated_or_vertical_comma({0xFE0F, 0}));
}

}  // namespace
}  // namespace common
