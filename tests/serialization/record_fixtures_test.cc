// One hand-made binary fixture per record of the shared and result classes,
// written field by field from the stored layout of each record, read back and
// checked value by value, with every byte consumed.
#include <gtest/gtest.h>

#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_result.h"
#include "serialization/result_records.h"
#include "serialization/shared_records.h"
#include "tests/serialization/byte_fixture.h"
#include "tests/serialization/reader_inputs.h"

namespace testing_classes {
namespace {

template <class T>
void read_fixture(const Bytes& bytes, T& object) {
  BinaryInput in(bytes.str() + "tail", false);
  in.reader.read_body("fixture", object);
  EXPECT_EQ(in.consumed(), bytes.size());
}

void expect_box(const Box& box, double x_min, double y_min, double x_max, double y_max) {
  EXPECT_EQ(box.x_min, x_min);
  EXPECT_EQ(box.y_min, y_min);
  EXPECT_EQ(box.x_max, x_max);
  EXPECT_EQ(box.y_max, y_max);
}

TEST(RecordFixtures, CharacterSet) {
  Bytes b;
  b.version(0).wide(u"a\u4E2D").flag(true);  // values, is_full
  CharacterSet set(false);
  read_fixture(b, set);
  EXPECT_TRUE(set.test(common::ExtendedUnicode(u'a', 0)));
  EXPECT_TRUE(set.test(common::ExtendedUnicode(u'\u4E2D', 0)));
  EXPECT_TRUE(set.all_characters());
}

TEST(RecordFixtures, LogisticFunction) {
  Bytes b;
  b.version(7).f64(-1.5).f64(2.25);  // a, b
  ocr::LogisticFunction f;
  read_fixture(b, f);
  EXPECT_EQ(f, (ocr::LogisticFunction{-1.5, 2.25}));
}

// A result of version 1 with one record of each kind in use (two blobs, the
// second free), every gated field present.
Bytes result_fixture() {
  Bytes b;
  b.version(1);
  // base: the OCRResult part of version 2, whose language is read and dropped.
  b.version(2).flag(true).enumeration("KOREAN");
  // lines: one line of version 3.
  b.version(0).u32(1);
  b.version(3).id(-1).id(0).box(1, 2, 30, 40).f64(0.75).flag(true).id(-1).id(-1).flag(true);
  b.u32(0);
  // words: one word.
  b.version(0).u32(1);
  b.version(0).id(-1).id(0).id(-1).box(1, 2, 30, 40).f64(0.5).f64(0.25).flag(true);
  b.u32(0);
  // blobs: a live one and a free one, and the free list naming it.
  b.version(0).u32(2);
  b.version(0).id(-1).id(-1).id(-1).box(1, 2, 15, 40).wide(u"\u4E2D!").f64(0.9).f64(0.8).i32(12).i32(300);
  b.flag(false).flag(true).flag(true);
  b.version(0).id(-1).id(-1).id(-1).box(0, 0, 0, 0).wide(u"").f64(0).f64(0).i32(0).i32(0);
  b.flag(false).flag(false).flag(false);
  b.u32(1).id(1);
  b.box(0, 0, 100, 50);  // bounding_box
  b.flag(true);          // check_consistency
  // zones: one text zone holding the line.
  b.version(0).u32(1);
  b.version(0).box(1, 2, 30, 40).id(-1).id(0).id(-1).enumeration("ZONE_TABLE").flag(true);
  b.u32(0);
  b.id(0);  // first_zone
  // rows: one row; cells: one cell of version 1.
  b.version(0).u32(1);
  b.version(0).id(-1).id(0).id(-1).flag(true);
  b.u32(0);
  b.version(0).u32(1);
  b.version(1).id(-1).id(-1).box(5, 6, 7, 8).i32(4).i32(5).i32(2).i32(3).flag(true);
  b.u32(0);
  return b;
}

TEST(RecordFixtures, ResultWithEveryRecordKind) {
  ocr::BasicOCRResult result;
  read_fixture(result_fixture(), result);

  EXPECT_TRUE(result.get_filter_spaces_between_asian_chars());
  EXPECT_TRUE(result.get_check_consistency());
  expect_box(result.get_page_box(0), 0, 0, 100, 50);
  EXPECT_EQ(result.first_zone(), 0);

  const ocr::BasicLine& line = result.lines()[0];
  EXPECT_EQ(line.next_line, -1);
  EXPECT_EQ(line.first_word, 0);
  expect_box(line.coordinates, 1, 2, 30, 40);
  EXPECT_EQ(line.global_proba, 0.75);
  EXPECT_TRUE(line.last_character_terminates_a_word);

  const ocr::BasicWord& word = result.words()[0];
  EXPECT_EQ(word.first_blob, 0);
  EXPECT_EQ(word.first_alternate, -1);
  EXPECT_EQ(word.local_proba, 0.5);
  EXPECT_EQ(word.global_proba, 0.25);

  ASSERT_EQ(result.blobs().size(), 2u);
  const ocr::BasicBlob& blob = result.blobs()[0];
  EXPECT_EQ(blob.original_blob, -1);
  expect_box(blob.coordinates, 1, 2, 15, 40);
  EXPECT_EQ(blob.value, u"\u4E2D!");
  EXPECT_EQ(blob.local_proba, 0.9);
  EXPECT_EQ(blob.global_proba, 0.8);
  EXPECT_EQ(blob.font_size, 12);
  EXPECT_EQ(blob.nb_pixels, 300);
  EXPECT_FALSE(blob.is_side_to_side_half_width);
  EXPECT_TRUE(blob.is_rotated);
  EXPECT_TRUE(result.blobs().is_live(0));
  EXPECT_FALSE(result.blobs().is_live(1));
  EXPECT_EQ(result.blobs().add(ocr::BasicBlob()), 1);  // the free entry is reused

  const ocr::BasicZone& zone = result.zones()[0];
  expect_box(zone.coordinates, 1, 2, 30, 40);
  EXPECT_EQ(zone.first_line, 0);
  EXPECT_EQ(zone.zone_type, ocr::OCRResult::ZONE_TABLE);
  EXPECT_EQ(zone.text_direction, 2);  // not stored

  const ocr::BasicRow& row = result.rows()[0];
  EXPECT_EQ(row.first_cell, 0);
  EXPECT_EQ(row.first_line, -1);

  const ocr::BasicCell& cell = result.cells()[0];
  expect_box(cell.coordinates, 5, 6, 7, 8);
  EXPECT_EQ(cell.start_row, 4);
  EXPECT_EQ(cell.start_col, 5);
  EXPECT_EQ(cell.row_span, 2);
  EXPECT_EQ(cell.col_span, 3);
}

TEST(RecordFixtures, ResultFixtureCutAnywhereFails) {
  // Every field of the fixture is needed: no prefix reads.
  const std::string whole = result_fixture().str();
  for (size_t size = 0; size < whole.size(); size += 7) {
    BinaryInput in(whole.substr(0, size), false);
    ocr::BasicOCRResult result;
    EXPECT_NE(thrown_text([&] { in.reader.read_body("fixture", result); }), "") << size;
  }
}

TEST(RecordFixtures, SingleCharacterResult) {
  Bytes b;
  b.version(0);
  b.u32(2);                                                  // candidates
  b.version(0).wide(u"\u4E2D").f64(12.5).flag(false);        // value, distance, is_rotated
  b.version(0).wide(u"x").f64(20).flag(true);
  b.i32(300);                                                // nb_dims
  ocr::FeatureBasedSingleCharResult result;
  read_fixture(b, result);
  ASSERT_EQ(result.candidates.size(), 2u);
  EXPECT_EQ(result.candidates[0].value, u"\u4E2D");
  EXPECT_EQ(result.candidates[0].distance, 12.5);
  EXPECT_FALSE(result.candidates[0].is_rotated);
  EXPECT_EQ(result.candidates[1].value, u"x");
  EXPECT_TRUE(result.candidates[1].is_rotated);
  EXPECT_EQ(result.nb_dims(), 300);
}

}  // namespace
}  // namespace testing_classes
