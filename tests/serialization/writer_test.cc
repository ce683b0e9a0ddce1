// The writers against byte fixtures written out by hand, so that a writer
// cannot simply mirror a reader's mistake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tools/resource_writer/resource_writer.h"

namespace {

using resource_writer::BinaryWriter;
using resource_writer::ReferenceKind;
using resource_writer::XmlWriter;

// Pushes byte by byte instead of taking a literal, so zero bytes stay in the string and count
// towards its length.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(BinaryWriterFixtures, References) {
  BinaryWriter null_record;
  null_record.write_null_reference(ReferenceKind::kShared);
  EXPECT_EQ(null_record.bytes(), bytes({0}));

  BinaryWriter repeated;
  repeated.write_reference(ReferenceKind::kShared, 7);
  // One marker byte, then the index as four bytes, low byte first. The null reference above is its
  // marker alone, with no index behind it.
  EXPECT_EQ(repeated.bytes(), bytes({1, 7, 0, 0, 0}));

  BinaryWriter empty_vector;
  // An empty polymorphic vector takes eight zero bytes, while begin_vector with a count of 0 takes
  // four (see the table of small values below).
  empty_vector.begin_polymorphic_vector("v", 0);
  EXPECT_EQ(empty_vector.bytes(), bytes({0, 0, 0, 0, 0, 0, 0, 0}));

  BinaryWriter names;
  names.write_class_names("Ab", "");
  // Each name is a 16-bit length, low byte first, followed by its characters without a terminator,
  // so an empty name is just the two length bytes.
  EXPECT_EQ(names.bytes(), bytes({2, 0, 'A', 'b', 0, 0}));
}

TEST(BinaryWriterFixtures, Values) {
  BinaryWriter box;
  // Box lists its maxima first, so this is x from 1 to 3 and y from 2 to 4; the record holds the
  // minima first. Three 4-byte versions and four 8-byte doubles make 44 bytes.
  box.write_box("b", Box{3, 4, 1, 2});
  ASSERT_EQ(box.bytes().size(), 44u);
  // version, min version, 1.0, 2.0, max version, 3.0, 4.0
  const std::string one = bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
  const std::string two = bytes({0, 0, 0, 0, 0, 0, 0, 0x40});
  const std::string three = bytes({0, 0, 0, 0, 0, 0, 0x08, 0x40});
  const std::string four = bytes({0, 0, 0, 0, 0, 0, 0x10, 0x40});
  const std::string v0 = bytes({0, 0, 0, 0});
  EXPECT_EQ(box.bytes(), v0 + v0 + one + two + v0 + three + four);

  BinaryWriter w;
  w.write_int("i", -2);
  w.write_bool("b", true);
  w.write_wstring("w", u"\u4E2D");
  w.write_enum("l", "KOREAN");
  w.write_id("id", 5);
  // In order: -2 in two's complement, true as 1, a count of one 16-bit unit and 0x4E2D low byte
  // first, then the enum as a zero version, length 6 and its name, and the id as a zero version
  // and 5.
  EXPECT_EQ(w.bytes(), bytes({0xFE, 0xFF, 0xFF, 0xFF, 1, 1, 0, 0x2D, 0x4E, 0, 0, 0, 0, 6, 0}) + "KOREAN" +
                           bytes({0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST(BinaryWriterFixtures, SmallValuesOfTheFormatExamples) {
  struct Case {
    const char* what;
    void (*write)(BinaryWriter&);
    std::string expected;
  };
  // The wide string's length counts 16-bit units, not bytes: two units give 2, 0 and then four
  // bytes. The record version 0x01020304 has four different bytes, so a wrong byte order would
  // show.
  const Case cases[] = {
      {"two empty class names", [](BinaryWriter& w) { w.write_class_names("", ""); }, bytes({0, 0, 0, 0})},
      {"empty string", [](BinaryWriter& w) { w.write_string("s", ""); }, bytes({0, 0})},
      {"wide string of two units", [](BinaryWriter& w) { w.write_wstring("w", u"a中"); },
       bytes({2, 0, 'a', 0, 0x2D, 0x4E})},
      {"identifier none", [](BinaryWriter& w) { w.write_id("id", -1); }, bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"empty plain vector", [](BinaryWriter& w) { w.begin_vector("v", 0); }, bytes({0, 0, 0, 0})},
      {"record version", [](BinaryWriter& w) { w.begin_object("r", 0x01020304); }, bytes({4, 3, 2, 1})},
  };
  for (const auto& c : cases) {
    BinaryWriter w;
    c.write(w);
    EXPECT_EQ(w.bytes(), c.expected) << c.what;
  }
}

TEST(BinaryWriterFixtures, OverlongStringIsRefused) {
  BinaryWriter w;
  // 70000 is more than the 65535 a 16-bit length can hold. The exception is a plain std::string,
  // so a handler for std::exception would not catch it.
  EXPECT_THROW(w.write_string("s", std::string(70000, 'a')), std::string);
}

TEST(XmlWriterFixtures, ElementsAndEscapes) {
  XmlWriter w;
  w.begin_object("rec", 3);
  w.write_string("s", "<a&b>");
  w.write_double("d", 0.1);
  w.write_enum("lang", "FRENCH");
  // The largest unsigned index comes out as -1 in the text, because the same 32 bits are printed
  // as a signed number.
  w.write_reference(ReferenceKind::kShared, 4294967295u);
  w.end_object("rec");
  const std::string& text = w.bytes();
  const size_t body = text.find("<rec");
  // The three newlines before the root match the three header lines XmlReader skips without
  // looking at them.
  ASSERT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(body), '\n'), 3);
  EXPECT_EQ(text.substr(body),
            "<rec version=\"3\">\n"
            "  <s>&lt;a&amp;b&gt;</s>\n"
            "  <d>0.10000000000000001</d>\n"
            "  <lang version=\"0\">\n"
            "    <tag>FRENCH</tag>\n"
            "  </lang>\n"
            "  <is_allocated>1</is_allocated>\n"
            "  <shared_pointer_index>-1</shared_pointer_index>\n"
            "</rec>\n");
}

}  // namespace
