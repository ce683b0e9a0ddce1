// The table of look-alike characters: a hand-assembled binary fixture, the
// XML form read alike, lookups, refused files, the zoom windows, the
// weighted distance and the nearest prototype.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "foundation/core/exceptions.h"
#include "foundation/image/basic_image.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "tools/dictionary_writer/confusion_table_writer.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using dictionary_writer::Form;
using resource_writer::BinaryWriter;

std::filesystem::path out_file(const std::string& name) {
  return test_support::test_out_dir("recognizers_similar_characters") / name;
}

// Writes the bytes to disk, loads them and turns a BasicException into its code and message;
// success gives 0 and an empty text. Pass a table in into to look at it afterwards, also after a
// failure; without it the result is dropped. An exception of another type is not caught and fails
// the test.
std::pair<int, std::string> load(const std::string& bytes, const std::string& name,
                                 ocr::SimilarCharactersDifferentiation* into = nullptr) {
  const auto path = out_file(name);
  dictionary_writer::save(path, bytes);
  ocr::SimilarCharactersDifferentiation local;
  try {
    (into != nullptr ? *into : local).load(path);
  } catch (const common::BasicException& e) {
    return {e.code(), e.message()};
  }
  return {0, ""};
}

// A character takes seven bytes: four for the version, two for the code and one for the rotated
// flag.
void put_character(BinaryWriter& w, uint16_t code, uint8_t rotated) {
  w.put_u32(9);  // any version
  w.put_u16(code);
  w.put_u8(rotated);
}

// One key (U+C5B4) confused with U+C544 around (0.5, 0.25), two prototypes
// of two values each and a value_to_index entry.
std::string fixture() {
  BinaryWriter w;
  w.put_u32(5);  // root version, not looked at
  w.put_u32(7);  // table version
  // The bucket count starts at byte 8, after two four-byte versions. RefusedFiles patches that
  // byte, so a field added before it would shift the offset used there.
  w.put_u32(3);  // buckets
  w.put_u32(1);  // values
  put_character(w, 0xC5B4, 0);
  w.put_u32(1);
  put_character(w, 0xC544, 0);
  w.put_u32(0);
  w.write_double("x", 0.5);
  w.write_double("y", 0.25);
  w.put_u32(0);
  w.put_u32(2);
  // The first prototype gets the average {1.0, 0.5} and the second {0.0, 0.5}; both get the
  // weights {2.0, 1.0}. Each vector is preceded by its length, and the character comes last.
  for (uint16_t code : {0xC544, 0xC5B4}) {
    w.put_u32(0);
    w.put_u32(2);
    w.write_double("item", code == 0xC544 ? 1.0 : 0.0);
    w.write_double("item", 0.5);
    w.put_u32(2);
    w.write_double("item", 2.0);
    w.write_double("item", 1.0);
    put_character(w, code, 0);
  }
  // One entry: the character U+C544, then a list of length 1 that holds index 0, the position of
  // its prototype above.
  w.put_u32(1);
  put_character(w, 0xC544, 0);
  w.put_u32(1);
  w.put_u32(0);
  return w.bytes();
}

// The doubles are compared exactly, which works because 0.25, 0.5, 1.0 and 2.0 have exact binary
// forms. A failed ASSERT leaves only this helper, and the calling test goes on.
void expect_fixture(const ocr::SimilarCharactersDifferentiation& t) {
  const ocr::ConfusionList* list = t.find_confusing_characters({0xC5B4, 0});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  const auto& [character, zone] = (*list)[0];
  EXPECT_EQ(character, (common::ExtendedUnicode{0xC544, 0}));
  EXPECT_EQ(zone.first.x, 0.5);
  EXPECT_EQ(zone.first.y, 0.25);
  ASSERT_EQ(zone.second.all_accurate_elems.size(), 2u);
  EXPECT_EQ(zone.second.all_accurate_elems[0].average_, (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(zone.second.all_accurate_elems[1].weights_, (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(zone.second.all_accurate_elems[1].value, (common::ExtendedUnicode{0xC5B4, 0}));
  EXPECT_EQ(zone.second.value_to_index.at({0xC544, 0}), std::vector<int32_t>{0});
  EXPECT_EQ(t.find_confusing_characters({0xC5B4, 1}), nullptr) << "the rotated form is another key";
  EXPECT_EQ(t.find_confusing_characters({0xC544, 0}), nullptr);
}

TEST(SimilarCharactersTableTest, BinaryFixtureAndItsXmlFormReadAlike) {
  ocr::SimilarCharactersDifferentiation t;
  ASSERT_EQ(load(fixture(), "fixture.bin", &t), (std::pair<int, std::string>{0, ""}));
  expect_fixture(t);
  // Only the sizes are compared, so version numbers that differ between the writer and the
  // hand-made fixture do not matter.
  EXPECT_EQ(confusion_writer::table_bytes(t.list_confusing_chars.values, 3, Form::kBinary).size(), fixture().size());
  ocr::SimilarCharactersDifferentiation from_xml;
  ASSERT_EQ(load(confusion_writer::table_bytes(t.list_confusing_chars.values, 3, Form::kXml), "fixture.xml", &from_xml).first,
            0);
  expect_fixture(from_xml);
}

TEST(SimilarCharactersTableTest, EmptyTableFindsNothing) {
  const ocr::SimilarCharactersDifferentiation t;
  EXPECT_EQ(t.find_confusing_characters({'a', 0}), nullptr);
}

TEST(SimilarCharactersTableTest, RefusedFiles) {
  // The content is a valid table, so the name alone causes the refusal. The extension is matched
  // with its case: XML in capitals is not accepted.
  for (const char* name : {"table.txt", "table.XML"}) {
    const auto [code, message] = load(fixture(), name);
    EXPECT_EQ(code, -15000) << name;
    EXPECT_NE(message.find(" is not supported, supported extensions are 'bin' and 'xml'"), std::string::npos);
  }
  ocr::SimilarCharactersDifferentiation t;
  try {
    t.load(out_file("absent.bin"));
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15001);
    EXPECT_EQ(e.message(), "file : " + out_file("absent.bin").string() + " not found");
  }
  const std::string bytes = fixture();
  // Tries each proper prefix, from the empty file to one byte short. In the longest ones the key
  // and its confusions are complete and only the tail of value_to_index is missing, yet the lookup
  // must still find nothing: a failed load leaves no partial table behind.
  for (size_t size = 0; size < bytes.size(); ++size) {
    ocr::SimilarCharactersDifferentiation cut;
    ASSERT_EQ(load(bytes.substr(0, size), "cut.bin", &cut).first, -15002) << size;
    EXPECT_EQ(cut.find_confusing_characters({0xC5B4, 0}), nullptr);
  }
  std::string no_buckets = bytes;
  // Clears the low byte of the bucket count, which turns 3 into 0 while the value count stays 1.
  no_buckets[8] = 0;  // values but no bucket
  EXPECT_EQ(load(no_buckets, "no_buckets.bin").first, -15002);
}

TEST(ZoomTest, WindowsAroundTheCentre) {
  struct Case {
    int32_t width, height;
    ocr::ZoomCentre centre;
    ocr::ZoomWindow window;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The window reaches 0.3 of the side to both sides of the centre and is then cut to the image.
  // With 40 pixels, 0.5 gives 20 - 12 = 8 to 20 + 12 = 32, and 0.25 gives -2 to 22, cut to 0 to
  // 22. With 5 pixels, 0.5 gives 2.5 - 1.5 = 1 to 4. A centre that is not a number selects the
  // whole image, and an empty side stays empty.
  const Case cases[] = {
      {40, 40, {0.5, 0.5}, {8, 32, 8, 32}},
      {40, 40, {0.25, 0.75}, {0, 22, 18, 40}},
      {40, 40, {0.1, 0.95}, {0, 16, 26, 40}},
      {40, 40, {nan, nan}, {0, 40, 0, 40}},
      {1, 1, {0.5, 0.5}, {0, 1, 0, 1}},
      {40, 40, {1.5, -0.5}, {39, 40, 0, 1}},  // a window of at least one pixel, inside the image
      {0, 5, {0.5, 0.5}, {0, 0, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.centre.x) + ", " + std::to_string(c.centre.y));
    const ocr::ZoomWindow w = ocr::zoom_window(c.width, c.height, c.centre);
    EXPECT_EQ(w.x_min, c.window.x_min);
    EXPECT_EQ(w.x_max, c.window.x_max);
    EXPECT_EQ(w.y_min, c.window.y_min);
    EXPECT_EQ(w.y_max, c.window.y_max);
  }
}

TEST(ZoomTest, CopiesTheWindowsPixels) {
  common::BasicImage image(40, 40, common::kGreyImage, 300, 300);
  image.get_row(10)[9] = 200;
  // The window runs from 8 to 32 both ways, so the copy is 24 pixels wide and high, and the pixel
  // at column 9, row 10 lands at column 1, row 2.
  const auto zoomed = ocr::SimilarCharactersDifferentiation::zoom_image(image, {0.5, 0.5});
  ASSERT_EQ(zoomed->get_width(), 24);
  ASSERT_EQ(zoomed->get_height(), 24);
  EXPECT_EQ(zoomed->get_row(2)[1], 200);
  EXPECT_EQ(image.get_row(10)[9], 200) << "the caller's image is unchanged";
}

TEST(WeightedDistanceTest, OverTheCommonLengthWithTraces) {
  ocr::WeightedSingleCharacterProperties p;
  p.average_ = {1.0, 2.0, 3.0};
  p.weights_ = {2.0, 1.0, 0.5};
  // Each term is the weight times the difference, squared: (2 x 1)^2 = 4, (1 x 2)^2 = 4 and (0.5 x
  // (3 - 1))^2 = 1.
  EXPECT_EQ(p.distance({0.0, 0.0, 1.0}), 4.0 + 4.0 + 1.0);
  // A length mismatch between average and features is printed to standard output, so the output is
  // captured around the call and compared as a whole.
  testing::internal::CaptureStdout();
  EXPECT_EQ(p.distance({0.0, 0.0}), 8.0) << "features shorter than the average";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "averigeSize = 3 , otherSize = 2\n");
  // Only the first term has a weight now: (1 x 1)^2 = 1. The other two are left out instead of
  // counting with a default weight.
  p.weights_ = {1.0};
  EXPECT_EQ(p.distance({0.0, 0.0, 0.0}), 1.0) << "weights shorter than the average";
  p.weights_ = {1.0, 1.0, 1.0};
  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isnan(p.distance({0.0, std::numeric_limits<double>::quiet_NaN(), 0.0})));
  const std::string traces = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // trace for index 1 must come first and be followed by one for index 2; the text after that is
  // left open.
  EXPECT_EQ(traces.rfind("weights_[1] = 1\naverage_[1] = 2\notherAverage[i] = nan\nweights_[2] = ", 0), 0u) << traces;
  ocr::WeightedSingleCharacterProperties empty;
  EXPECT_EQ(empty.distance({}), 0.0);
}

TEST(NearestPrototypeTest, FirstOfTheNearestAndNothingBeyondTheBound) {
  ocr::AccurateElementList list;
  EXPECT_EQ(list.find_nearest({1.0}), nullptr) << "no prototype";
  auto prototype = [](double average, double weight, uint16_t code) {
    ocr::WeightedSingleCharacterProperties p;
    p.average_ = {average};
    p.weights_ = {weight};
    p.value = {code, 0};
    return p;
  };
  // Against a feature of 0 the distances are 9, 1 and 1. A later prototype must be strictly nearer
  // to replace the current best, so the order in the list settles ties.
  list.all_accurate_elems = {prototype(3.0, 1.0, 'a'), prototype(1.0, 1.0, 'b'), prototype(-1.0, 1.0, 'c')};
  EXPECT_EQ(list.find_nearest({0.0})->value.unicode, 'b') << "b and c at 1: the first wins";
  // The first distance is (2e7 x 1)^2 = 4e14, which is beyond the bound. The second is not a
  // number, and every less-than comparison with it is false.
  list.all_accurate_elems = {prototype(0.0, 2e7, 'a'), prototype(0.0, std::numeric_limits<double>::quiet_NaN(), 'b')};
  EXPECT_EQ(list.find_nearest({1.0}), nullptr) << "4e14 and not-a-number never win";
}

}  // namespace
