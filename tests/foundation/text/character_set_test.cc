// Tests of CharacterSet: its text form, combinations and bounds.
#include "foundation/text/character_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using common::ExtendedUnicode;

// The members of a set, in bit order.
std::vector<ExtendedUnicode> members(const CharacterSet& set) {
  std::vector<ExtendedUnicode> out;
  // An unsigned counter can pass 0xFFFF and end the loop; a uint16_t would wrap to 0. For one code
  // the plain form comes before the rotated one.
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    for (uint8_t rotated = 0; rotated <= 1; ++rotated) {
      const ExtendedUnicode c{static_cast<uint16_t>(code), rotated};
      if (set.test(c)) out.push_back(c);
    }
  }
  return out;
}

// The second member is the orientation, 0 for plain and 1 for rotated.
constexpr ExtendedUnicode plain(char16_t c) { return {c, 0}; }
constexpr ExtendedUnicode turned(char16_t c) { return {c, 1}; }

struct ParseCase {
  const char* name;
  std::u16string text;
  // Adds the rotated form of each character outside a group as well. The space is exempt and stays
  // plain, as the row for "ab" shows.
  bool add_rotated;
  std::vector<ExtendedUnicode> members;  // the space is always among them
  // True just for the empty text. A text of separators alone gives the same single member but
  // leaves this false.
  bool all_characters;
};

// A comment needs its two slashes at the very start of a line; after blanks they are ordinary
// members, as is a single slash. Blanks and line breaks separate and add nothing. The unit right
// after "rotated(" is taken whatever it is, so "rotated(()r" yields a plain and a rotated '('
// followed by 'r'.
TEST(CharacterSet, TextsThatParse) {
  const ParseCase cases[] = {
      {"empty", u"", true, {plain(u' ')}, true},
      {"two_letters_rotated", u"ab", true,
       {plain(u' '), plain(u'a'), turned(u'a'), plain(u'b'), turned(u'b')}, false},
      {"two_letters", u"ab", false, {plain(u' '), plain(u'a'), plain(u'b')}, false},
      {"group", u"rotated(X)", false, {plain(u' '), plain(u'X'), turned(u'X')}, false},
      {"group_then_more", u"rotated(()r", false,
       {plain(u' '), plain(u'('), turned(u'('), plain(u'r')}, false},
      {"comment_line", u"//abc\nx", false, {plain(u' '), plain(u'x')}, false},
      {"comment_to_end", u"x\r\n//abc", false, {plain(u' '), plain(u'x')}, false},
      {"slashes_after_blanks", u"  //x", false, {plain(u' '), plain(u'/'), plain(u'x')}, false},
      {"single_slash_at_line_start", u"/x", false, {plain(u' '), plain(u'/'), plain(u'x')}, false},
      {"slash_at_end", u"a\n/", false, {plain(u' '), plain(u'/'), plain(u'a')}, false},
      {"separators_only", u" \t\r\n", false, {plain(u' ')}, false},
      {"wide", u"\u4E2D\u6587\uFFFF", false,
       {plain(u' '), plain(0x4E2D), plain(0x6587), plain(0xFFFF)}, false},
  };
  for (const ParseCase& c : cases) {
    const CharacterSet set(c.text, c.add_rotated);
    EXPECT_EQ(set.all_characters(), c.all_characters) << c.name;
    std::vector<ExtendedUnicode> expected = c.members;
    // The members of the set come back in bit order, so the expected list is sorted to match and a
    // row need not keep that order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members(set), expected) << c.name;
  }
}

// A group must hold exactly one unit and then a closing parenthesis. In "rotated()" the
// parenthesis is itself taken as the unit, which leaves the group unclosed. The failure is thrown
// as a plain C string, so the handler has to name that type.
TEST(CharacterSet, TextsThatFail) {
  const std::u16string texts[] = {u"rotated(", u"rotated(x", u"rotated(xy)", u"a rotated()"};
  for (const std::u16string& text : texts) {
    try {
      CharacterSet set(text, false);
      ADD_FAILURE() << "no failure";
    } catch (const char* message) {
      EXPECT_STREQ(message,
                   "error in CharacterSet, wrong missing closing parenthesis after rotated keyword");
    }
  }
}

TEST(CharacterSet, AssignFromTextReplacesTheMembersAndTheFlag) {
  CharacterSet set(false);
  set.add(plain(u'z'));
  set.assign_from_text(u"ab", false);
  EXPECT_FALSE(set.test(plain(u'z')));
  EXPECT_TRUE(set.test(plain(u'a')));
  EXPECT_TRUE(set.test(plain(u' ')));
  EXPECT_FALSE(set.all_characters());
  // The empty text sets the flag for all characters but leaves just the space as a member, so the
  // flag and the members have to be read separately.
  set.assign_from_text(u"", false);
  EXPECT_TRUE(set.all_characters());
  EXPECT_EQ(members(set), std::vector<ExtendedUnicode>{plain(u' ')});
}

// Unlike assign_from_text, parse keeps earlier members and does not add the space, so 'z' stays
// and no blank appears.
TEST(CharacterSet, ParseAddsWithoutClearing) {
  CharacterSet set(false);
  set.add(plain(u'z'));
  set.parse(u"a", false);
  EXPECT_EQ(members(set), (std::vector<ExtendedUnicode>{plain(u'a'), plain(u'z')}));
}

// Unless a single line is asked for, a new line starts when the code enters another block of
// eight: '@' (0x40) and 'G' (0x47) stay together, 'H' (0x48) moves on. Blocks without members
// leave no blank lines, so 0 and 0xFFFF are one break apart. Merging writes a unit once if either
// form is present, which is why a rotated 'b' alone comes out as "b".
TEST(CharacterSet, WritesItsText) {
  struct Case {
    std::vector<ExtendedUnicode> members;
    bool merge_rotated, single_line;
    std::u16string text;
  } cases[] = {
      {{plain(u'a'), turned(u'a'), turned(u'b')}, true, true, u"ab"},
      {{plain(u'A'), turned(u'A')}, false, false, u"Arotated(A)"},
      {{plain(u'A'), plain(u'I')}, false, false, u"A\nI"},
      {{plain(u'A'), plain(u'I')}, false, true, u"AI"},
      {{plain(u'@'), plain(u'G'), plain(u'H')}, false, false, u"@G\nH"},
      {{turned(u'G'), plain(u'H')}, true, false, u"G\nH"},
      {{plain(0xFFFF), turned(0xFFFF), plain(0)}, false, false,
       std::u16string(1, u'\0') + u"\n\uFFFFrotated(\uFFFF)"},
      {{}, false, false, u""},
  };
  for (const Case& c : cases) {
    CharacterSet set(false);
    for (const ExtendedUnicode& m : c.members) set.add(m);
    EXPECT_EQ(set.to_text(c.merge_rotated, c.single_line), c.text);
  }
  // The space is a member here but is not written, and building a set from the text adds it again.
  EXPECT_EQ(CharacterSet(u"", true).to_text(true, true), u"");
}

// Merging stays off because it would lose the orientation. The last text is the hard one: its
// plain 'r' is written directly before the group, as "rrotated(r)", and the parser must still find
// the keyword after the first letter.
TEST(CharacterSet, TextRoundTrips) {
  const std::u16string texts[] = {
      u"abc", u"rotated(a)b", u"\u3042\u3044rotated(\uFF08)\u4E2D", u"r()rotated(r)",
  };
  for (const std::u16string& text : texts) {
    const CharacterSet set(text, false);
    for (bool single_line : {false, true}) {
      const CharacterSet again(set.to_text(false, single_line), false);
      EXPECT_EQ(again, set);
    }
  }
}

TEST(CharacterSet, UnionAndIntersection) {
  CharacterSet full(true);
  CharacterSet ab(u"ab", false);
  CharacterSet bc(u"bc", false);

  const CharacterSet u = full | ab;
  EXPECT_TRUE(u.all_characters());
  // A set flagged for all characters leaves the other operand unchanged, whichever side it stands
  // on, and the result takes that operand's flag. The flag survives an intersection when both
  // sides carry it, while one flagged side is enough for a union.
  const CharacterSet i = full & ab;
  EXPECT_FALSE(i.all_characters());
  EXPECT_EQ(members(i), members(ab));
  EXPECT_EQ(ab & full, ab);

  EXPECT_EQ(members(ab | bc), (std::vector<ExtendedUnicode>{plain(u' '), plain(u'a'), plain(u'b'),
                                                            plain(u'c')}));
  // The space remains because both sets were built from text and so both hold it.
  EXPECT_EQ(members(ab & bc), (std::vector<ExtendedUnicode>{plain(u' '), plain(u'b')}));
  EXPECT_TRUE((full & CharacterSet(true)).all_characters());
}

TEST(CharacterSet, AddSetsTheBitOfTheOrientationAndClearResets) {
  CharacterSet set(false);
  // The rotated form of the last code is the upper end of what a set must hold.
  set.add(turned(0xFFFF));
  EXPECT_TRUE(set.test(turned(0xFFFF)));
  EXPECT_FALSE(set.test(plain(0xFFFF)));
  // A flag other than 0 or 1 still means rotated, not the next code.
  set.add({u'a', 2});
  EXPECT_TRUE(set.test(turned(u'a')));
  // Simply adding the flag to twice the code would give 2 * 0x61 + 2 = 2 * 0x62, the place of a
  // plain 'b'.
  EXPECT_FALSE(set.test(plain(u'b')));
  set.clear(true);
  // Clearing with true sets the flag but leaves no member at all, not even the space that an empty
  // text would bring.
  EXPECT_TRUE(members(set).empty());
  EXPECT_TRUE(set.all_characters());
  EXPECT_THROW(CharacterSet::throw_out_of_range(), std::out_of_range);
}

}  // namespace
