// Tests of the single-unit character tests and conversions.
#include "foundation/text/character_classes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace common {
namespace {

// Checks functions that classify or convert single UTF-16 units, mostly from tables. A row pairs a
// function pointer with its inputs and a name, and one loop runs all the rows, so covering another
// function takes a new row and no new test. The name and the unit's hexadecimal code go into the
// failure message, since the loop hides which row failed. Whole strings and numbered classes have
// tables of their own, and the last test runs two conversions against each other over all 16-bit
// values.
struct ClassCase {
  const char* name;
  bool (*test)(char16_t);
  std::initializer_list<char16_t> members;
  std::initializer_list<char16_t> non_members;
};

// Many of the units sit on the edge of a range: 0x4E00 and 0x9FFF are ideographs, their neighbours
// 0x4DFF and 0xA000 are not. The two ideograph tests differ at the top, where 0x9FB0 passes the
// first and fails the second. Classes may overlap, as 0x30FD is in both kana tests, and may have
// gaps: 0x00DC is alphanumeric, 0x00DD is not.
const ClassCase kClassCases[] = {
    {"is_ascii_digit", is_ascii_digit, {u'0', u'5', u'9'}, {u'/', u':', 0xFF10, u'a'}},
    {"is_latin_alphanumeric", is_latin_alphanumeric,
     {u'0', u'Z', u'a', 0x00C0, 0x00DC, 0x00DF, 0x00E0, 0x00FC, 0x0152, 0x0153, 0x1E9E},
     {u' ', u'@', u'[', 0x00BF, 0x00DD, 0x00FD, 0x00FE, 0x0154, 0x3042}},
    {"is_latin_charset_character", is_latin_charset_character,
     {u' ', u'~', 0x00A2, 0x00B5, 0x00BB, 0x20AC, 0x2022, 0x2122},
     {0x001F, 0x007F, 0x00A1, 0x00A4, 0x00B1, 0x3000}},
    {"is_cjk_ideograph", is_cjk_ideograph, {0x4E00, 0x9FB0, 0x9FFF}, {0x4DFF, 0xA000, 0x3042}},
    {"is_cjk_ideograph_to_9faf", is_cjk_ideograph_to_9faf, {0x4E00, 0x9FAF}, {0x9FB0, 0x4DFF}},
    {"is_hiragana", is_hiragana, {0x3041, 0x3093, 0x309C, 0x309E, 0x30FC, 0x30FD},
     {0x3040, 0x3094, 0x309D, 0x30A1}},
    {"is_katakana", is_katakana,
     {0x30A1, 0x30F6, 0x30FB, 0x30FD, 0x31F0, 0x31FF, 0x32D0, 0x32FE, 0xFF65, 0xFF9F},
     {0x30A0, 0x30F7, 0x30FA, 0x32FF, 0xFF64, 0xFFA0, 0x3042}},
    {"is_full_width_alphanumeric", is_full_width_alphanumeric,
     {0xFF10, 0xFF19, 0xFF21, 0xFF3A, 0xFF41, 0xFF5A}, {0xFF1A, 0xFF20, 0xFF3B, 0xFF40, u'A'}},
    {"is_full_width_symbol", is_full_width_symbol,
     {0x2103, 0x2190, 0x2193, 0x21D2, 0x21D4, 0x25A0, 0x25CF},
     {0x2194, 0x21D3, 0x25A2, 0x25CD}},
    {"is_vertical_presentation_form", is_vertical_presentation_form,
     {0xFE17, 0xFE19, 0xFE2A, 0xFE48}, {0xFE16, 0xFE20, 0xFE29, 0xFE49}},
    {"is_horizontal_bar_like", is_horizontal_bar_like, {u'-', u'_', 0x2015, 0x30FC, 0x4E00},
     {u'=', 0x2014, 0x4E8C}},
    {"is_digit_or_cjk_numeral", is_digit_or_cjk_numeral,
     {u'0', u'9', 0x3007, 0x4E00, 0x4E8C, 0x4E5D, 0x56DB, 0x2460, 0x2473},
     {u'a', 0x5341, 0x2474, 0xFF10}},
    {"is_cjk_or_ascii_symbol", is_cjk_or_ascii_symbol,
     {u'!', u'~', u'@', 0x3001, 0x3005, 0x3007, 0x3012, 0x3014, 0x3017, 0x3036, 0x2015, 0x203B},
     {u' ', u'a', u'5', 0x3000, 0x3013, 0x3018, 0xFF01, 0x2016}},
    {"is_punctuation", is_punctuation,
     {u'!', u'.', 0xFF01, 0xFF5E, 0x3000, 0x303F, 0x2010, 0x206F, 0x30FB, 0x060C, 0x061B, 0x061F},
     {u' ', u'a', 0xFF21, 0xFF10, 0x3040, 0x200F, 0x060D}},
    {"can_open_word", can_open_word, {u'a', u'"', u'\'', u'(', u'<', u'[', u'{', 0x0250, 0x3042},
     {u')', u'>', u']', u'}', u'.', 0x024F}},
    {"can_close_word", can_close_word, {u'a', u'"', u'\'', u')', u'>', u']', u'}', 0x0250},
     {u'(', u'<', u'[', u'{', u',', 0x024F}},
    {"is_rotated_in_vertical_text", is_rotated_in_vertical_text,
     {u'(', u'}', u'_', 0x2013, 0x2026, 0x30FC, 0xFF3B, 0xFF5D, 0x3008, 0x3011, 0x3014, 0x3017,
      0xFE59, 0xFE5A, 0xFF08, 0xFF09},
     {u'<', u'-', 0x3012, 0x3013, 0x3018, 0xFE5B, 0xFF3C}},
    {"is_small_kana", is_small_kana, {0x3041, 0x3063, 0x308E, 0x30A1, 0x30C3, 0x30EE},
     {0x3042, 0x30A2, 0x30C4, 0x30F5}},
    {"has_small_kana_form", has_small_kana_form, {0x3042, 0x3064, 0x308F, 0x30A2, 0x30C4, 0x30EF},
     {0x3041, 0x3049, 0x30F5}},
    {"has_look_alike_character", has_look_alike_character,
     {0x3041, 0x3042, 0x30F5, 0x30F6, 0x25A1, 0x30AB, 0x30B1, 0x30ED, 0x529B, 0x53E3, 0x624D},
     {0x25A0, 0x30AC, 0x4E00}},
};

TEST(CharacterClasses, MembersAndNonMembers) {
  for (const ClassCase& c : kClassCases) {
    for (char16_t member : c.members) {
      // Conversion to unsigned prints the unit as a number in each language version; newer ones
      // refuse to stream a char16_t.
      EXPECT_TRUE(c.test(member)) << c.name << " U+" << std::hex << unsigned{member};
    }
    for (char16_t other : c.non_members) {
      EXPECT_FALSE(c.test(other)) << c.name << " U+" << std::hex << unsigned{other};
    }
  }
}

// An empty text passes all three tests, having no unit that could fail. Latin strings reach up to
// U+024F, while words take fewer units: U+00E9 is accepted, but a digit, a blank or U+024F is not.
// A full-width digit does not make a number string.
TEST(CharacterClasses, StringTests) {
  struct Case {
    std::u16string text;
    bool latin_string, latin_word, number_string;
  } cases[] = {
      {u"", true, true, true},
      {u"abc", true, true, false},
      {u"R\u00E9sum\u00E9", true, true, false},
      {u"abc1", true, false, false},
      {u"ab cd", true, false, false},
      {u"0123", true, false, true},
      {u"\u024F", true, false, false},
      {u"a\u0250", false, false, false},
      {u"\uFF11", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_latin_string(c.text), c.latin_string);
    EXPECT_EQ(is_latin_word(c.text), c.latin_word);
    EXPECT_EQ(is_number_string(c.text), c.number_string);
  }
}

// The two classes are independent: 'A' and the space share width class 1 but have vertical classes
// 0 and 3. Full-width 'A' has width class 4, not the 1 of its ASCII form. Neighbours mark the
// edges, as 0xFE44 has vertical class 2 and 0xFE45 has 3.
TEST(CharacterClasses, WidthAndVerticalWritingClasses) {
  struct Case {
    char16_t c;
    int width, vertical;
  } cases[] = {
      {u'A', 1, 0},     {0x024F, 1, 3},   {0x2014, 1, 3},   {0x2039, 1, 3},   {0x2037, 4, 3},
      {0x3042, 0, 3},   {0x30A2, 0, 3},   {0x4E00, 0, 3},   {0xAC00, 0, 3},   {0xD7A3, 0, 3},
      {0x2460, 2, 3},   {0x2473, 2, 3},   {0x25A0, 3, 3},   {0x2103, 3, 3},   {0xFF21, 4, 1},
      {0xFF01, 4, 1},   {0xFF5E, 4, 1},   {0x3003, 4, 1},   {0x3014, 4, 1},   {0x3015, 4, 1},
      {0x301C, 4, 1},   {0x301E, 4, 1},   {0x3001, 4, 3},   {0x3016, 4, 3},   {0xFE10, 4, 2},
      {0xFE44, 4, 2},   {0xFE45, 4, 3},   {0xE0FC, 4, 2},   {u' ', 1, 3},     {u'~', 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(character_width_class(c.c), c.width) << std::hex << unsigned{c.c};
    EXPECT_EQ(vertical_writing_class(c.c), c.vertical) << std::hex << unsigned{c.c};
  }
}

// Each pair holds the input and the expected result. A pair with equal halves states that the unit
// must come back unchanged.
struct ConversionCase {
  const char* name;
  char16_t (*convert)(char16_t);
  std::initializer_list<std::pair<char16_t, char16_t>> mappings;
};

// Full-width forms lie 0xFEE0 above ASCII, so '!' at 0x21 becomes 0xFF01. The directions are not
// exact inverses: 0x3000 becomes a space, but a space stays a space, and both single quotation
// marks become one apostrophe. Look-alikes need not swap either: 0x529B gives 0x30F5, which gives
// 0x30AB. And 0x25A1 maps to itself although has_look_alike_character accepts it, so a true answer
// there does not promise a different unit.
const ConversionCase kConversionCases[] = {
    {"to_full_width", to_full_width,
     {{u'!', 0xFF01}, {u'A', 0xFF21}, {u'~', 0xFF5E}, {u' ', u' '}, {0x3042, 0x3042}}},
    {"to_half_width", to_half_width,
     {{0xFF01, u'!'}, {0xFF5E, u'~'}, {0x2018, u'\''}, {0x2019, u'\''}, {0x201C, u'"'},
      {0x201D, u'"'}, {0x3000, u' '}, {0xFF5F, 0xFF5F}}},
    {"full_width_alphanumeric_to_ascii", full_width_alphanumeric_to_ascii,
     {{0xFF10, u'0'}, {0xFF3A, u'Z'}, {0xFF41, u'a'}, {0xFF01, 0xFF01}, {0xFF3B, 0xFF3B}}},
    {"look_alike_character", look_alike_character,
     {{0x3041, 0x3042}, {0x3042, 0x3041}, {0x30AA, 0x30A9}, {0x30F5, 0x30AB}, {0x30AB, 0x30F5},
      {0x30F6, 0x30B1}, {0x30B1, 0x30F6}, {0x529B, 0x30F5}, {0x53E3, 0x30ED}, {0x30ED, 0x53E3},
      {0x624D, 0x30AA}, {0x25A1, 0x25A1}, {0x4E00, 0x4E00}}},
    {"vertical_to_horizontal_form", vertical_to_horizontal_form,
     {{0xFE17, 0x3016}, {0xFE19, 0x2026}, {0xFE33, u'_'}, {0xFE35, 0xFF08}, {0xFE44, 0x300F},
      {0xFE48, 0xFF3D}, {0x23B4, 0xFF3B}, {0x23E1, 0x3015}, {0xE0FC, 0x30FC}, {0xFE34, 0xFE34}}},
    {"to_vertical_form", to_vertical_form,
     {{u'(', 0xFE35}, {0xFF08, 0xFE35}, {0xFE59, 0xFE35}, {u')', 0xFE36}, {0xFF3D, 0xFE48},
      {u'}', 0xFE38}, {u'_', 0xFE33}, {0x2026, 0xFE19}, {0x3017, 0xFE18}, {0x3011, 0xFE3C},
      {0x3015, 0xFE3A}, {u'<', u'<'}}},
};

TEST(CharacterClasses, Conversions) {
  for (const ConversionCase& c : kConversionCases) {
    for (const auto& [from, to] : c.mappings) {
      EXPECT_EQ(c.convert(from), to) << c.name << " U+" << std::hex << unsigned{from};
    }
  }
}

TEST(CharacterClasses, VerticalFormsRoundTripThroughTheHorizontalForm) {
  // Every vertical form reached from an ordinary character comes back to a
  // form that maps to it again.
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would not end.
    const char16_t c = static_cast<char16_t>(u);
    const char16_t vertical = to_vertical_form(c);
    // An unchanged result means that the unit has no separate vertical form, as with '<', so there
    // is nothing to bring back.
    if (vertical == c) continue;
    // The vertical forms are compared, not the starting units, because several units share one
    // form. Both '(' and 0xFF08 give 0xFE35, which returns to 0xFF08 and then gives 0xFE35 again.
    EXPECT_EQ(to_vertical_form(vertical_to_horizontal_form(vertical)), vertical) << std::hex << u;
  }
}

}  // namespace
}  // namespace common
