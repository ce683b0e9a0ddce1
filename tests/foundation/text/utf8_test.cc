// Tests of the UTF-8 <-> UTF-16 conversions.
#include "foundation/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string units;  // expected decoding when valid
  bool valid;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Valid cases compare the decoded units; the others must throw, and their units field is not
// looked at.
TEST_P(DecodeTest, DecodesOrThrowsTheFailureText) {
  const DecodeCase& c = GetParam();
  if (c.valid) {
    EXPECT_EQ(decode_utf8(c.bytes), c.units);
  } else {
    try {
      // The failure is thrown as a std::string object, so the handler has to name that type. A
      // thrown literal or a std::exception would pass it by and fail the test as an uncaught
      // exception.
      decode_utf8(c.bytes);
      FAIL() << "no failure";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "The string you want to decode does not fit with utf8 norm");
    }
  }
}

// A four-byte sequence becomes one U+FFFD, and the three bytes after its lead are skipped without
// a check: F0 'a' 'b' 'c' between x and y gives x, U+FFFD, y. Overlong forms are refused, but an
// encoded surrogate half passes. Some literals are split in two because a hex escape would
// otherwise swallow the letters that follow it.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeTest,
    ::testing::Values(
        DecodeCase{"empty", "", u"", true},
        DecodeCase{"ascii", "abc", u"abc", true},
        DecodeCase{"two_bytes", "\xC3\xA9", u"\u00E9", true},
        DecodeCase{"three_bytes", "\xE4\xB8\xAD", u"\u4E2D", true},
        DecodeCase{"max_bmp", "\xEF\xBF\xBF", u"\uFFFF", true},
        DecodeCase{"encoded_surrogate", "\xED\xA0\x80", std::u16string(1, char16_t{0xD800}), true},
        DecodeCase{"four_bytes", "\xF0\x9F\x98\x80", u"\uFFFD", true},
        DecodeCase{"four_bytes_unchecked", "x\xF0" "abcy", u"x\uFFFDy", true},
        DecodeCase{"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        DecodeCase{"overlong_nul", "\xC0\x80", u"", false},
        DecodeCase{"overlong_three", "\xE0\x9F\xBF", u"", false},
        DecodeCase{"lone_continuation", "a\x80", u"", false},
        DecodeCase{"bad_second_byte", "\xC3" "A", u"", false},
        DecodeCase{"bad_third_byte", "\xE4\xB8" "A", u"", false},
        DecodeCase{"lead_f8", "\xF8\x88\x80\x80\x80", u"", false},
        DecodeCase{"lead_ff", "\xFF", u"", false},
        DecodeCase{"truncated_two", "ab\xC3", u"", false},
        DecodeCase{"truncated_three", "\xE4\xB8", u"", false},
        DecodeCase{"truncated_four", "\xF0\x9F\x98", u"", false},
        DecodeCase{"truncated_four_lead_only", "a\xF0", u"", false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Decoding appends and does not roll back. The failed call leaves "ab" behind the "<" that was
// there, and the next call goes on from "<ab".
TEST(DecodeUtf8, KeepsUnitsDecodedBeforeTheFailureAndAppends) {
  std::u16string out = u"<";
  EXPECT_THROW(decode_utf8("ab\xC3", out), std::string);
  EXPECT_EQ(out, u"<ab");
  decode_utf8("\xE4\xB8\xAD", out);
  EXPECT_EQ(out, u"<ab\u4E2D");
}

// A return of 0 means that no character could be decoded within bytes_left, as for E4 B8 AD with
// only 2 bytes left. The unit is compared only when bytes were used.
TEST(DecodeUtf8Char, ReportsBytesUsedAndRespectsBytesLeft) {
  struct Case {
    std::string bytes;
    int bytes_left;
    int used;
    char16_t unit;
  } cases[] = {
      {"A", 1, 1, u'A'},
      {"\xC3\xA9", 2, 2, 0xE9},
      {"\xC3\xA9", 1, 0, 0},
      {"\xE4\xB8\xAD", 3, 3, 0x4E2D},
      {"\xE4\xB8\xAD", 2, 0, 0},
      {"\xF0\x9F\x98\x80", 4, 4, 0xFFFD},
      {"\xF0\x9F\x98\x80", 3, 0, 0},
      {"A", 0, 0, 0},
  };
  for (const Case& c : cases) {
    char16_t unit = 0;
    const int used = decode_utf8_char(reinterpret_cast<const unsigned char*>(c.bytes.data()), unit,
                                      c.bytes_left);
    EXPECT_EQ(used, c.used) << c.bytes << " / " << c.bytes_left;
    if (used > 0) {
      EXPECT_EQ(unit, c.unit);
    }
  }
}

// The cases sit on both sides of each length step: 0x7F takes one byte and 0x80 two, 0x7FF takes
// two and 0x800 three. A zero unit writes nothing, so A, 0, B becomes "AB".
TEST(EncodeUtf8, WritesEachUnitAlone) {
  struct Case {
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {std::u16string(1, char16_t{0xD800}), "\xED\xA0\x80"},
      // A surrogate pair is not joined: each half gets its three bytes.
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
      {std::u16string(u"A\0B", 3), "AB"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_utf8(c.units), c.bytes);
  std::string out = "x";
  // The form with an output argument appends, so the "x" stays in front.
  encode_utf8(u"\u00E9", out);
  EXPECT_EQ(out, "x\xC3\xA9");
  EXPECT_EQ(encode_utf8_char(0), "");
}

// The loop starts at 1 because a zero unit encodes to nothing and would come back as an empty
// string. The surrogate range is included: each half is encoded alone in three bytes, and the
// decoder accepts that form.
TEST(Utf8, EveryUnitButNulRoundTrips) {
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    const std::u16string unit(1, static_cast<char16_t>(u));
    ASSERT_EQ(decode_utf8(encode_utf8(unit)), unit) << u;
  }
}

// This check is looser than decode_utf8: C0 80 passes here but makes the decoder throw. A true
// result therefore does not promise that decoding succeeds.
TEST(IsUtf8, TestsStructureOnly) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\xC0\x80", true},  // overlong forms are not looked for
      {"\xED\xA0\x80", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF7\xBF\xBF\xBF", true},
      {"\x80", false},
      {"a\xBF", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\xC3", false},
      {"\xE4\xB8", false},
      {"\xC3" "A", false},
      {nullptr, false},
  };
  // A null pointer must not be streamed, so the message uses the word "null" for that case.
  for (const Case& c : cases) EXPECT_EQ(is_utf8(c.text), c.accepted) << (c.text ? c.text : "null");
}

TEST(WideHelpers, AssignAndNarrowConversions) {
  std::u16string out = u"old";
  assign_wide_cstring(u"new text", out);
  EXPECT_EQ(out, u"new text");
  // Null empties the target instead of leaving the old text in it.
  assign_wide_cstring(nullptr, out);
  EXPECT_EQ(out, u"");
  EXPECT_EQ(narrow_to_wide("path/file.xml"), u"path/file.xml");
  EXPECT_EQ(narrow_to_wide(nullptr), u"");
  EXPECT_EQ(copy_narrow_string("abc"), "abc");
}

}  // namespace
}  // namespace common
