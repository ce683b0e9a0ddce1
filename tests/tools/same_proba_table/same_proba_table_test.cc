// The same-probability table built from the Unicode character database: the
// groups of a small excerpt exactly, the whole database's table written in
// both forms and read back through the library's reader, and the failures
// of malformed input.
#include "tools/same_proba_table/same_proba_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "recognizers/dictionary/same_proba.h"
#include "tests/test_out_dir.h"

namespace {

using common::ExtendedUnicode;
using same_proba_table::Group;

ExtendedUnicode up(uint16_t c) { return {c, 0}; }
ExtendedUnicode turned(uint16_t c) { return {c, 1}; }

const std::filesystem::path kExcerpt = std::filesystem::path(ASIAN_TEST_DATA_DIR) / "unicode_data_excerpt.txt";

TEST(SameProbaTable, GroupsOfAnExcerptOfTheDatabase) {
  // The excerpt holds a width, a small, a vertical, a compat and a canonical
  // form of its characters, and forms that must stay out: spaces, the long
  // s, the wavy vertical line, a font and a circled form, and a Kangxi
  // radical (drawn as its ideograph, never written for it) and a
  // compatibility ideograph (a canonical singleton).
  const std::vector<Group> expected = {
      {up(0x28), up(0xFE59), up(0xFF08)},
      {turned(0x28), turned(0xFE59), turned(0xFF08)},
      {up(0x41), up(0xFF21)},
      {turned(0x41), turned(0xFF21)},
      {up(0x3001), up(0xFE11), up(0xFF64)},  // a comma stays upright in vertical text
      {turned(0x3001), turned(0xFF64)},
  };
  EXPECT_EQ(same_proba_table::read_variant_groups(kExcerpt), expected);
  // The vertical forms of the characters that turn are in no group: they
  // borrow the turned character's (LentGroupsGoOneWay).
  EXPECT_EQ(same_proba_table::read_turned_vertical_forms(kExcerpt),
            (std::vector<same_proba_table::GlyphPair>{{0xFE33, 0x5F}, {0xFE35, 0x28}}));
}

TEST(SameProbaTable, PairsDrawnAlikeJoinTheGroups) {
  // The Greek and the Cyrillic capital A join the width group of A, upright
  // and turned; a pair of characters in no group makes its own; two pairs
  // with a member in common make one group; a character paired with itself
  // adds nothing.
  const std::vector<Group> groups = same_proba_table::join_pairs(
      same_proba_table::read_variant_groups(kExcerpt),
      {{0x41, 0x391}, {0x410, 0x391}, {0x2010, 0x2D}, {0xAD, 0x2D}, {0x4E00, 0x4E00}});
  const std::vector<Group> expected = {
      {up(0x28), up(0xFE59), up(0xFF08)},
      {turned(0x28), turned(0xFE59), turned(0xFF08)},
      {up(0x2D), up(0xAD), up(0x2010)},
      {turned(0x2D), turned(0xAD), turned(0x2010)},
      {up(0x41), up(0x391), up(0x410), up(0xFF21)},
      {turned(0x41), turned(0x391), turned(0x410), turned(0xFF21)},
      {up(0x3001), up(0xFE11), up(0xFF64)},
      {turned(0x3001), turned(0xFF64)},
  };
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(same_proba_table::join_pairs(groups, {}), groups);
}

TEST(SameProbaTable, LentGroupsGoOneWay) {
  // The Cyrillic capital A borrows the group of A (A and its full-width
  // form) and the Greek one gets an entry of its own holding it; A's entries
  // stay as they were. The hyphen borrows nothing from itself.
  const std::vector<Group> groups = same_proba_table::join_pairs(same_proba_table::read_variant_groups(kExcerpt),
                                                                 {{0x391, 0x410}});
  const auto entries = same_proba_table::unordered_entries(groups, {{0x410, 0x41}, {0x2D, 0x2D}});
  std::map<ExtendedUnicode, std::vector<ExtendedUnicode>> list_of;
  for (const auto& e : entries) list_of[e.key] = e.list;
  EXPECT_EQ(list_of.at(up(0x41)), (std::vector<ExtendedUnicode>{up(0x41), up(0xFF21)}));
  EXPECT_EQ(list_of.at(up(0xFF21)), (std::vector<ExtendedUnicode>{up(0x41), up(0xFF21)}));
  EXPECT_EQ(list_of.at(up(0x410)), (std::vector<ExtendedUnicode>{up(0x41), up(0x391), up(0x410), up(0xFF21)}));
  EXPECT_EQ(list_of.at(up(0x391)), (std::vector<ExtendedUnicode>{up(0x391), up(0x410)}));
  EXPECT_EQ(list_of.at(turned(0x410)),
            (std::vector<ExtendedUnicode>{turned(0x41), turned(0x391), turned(0x410), turned(0xFF21)}));
  EXPECT_EQ(list_of.count(up(0x2D)), 0u);
  EXPECT_EQ(entries.size(), same_proba_table::unordered_entries(groups).size());

  // A borrower in no group gets an entry of its own and its lender's group.
  const auto alone = same_proba_table::unordered_entries({}, {{0x440, 0x70}});
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0].key, up(0x440));
  EXPECT_EQ(alone[0].list, (std::vector<ExtendedUnicode>{up(0x70), up(0x440)}));

  // An upright vertical form borrows the group of its character turned; the
  // turned character's entries do not hold the form, and the form has no
  // turned entry.
  const auto vertical =
      same_proba_table::unordered_entries(groups, {}, same_proba_table::read_turned_vertical_forms(kExcerpt));
  list_of.clear();
  for (const auto& e : vertical) list_of[e.key] = e.list;
  EXPECT_EQ(list_of.at(up(0xFE35)),
            (std::vector<ExtendedUnicode>{turned(0x28), up(0xFE35), turned(0xFE59), turned(0xFF08)}));
  EXPECT_EQ(list_of.at(turned(0x28)), (std::vector<ExtendedUnicode>{turned(0x28), turned(0xFE59), turned(0xFF08)}));
  EXPECT_EQ(list_of.at(up(0xFE33)), (std::vector<ExtendedUnicode>{turned(0x5F), up(0xFE33)}));
  EXPECT_EQ(list_of.count(turned(0xFE35)), 0u);
  EXPECT_EQ(list_of.count(turned(0x5F)), 0u);  // in no group of its own
}

TEST(SameProbaTable, MalformedRecordsNameTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"short record", "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n0042;B;Lu\n", "line 2: expected 15 fields"},
      {"bad code", "00G1;X;Lu;0;L;;;;;N;;;;;\n", "line 1: malformed code point \"00G1\""},
      {"bad decomposition", "FF21;X;Lu;0;L;<wide 0041;;;;N;;;;;\n", "line 1: malformed decomposition"},
      {"bad target", "FF21;X;Lu;0;L;<wide> 00Z1;;;;N;;;;;\n", "line 1: malformed decomposition"},
      {"range without start", "9FFF;<CJK Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n", "line 1: range without its first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    try {
      same_proba_table::read_variant_groups(in);
      FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  std::istringstream empty("");
  EXPECT_TRUE(same_proba_table::read_variant_groups(empty).empty());
}

// The names of the named characters; the ranges (named in angle brackets)
// have none. A malformed record fails as in the groups' reader.
TEST(SameProbaTable, CharacterNames) {
  const std::map<char16_t, std::string> names = same_proba_table::read_character_names(kExcerpt);
  EXPECT_EQ(names.at(0x41), "LATIN CAPITAL LETTER A");
  EXPECT_EQ(names.at(0xFF21), "FULLWIDTH LATIN CAPITAL LETTER A");
  EXPECT_EQ(names.at(0x3001), "IDEOGRAPHIC COMMA");
  EXPECT_EQ(names.count(0x4E00), 0u);
  std::istringstream short_record("0041;LATIN CAPITAL LETTER A;Lu\n");
  EXPECT_THROW(same_proba_table::read_character_names(short_record), std::runtime_error);
  EXPECT_THROW(same_proba_table::read_character_names(std::filesystem::path("/nonexistent/UnicodeData.txt")),
               std::runtime_error);
}

// The signs drawn with ASCII letters, digits and full stops, with those
// letters; not a sign of one letter, one of full stops alone, one with
// another character in its text, nor a canonical decomposition.
TEST(SameProbaTable, LetterDecompositions) {
  std::istringstream records(
      "00C0;LATIN CAPITAL LETTER A WITH GRAVE;Lu;0;L;0041 0300;;;;N;;;;00E0;\n"
      "2116;NUMERO SIGN;So;0;ON;<compat> 004E 006F;;;;N;NUMERO;;;;\n"
      "2026;HORIZONTAL ELLIPSIS;Po;0;ON;<compat> 002E 002E 002E;;;;N;;;;;\n"
      "2160;ROMAN NUMERAL ONE;Nl;0;L;<compat> 0049;;;1;N;;;;2170;\n"
      "3388;SQUARE CAL;So;0;L;<square> 0063 0061 006C;;;;N;SQUARED CAL;;;;\n"
      "33A4;SQUARE CM CUBED;So;0;L;<square> 0063 006D 00B3;;;;N;SQUARED CM CUBED;;;;\n"
      "33C2;SQUARE AM;So;0;L;<square> 0061 002E 006D 002E;;;;N;SQUARED AM;;;;\n"
      "FF71;HALFWIDTH KATAKANA LETTER A;Lo;0;L;<narrow> 30A2;;;;N;;;;;\n");
  const std::map<char16_t, std::u16string> runs = same_proba_table::read_letter_decompositions(records);
  EXPECT_EQ(runs, (std::map<char16_t, std::u16string>{{u'\u2116', u"No"}, {u'\u3388', u"cal"}, {u'\u33C2', u"a.m."}}));
  std::istringstream malformed("3388;SQUARE CAL;So;0;L;<square> 0063 00ZZ;;;;N;SQUARED CAL;;;;\n");
  EXPECT_THROW(same_proba_table::read_letter_decompositions(malformed), std::runtime_error);
  EXPECT_EQ(same_proba_table::read_letter_decompositions(kExcerpt).count(0x41), 0u);
}

TEST(SameProbaTable, AMissingDatabaseOrABadOutputIsRefusedBeforeAnythingIsWritten) {
  const std::filesystem::path dir = test_support::test_out_dir("tools_same_proba_table_test_out");
  try {
    same_proba_table::read_variant_groups(dir / "missing.txt");
    FAIL();
  } catch (const std::runtime_error& e) {
    const std::string expected = "cannot open the Unicode character database " + (dir / "missing.txt").string();
    EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
  }
  const std::filesystem::path good = dir / "table.bin";
  EXPECT_THROW(same_proba_table::write_same_proba_table(kExcerpt, {good, dir / "table.XML"}), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(good));
  EXPECT_THROW(same_proba_table::write_same_proba_table(kExcerpt, {}), std::runtime_error);
}

TEST(SameProbaTable, EntriesComeInBucketOrderWithAPrimeBucketCount) {
  EXPECT_EQ(same_proba_table::bucket_count_for(0), 2);
  EXPECT_EQ(same_proba_table::bucket_count_for(4), 5);
  EXPECT_EQ(same_proba_table::bucket_count_for(11), 11);
  EXPECT_EQ(same_proba_table::bucket_count_for(1457), 1459);
  const std::vector<Group> groups = same_proba_table::read_variant_groups(kExcerpt);
  const auto entries = same_proba_table::table_entries(groups, 7);
  ASSERT_EQ(entries.size(), 15u);  // one entry per member of each group
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LE(ocr::SameProbaTraits::hash(entries[i - 1].key) % 7, ocr::SameProbaTraits::hash(entries[i].key) % 7);
  }
}

// The table of the whole database, written in both forms and loaded back by
// the recognizers' reader.
class WholeDatabase : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(std::filesystem::exists(same_proba_table::kDefaultUnicodeData))
        << "the Unicode character database is missing: install the Debian package unicode-data (./dev)";
    const std::filesystem::path dir = test_support::test_out_dir("tools_same_proba_table_test_out");
    summary_ = same_proba_table::write_same_proba_table(same_proba_table::kDefaultUnicodeData,
                                                        {dir / "same_proba.bin", dir / "same_proba.xml"});
    binary_.load(dir / "same_proba.bin");
    xml_.load(dir / "same_proba.xml");
  }

  static same_proba_table::TableSummary summary_;
  static ocr::SameProba binary_;
  static ocr::SameProba xml_;
};

same_proba_table::TableSummary WholeDatabase::summary_;
ocr::SameProba WholeDatabase::binary_;
ocr::SameProba WholeDatabase::xml_;

TEST_F(WholeDatabase, BothFormsHoldTheSameEntries) {
  ASSERT_GT(summary_.nb_entries, 1000u);
  ASSERT_EQ(binary_.same_proba_table.values.size(), summary_.nb_entries);
  ASSERT_EQ(xml_.same_proba_table.values.size(), summary_.nb_entries);
  for (std::size_t i = 0; i < summary_.nb_entries; ++i) {
    const auto& b = binary_.same_proba_table.values[i];
    const auto& x = xml_.same_proba_table.values[i];
    ASSERT_EQ(b.key, x.key) << i;
    ASSERT_EQ(b.list, x.list) << i;
  }
}

TEST_F(WholeDatabase, KnownGroups) {
  struct Case {
    const char* name;
    ExtendedUnicode key;
    std::vector<ExtendedUnicode> members;  // all of them, in character order
  };
  const std::vector<Case> cases = {
      {"full-width A", up(0x41), {up(0x41), up(0xFF21)}},
      {"turned A", turned(0xFF21), {turned(0x41), turned(0xFF21)}},
      {"half-width katakana ka", up(0x30AB), {up(0x30AB), up(0xFF76)}},
      {"hangul letter and its half-width form", up(0x3131), {up(0x3131), up(0xFFA1)}},
      {"full-width K", up(0x4B), {up(0x4B), up(0xFF2B)}},
      {"upright vertical comma", up(0x3001), {up(0x3001), up(0xFE11), up(0xFE51), up(0xFF64)}},
      {"turned parenthesis", turned(0x28), {turned(0x28), turned(0xFE59), turned(0xFF08)}},
      {"turned corner bracket", turned(0x300C), {turned(0x300C), turned(0xFF62)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ocr::SameProba* table : {&binary_, &xml_}) {
      for (const ExtendedUnicode& member : c.members) {
        const std::vector<ExtendedUnicode>* list = table->find(member);
        ASSERT_NE(list, nullptr) << member;
        EXPECT_EQ(*list, c.members) << member;
      }
    }
  }
}

// The vertical forms of brackets and dashes hold their turned character's
// group, which does not hold them: a turned bracket never reads as the form.
TEST_F(WholeDatabase, VerticalFormsBorrowTheGroupOfTheirTurnedCharacter) {
  const std::vector<same_proba_table::GlyphPair> forms =
      same_proba_table::read_turned_vertical_forms(same_proba_table::kDefaultUnicodeData);
  EXPECT_NE(std::find(forms.begin(), forms.end(), same_proba_table::GlyphPair{0xFE41, 0x300C}), forms.end());
  EXPECT_NE(std::find(forms.begin(), forms.end(), same_proba_table::GlyphPair{0xFE31, 0x2014}), forms.end());
  // Commas and stops stay upright: their forms are joined both ways.
  EXPECT_EQ(std::find(forms.begin(), forms.end(), same_proba_table::GlyphPair{0xFE11, 0x3001}), forms.end());
  const struct {
    ExtendedUnicode form;
    std::vector<ExtendedUnicode> list;
  } cases[] = {
      {up(0xFE41), {turned(0x300C), up(0xFE41), turned(0xFF62)}},
      {up(0xFE35), {turned(0x28), up(0xFE35), turned(0xFE59), turned(0xFF08)}},
  };
  for (const auto& c : cases) {
    for (const ocr::SameProba* table : {&binary_, &xml_}) {
      const std::vector<ExtendedUnicode>* list = table->find(c.form);
      ASSERT_NE(list, nullptr) << c.form;
      EXPECT_EQ(*list, c.list) << c.form;
      for (const ExtendedUnicode& member : c.list) {
        if (member == c.form) continue;
        const std::vector<ExtendedUnicode>* lender = table->find(member);
        ASSERT_NE(lender, nullptr) << member;
        EXPECT_EQ(std::find(lender->begin(), lender->end(), c.form), lender->end()) << member;
      }
    }
  }
}

TEST_F(WholeDatabase, CharactersWithoutAVariantOrWithADifferentDesignHaveNoEntry) {
  // Also the radicals and the conjoining jamo, which would win every tie
  // against the ideograph or letter they are drawn like.
  for (const ExtendedUnicode c : {up(0x3042), up(0x20), up(0x3000), up(0x017F), up(0x2102), up(0x24B6), up(0xFE34),
                                  turned(0xFE35), up(0x5B57), up(0x2F00), up(0x4E00), up(0x2FA6),
                                  up(0x1100), up(0xF900), up(0x8C48), up(0x212A), up(0x2126)}) {
    EXPECT_EQ(binary_.find(c), nullptr) << c;
  }
}

TEST_F(WholeDatabase, EveryListHoldsItsKeyAndIsTheListOfEachOfItsMembers) {
  // But for the vertical forms that borrow (above), which no other list
  // holds.
  std::vector<ExtendedUnicode> borrowers;
  for (const auto& [form, target] : same_proba_table::read_turned_vertical_forms(same_proba_table::kDefaultUnicodeData)) {
    borrowers.push_back(up(form));
  }
  for (const ocr::SameProbaEntry& entry : binary_.same_proba_table.values) {
    ASSERT_GE(entry.list.size(), 2u) << entry.key;
    EXPECT_TRUE(std::is_sorted(entry.list.begin(), entry.list.end())) << entry.key;
    EXPECT_NE(std::find(entry.list.begin(), entry.list.end(), entry.key), entry.list.end()) << entry.key;
    if (std::find(borrowers.begin(), borrowers.end(), entry.key) != borrowers.end()) continue;
    for (const ExtendedUnicode& member : entry.list) {
      const std::vector<ExtendedUnicode>* list = binary_.find(member);
      ASSERT_NE(list, nullptr) << member;
      EXPECT_EQ(*list, entry.list) << member;
    }
  }
}

}  // namespace
