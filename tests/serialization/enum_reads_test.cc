// Enumerations by name: the tables, exact matching and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "serialization/enum_reads.h"
#include "tests/serialization/reader_inputs.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {
namespace {

// Exercises the two enumeration tables from two sides: directly, by handing names to the lookup
// functions, and through the readers, by writing names in binary and XML form and reading them
// back. The tables come from accessors that give the same object on later calls, and the last test
// requires this across threads too. Refused names are observed through thrown_text, which turns a
// thrown string into a return value and gives an empty text on success.
TEST(Enumerations, LanguageNames) {
  struct Case {
    const char* name;
    bool known;
    common::LanguageTag value;
  };
  const Case cases[] = {{"ENGLISH", true, common::ENGLISH},   {"KOREAN", true, common::KOREAN},
                        {"SCHINESE", true, common::SCHINESE}, {"TCHINESE", true, common::TCHINESE},
                        {"JAPANESE", true, common::JAPANESE}, {"ARABIC", true, common::ARABIC},
                        {"MONGOLIAN_CYR", true, common::MONGOLIAN_CYR},
                        {"english", false, {}},               {"ENGLISH ", false, {}},
                        {"", false, {}},                      {"korean", false, {}}};
  for (const auto& c : cases) {
    // NOLANGUAGE is not the expected value of any known case, so a lookup that leaves the output
    // untouched fails the comparison.
    common::LanguageTag value = common::NOLANGUAGE;
    const std::string text = thrown_text([&] { common::language_from_name(*common::language_names(), value, c.name); });
    if (c.known) {
      EXPECT_EQ(text, "") << c.name;
      EXPECT_EQ(value, c.value) << c.name;
    } else {
      // rfind from position 0 can match at the start alone, so a result of 0 means the text begins
      // with this prefix. The refused name is repeated unchanged: "ENGLISH " keeps its trailing
      // space before the line feed.
      EXPECT_EQ(text.rfind(std::string("could not convert string to enum: bad value \ngot: ") + c.name +
                               "\nexpected one of: NOLANGUAGE ENGLISH GERMAN FRENCH ",
                           0),
                0u)
          << text;
    }
  }
}

TEST(Enumerations, LanguageFailureListsAll129NamesByValue) {
  common::LanguageTag value;
  const std::string text = thrown_text([&] { common::language_from_name(*common::language_names(), value, "x"); });
  // "expected one of: " has 17 characters, so the list starts at its first name.
  const std::string list = text.substr(text.find("expected one of: ") + 17);
  EXPECT_NE(list.find("TCHINESE ARABIC QUECHA "), std::string::npos);
  // One space follows each name, the last included, so 129 spaces stand for 129 names.
  EXPECT_EQ(std::count(list.begin(), list.end(), ' '), 129);
  EXPECT_EQ(list.substr(list.size() - 15), " MONGOLIAN_CYR ");
}

TEST(Enumerations, ZoneTypes) {
  int32_t zone = -1;
  common::zone_type_from_name(*common::zone_type_names(), zone, "ZONE_TABLE");
  EXPECT_EQ(zone, 2);
  EXPECT_EQ(thrown_text([&] { common::zone_type_from_name(*common::zone_type_names(), zone, "ZONE_OTHER"); }),
            "could not convert string to enum: bad value \ngot: ZONE_OTHER\n"
            "expected one of: ZONE_TEXT ZONE_GRAPHIC ZONE_TABLE ZONE_BARCODE ");
}

// Every name of both tables, written in both forms, reads back as its value.
TEST(Enumerations, EveryNameRoundTripsInBothForms) {
  const auto& languages = *common::language_names();
  // The count is asserted first because the loop would pass without a check on an empty table.
  ASSERT_EQ(languages.values().size(), 129u);
  for (int32_t value : languages.values()) {
    const std::string& name = languages.names_by_value().at(value);
    resource_writer::BinaryWriter binary;
    binary.write_enum("language", name);
    resource_writer::XmlWriter xml;
    xml.write_enum("language", name);
    BinaryInput from_binary(binary.bytes(), false);
    XmlInput from_xml(xml.bytes(), false);
    common::LanguageTag a = common::NOLANGUAGE, b = common::NOLANGUAGE;
    from_binary.reader.read_language("language", a);
    from_xml.reader.read_language("language", b);
    EXPECT_EQ(a, value) << name;
    EXPECT_EQ(b, value) << name;
    EXPECT_TRUE(from_binary.buffer.at_end()) << name;
  }
  const auto& zones = *common::zone_type_names();
  ASSERT_EQ(zones.values(), (std::vector<int32_t>{0, 1, 2, 3}));
  for (int32_t value : zones.values()) {
    resource_writer::BinaryWriter binary;
    binary.write_enum("zone_type", zones.names_by_value().at(value));
    BinaryInput in(binary.bytes(), false);
    int32_t zone = -1;
    in.reader.read_zone_type("zone_type", zone);
    EXPECT_EQ(zone, value);
  }
}

TEST(Enumerations, TablesAreBuiltOnceAcrossThreads) {
  const enums::EnumToString* seen[2] = {nullptr, nullptr};
  // Each thread writes its own slot and both are joined before the slots are read, so the test
  // adds no race of its own.
  std::thread a([&] { seen[0] = common::language_names().get(); });
  std::thread b([&] { seen[1] = common::language_names().get(); });
  a.join();
  b.join();
  // Addresses are compared, not contents: two equal tables built by racing threads would fail
  // here.
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], common::language_names().get());
}

}  // namespace
}  // namespace testing_classes
