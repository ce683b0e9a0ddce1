// Enumerations by name: the tables, exact matching and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "serialization/enum_reads.h"
#include "tests/serialization/reader_inputs.h"

namespace testing_classes {
namespace {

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
    common::LanguageTag value = common::NOLANGUAGE;
    const std::string text = thrown_text([&] { common::language_from_name(*common::language_names(), value, c.name); });
    if (c.known) {
      EXPECT_EQ(text, "") << c.name;
      EXPECT_EQ(value, c.value) << c.name;
    } else {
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
  const std::string list = text.substr(text.find("expected one of: ") + 17);
  EXPECT_NE(list.find("TCHINESE ARABIC QUECHA "), std::string::npos);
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

TEST(Enumerations, TablesAreBuiltOnceAcrossThreads) {
  const enums::EnumToString* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = common::language_names().get(); });
  std::thread b([&] { seen[1] = common::language_names().get(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], common::language_names().get());
}

}  // namespace
}  // namespace testing_classes
