// Tests of ocr::BasicOCRResult's reading of its pools, the base refusals of
// ocr::OCRResult, identifier checks and the check of stored links.
#include "engine/result/basic_ocr_result.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/result/enum_names.h"
#include "result_builder.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// A fresh result already has page 0, and no page after it. Links that lead nowhere are answered
// with -1, the value that ends the walks in these tests, and the page box is a default Box until
// one is set.
TEST(BasicOCRResultTest, NewResultIsOnePageWithoutZones) {
  BasicOCRResult r;
  EXPECT_EQ(r.get_first_page(), 0);
  EXPECT_EQ(r.get_next_page(0), -1);
  EXPECT_EQ(r.get_first_zone(0), -1);
  EXPECT_EQ(r.get_first_text_zone(0), -1);
  EXPECT_EQ(r.get_page_first_line(0), -1);
  EXPECT_EQ(r.get_nb_zones(), 0);
  EXPECT_EQ(r.get_page_box(0), Box{});
  EXPECT_EQ(r.get_class_name(), "BasicOcrResult");
  EXPECT_FALSE(r.get_filter_spaces_between_asian_chars());
}

// These operations accept a negative identifier as "no node" and give a neutral answer, so a
// caller can pass on the -1 of a previous lookup. That tolerance belongs to the operations listed
// here; others, such as get_zone_type, refuse -1.
TEST(BasicOCRResultTest, NegativeIdentifiersWhereTheOperationAnswersNone) {
  BasicOCRResult r;
  EXPECT_EQ(r.get_text_direction(-1), 2);
  EXPECT_EQ(r.get_first_line(-1), -1);
  EXPECT_EQ(r.get_first_row(-1), -1);
  EXPECT_EQ(r.get_first_cell(-1), -1);
  EXPECT_EQ(r.get_row_first_line(-1), -1);
  EXPECT_EQ(r.get_cell_first_line(-1), -1);
  EXPECT_EQ(r.get_zone_box(-1), Box{});
  EXPECT_EQ(r.get_cell_box(-1), Box{});
  EXPECT_EQ(r.get_line_box(-1), Box{});
  EXPECT_EQ(r.get_line_segmented_line(-1), nullptr);
  // The values 7 and 8 are markers: for a negative cell both operations leave their outputs
  // untouched. A caller that may pass -1 must therefore set the variables beforehand.
  int32_t start = 7, span = 8;
  r.get_cell_rows(-1, start, span);
  r.get_cell_columns(-1, start, span);
  EXPECT_EQ(start, 7);
  EXPECT_EQ(span, 8);
  EXPECT_NO_THROW(r.set_zone_text_direction(-1, 1));
  // For -1 this operation throws a character pointer, whereas an identifier beyond the pool, such
  // as 1 in the next test, is refused with a std::string. A handler for one type does not catch
  // the other.
  try {
    r.get_blob_direction_code(-1);
    FAIL();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Invalid blob");
  }
}

// Identifiers that the result does not hold are refused with the node kind
// named, never used to index a pool.
TEST(BasicOCRResultTest, IdentifiersOutsideThePoolsAreRefused) {
  ResultBuilder b;
  // The word "a" gives one zone, one line, one word and one blob, each with identifier 0. So 1 is
  // the first line or blob identifier out of range, and since there are no rows, even row 0 is
  // refused.
  b.page({b.zone({b.line_of({u"a"})})});
  const BasicOCRResult& r = b.result();
  const struct {
    const char* expected;
    std::function<void()> call;
  } cases[] = {
      {"invalid zone identifier 5", [&] { r.get_next_zone(5); }},
      {"invalid zone identifier -1", [&] { r.get_zone_type(-1); }},
      {"invalid line identifier 1", [&] { r.get_next_line(1); }},
      {"invalid line identifier -1", [&] { r.get_first_word(-1); }},
      {"invalid word identifier 9", [&] { r.get_next_word(9); }},
      {"invalid word identifier 2147483647", [&] { r.get_word_box(2147483647); }},
      {"invalid blob identifier -2", [&] { r.get_blob_value(-2); }},
      {"invalid blob identifier 1", [&] { r.get_blob_direction_code(1); }},
      {"invalid row identifier 0", [&] { r.get_next_row(0); }},
      {"invalid cell identifier 3", [&] { r.get_cell_box(3); }},
      {"invalid line identifier 4", [&] { r.get_global_coordinates_of_line(4); }},
  };
  // Only std::string is caught here. A refusal of another type would leave the loop and fail the
  // test, so the table checks the thrown type too.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no failure, expected " << c.expected;
    } catch (const std::string& message) {
      EXPECT_EQ(message, c.expected);
    }
  }
}

TEST(BasicOCRResultTest, TypedZoneWalksAndZoneCount) {
  ResultBuilder b;
  // Zones are created in the order in which the page later links them, with the types mixed so
  // that each typed walk has something to skip.
  const int32_t graphic = b.zone({}, OCRResult::ZONE_GRAPHIC);
  const int32_t text1 = b.zone({b.line_of({u"a"})});
  const int32_t table = b.table({b.row({b.cell({b.line_of({u"t"})}, 0, 0)})});
  const int32_t barcode = b.zone({}, OCRResult::ZONE_BARCODE);
  const int32_t text2 = b.zone({b.line_of({u"b"})});
  b.page({graphic, text1, table, barcode, text2});
  const BasicOCRResult& r = b.result();
  // The count takes in every zone type, not just text: one graphic, two text, one table and one
  // barcode zone.
  EXPECT_EQ(r.get_nb_zones(), 5);
  EXPECT_EQ(r.get_first_text_zone(0), text1);
  // The walk must step over the table and the barcode zone in between; stopping at the first zone
  // of another type would lose text2.
  EXPECT_EQ(r.get_next_text_zone(text1), text2);
  EXPECT_EQ(r.get_next_text_zone(text2), -1);
  EXPECT_EQ(r.get_first_graphic_zone(0), graphic);
  EXPECT_EQ(r.get_next_graphic_zone(graphic), -1);
  EXPECT_EQ(r.get_first_table(0), table);
  EXPECT_EQ(r.get_next_table(table), -1);
  EXPECT_EQ(r.get_zone_type(barcode), OCRResult::ZONE_BARCODE);
  // The first text zone comes before the table.
  EXPECT_EQ(r.get_page_first_line(0), r.get_first_line(text1));
}

TEST(BasicOCRResultTest, PageFirstLineOfATableAfterAGraphicZone) {
  ResultBuilder b;
  const int32_t line = b.line_of({u"t"});
  const int32_t row = b.row({b.cell({line}, 0, 0)});
  const int32_t table = b.table({row});
  // A row has its own link to a first line, apart from the lines of its cells. It is set by hand
  // here so that the page's first line can be found in the table.
  b.result().rows()[row].first_line = line;
  // The graphic zone has no line, so the search for the page's first line has to go on to the next
  // zone instead of answering -1.
  b.page({b.zone({}, OCRResult::ZONE_GRAPHIC), table});
  EXPECT_EQ(b.result().get_page_first_line(0), line);
  EXPECT_EQ(b.result().get_page_first_line(-1), -1);
}

// Box lists the two maxima first and then the two minima. The union of {50, 40, 10, 20} and {70,
// 30, 20, 5} therefore takes the larger of the first two fields and the smaller of the last two,
// giving {70, 40, 10, 5}.
TEST(BasicOCRResultTest, RowBoxIsTheUnionOfItsLines) {
  ResultBuilder b;
  const int32_t l1 = b.line_of({u"a"}, Box{50, 40, 10, 20});
  const int32_t row = b.row({});
  const int32_t empty_row = b.row({});
  b.result().rows()[row].first_line = l1;
  EXPECT_EQ(b.result().get_row_box(row), (Box{50, 40, 10, 20}));
  // Without a first line there is nothing to unite, and the answer is a default Box.
  EXPECT_EQ(b.result().get_row_box(empty_row), Box{});
  const int32_t l2 = b.line_of({u"b"}, Box{70, 30, 20, 5});
  // The row has no cells at all, so the union can only have found the second line through
  // next_line_in_row. A line missing from that chain would be missing from the row's box.
  b.result().lines()[l1].next_line_in_row = l2;
  EXPECT_EQ(b.result().get_row_box(row), (Box{70, 40, 10, 5}));
}

TEST(BasicOCRResultTest, GlobalCoordinatesSubtractThePageMinimum) {
  ResultBuilder b;
  const int32_t blob = b.blob(u"a", Box{30, 40, 10, 20});
  const int32_t word = b.word_of_blobs({blob}, Box{30, 40, 10, 20});
  b.page({b.zone({b.line({word}, Box{30, 40, 10, 20})}, 0, 2, Box{30, 40, 10, 20})});
  BasicOCRResult& r = b.result();
  // A read of a sub-rectangle starting at (5, 7) of a 100 x 80 image.
  r.set_page_bounding_box(Box{100 - 5, 80 - 7, -5, -7});
  // The page minimum is (-5, -7), and subtracting it adds 5 and 7: 30 becomes 35, 40 becomes 47,
  // 10 becomes 15 and 20 becomes 27.
  const Box expected{35, 47, 15, 27};
  EXPECT_EQ(r.get_global_coordinates_of_blob(blob), expected);
  EXPECT_EQ(r.get_global_coordinates_of_word(word), expected);
  EXPECT_EQ(r.get_global_coordinates_of_line(0), expected);
  EXPECT_EQ(r.get_global_coordinates_of_zone(0), expected);
  // The page box goes through the same shift: 95 + 5 = 100, 73 + 7 = 80, and both minima become 0,
  // which is the whole image again.
  EXPECT_EQ(r.get_global_coordinates_of_page(0), (Box{100, 80, 0, 0}));
  // The answer is what a box of zeros becomes after the shift by 5 and 7.
  EXPECT_EQ(r.get_global_coordinates_of_spare_box(0), (Box{5, 7, 5, 7}));
}

TEST(BasicOCRResultTest, BaseOperationsRefuseOrForward) {
  ResultBuilder b;
  // Local and global probabilities differ (0.25 and 0.75), so that the forwarding checks at the
  // end can tell which of them was read.
  const int32_t blob = b.blob(u"a", Box{}, 0.25, 0.75);
  const int32_t word = b.word_of_blobs({blob});
  b.result().words()[word].local_proba = 0.125;
  const int32_t line = b.line({word});
  BasicOCRResult& r = b.result();
  // Calls qualified with OCRResult:: bypass virtual dispatch. That is how the base's defaults are
  // reached on an object whose class overrides them.
  const OCRResult& base = r;
  // Qualified calls reach the base's own behaviour.
  const std::function<void()> global_calls[] = {
      [&] { base.OCRResult::get_global_coordinates_of_blob(blob); },
      [&] { base.OCRResult::get_global_coordinates_of_word(word); },
      [&] { base.OCRResult::get_global_coordinates_of_spare_box(0); },
      [&] { base.OCRResult::get_global_coordinates_of_row(0); },
      [&] { base.OCRResult::get_global_coordinates_of_cell(0); },
      [&] { base.OCRResult::get_global_coordinates_of_line(line); },
      [&] { base.OCRResult::get_global_coordinates_of_zone(0); },
      [&] { base.OCRResult::get_global_coordinates_of_page(0); },
  };
  // The eight base operations share one message that does not name the operation, so the text
  // alone does not tell a caller which of them refused.
  for (const auto& call : global_calls) {
    try {
      call();
      ADD_FAILURE();
    } catch (const char* message) {
      EXPECT_STREQ(message, "error, this OCR result does not support get_global_coordinates");
    }
  }
  try {
    r.OCRResult::set_page_bounding_box(Box{});
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "error, this OCR result does not support set_page_bounding_box");
  }
  try {
    base.OCRResult::get_distance_to_model(blob);
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "function get_distance_to_model not defined for this result.");
  }
  // The base answers the local value for a global one: 0.25 and not the stored 0.75. A result
  // class with separate global probabilities has to override this.
  EXPECT_EQ(base.OCRResult::get_blob_global_proba(blob), 0.25);
  EXPECT_EQ(base.OCRResult::get_word_global_proba(word), 0.125);
  // The base has no line probability to forward and answers 1.0.
  EXPECT_EQ(base.OCRResult::get_line_proba(line), 1.0);
  EXPECT_EQ(base.OCRResult::get_class_name(), "OCRResult");
  EXPECT_FALSE(base.OCRResult::is_blob_rotated(blob));
  EXPECT_EQ(base.OCRResult::get_nb_zones(), 0);
  // Accepts -1 and answers -1, unlike get_next_word, which refuses identifiers outside the pool.
  // The last word of a line gives the same answer, so a loop can go on without checking first.
  EXPECT_EQ(base.get_next_word_or_none(-1), -1);
  EXPECT_EQ(base.get_next_word_or_none(word), -1);
}

TEST(BasicOCRResultTest, RecordFieldsReachTheOperations) {
  ResultBuilder b;
  // The constructor takes its arguments by position, and several neighbours have the same type.
  // The numbers differ so that a swap of, say, the font size 12 and the pixel count 42 shows up
  // below.
  ocr::BasicBlob blob(-1, -1, -1, 0.3, 0.6, 2.5, u"字", Box{4, 3, 2, 1}, 12, 100, 42, true, true, true, 2, true);
  const int32_t id = b.result().blobs().add(blob);
  const BasicOCRResult& r = b.result();
  EXPECT_EQ(r.get_blob_value(id), u"字");
  EXPECT_EQ(r.get_blob_point_size(id), 12);
  EXPECT_EQ(r.get_blob_nb_pixels(id), 42);
  EXPECT_EQ(r.get_blob_local_proba(id), 0.3);
  EXPECT_EQ(r.get_blob_global_proba(id), 0.6);
  EXPECT_EQ(r.get_distance_to_model(id), 2.5);
  EXPECT_TRUE(r.is_blob_rotated(id));
  EXPECT_TRUE(r.is_blob_dropcap(id));
  EXPECT_TRUE(r.is_blob_side_to_side_half_width(id));
  // No argument above is false or 5: the bold flag and the font code are answered without having
  // been given for this record.
  EXPECT_FALSE(r.is_blob_bold(id));
  EXPECT_EQ(r.get_blob_font_code(id), 5);
  EXPECT_EQ(r.get_blob_engine_kind(id), 2);
  EXPECT_TRUE(r.get_blob_engine_flag(id));
  EXPECT_EQ(r.get_blob_direction_code(id), 2);
  EXPECT_EQ(r.get_blob_box(id), (Box{4, 3, 2, 1}));
}

TEST(BasicOCRResultTest, CopyFromAnyResultWalksAndDropsTheSpaceFilter) {
  ResultBuilder b;
  b.page({b.zone({b.line_of({u"ab", u"c"})})});
  b.result().set_filter_spaces_between_asian_chars(true);
  // The cast picks the constructor that walks any OCRResult through its public operations. Without
  // it the ordinary copy constructor would be chosen, which keeps the space filter, as
  // copy_move_test.cc checks.
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  EXPECT_FALSE(copy.get_filter_spaces_between_asian_chars());
  EXPECT_EQ(copy.get_blob_value(copy.get_first_blob(copy.get_first_word(copy.get_first_line(copy.get_first_zone(0))))),
            u"a");
}

// --- the check of stored links ---

TEST(BasicOCRResultTest, ValidLinksPass) {
  ResultBuilder b;
  const int32_t w = b.word(u"ab");
  const int32_t alternate = b.blob(u"x");
  b.blob_alternates(b.result().get_first_blob(w), {alternate});
  // The alternate rejoins the chain at the second blob, so two paths lead to blob 1. The check
  // must accept such sharing and report only links that come back to a node on the same path.
  b.result().blobs()[alternate].next_blob = b.result().get_next_blob(b.result().get_first_blob(w));
  b.page({b.zone({b.line({w})}), b.table({b.row({b.cell({b.line_of({u"t"})}, 0, 0)})})});
  EXPECT_NO_THROW(b.result().validate_links());
}

TEST(BasicOCRResultTest, BrokenLinksAreFound) {
  // Each message names the link, its owner and the bad value. The corruptions cover targets beyond
  // a pool, negative values other than -1, links back to an earlier node, and free lists that name
  // a record still in use (blob 1) or one that does not exist (word 9).
  const struct {
    const char* expected;
    std::function<void(BasicOCRResult&)> corrupt;
  } cases[] = {
      {"inconsistent result: the first zone is 7", [](BasicOCRResult& r) { r.set_first_zone(7); }},
      {"inconsistent result: the next word of word 0 is 12", [](BasicOCRResult& r) { r.words()[0].next_word = 12; }},
      {"inconsistent result: the first blob of word 1 is -5", [](BasicOCRResult& r) { r.words()[1].first_blob = -5; }},
      {"inconsistent result: the alternate of blob 0 is 100", [](BasicOCRResult& r) { r.blobs()[0].first_alternate = 100; }},
      {"inconsistent result: the first line of zone 0 is 3", [](BasicOCRResult& r) { r.zones()[0].first_line = 3; }},
      {"inconsistent result: the next line in page of line 0 is 1", [](BasicOCRResult& r) { r.lines()[0].next_line_in_page = 1; }},
      {"inconsistent result: a loop through word 0",
       [](BasicOCRResult& r) { r.words()[1].next_word = 0; }},
      {"inconsistent result: a loop through blob 0",
       [](BasicOCRResult& r) { r.blobs()[1].first_alternate = 0; }},
      {"inconsistent result: a loop through zone 0", [](BasicOCRResult& r) { r.zones()[0].next_zone = 0; }},
      {"inconsistent result: the free list of the blob pool names 1",
       [](BasicOCRResult& r) { r.blobs().free_ids().push_back(1); }},
      {"inconsistent result: the free list of the word pool names 9",
       [](BasicOCRResult& r) { r.words().free_ids().push_back(9); }},
  };
  for (const auto& c : cases) {
    // A new result for each case keeps the damage of one case from being reported in the next.
    ResultBuilder b;
    b.page({b.zone({b.line_of({u"ab", u"c"})})});  // words 0 and 1, blobs 0, 1, 2
    // The pools are edited directly, and nothing checks the links until validate_links is called.
    c.corrupt(b.result());
    try {
      b.result().validate_links();
      ADD_FAILURE() << "no failure, expected " << c.expected;
    } catch (const std::string& message) {
      EXPECT_EQ(message, c.expected);
    }
  }
}

TEST(BasicOCRResultTest, LinkToAFreedRecordIsRefused) {
  ResultBuilder b;
  b.page({b.zone({b.line_of({u"a"})})});
  // The second member tells whether the slot is in use. Flag and free list are changed together so
  // that they agree with each other; what remains wrong is the word's link to blob 0.
  b.result().blobs().elements()[0].second = false;
  b.result().blobs().free_ids() = {0};
  EXPECT_THROW(b.result().validate_links(), std::string);
}

// --- name tables ---

TEST(EnumNamesTest, LanguageTable) {
  const auto table = enums::get_language_tag_names();
  // Values run from 0 to 172, which is 173 numbers, but 129 have a name. A tag therefore cannot
  // serve as an index into the list of values.
  EXPECT_EQ(table->values().size(), 129u);
  EXPECT_TRUE(std::is_sorted(table->values().begin(), table->values().end()));
  EXPECT_EQ(table->values().front(), 0);
  EXPECT_EQ(table->values().back(), 172);
  const struct {
    int32_t value;
    const char* name;
  } cases[] = {{0, "NOLANGUAGE"}, {37, "JAPANESE"}, {55, "KOREAN"}, {56, "SCHINESE"}, {58, "ARABIC"},
               {155, "SERBIAN_LATIN"}, {157, "PAPAMIENTO"}, {172, "MONGOLIAN_CYR"}};
  for (const auto& c : cases) {
    ASSERT_NE(table->find_name(c.value), nullptr) << c.value;
    EXPECT_EQ(*table->find_name(c.value), c.name);
    // Starts at -1, which no entry has, so a lookup that reports success without writing its
    // output is noticed.
    int32_t value = -1;
    EXPECT_TRUE(table->find_value(c.name, value));
    EXPECT_EQ(value, c.value);
  }
  // The first seven are gaps between named values and 173 is one beyond the last. For these,
  // find_name answers null, which callers must test before they read the name.
  for (int32_t missing : {14, 16, 64, 80, 104, 137, 156, 173}) EXPECT_EQ(table->find_name(missing), nullptr) << missing;
  int32_t value = 3;
  // The lookup is case-sensitive, and a failed one leaves the output as it was: value is still 3
  // afterwards.
  EXPECT_FALSE(table->find_value("japanese", value));
  EXPECT_EQ(value, 3);
}

TEST(EnumNamesTest, ZoneTypeTableAndItsNameList) {
  const auto table = enums::get_zone_type_names();
  // Every name is followed by a space, the last one included, so text appended to the list needs
  // no separator.
  EXPECT_EQ(table->list_names(), "ZONE_TEXT ZONE_GRAPHIC ZONE_TABLE ZONE_BARCODE ");
  // Both calls must give the same handle, so the shared form does not build a new table for each
  // caller.
  EXPECT_EQ(enums::shared_zone_type_names(), enums::shared_zone_type_names());
  EXPECT_EQ(enums::shared_language_tag_names()->values().size(), 129u);
}

TEST(EnumNamesTest, AsianLanguages) {
  for (int32_t tag : {37, 52, 55, 56, 57}) EXPECT_TRUE(common::is_asian_language(tag)) << tag;
  // The neighbours 36, 38, 54 and 58 show that the test is on single values and not on a range,
  // and -37 that the sign is not dropped.
  for (int32_t tag : {0, 1, 36, 38, 54, 58, 172, -37}) EXPECT_FALSE(common::is_asian_language(tag)) << tag;
}

}  // namespace
