// ocr::Bigrams: the pair lookup with its character foldings and fallbacks,
// the monogram lists, and the files: both forms round-trip, the version rule,
// the XML leaf rules, and the refusal of truncated and malformed files.
#include <gtest/gtest.h>

#include <cmath>

#include "language_models/bigrams/bigrams.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"
#include "tests/language_models/data_files.h"
#include "tests/support/allocation_counter.h"
#include "tools/language_data/language_data_writers.h"

namespace language_models_test {
namespace {

using common::BigramRecord;
using common::ExtendedUnicode;
using common::MonogramRecord;
using language_data::fill_table;

// A table with monograms A 0.1, B 0.2, C 0.01, "(" 0.3; the pairs AB and (A
// in the general table, BA in both direction tables with different values.
ocr::Bigrams sample_bigrams() {
  // The probabilities are chosen around the 0.05 bound: B with B gives 0.04, just below it, and
  // "(" with "(" gives 0.09, above it. The last argument of each fill_table call is the bucket
  // count.
  ocr::Bigrams b;
  b.averageProba = 0.25f;
  b.minimumRelativeProbability_ = 0.05f;
  // This count does not fit in 32 bits, so a file form that narrowed it would fail the round trip.
  b.totalNbBigrams_ = 123456789012345;
  b.skipSpaces_ = true;
  fill_table(b.monogramsMap_, {{u'A', 0.1f}, {u'B', 0.2f}, {u'C', 0.01f}, {u'(', 0.3f}}, 3);
  fill_table(b.bigramsMap_, {{{u'A', u'B'}, 0.7f}, {{u'(', u'A'}, 0.6f}}, 5);
  // BA has 0.8 here and 0.9 in the vertical table, so the result of a lookup tells which table
  // answered. CC is only in the vertical table and shows when that table is passed over.
  fill_table(b.bigramsMapHorizontal_, {{{u'B', u'A'}, 0.8f}}, 1);
  fill_table(b.bigramsMapVertical_, {{{u'B', u'A'}, 0.9f}, {{u'C', u'C'}, 0.4f}}, 2);
  return b;
}

// Spaces and zeros give 0.5 without needing a record. A pair found in no table that applies falls
// back on the product of its two monograms, capped at minimumRelativeProbability_: A with C gives
// 0.001, while "(" with "(" gives 0.09 and is cut to 0.05. If either monogram is missing the
// result is 0. Mode 2 reads the horizontal table, and the other modes tried here read the vertical
// one.
TEST(BigramLookup, PairsAsTable) {
  const ocr::Bigrams b = sample_bigrams();
  struct Case {
    char16_t previous, current;
    int mode;
    float expected;
    const char* why;
  };
  const Case cases[] = {
      {u' ', u'A', 2, 0.5f, "space before"},
      {u'A', u' ', 1, 0.5f, "space after"},
      {0, u'A', 2, 0.5f, "zero before"},
      {u'B', 0, 2, 0.5f, "zero after"},
      {u'A', u'B', 2, 0.7f, "general table"},
      {u'A', u'B', 1, 0.7f, "general table, vertical"},
      {0xFE35, u'A', 2, 0.6f, "vertical parenthesis folds to ("},
      {0xFF21, 0xFF22, 2, 0.7f, "full-width AB is AB"},
      {u'B', u'A', 2, 0.8f, "horizontal table in mode 2"},
      {u'B', u'A', 1, 0.9f, "vertical table in mode 1"},
      {u'B', u'A', 0, 0.9f, "vertical table in mode 0"},
      {u'B', u'A', 3, 0.9f, "vertical table in mode 3"},
      {u'C', u'C', 2, 0.0001f, "vertical pair ignored in mode 2: product"},
      {u'A', u'C', 2, 0.1f * 0.01f, "product below the bound"},
      {u'B', u'B', 2, 0.2f * 0.2f, "product just below the bound"},
      {u'(', u'(', 2, 0.05f, "product above the bound"},
      {u'A', u'Z', 2, 0.0f, "no monogram for the later character"},
      {u'Z', u'A', 2, 0.0f, "no monogram for the earlier character"},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(b.bigram_probability(c.previous, c.current, c.mode), c.expected) << c.why;
  }
  // The product is single precision, not a rounded double.
  EXPECT_EQ(b.bigram_probability(u'A', u'C', 2), 0.1f * 0.01f);
}

// The characters cover stored pairs, folded forms, a space and the unknown Z, so the fallback
// paths are held to the no-allocation rule as well.
TEST(BigramLookup, LookupsAllocateNothing) {
  const ocr::Bigrams b = sample_bigrams();
  const std::u16string earlier = u"AB(\uFE35\uFF21Z";
  const std::u16string later = u"ABC\uFF22 ";
  // The counter starts after the tables and strings are built, so their own allocations are not
  // counted.
  testing_support::AllocationCounter counter;
  float sum = 0;
  for (char16_t c1 : earlier) {
    for (char16_t c2 : later) sum += b.bigram_probability(c1, c2, 2);
    sum += b.monogram_probability(c1);
  }
  EXPECT_EQ(counter.allocations(), 0);
  EXPECT_GT(sum, 0.0f);
}

// Every ordered comparison with NaN is false, so the way the cap is written decides the result.
// std::min(product, bound) would return the NaN, while std::min(bound, product) returns the bound,
// 0.125, as required here.
TEST(BigramLookup, NotANumberProductGivesTheBound) {
  ocr::Bigrams b;
  b.minimumRelativeProbability_ = 0.125f;
  fill_table(b.monogramsMap_, {{u'A', NAN}, {u'B', 0.5f}}, 2);
  EXPECT_EQ(b.bigram_probability(u'A', u'B', 2), 0.125f);
}

// A default object has no records at all, so ordinary pairs and monograms give 0, yet the space
// rule still answers 0.5.
TEST(BigramLookup, EmptyTablesJudgeOnlySpaces) {
  const ocr::Bigrams empty;
  EXPECT_EQ(empty.bigram_probability(u'A', u'B', 2), 0.0f);
  EXPECT_EQ(empty.bigram_probability(u'A', u' ', 2), 0.5f);
  EXPECT_EQ(empty.monogram_probability(u'A'), 0.0f);
  EXPECT_EQ(empty.monograms_begin(), empty.monograms_end());
}

// Unlike the pair lookup, this one takes the character as it is: full-width 0xFF21 finds nothing
// although A is stored.
TEST(MonogramLookup, CharactersAreNotFolded) {
  const ocr::Bigrams b = sample_bigrams();
  EXPECT_FLOAT_EQ(b.monogram_probability(u'A'), 0.1f);
  EXPECT_EQ(b.monogram_probability(0xFF21), 0.0f);
  EXPECT_EQ(b.monograms_end() - b.monograms_begin(), 4);
}

// Each character is listed unrotated, followed by its rotated reading if it has one that is not
// yet in the list. 0xFF08 and 0xFE59 both read as a rotated "(", so the first gives it 0.3 and the
// 0.2 of the second is dropped. 0x4E00 has no rotated reading and appears once.
TEST(MonogramLists, VerticalReadingsOnceWithTheFirstProbability) {
  ocr::Bigrams b;
  // One bucket keeps the stored order as given.
  fill_table(b.monogramsMap_, {{0xFF08, 0.3f}, {0xFE59, 0.2f}, {0x4E00, 0.1f}, {u'a', 0.05f}}, 1);
  common::MonogramList out{{ExtendedUnicode{u'x', 0}, 1.0f}};  // kept: the list is appended to
  b.get_monograms(out);
  const common::MonogramList expected = {
      {{u'x', 0}, 1.0f},   {{0xFF08, 0}, 0.3f}, {{u'(', 1}, 0.3f}, {{0xFE59, 0}, 0.2f},
      {{0x4E00, 0}, 0.1f}, {{u'a', 0}, 0.05f},  {{u'a', 1}, 0.05f},
  };
  EXPECT_EQ(out, expected);
}

// The probabilities are widened from float to double, so the expected values start from 0.4f and
// 0.3f; the double 0.4 would not compare equal. 0.5 is exact in both types and needs no cast.
TEST(MonogramLists, DrawableCharactersOnly) {
  ocr::Bigrams b;
  fill_table(b.monogramsMap_,
             {{0x00E9, 0.9f}, {u'A', 0.5f}, {0x20AC, 0.4f}, {0x4E00, 0.3f}, {0x4E01, 0.2f}, {0x0100, 0.1f}}, 1);
  ocr::internal::WideMonogramList out;
  // The predicate refuses only 0x4E01. The absence of 0x00E9 and 0x0100 therefore comes from the
  // function's own choice of characters, even though 0x00E9 has the highest probability.
  ocr::internal::append_drawable_monograms(b, out, [](char16_t c) { return c != 0x4E01; });
  const ocr::internal::WideMonogramList expected = {
      {{u'A', 0}, 0.5}, {{u'A', 1}, 0.5}, {{0x20AC, 0}, static_cast<double>(0.4f)}, {{0x4E00, 0}, static_cast<double>(0.3f)}};
  EXPECT_EQ(out, expected);
}

// The list is sorted by falling probability, and equal values keep their input order, so 0x4E00
// stays ahead of 'a' at 0.2. The first n entries are kept, and then the letters beyond them are
// kept too: n = 1 leaves 0x3042, 'a' and 'b', while the space and 0x4E01 go. A negative n, or one
// at least as large as the list, keeps everything.
TEST(MonogramLists, MostProbableThenLatinCharset) {
  using List = ocr::internal::WideMonogramList;
  const List unsorted = {{{0x4E00, 0}, 0.2}, {{u'b', 0}, 0.1}, {{u' ', 0}, 0.05}, {{0x3042, 0}, 0.3},
                         {{u'a', 0}, 0.2},   {{0x4E01, 0}, 0.01}};
  struct Case {
    int n;
    List expected;
  };
  const List sorted = {{{0x3042, 0}, 0.3}, {{0x4E00, 0}, 0.2}, {{u'a', 0}, 0.2}, {{u'b', 0}, 0.1},
                       {{u' ', 0}, 0.05},  {{0x4E01, 0}, 0.01}};
  const Case cases[] = {
      {-1, sorted},
      {6, sorted},
      {100, sorted},
      {0, {{{u'a', 0}, 0.2}, {{u'b', 0}, 0.1}}},
      {1, {{{0x3042, 0}, 0.3}, {{u'a', 0}, 0.2}, {{u'b', 0}, 0.1}}},
      {2, {{{0x3042, 0}, 0.3}, {{0x4E00, 0}, 0.2}, {{u'a', 0}, 0.2}, {{u'b', 0}, 0.1}}},
  };
  for (const Case& c : cases) {
    // The function edits its list in place, so each case works on a fresh copy.
    List out = unsorted;
    ocr::internal::keep_most_probable(out, c.n);
    EXPECT_EQ(out, c.expected) << "n = " << c.n;
  }
}

// --- Files ---

template <class W>
std::string bigram_file(const ocr::Bigrams& b, uint32_t version) {
  // W selects the binary or the XML form. The version decides whether the two direction tables are
  // written, which happens from version 2 on.
  W w;
  language_data::write_bigrams(w, b, version);
  return w.bytes();
}

// Records are compared in stored order, so reading must keep the order of the file as well as the
// values. Without direction tables in the file, both must end up empty, and the vertical one with
// a bucket count of 0.
void expect_same_tables(const ocr::Bigrams& read, const ocr::Bigrams& written, bool with_directions) {
  EXPECT_EQ(read.averageProba, written.averageProba);
  EXPECT_EQ(read.minimumRelativeProbability_, written.minimumRelativeProbability_);
  EXPECT_EQ(read.totalNbBigrams_, written.totalNbBigrams_);
  EXPECT_EQ(read.skipSpaces_, written.skipSpaces_);
  EXPECT_EQ(read.monogramsMap_.values, written.monogramsMap_.values);
  EXPECT_EQ(read.monogramsMap_.sizePointersArray_, written.monogramsMap_.sizePointersArray_);
  EXPECT_EQ(read.bigramsMap_.values, written.bigramsMap_.values);
  if (with_directions) {
    EXPECT_EQ(read.bigramsMapHorizontal_.values, written.bigramsMapHorizontal_.values);
    EXPECT_EQ(read.bigramsMapVertical_.values, written.bigramsMapVertical_.values);
  } else {
    EXPECT_TRUE(read.bigramsMapHorizontal_.empty());
    EXPECT_TRUE(read.bigramsMapVertical_.empty());
    EXPECT_EQ(read.bigramsMapVertical_.sizePointersArray_, 0);
  }
  // Equal records do not prove that the buckets were rebuilt, so these lookups go through them. Z
  // has no record and checks a miss.
  for (char16_t c : {u'A', u'B', u'C', u'(', u'Z'}) {
    EXPECT_EQ(read.monogram_probability(c), written.monogram_probability(c));
  }
}

class BigramFiles : public DataFileTest {};

// Version 7 shows that any version from 2 up is read like 2. Below that, BA has no record left and
// falls back on 0.2 * 0.1 = 0.02, which is under the 0.05 bound.
TEST_F(BigramFiles, BothFormsRoundTripForEachVersion) {
  const ocr::Bigrams written = sample_bigrams();
  for (uint32_t version : {0u, 1u, 2u, 7u}) {
    const bool directions = version >= 2;
    for (const bool binary : {true, false}) {
      const fs::path path = binary ? write("t.bin", bigram_file<language_data::BinaryWriter>(written, version))
                                   : write("t.xml", bigram_file<language_data::XmlWriter>(written, version));
      ocr::Bigrams read;
      ocr::load_bigrams(read, path);
      SCOPED_TRACE(path.string() + " version " + std::to_string(version));
      expect_same_tables(read, written, directions);
      EXPECT_FLOAT_EQ(read.bigram_probability(u'B', u'A', 2), directions ? 0.8f : 0.2f * 0.1f);
      EXPECT_FLOAT_EQ(read.bigram_probability(0xFE35, u'A', 1), 0.6f);
    }
  }
}

TEST_F(BigramFiles, BinaryLayoutByHand) {
  // Version 1: 21 header bytes, then the two table blocks.
  Bytes file;
  // The header fields are 4 + 4 + 4 + 8 + 1 bytes, with the skipSpaces_ flag last.
  file.u32(1).f32(0.5f).f32(0.01f).i64(-3).u8(2);
  // Each table block opens with three 32-bit numbers, and the second and third are the bucket
  // count and the record count. The first is 9 here for two records and 0 below for one, and the
  // lookups still work, so it does not drive the reading. Records stand in bucket order, which
  // puts B before A.
  file.u32(9).u32(2).u32(2).u16(u'B').f32(0.25f).u16(u'A').f32(0.75f);  // buckets 0 (B) and 1 (A)
  file.u32(0).u32(1).u32(1).u16(u'A').u16(u'B').f32(0.125f);
  file.u32(0xDEADBEEF);  // bytes after the last table are not read
  ocr::Bigrams read;
  ocr::load_bigrams(read, write("hand.bin", file.data));
  EXPECT_EQ(read.averageProba, 0.5f);
  EXPECT_EQ(read.minimumRelativeProbability_, 0.01f);
  EXPECT_EQ(read.totalNbBigrams_, -3);
  EXPECT_TRUE(read.skipSpaces_);  // byte 2 is true
  EXPECT_EQ(read.monogram_probability(u'A'), 0.75f);
  EXPECT_EQ(read.monogram_probability(u'B'), 0.25f);
  EXPECT_EQ(read.bigram_probability(u'A', u'B', 2), 0.125f);
  EXPECT_EQ(read.bigram_probability(u'B', u'A', 2), 0.01f);  // 0.1875 capped
}

// The 45 fixed bytes are the 21-byte header and two table heads of 12 bytes. A monogram takes 2 +
// 4 = 6 bytes and a pair 2 + 2 + 4 = 8, so version 1 comes to 45 + 24 + 16 = 85. Version 2 adds
// two more heads and three pairs, 24 + 24, for 133.
TEST_F(BigramFiles, BinarySizeFollowsTheCounts) {
  const ocr::Bigrams b = sample_bigrams();  // M 4, B 2, H 1, V 2
  EXPECT_EQ(bigram_file<language_data::BinaryWriter>(b, 1).size(), 45u + 6 * 4 + 8 * 2);
  EXPECT_EQ(bigram_file<language_data::BinaryWriter>(b, 2).size(), 45u + 6 * 4 + 8 * 2 + 24 + 8 * 1 + 8 * 2);
}

// A root without the attribute is read like a version below 2. The direction tables are still
// present in this text, and the reader has to leave them unread without failing.
TEST_F(BigramFiles, XmlRootWithoutVersionSkipsTheDirectionTables) {
  std::string xml = bigram_file<language_data::XmlWriter>(sample_bigrams(), 2);
  const std::string root = "<bigrams version=\"2\">";
  // If the writer's root tag changed, the replace below would get npos and throw out_of_range;
  // this stops the test first with a clear message.
  ASSERT_NE(xml.find(root), std::string::npos);
  xml.replace(xml.find(root), root.size(), "<bigrams>");
  ocr::Bigrams read;
  ocr::load_bigrams(read, write("noversion.xml", xml));
  expect_same_tables(read, sample_bigrams(), false);
}

// The XML reader goes by the order of the elements, so moving a field breaks old files while
// renaming one does not.
TEST_F(BigramFiles, XmlElementNamesAreNotRead) {
  const ocr::Bigrams written = sample_bigrams();
  const std::string renamed = rename_elements(bigram_file<language_data::XmlWriter>(written, 2));
  // Without this check a rename that did nothing would let the test pass without proving anything.
  ASSERT_EQ(renamed.find("monogramsMap_"), std::string::npos);
  ocr::Bigrams read;
  ocr::load_bigrams(read, write("renamed.xml", renamed));
  expect_same_tables(read, written, true);
}

// A version 1 XML file holding one monogram whose character leaf is text.
std::string one_monogram_xml(const std::string& character, const std::string& probability = "0.5") {
  // Three lines come before the root, as in the other handmade XML files here. The short element
  // names are enough because names are not read, and version 1 lets the text end after the pair
  // table.
  return "h1\nh2\nh3\n<bigrams version=\"1\"><a>0</a><m>0</m><t>7</t><s>1</s>"
         "<mono><n>1</n><values><size_vect>1</size_vect><item><first>" +
         character + "</first><second>" + probability +
         "</second></item></values></mono>"
         "<bi><n>0</n><values><size_vect>0</size_vect></values></bi></bigrams>\n";
}

// Entities are decoded first and then only the first character of the leaf counts, so "&amp;x"
// gives '&' and "AB" gives 'A'. An empty leaf is accepted as character 0.
TEST_F(BigramFiles, XmlCharacterLeaves) {
  struct Case {
    const char* text;
    char16_t expected;
  };
  const Case cases[] = {{"AB", u'A'}, {"", 0}, {"&lt;", u'<'}, {"\xE4\xB8\x80", 0x4E00}, {"&amp;x", u'&'}};
  for (const Case& c : cases) {
    ocr::Bigrams read;
    ocr::load_bigrams(read, write("c.xml", one_monogram_xml(c.text)));
    // This must stop the case on failure, since the next line reads values[0].
    ASSERT_EQ(read.monogramsMap_.size(), 1u) << c.text;
    EXPECT_EQ(read.monogramsMap_.values[0].first, c.expected) << c.text;
    EXPECT_EQ(read.totalNbBigrams_, 7);
  }
}

// Float leaves accept "infinity", signs and exponents, and the value is not limited to the range
// of a probability: -2.5e-3 is kept.
TEST_F(BigramFiles, XmlFloatLeaves) {
  ocr::Bigrams read;
  ocr::load_bigrams(read, write("inf.xml", one_monogram_xml("A", "infinity")));
  EXPECT_TRUE(std::isinf(read.monogram_probability(u'A')));
  ocr::Bigrams exponent;
  ocr::load_bigrams(exponent, write("e.xml", one_monogram_xml("A", "-2.5e-3")));
  EXPECT_EQ(exponent.monogram_probability(u'A'), -2.5e-3f);
}

// Three codes separate the failures: -15000 for the extension, -15001 for a file that does not
// exist and -15002 for content that cannot be read. Extensions are matched by case, so ".XML" is
// refused, and valid content does not help a file without an extension.
TEST_F(BigramFiles, RefusedFilesAsTable) {
  const std::string valid_bin = bigram_file<language_data::BinaryWriter>(sample_bigrams(), 2);
  // The bucket and record counts are written as given, whatever number of records follows, so a
  // case can claim 0xFFFFFFFF records and supply two.
  auto monogram_block = [](int32_t buckets, uint32_t count, int records) {
    Bytes b;
    b.u32(1).f32(0).f32(0).i64(0).u8(0);
    b.u32(0).u32(static_cast<uint32_t>(buckets)).u32(count);
    for (int i = 0; i < records; ++i) b.u16(static_cast<uint16_t>(u'A' + i)).f32(0.5f);
    // An empty pair table closes the file, which leaves the monogram block as the only place with
    // a fault.
    b.u32(0).u32(0).u32(0);
    return b.data;
  };
  struct Case {
    const char* name;
    std::string file;
    int code;
    const char* text_part;
  };
  const Case cases[] = {
      {"space.xml", one_monogram_xml("A", " 0.5"), -15002, "couldnt be casted"},
      {"utf8.xml", one_monogram_xml("\xFF"), -15002, "does not fit with utf8 norm"},
      {"badbool.xml", "h\nh\nh\n<b><a>0</a><m>0</m><t>0</t><s>2</s></b>", -15002, "couldnt be casted"},
      {"int64.xml", "h\nh\nh\n<b><a>0</a><m>0</m><t>99999999999999999999</t></b>", -15002, "couldnt be casted"},
      {"no_buckets.bin", monogram_block(0, 2, 2), -15002, "no bucket"},
      {"negative_buckets.bin", monogram_block(-1, 0, 0), -15002, "negative bucket count"},
      {"huge_buckets.bin", monogram_block(0x7FFFFFFF, 1, 1), -15002, "buckets for 1 records"},
      {"huge_count.bin", monogram_block(1, 0xFFFFFFFF, 2), -15002, "could not be read because of error"},
      {"header_only.bin", valid_bin.substr(0, 21), -15002, "could not be read because of error"},
      {"empty.xml", "", -15002, "could not be read because of error"},
      {"capitals.XML", "", -15000, " extention .XML is not supported, supported extensions are 'bin' and 'xml'"},
      {"no_extension", valid_bin, -15000, "is not supported"},
  };
  for (const Case& c : cases) {
    const fs::path path = write(c.name, c.file);
    ocr::Bigrams read;
    const Failure f = failure_of([&] { ocr::load_bigrams(read, path); });
    ASSERT_TRUE(f.thrown) << c.name;
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_NE(f.text.find(c.text_part), std::string::npos) << c.name << ": " << f.text;
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the path of the file.
    if (c.code == -15002) {
      EXPECT_EQ(f.text.rfind("The file " + path.string() + " could not be read because of", 0), 0u) << f.text;
    }
  }
  const Failure missing = failure_of([&] {
    ocr::Bigrams read;
    ocr::load_bigrams(read, dir_ / "missing.bin");
  });
  EXPECT_EQ(missing.code, -15001);
  EXPECT_EQ(missing.text, "file : " + (dir_ / "missing.bin").string() + " not found");
}

// Every proper prefix of a valid file fails cleanly, in both forms.
template <class Reader>
void expect_every_prefix_refused(const std::string& file) {
  // The loop stops one byte short of the full size because the whole file is valid and would be
  // read without failure.
  for (size_t size = 0; size < file.size(); ++size) {
    common::FileReadBuffer buffer(file.data(), size);
    ocr::Bigrams read;
    bool refused = false;
    try {
      // The reader is built inside the try so that a failure in its constructor also counts as a
      // refusal. It is used without load_bigrams, so plain strings and literals are caught here
      // besides BasicException.
      Reader reader(buffer);
      reader.read_body("bigrams", read);
    } catch (const std::string&) {
      refused = true;
    } catch (const char*) {
      refused = true;
    } catch (const common::BasicException&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << "prefix of " << size << " bytes";
  }
}

// Version 2 is used so that the cuts also fall inside the direction tables. The trailing newline
// has to go from the XML text, or the prefix that lacks only that newline would be complete and
// read without failure.
TEST(BigramTruncation, EveryPrefixIsRefused) {
  const ocr::Bigrams b = sample_bigrams();
  expect_every_prefix_refused<common::BinaryReader>(bigram_file<language_data::BinaryWriter>(b, 2));
  std::string xml = bigram_file<language_data::XmlWriter>(b, 2);
  // The XML reader needs the closing tag's ">" of the root, not what follows.
  xml.erase(xml.find_last_not_of('\n') + 1);
  expect_every_prefix_refused<common::XmlReader>(xml);
}

}  // namespace
}  // namespace language_models_test
