// The binary form: value encodings, bounds checks and counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "tests/serialization/reader_inputs.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {
namespace {

// Each int is narrowed to one char, so hex values and character literals can share a list. The
// string is counted, so zero bytes inside it are kept.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Takes the bit pattern with memcpy and emits it by shifts, lowest byte first, so the result does
// not depend on the host's byte order. For 1.0 it gives six zero bytes, then F0 3F.
std::string le_double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

TEST(BinaryValues, NumbersAreLittleEndian) {
  BinaryInput in(bytes({0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0x00}) + le_double(-2.5));
  uint32_t u = 0;
  int32_t i = 0;
  bool b1 = false, b2 = false, b3 = true;
  double d = 0;
  in.reader.read_unsigned("u", u);
  in.reader.read_int("i", i);
  in.reader.read_bool("b", b1);
  in.reader.read_bool("b", b2);
  in.reader.read_bool("b", b3);
  in.reader.read_double("d", d);
  EXPECT_EQ(u, 0x12345678u);
  EXPECT_EQ(i, -1);
  EXPECT_TRUE(b1);  // any nonzero byte is true
  EXPECT_TRUE(b2);
  EXPECT_FALSE(b3);
  EXPECT_EQ(d, -2.5);
  // The widths must add up to the whole input: 4 + 4 + 3 x 1 + 8 = 19 bytes.
  EXPECT_TRUE(in.buffer.at_end());
}

TEST(BinaryValues, StringsAndWideStringsTakeTheirCounts) {
  // An empty string is two zero bytes; a wide string of two units takes 6.
  BinaryInput in(bytes({0, 0, 3, 0, 'a', 'b', 'c', 2, 0, 0x2D, 0x4E, 0x41, 0x00, 9}));
  // Starts non-empty, so the check for "" proves that a zero count overwrites the old value.
  std::string empty = "x", abc;
  std::u16string wide;
  in.reader.read_string("s", empty);
  EXPECT_EQ(in.consumed(), 2u);
  in.reader.read_string("s", abc);
  in.reader.read_wstring("w", wide);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(abc, "abc");
  // The escape takes exactly four hex digits, so the A after it is a second character. Bytes 2D 4E
  // make the unit 0x4E2D.
  EXPECT_EQ(wide, std::u16string(u"\u4E2DA"));
  // 2 + 5 + 6 bytes; the trailing 9 must stay unread.
  EXPECT_EQ(in.consumed(), 13u);
}

TEST(BinaryValues, BoxIsMinThenMaxIn44Bytes) {
  // The box's own version is filled with nines to show that its value does not matter. The sizes
  // are 4 + 2 x (4 + 8 + 8) = 44, and the last byte, 0x55, must be left over.
  const std::string data = bytes({9, 9, 9, 9}) + bytes({1, 0, 0, 0}) + le_double(1) + le_double(2) +
                           bytes({1, 0, 0, 0}) + le_double(30) + le_double(40) + bytes({0x55});
  ASSERT_EQ(data.size(), 45u);
  BinaryInput in(data);
  Box box;
  in.reader.read_box("b", box);
  EXPECT_EQ(in.consumed(), 44u);
  // The Box initializer lists the maximum first, the reverse of the order in the data.
  EXPECT_EQ(box, (Box{30, 40, 1, 2}));
}

TEST(BinaryValues, IdentifierSkipsItsVersion) {
  // The version is 7 rather than 0, so taking the first word for the id would show.
  BinaryInput in(bytes({7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  int32_t id = 0;
  in.reader.read_id("id", id);
  EXPECT_EQ(id, -1);
}

TEST(BinaryValues, PathIsUtf8) {
  // The count is in bytes, not characters: two ASCII bytes and one character of three bytes make
  // 5.
  BinaryInput in(bytes({5, 0, 'a', '/', 0xE4, 0xB8, 0xAD}));
  std::filesystem::path path;
  in.reader.read_path("p", path);
  EXPECT_EQ(path.string(), "a/\xE4\xB8\xAD");
}

TEST(BinaryValues, LanguageAndZoneTypeByName) {
  // Each value is a four-byte version, a two-byte count and the name. The two versions differ, 0
  // and 1, and both are accepted.
  BinaryInput in(bytes({0, 0, 0, 0, 6, 0}) + "KOREAN" + bytes({1, 0, 0, 0, 10, 0}) + "ZONE_TABLE");
  common::LanguageTag language = common::NOLANGUAGE;
  int32_t zone = 0;
  in.reader.read_language("l", language);
  in.reader.read_zone_type("z", zone);
  EXPECT_EQ(language, common::KOREAN);
  EXPECT_EQ(zone, 2);
}

// Every read stops at the end of the data with a clear text.
TEST(BinaryValues, ReadsPastTheEndFail) {
  struct Case {
    const char* what;
    std::string data;
    std::function<void(common::BinaryReader&)> read;
  };
  // Each row breaks off at a different point. The wide string, for instance, claims two units,
  // which need 4 bytes, and has 3; the box ends after the first coordinate of its minimum point.
  const Case cases[] = {
      {"u32 from 3 bytes", bytes({1, 2, 3}), [](auto& r) { uint32_t v; r.read_unsigned("v", v); }},
      {"double from 7 bytes", bytes({1, 2, 3, 4, 5, 6, 7}), [](auto& r) { double v; r.read_double("v", v); }},
      {"bool from nothing", "", [](auto& r) { bool v; r.read_bool("v", v); }},
      {"string longer than the data", bytes({10, 0, 'a'}), [](auto& r) { std::string v; r.read_string("v", v); }},
      {"string count cut", bytes({10}), [](auto& r) { std::string v; r.read_string("v", v); }},
      {"wide string of odd bytes", bytes({2, 0, 'a', 0, 'b'}), [](auto& r) { std::u16string v; r.read_wstring("v", v); }},
      {"box cut", bytes({0, 0, 0, 0, 0, 0, 0, 0}) + le_double(1), [](auto& r) { Box b; r.read_box("b", b); }},
      {"language name cut", bytes({0, 0, 0, 0, 6, 0, 'K'}), [](auto& r) { common::LanguageTag l; r.read_language("l", l); }},
  };
  for (const auto& c : cases) {
    // A new input for each case, so the position left by one failed read cannot affect the next.
    BinaryInput in(c.data);
    const std::string text = thrown_text([&] { c.read(in.reader); });
    EXPECT_NE(text.find("unexpected end of data"), std::string::npos) << c.what << ": " << text;
  }
}

TEST(BinaryValues, VectorCountIsCheckedBeforeAllocation) {
  // A count of 2^32-1 doubles with 8 bytes left is refused before resizing.
  BinaryInput in(bytes({0xFF, 0xFF, 0xFF, 0xFF}) + le_double(1));
  std::vector<double> values;
  const std::string text = thrown_text([&] { in.reader.read("v", values); });
  // This text differs from the one for running out of data, so it shows that the count itself was
  // refused, not the read of a later element.
  EXPECT_NE(text.find("does not fit"), std::string::npos) << text;
  EXPECT_TRUE(values.empty());

  // The boundary on the accepting side: two doubles need 16 bytes and exactly 16 remain.
  BinaryInput ok(bytes({2, 0, 0, 0}) + le_double(1) + le_double(2));
  ok.reader.read("v", values);
  EXPECT_EQ(values, (std::vector<double>{1, 2}));
}

TEST(BinaryValues, UnknownLanguageNamePassesTheEnumerationText) {
  BinaryInput in(bytes({0, 0, 0, 0, 6, 0}) + "korean");
  common::LanguageTag language;
  const std::string text = thrown_text([&] { in.reader.read_language("l", language); });
  // rfind from position 0 tests for a prefix, which leaves the rest of the list of names open.
  // Names are matched by case: the same word in capitals is accepted above.
  EXPECT_EQ(text.rfind("could not convert string to enum: bad value \ngot: korean\nexpected one of: NOLANGUAGE ", 0), 0u)
      << text;
}

}  // namespace
}  // namespace testing_classes
