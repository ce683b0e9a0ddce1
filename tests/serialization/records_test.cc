// The shared records (character set, logistic function) and the result
// records, in both forms, with their version gates and identifier checks.
#include <gtest/gtest.h>

#include "serialization/result_records.h"
#include "serialization/shared_records.h"
#include "tests/serialization/reader_inputs.h"
#include "tools/resource_writer/resource_writer.h"
#include "tools/resource_writer/result_writer.h"

namespace testing_classes {
namespace {

using resource_writer::BinaryWriter;
using resource_writer::XmlWriter;

// Writes records with the test writers, reads them back in binary and XML form, and compares the
// stored fields with what was written. Most result tests start from the page built by
// sample_result and store it as it is, under older record versions, or with one identifier spoilt.
// The helpers take the writer as a template parameter, so the same content passes through both
// forms. Comparison runs from expect_results_equal over each pool to one same_ function per record
// type, while refusals are checked by looking for a part of the thrown text.
template <class W>
std::string character_set_record(const std::u16string& values, bool full) {
  W w;
  w.begin_object("set", 0);
  w.write_wstring("values", values);
  w.write_bool("is_full", full);
  w.end_object("set");
  return w.bytes();
}

// Input and W must belong to the same form, since the bytes W produces go straight to the reader
// in Input.
template <class Input, class W>
void check_character_sets() {
  struct Case {
    std::u16string values;
    bool full;
    std::u16string members;  // besides the space
  };
  // The flag and the members are independent: an empty list with the flag set still reads as a set
  // whose one explicit member is the space.
  const Case cases[] = {{u"", false, u""}, {u"ab", true, u"ab"}, {u"", true, u""}, {u"\u4E2D", false, u"\u4E2D"}};
  for (const auto& c : cases) {
    Input in(character_set_record<W>(c.values, c.full));
    CharacterSet set(false);
    in.reader.read_body("set", set);
    EXPECT_EQ(set.all_characters(), c.full);
    // None of the written values contains a space, so a space found here was added by the reading.
    EXPECT_TRUE(set.test(common::ExtendedUnicode(u' ', 0)));
    // Comparing against a complete set also finds members that should not be there, which the
    // single test call above cannot do.
    CharacterSet expected(false);
    expected.add(common::ExtendedUnicode(u' ', 0));
    for (char16_t unit : c.members) expected.add(common::ExtendedUnicode(unit, 0));
    expected.set_all_characters(c.full);
    EXPECT_EQ(set, expected);
  }
  // The opening parenthesis is never closed. This error is thrown as a C string, and thrown_text
  // marks that kind with its own prefix.
  Input bad(character_set_record<W>(u"rotated(ab", false));
  CharacterSet set(false);
  EXPECT_EQ(thrown_text([&] { bad.reader.read_body("set", set); }),
            std::string("C string: ") + CharacterSet::kMissingParenthesisError);
}

TEST(SharedRecords, CharacterSetAlwaysHoldsTheSpace) {
  check_character_sets<BinaryInput, BinaryWriter>();
  check_character_sets<XmlInput, XmlWriter>();
}

TEST(SharedRecords, LogisticFunctionIs20BytesWhateverItsVersion) {
  BinaryWriter w;
  // The largest 32-bit version shows that no version is refused and that none changes the layout.
  w.begin_object("f", 0xFFFFFFFFu);
  w.write_double("a", -1.5);
  w.write_double("b", 2.25);
  // Four bytes of version and two doubles of eight bytes: 4 + 8 + 8 = 20.
  ASSERT_EQ(w.bytes().size(), 20u);
  // The extra bytes would expose a read past the record, because consumed would then exceed 20.
  BinaryInput in(w.bytes() + "tail");
  ocr::LogisticFunction f;
  in.reader.read_body("f", f);
  EXPECT_EQ(in.consumed(), 20u);
  EXPECT_EQ(f, (ocr::LogisticFunction{-1.5, 2.25}));

  // The object read above is used again, so both values must be overwritten. The -3 also shows
  // that a number without a decimal point is accepted as a double.
  XmlInput xml(xml_file("<fit version=\"9\"><a>0.5</a><b>-3</b></fit>"));
  xml.reader.read_body("fit", f);
  EXPECT_EQ(f, (ocr::LogisticFunction{0.5, -3}));
}

// A small table-free page: one zone, two lines, three words (one an
// alternate), four blobs, a table row with a cell, and a freed blob.
ocr::BasicOCRResult sample_result() {
  ocr::BasicOCRResult r;
  r.set_filter_spaces_between_asian_chars(true);
  r.set_page_bounding_box(Box{2480, 3508, 0, 0});
  r.set_check_consistency(true);
  auto& lines = r.lines();
  ocr::BasicLine l0;
  l0.next_line = 1;
  l0.first_word = 0;
  l0.coordinates = Box{100, 50, 10, 20};
  l0.global_proba = 0.75;
  l0.last_character_terminates_a_word = true;
  // This field is stored from line version 3 on; the version gate test looks for this 1.
  l0.next_line_in_page = 1;
  lines.add(l0);
  ocr::BasicLine l1;
  l1.first_word = 2;
  lines.add(l1);
  ocr::BasicWord w0;
  w0.next_word = -1;
  w0.first_blob = 0;
  w0.first_alternate = 1;
  w0.local_proba = 0.5;
  r.words().add(w0);
  ocr::BasicWord w1;
  w1.first_blob = 2;
  r.words().add(w1);
  ocr::BasicWord w2;
  w2.first_blob = 3;
  r.words().add(w2);
  // Blob 0 gets two code units and the others one letter each, 'b' for index 1 up to 'e' for index
  // 4. Sizes and pixel counts grow with the index, so exchanged entries would show up. Blob 4 is
  // added just to be freed below.
  for (int i = 0; i < 5; ++i) {
    ocr::BasicBlob b;
    b.value = i == 0 ? std::u16string(u"\u4E2D\u6587") : std::u16string(1, static_cast<char16_t>(u'a' + i));
    b.next_blob = i == 0 ? 1 : -1;
    b.font_size = 90 + i;
    b.nb_pixels = 10 * i;
    b.is_rotated = i == 1;
    b.original_blob = i == 4 ? 0 : -1;
    r.blobs().add(b);
  }
  // Freeing takes three steps that must agree: the flag is cleared, the record is reset and the id
  // goes on the free list. A record that is not in use and not listed is refused on reading, as
  // the "freed not listed" case shows.
  r.blobs().elements()[4].second = false;  // freed
  r.blobs().elements()[4].first = ocr::BasicBlob();
  r.blobs().free_ids().push_back(4);
  // The direction is not part of the stored record and a zone that was read has 2, so another
  // number here would break the comparison after reading.
  r.zones().add(ocr::BasicZone(-1, 0, 0, Box{2000, 3000, 5, 6}, 2, ocr::OCRResult::ZONE_TABLE));
  r.set_first_zone(0);
  // The row starts at cell 0 and has no line and no next row, both shown by -1.
  r.rows().add(ocr::BasicRow(0, -1, -1));
  r.cells().add(ocr::BasicCell(Box{9, 8, 7, 6}, 1, -1, 1, 2, 3, 4));
  return r;
}

// Compares the storage of two pools entry by entry, freed entries included, so a difference in a
// record that is not in use also fails. The caller supplies equal, which decides what counts as
// the same record.
template <class T>
void expect_pools_equal(const common::Pool<T>& a, const common::Pool<T>& b, const char* what,
                        bool (*equal)(const T&, const T&)) {
  // The sizes must match before the loop, which uses the size of a to index into b.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a.elements()[i].second, b.elements()[i].second) << what << " " << i;
    EXPECT_TRUE(equal(a.elements()[i].first, b.elements()[i].first)) << what << " " << i;
  }
  // The order of the ids matters too, since vector comparison goes position by position.
  EXPECT_EQ(a.free_ids(), b.free_ids()) << what;
}

// Like the other same_ functions, this names the fields one by one. A field added to a record has
// to be added here as well, or its loss in reading goes unnoticed. Doubles are compared exactly,
// so the XML text must carry enough digits to restore them.
bool same_line(const ocr::BasicLine& a, const ocr::BasicLine& b) {
  return a.next_line == b.next_line && a.first_word == b.first_word && a.coordinates == b.coordinates &&
         a.global_proba == b.global_proba && a.last_character_terminates_a_word == b.last_character_terminates_a_word &&
         a.next_line_in_row == b.next_line_in_row && a.next_line_in_page == b.next_line_in_page;
}
bool same_word(const ocr::BasicWord& a, const ocr::BasicWord& b) {
  return a.next_word == b.next_word && a.first_blob == b.first_blob && a.first_alternate == b.first_alternate &&
         a.coordinates == b.coordinates && a.local_proba == b.local_proba && a.global_proba == b.global_proba;
}
bool same_blob(const ocr::BasicBlob& a, const ocr::BasicBlob& b) {
  return a.next_blob == b.next_blob && a.first_alternate == b.first_alternate && a.original_blob == b.original_blob &&
         a.coordinates == b.coordinates && a.value == b.value && a.local_proba == b.local_proba &&
         a.global_proba == b.global_proba && a.font_size == b.font_size && a.nb_pixels == b.nb_pixels &&
         a.is_side_to_side_half_width == b.is_side_to_side_half_width && a.is_rotated == b.is_rotated;
}
bool same_zone(const ocr::BasicZone& a, const ocr::BasicZone& b) {
  return a.coordinates == b.coordinates && a.next_zone == b.next_zone && a.first_line == b.first_line &&
         a.first_row == b.first_row && a.zone_type == b.zone_type && a.text_direction == b.text_direction;
}
bool same_row(const ocr::BasicRow& a, const ocr::BasicRow& b) {
  return a.next_row == b.next_row && a.first_cell == b.first_cell && a.first_line == b.first_line;
}
bool same_cell(const ocr::BasicCell& a, const ocr::BasicCell& b) {
  return a.next_cell == b.next_cell && a.first_line == b.first_line && a.coordinates == b.coordinates &&
         a.start_row == b.start_row && a.start_col == b.start_col && a.row_span == b.row_span &&
         a.col_span == b.col_span;
}

void expect_results_equal(const ocr::BasicOCRResult& a, const ocr::BasicOCRResult& b) {
  EXPECT_EQ(a.get_filter_spaces_between_asian_chars(), b.get_filter_spaces_between_asian_chars());
  EXPECT_EQ(a.get_page_box(0), b.get_page_box(0));
  EXPECT_EQ(a.get_check_consistency(), b.get_check_consistency());
  EXPECT_EQ(a.first_zone(), b.first_zone());
  expect_pools_equal(a.lines(), b.lines(), "lines", same_line);
  expect_pools_equal(a.words(), b.words(), "words", same_word);
  expect_pools_equal(a.blobs(), b.blobs(), "blobs", same_blob);
  expect_pools_equal(a.zones(), b.zones(), "zones", same_zone);
  expect_pools_equal(a.rows(), b.rows(), "rows", same_row);
  expect_pools_equal(a.cells(), b.cells(), "cells", same_cell);
}

// With the default versions this gives the current layout; a caller passes other versions to get
// records with fewer fields.
template <class W>
std::string result_record(const ocr::BasicOCRResult& r, const resource_writer::ResultVersions& v = {}) {
  W w;
  resource_writer::write_result_body(w, "result", r, v);
  return w.bytes();
}

TEST(ResultRecords, BothFormsReadBackTheSameResult) {
  const ocr::BasicOCRResult original = sample_result();
  ocr::BasicOCRResult from_binary, from_xml;
  BinaryInput bin(result_record<BinaryWriter>(original));
  bin.reader.read_body("result", from_binary);
  // All bytes must be used up: a field skipped at the end of the record would otherwise pass
  // unseen.
  EXPECT_TRUE(bin.buffer.at_end());
  XmlInput xml(result_record<XmlWriter>(original));
  xml.reader.read_body("result", from_xml);
  expect_results_equal(original, from_binary);
  expect_results_equal(original, from_xml);
  // The freed blob is the next one handed out.
  EXPECT_EQ(from_binary.blobs().add(ocr::BasicBlob()), 4);
}

TEST(ResultRecords, RowPoolByteFixture) {
  // Pool version, count 1, the row (version, three identifiers), in use,
  // empty free list: 4 + 4 + 4 + 24 + 1 + 4 bytes.
  common::Pool<ocr::BasicRow> pool;
  pool.add(ocr::BasicRow(2, 3, -1));
  BinaryWriter w;
  resource_writer::write_pool(w, "rows", pool, 0);
  // The length is given because a string built from a plain literal would stop at the first zero
  // byte. These 12 bytes are pool version 0, count 1 in little-endian order and row version 0.
  // Each identifier after them takes eight bytes, four zeros and then the value, so -1 ends in
  // four FF bytes.
  const std::string expected = std::string("\0\0\0\0\1\0\0\0\0\0\0\0", 12) +
                               std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8) +  // next_row -1
                               std::string("\0\0\0\0\2\0\0\0", 8) +          // first_cell 2
                               std::string("\0\0\0\0\3\0\0\0", 8) +          // first_line 3
                               std::string("\1\0\0\0\0", 5);
  EXPECT_EQ(w.bytes(), expected);
  // The reader gets the hand-written bytes instead of the writer's, so a mistake shared by writer
  // and reader cannot hide.
  BinaryInput in(expected);
  common::Pool<ocr::BasicRow> read;
  in.reader.read_body("rows", read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(same_row(read[0], pool[0]));
}

TEST(ResultRecords, VersionZeroTurnsTheFirstLineIntoAZone) {
  ocr::BasicOCRResult r;
  // Four lines are needed so that identifier 3, the first line used below, lies inside the pool.
  for (int i = 0; i < 4; ++i) r.lines().add(ocr::BasicLine());
  r.zones().add(ocr::BasicZone(-1, 3, -1, Box{}, 2, 0));
  r.set_first_zone(0);
  resource_writer::ResultVersions v;
  // In version 0 the record has no zone, row or cell pools. Reading it has to make a single zone
  // from the first line, and that zone then becomes the first zone.
  v.result = 0;
  for (const std::string& bytes : {result_record<BinaryWriter>(r, v), result_record<XmlWriter>(r, v)}) {
    ocr::BasicOCRResult read;
    // The form is told by the first byte. A binary record begins with its version, 0 here, so it
    // cannot start with 'l' or '<'.
    if (bytes[0] == 'l' || bytes[0] == '<') {
      XmlInput in(bytes);
      in.reader.read_body("result", read);
    } else {
      BinaryInput in(bytes);
      in.reader.read_body("result", read);
    }
    // Asserted because the lines below index the zone pool, which must not be empty.
    ASSERT_EQ(read.zones().size(), 1u);
    EXPECT_EQ(read.first_zone(), 0);
    const auto& zone = read.zones()[0];
    EXPECT_EQ(zone.first_line, 3);
    EXPECT_EQ(zone.next_zone, -1);
    EXPECT_EQ(zone.first_row, -1);
    EXPECT_EQ(zone.zone_type, 0);
    EXPECT_EQ(zone.text_direction, 2);
    EXPECT_EQ(zone.coordinates, (Box{0, 0, 0, 0}));
    EXPECT_EQ(read.rows().size(), 0u);
    EXPECT_EQ(read.cells().size(), 0u);
  }
}

TEST(ResultRecords, VersionGatesOfRecords) {
  struct Case {
    resource_writer::ResultVersions v;
    // Which gated fields the versions of the case are expected to carry, in this order: the word
    // ending flag of a line, its link within the page, and the spans of a cell.
    bool has_terminates, has_page_links, has_spans;
  };
  auto versions = [](uint32_t base, uint32_t line, uint32_t cell) {
    resource_writer::ResultVersions v;
    v.base = base;
    v.line = line;
    v.cell = cell;
    return v;
  };
  // Line version 2 adds the ending flag and version 3 the page link; cell version 1 adds the
  // spans. The first case therefore lacks all three, and the second lacks the page link alone.
  const Case cases[] = {{versions(1, 1, 0), false, false, false},
                        {versions(2, 2, 1), true, false, true},
                        {versions(3, 3, 1), true, true, true}};
  const ocr::BasicOCRResult original = sample_result();
  for (const auto& c : cases) {
    // The XML form gates by the version attribute of each entry's element.
    for (int form = 0; form < 2; ++form) {
      ocr::BasicOCRResult read;
      if (form == 0) {
        BinaryInput in(result_record<BinaryWriter>(original, c.v));
        in.reader.read_body("result", read);
        EXPECT_TRUE(in.buffer.at_end());
      } else {
        XmlInput in(result_record<XmlWriter>(original, c.v));
        in.reader.read_body("result", read);
      }
      // A field missing from an old record must keep the value of a newly constructed object, so
      // the expected values are taken from such objects and not written as numbers.
      const ocr::BasicLine defaults;
      const ocr::BasicCell cell_defaults;
      EXPECT_EQ(read.lines()[0].last_character_terminates_a_word,
                c.has_terminates ? true : defaults.last_character_terminates_a_word)
          << form;
      EXPECT_EQ(read.lines()[0].next_line_in_page, c.has_page_links ? 1 : defaults.next_line_in_page) << form;
      EXPECT_EQ(read.cells()[0].row_span, c.has_spans ? 3 : cell_defaults.row_span) << form;
      EXPECT_EQ(read.lines()[0].global_proba, 0.75) << form;
      // Blobs come after the lines in the record. In binary form a gate that read or skipped a
      // field wrongly would shift the bytes that follow and spoil this value.
      EXPECT_EQ(read.blobs()[0].value, original.blobs()[0].value) << form;
    }
  }
}

TEST(ResultRecords, BaseLanguageMustBeALanguage) {
  resource_writer::ResultVersions v;
  // Version 2 of the base stores a language name. The language is not kept in the result, yet its
  // name still has to be a known one.
  v.base = 2;
  v.base_language = "Klingon";
  BinaryInput in(result_record<BinaryWriter>(sample_result(), v));
  ocr::BasicOCRResult read;
  EXPECT_NE(thrown_text([&] { in.reader.read_body("result", read); }).find("got: Klingon"), std::string::npos);
}

TEST(ResultRecords, InconsistentIdentifiersAreRefused) {
  struct Case {
    const char* what;
    // Changes one thing in a fresh sample. The lambdas below capture nothing, which lets them
    // convert to this plain function pointer.
    void (*spoil)(ocr::BasicOCRResult&);
    const char* message_part;
  };
  // The bad numbers sit next to the valid range: with three words, 3 is the first identifier
  // outside the pool, and as -1 means no link, -2 is the first wrong negative. In the list {4, 9}
  // the 4 is correct, so the message has to name 9. The blob loop arises because blob 0 already
  // leads to blob 1, which now leads back.
  const Case cases[] = {
      {"word outside the pool", [](ocr::BasicOCRResult& r) { r.lines()[1].first_word = 3; },
       "the first word of line 1 is 3"},
      {"negative link", [](ocr::BasicOCRResult& r) { r.blobs()[0].next_blob = -2; }, "next blob of blob 0 is -2"},
      {"blob chain loop", [](ocr::BasicOCRResult& r) { r.blobs()[1].next_blob = 0; }, "a loop through blob"},
      {"alternate of itself", [](ocr::BasicOCRResult& r) { r.words()[1].first_alternate = 1; },
       "a loop through word"},
      {"page line loop", [](ocr::BasicOCRResult& r) { r.lines()[1].next_line_in_page = 0; }, "a loop through line"},
      {"first zone", [](ocr::BasicOCRResult& r) { r.set_first_zone(1); }, "the first zone is 1"},
      {"free list twice", [](ocr::BasicOCRResult& r) { r.blobs().free_ids().push_back(4); },
       "free list of the blob pool names 4"},
      {"free list live", [](ocr::BasicOCRResult& r) { r.blobs().free_ids() = {0}; },
       "free list of the blob pool names 0"},
      {"free list outside", [](ocr::BasicOCRResult& r) { r.blobs().free_ids() = {4, 9}; },
       "free list of the blob pool names 9"},
      {"freed not listed", [](ocr::BasicOCRResult& r) { r.blobs().free_ids().clear(); }, "neither in use"},
      {"cell line", [](ocr::BasicOCRResult& r) { r.cells()[0].first_line = 2; }, "the first line of cell 0 is 2"},
      // A link to a freed record: the next record added would take its id
      // while the word still names it.
      {"link to a freed blob", [](ocr::BasicOCRResult& r) { r.words()[2].first_blob = 4; },
       "the first blob of word 2 is 4"},
      // Each chain alone ends, but the walk over next and alternate words
      // comes back to word 0.
      {"next and alternate loop", [](ocr::BasicOCRResult& r) { r.words()[1].next_word = 0; }, "a loop through word"},
  };
  for (const auto& c : cases) {
    // A new sample for each case keeps the faults apart, so a message can come from one change
    // alone.
    ocr::BasicOCRResult spoilt = sample_result();
    c.spoil(spoilt);
    // The writers store the spoilt identifiers as they are, so the record is well formed in both
    // forms and the refusal must come from the check of the identifiers.
    for (int form = 0; form < 2; ++form) {
      ocr::BasicOCRResult read;
      std::string text;
      if (form == 0) {
        BinaryInput in(result_record<BinaryWriter>(spoilt));
        text = thrown_text([&] { in.reader.read_body("result", read); });
      } else {
        XmlInput in(result_record<XmlWriter>(spoilt));
        text = thrown_text([&] { in.reader.read_body("result", read); });
      }
      // When nothing is thrown the text is empty and the search fails, so a spoilt record that is
      // accepted counts as a failure too.
      EXPECT_NE(text.find(c.message_part), std::string::npos) << c.what << ": " << text;
    }
  }
}

TEST(ResultRecords, SingleCharResult) {
  ocr::FeatureBasedSingleCharResult empty(17);
  BinaryWriter w;
  resource_writer::write_single_char_result_body(w, "r", empty);
  // Version 0, a candidate count of 0 and then 17, which is hexadecimal 11, each in four
  // little-endian bytes: 12 in all.
  EXPECT_EQ(w.bytes(), std::string("\0\0\0\0\0\0\0\0\x11\0\0\0", 12));

  // 300 does not fit in one byte, so a read that took just the low byte would give 44 and fail.
  ocr::FeatureBasedSingleCharResult full(300);
  full.candidates = {{u"\u4E2D", 12.5, false}, {u"x", 20, true}};
  for (int form = 0; form < 2; ++form) {
    ocr::FeatureBasedSingleCharResult read;
    if (form == 0) {
      BinaryWriter bw;
      resource_writer::write_single_char_result_body(bw, "r", full);
      BinaryInput in(bw.bytes());
      in.reader.read_body("r", read);
    } else {
      XmlWriter xw;
      resource_writer::write_single_char_result_body(xw, "r", full);
      XmlInput in(xw.bytes());
      in.reader.read_body("r", read);
    }
    EXPECT_EQ(read.candidates, full.candidates);
    EXPECT_EQ(read.nb_dims(), 300);
  }
}

TEST(ResultRecords, ResultsThroughTheRegistry) {
  // Both classes are added before the BinaryInput below is built, because its constructor
  // registers the loaders with the reader.
  vesk_serialization::add_resource_class<ocr::OCRResult, ocr::BasicOCRResult>();
  vesk_serialization::add_resource_class<ocr::OCRResult, ocr::FeatureBasedSingleCharResult>();
  const ocr::BasicOCRResult original = sample_result();
  BinaryWriter w;
  // The stored name is spelt BasicOcrResult, unlike the C++ class, and the lookup goes by the
  // stored spelling.
  w.write_class_names("BasicOcrResult", "OCRResult");
  w.write_reference(resource_writer::ReferenceKind::kShared, 0);
  resource_writer::write_result_body(w, "shared_pointer_value", original);
  w.write_class_names("FeatureBasedSingleCharResult", "OCRResult");
  // The index must differ from the 0 above: an index met before stands for the object already
  // read, and no new body would be expected.
  w.write_reference(resource_writer::ReferenceKind::kShared, 1);
  resource_writer::write_single_char_result_body(w, "shared_pointer_value", ocr::FeatureBasedSingleCharResult(3));
  BinaryInput in(w.bytes());
  std::shared_ptr<ocr::OCRResult> a, b;
  // One reader serves both calls in the order of writing, so the second call starts where the
  // first stopped and also checks that the first used exactly its own bytes.
  in.reader.read_polymorphic(a, 0);
  in.reader.read_polymorphic(b, 0);
  // Both pointers have the interface type; the casts show that the names in the record chose the
  // concrete class.
  auto* basic = dynamic_cast<ocr::BasicOCRResult*>(a.get());
  ASSERT_NE(basic, nullptr);
  expect_results_equal(original, *basic);
  auto* single = dynamic_cast<ocr::FeatureBasedSingleCharResult*>(b.get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->nb_dims(), 3);
}

}  // namespace
}  // namespace testing_classes
