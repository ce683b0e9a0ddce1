// Reading the font metrics resource: the byte layout of the binary form,
// both forms read back, the refusals of malformed files and the bucketing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_records.h"
#include "tests/language_models/font_metrics/test_fonts.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using font_metrics_test::glyph;
using font_metrics_test::glyph_box;
using font_metrics_test::square_font;
using resource_writer::BinaryWriter;
using resource_writer::XmlWriter;

// Little-endian bytes written by hand.
struct Bytes {
  // The bytes gathered so far. The put methods return the object itself, so a record can be
  // written as one chain in file order.
  std::string data;
  Bytes& u8(uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  // Low byte first, whatever the byte order of the host: 0x4E00 goes out as 00 4E.
  Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // The cast wraps modulo 65536, which gives the two's complement pattern: -2 becomes 0xFFFE and
  // goes out as FE FF.
  Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
};

// The 51 bytes of one glyph record: U+4E00 with horizontal box (-2, -90) to
// (95, 8), vertical box (-48, 3) to (49, 99), advances 100 and 102, turned.
std::string glyph_record_bytes() {
  Bytes b;
  b.u16(0x4E00).u32(4);
  b.u32(0).u32(0).i16(-2).i16(-90).u32(0).i16(95).i16(8);
  b.u32(0).u32(0).i16(-48).i16(3).u32(0).i16(49).i16(99);
  b.i16(100).i16(102).u8(1);
  return b.data;
}

// The same glyph as glyph_record_bytes() in object form. The two must change together, since the
// tests compare one with the other in both directions.
ocr::GlyphEntry fixture_glyph() {
  return glyph(0x4E00, glyph_box(-2, -90, 95, 8), glyph_box(-48, 3, 49, 99), 100, 102, true);
}

// Gives each test a directory of its own, named after the test, so that tests can reuse plain
// names such as "fonts.bin" without seeing each other's files.
class FontMetricsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("font_metrics_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed before TearDown leaves its files behind, so the directory is emptied
    // before it is made.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Puts the bytes in a file of the test's directory and returns its path. An earlier file of that
  // name is overwritten, which the loops over "bad.bin" count on. Binary mode keeps newline bytes
  // as they are, and the stream is closed by the time the caller has the path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The exception of loading the file, or a failed expectation.
  common::BasicException load_failure(const std::filesystem::path& path) {
    ocr::AllFontMetrics metrics;
    try {
      // An exception of another type is not caught here; it leaves the helper and fails the test.
      ocr::load_font_metrics(metrics, path);
    } catch (const common::BasicException& e) {
      return e;
    }
    ADD_FAILURE() << "loading " << path << " did not fail";
    // ADD_FAILURE does not stop the test, so a value is still needed. Code 0 matches none of the
    // codes the callers expect.
    return common::BasicException("", 0);
  }

  std::filesystem::path dir_;
};

// Two fonts: a kerned one, and one with a CJK glyph and a turned glyph.
ocr::AllFontMetrics sample_metrics() {
  // The pair is directed: -3 applies to "A" followed by "V".
  ocr::FontDescription kerned = square_font(u"Kerned Sans", u"AVあ", {ocr::PairEntry{{u'A', u'V'}, -3}});
  kerned.bold = true;
  // The name needs UTF-8 for its CJK characters and escaping for its markup characters, so the XML
  // form is tried on both.
  ocr::FontDescription cjk = square_font(u"明朝 <&>", u"二");
  cjk.features.values.push_back(fixture_glyph());
  // Bold is set on the first font and italic on this one, so a writer or reader that swapped the
  // two flags would be noticed.
  cjk.italic = true;
  cjk.size = 24;
  font_metrics_test::finish_tables(cjk);
  // 0.375 is 3/8, exact in binary and short in decimal, so both forms can be compared for equality
  // without a tolerance.
  return font_metrics_test::metrics_of({kerned, cjk}, 0.375);
}

// Compares the stored fields, then looks the glyphs up by character. Since lookup yields one
// record per character, a font passed here must not hold one character twice with different
// metrics.
void expect_same_metrics(const ocr::AllFontMetrics& expected, const ocr::AllFontMetrics& got) {
  // Must be fatal: the loop below indexes both lists with the same i. A failed ASSERT leaves this
  // helper only, and the calling test goes on.
  ASSERT_EQ(expected.font_descriptions.size(), got.font_descriptions.size());
  EXPECT_EQ(expected.average_proba, got.average_proba);
  for (size_t i = 0; i < expected.font_descriptions.size(); ++i) {
    const auto& e = expected.font_descriptions[i];
    const auto& g = got.font_descriptions[i];
    EXPECT_EQ(e.name, g.name);
    EXPECT_EQ(e.size, g.size);
    EXPECT_EQ(e.resolution, g.resolution);
    EXPECT_EQ(e.bold, g.bold);
    EXPECT_EQ(e.italic, g.italic);
    EXPECT_EQ(e.features.values, g.features.values);
    EXPECT_EQ(e.features.sizePointersArray_, g.features.sizePointersArray_);
    EXPECT_EQ(e.kerning.values, g.kerning.values);
    EXPECT_EQ(e.kerning.sizePointersArray_, g.kerning.sizePointersArray_);
    // Equal records do not prove that the loaded buckets lead to them, so each character is also
    // searched through find_glyph.
    for (const auto& entry : e.features.values) {
      const ocr::GlyphMetrics* found = g.find_glyph(entry.first);
      ASSERT_NE(found, nullptr) << static_cast<int>(entry.first);
      EXPECT_EQ(*found, entry.second);
    }
  }
}

// Holds the writer to bytes that were not made by the writer. Most other tests build their files
// with it, and a layout error shared by writer and reader would pass a round trip unseen.
TEST(GlyphRecordBytes, WriterLaysOutTheFiftyOneBytes) {
  BinaryWriter out;
  font_metrics_tool::write_glyph_entry(out, fixture_glyph(), 4);
  ASSERT_EQ(out.bytes().size(), 51u);
  EXPECT_EQ(out.bytes(), glyph_record_bytes());
}

TEST_F(FontMetricsFileTest, ReadsAHandMadeBinaryFile) {
  Bytes file;
  file.u32(0xDEADBEEF);  // the root's version is not looked at
  file.u32(1);
  // Description version 3, the name as a length of 1 and one UTF-16 unit, size 12, resolution 300,
  // then one byte each for bold and italic.
  file.u32(3).u16(1).u16(u'F').u32(12).u32(300).u8(1).u8(0);
  // The glyph table starts with a zero word, its bucket count of 97 and its record count of 1.
  file.u32(0).u32(97).u32(1);
  file.data += glyph_record_bytes();
  // The pair table has the same three-word head, with 1 bucket and 1 record: "A", "V" and the
  // kerning -3, stored as 0xFFFFFFFD.
  file.u32(0).u32(1).u32(1).u16(u'A').u16(u'V').u32(static_cast<uint32_t>(-3));
  const double proba = 0.5;
  uint64_t bits;
  // Copies the bit pattern of the double so that the loop can emit it low byte first: 0.5 is
  // 0x3FE0000000000000, six zero bytes and then E0 3F.
  std::memcpy(&bits, &proba, 8);
  for (int i = 0; i < 8; ++i) file.u8(static_cast<uint8_t>(bits >> (8 * i)));

  ocr::AllFontMetrics metrics;
  ocr::load_font_metrics(metrics, write("fonts.bin", file.data));
  ASSERT_EQ(metrics.font_descriptions.size(), 1u);
  const ocr::FontDescription& font = metrics.font_descriptions[0];
  EXPECT_EQ(font.name, u"F");
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.resolution, 300);
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.italic);
  EXPECT_EQ(font.features.sizePointersArray_, 97);
  const ocr::GlyphMetrics* g = font.find_glyph(0x4E00);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(*g, fixture_glyph().second);
  ASSERT_NE(font.find_kerning(u'A', u'V'), nullptr);
  EXPECT_EQ(*font.find_kerning(u'A', u'V'), -3);
  // The reverse order is a different key.
  EXPECT_EQ(font.find_kerning(u'V', u'A'), nullptr);
  EXPECT_EQ(metrics.average_proba, 0.5);
}

TEST_F(FontMetricsFileTest, BothFormsReadBackWhatWasWritten) {
  const ocr::AllFontMetrics sample = sample_metrics();
  // The extension selects the form, so the same calls cover XML and binary.
  for (const char* name : {"fonts.xml", "fonts.bin"}) {
    SCOPED_TRACE(name);
    const auto path = dir_ / name;
    font_metrics_tool::save_font_metrics(sample, path);
    ocr::AllFontMetrics loaded;
    ocr::load_font_metrics(loaded, path);
    expect_same_metrics(sample, loaded);
  }
}

// The reader has to go by the order of the elements, not by their names.
TEST_F(FontMetricsFileTest, XmlElementNamesDoNotMatter) {
  const std::string xml = font_metrics_tool::font_metrics_xml(sample_metrics());
  const size_t body = xml.find("<font_metrics");
  // Text before the root element stays untouched. From there on "<bold>" becomes "<e>" and
  // "</bold>" becomes "</e>", while attributes such as the version stay, since the reader needs
  // them.
  const std::string renamed =
      xml.substr(0, body) + std::regex_replace(xml.substr(body), std::regex("<(/?)[A-Za-z_]+"), "<$1e");
  // Without this check a pattern that matched nothing would leave the file unchanged and the test
  // would still pass.
  ASSERT_EQ(renamed.find("size_vect"), std::string::npos);
  ocr::AllFontMetrics loaded;
  ocr::load_font_metrics(loaded, write("renamed.xml", renamed));
  expect_same_metrics(sample_metrics(), loaded);
}

TEST_F(FontMetricsFileTest, VersionTwoDescriptionHasNoKerning) {
  // The font does have a pair, so its absence after loading shows that it was left out at version
  // 2.
  ocr::FontDescription font = square_font(u"Old", u"AV", {ocr::PairEntry{{u'A', u'V'}, -3}});
  for (bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "xml" : "binary");
    std::string bytes;
    if (xml) {
      XmlWriter out;
      out.begin_object("font_metrics", 0);
      out.begin_vector("font_descriptions", 1);
      font_metrics_tool::write_description(out, font, 2);
      // The XML form needs its closing tags to be well formed; the binary branch writes no end
      // marks.
      out.end_vector("font_descriptions");
      out.write_double("average_proba", 1.0);
      out.end_object("font_metrics");
      bytes = out.bytes();
    } else {
      BinaryWriter out;
      out.begin_object("font_metrics", 0);
      out.begin_vector("font_descriptions", 1);
      font_metrics_tool::write_description(out, font, 2);
      out.write_double("average_proba", 1.0);
      bytes = out.bytes();
    }
    ocr::AllFontMetrics loaded;
    ocr::load_font_metrics(loaded, write(xml ? "old.xml" : "old.bin", bytes));
    ASSERT_EQ(loaded.font_descriptions.size(), 1u);
    EXPECT_NE(loaded.font_descriptions[0].find_glyph(u'A'), nullptr);
    // With no buckets there is no modulus to reduce a hash by, so a lookup in this table has to
    // answer null without picking a bucket.
    EXPECT_EQ(loaded.font_descriptions[0].find_kerning(u'A', u'V'), nullptr);
    EXPECT_EQ(loaded.font_descriptions[0].kerning.sizePointersArray_, 0);
  }
}

// With a count of 0 the average follows directly, so the reader must not expect description data
// in between.
TEST_F(FontMetricsFileTest, NoDescriptionsStillReadsTheAverage) {
  ocr::AllFontMetrics empty;
  empty.average_proba = 0.25;
  ocr::AllFontMetrics loaded;
  ocr::load_font_metrics(loaded, write("empty.bin", font_metrics_tool::font_metrics_binary(empty)));
  EXPECT_TRUE(loaded.font_descriptions.empty());
  EXPECT_EQ(loaded.average_proba, 0.25);
}

TEST_F(FontMetricsFileTest, XmlCharactersDecodeFromUtf8) {
  ocr::AllFontMetrics metrics = font_metrics_test::metrics_of({square_font(u"F", u"")});
  std::string xml = font_metrics_tool::font_metrics_xml(metrics);
  // The glyph "M" becomes a character outside the BMP: read as U+FFFD.
  const std::string m = "<first>M</first>";
  ASSERT_NE(xml.find(m), std::string::npos);
  // These four bytes are U+1F600, which takes two UTF-16 units, while a glyph key is a single
  // char16_t.
  xml.replace(xml.find(m), m.size(), "<first>\xF0\x9F\x98\x80</first>");
  ocr::AllFontMetrics loaded;
  ocr::load_font_metrics(loaded, write("astral.xml", xml));
  const auto& values = loaded.font_descriptions[0].features.values;
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](const auto& e) { return e.first == u'\uFFFD'; }));
}

TEST_F(FontMetricsFileTest, ExtensionAndMissingFile) {
  // The file exists, so the refusal comes from the extension, which is compared with its case. The
  // codes tell the failures apart: -15000 for the extension, -15001 for a file that is not there,
  // -15002 for content that cannot be read.
  const auto upper = write("fonts.XML", "x");
  common::BasicException e = load_failure(upper);
  EXPECT_EQ(e.code(), -15000);
  // Messages are compared whole, spelling and spaces included. With no extension, as in the next
  // case, two spaces stand side by side.
  EXPECT_EQ(e.message(), upper.string() + " extention .XML is not supported, supported extensions are 'bin' and 'xml'");

  const auto bare = write("fonts", "x");
  e = load_failure(bare);
  EXPECT_EQ(e.code(), -15000);
  EXPECT_EQ(e.message(), bare.string() + " extention  is not supported, supported extensions are 'bin' and 'xml'");

  const auto missing = dir_ / "fonts.bin";
  e = load_failure(missing);
  EXPECT_EQ(e.code(), -15001);
  EXPECT_EQ(e.message(), "file : " + missing.string() + " not found");
}

// A valid binary file with one description, built with the pieces a case
// may change.
struct BinaryShape {
  uint32_t description_version = 3;
  uint32_t glyph_version = 4;
  // The default font has 5 glyph records, so 7 buckets are enough and not excessive.
  int32_t glyph_buckets = 7;
  // As 0 selects the true count, this field cannot produce a file that claims zero records.
  uint32_t glyph_count_override = 0;  // 0: the true count
  int32_t pair_buckets = 1;
  double average = 1.0;
};

// Writes the fields one by one in file order rather than through write_description, so that a
// count or version can disagree with the data around it.
std::string binary_file(const BinaryShape& shape) {
  const ocr::FontDescription font = square_font(u"F", u"A", {ocr::PairEntry{{u'A', u'A'}, 1}});
  BinaryWriter out;
  out.put_u32(0);
  out.put_u32(1);
  out.put_u32(shape.description_version);
  out.write_wstring("name", font.name);
  out.write_int("size", 12);
  out.write_int("resolution", 300);
  out.write_bool("bold", false);
  out.write_bool("italic", false);
  out.put_u32(0);
  out.write_int("sizePointersArray_", shape.glyph_buckets);
  // Only the stated count changes; the loop below still writes the font's real records.
  out.put_u32(shape.glyph_count_override != 0 ? shape.glyph_count_override
                                              : static_cast<uint32_t>(font.features.values.size()));
  for (const auto& entry : font.features.values) font_metrics_tool::write_glyph_entry(out, entry, shape.glyph_version);
  out.put_u32(0);
  out.write_int("sizePointersArray_", shape.pair_buckets);
  out.put_u32(1);
  out.put_u16(u'A');
  out.put_u16(u'A');
  out.put_u32(1);
  out.write_double("average_proba", shape.average);
  return out.bytes();
}

TEST_F(FontMetricsFileTest, RefusesMalformedBinaryFiles) {
  struct Case {
    const char* what;
    std::function<void(BinaryShape&)> change;
    const char* message_part;
  };
  // Each case changes one field of a valid file. A count of 0xFFFFFFFF at 51 bytes a record would
  // need about 219 billion bytes, so it must be refused against the data left. NaN has its own
  // case because it compares false with everything: a check for "average <= 0" would let it
  // through, one for "not above 0" does not.
  const Case cases[] = {
      {"description version 1", [](BinaryShape& s) { s.description_version = 1; },
       "Please recompile the font metrics resource. Version 2 is at least required."},
      {"glyph version 3", [](BinaryShape& s) { s.glyph_version = 3; },
       "GlyphMetrics object has been compiled with an old version of the compiler. Please recompile the resource."},
      {"records without buckets", [](BinaryShape& s) { s.glyph_buckets = 0; }, "records but no bucket"},
      {"negative bucket count", [](BinaryShape& s) { s.glyph_buckets = -5; }, "records but no bucket"},
      {"absurd bucket count", [](BinaryShape& s) { s.glyph_buckets = 0x7FFFFFFF; }, "buckets for 5 records"},
      {"count beyond the data", [](BinaryShape& s) { s.glyph_count_override = 0xFFFFFFFF; }, "does not fit in the"},
      {"pair table without buckets", [](BinaryShape& s) { s.pair_buckets = 0; }, "records but no bucket"},
      {"average of 0", [](BinaryShape& s) { s.average = 0.0; }, "average_proba must be above 0"},
      {"negative average", [](BinaryShape& s) { s.average = -1.0; }, "average_proba must be above 0"},
      {"average NaN", [](BinaryShape& s) { s.average = std::numeric_limits<double>::quiet_NaN(); },
       "average_proba must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinaryShape shape;
    c.change(shape);
    const auto path = write("bad.bin", binary_file(shape));
    const common::BasicException e = load_failure(path);
    EXPECT_EQ(e.code(), -15002);
    // rfind with position 0 matches at the start only, so this tests for a prefix: the reason is
    // wrapped in a sentence that names the file.
    EXPECT_EQ(e.message().rfind("The file " + path.string() + " could not be read because of error : ", 0), 0u)
        << e.message();
    EXPECT_NE(e.message().find(c.message_part), std::string::npos) << e.message();
  }
}

TEST_F(FontMetricsFileTest, EveryTruncationIsRefused) {
  const std::string good = binary_file(BinaryShape{});
  ocr::AllFontMetrics whole;
  // The uncut file must load, or the refusals below would prove nothing about the cuts.
  ASSERT_NO_THROW(ocr::load_font_metrics(whole, write("good.bin", good)));
  const std::string xml = font_metrics_tool::font_metrics_xml(sample_metrics());
  // Runs from an empty file to one that lacks just the last byte of the average.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_EQ(load_failure(write("cut" + std::to_string(size) + ".bin", good.substr(0, size))).code(), -15002) << size;
  }
  // The XML form, cut at every 61st byte.
  for (size_t size = 0; size + 20 < xml.size(); size += 61) {
    // The loop stops at least 21 bytes before the end, because a cut that lost only trailing white
    // space could still be a complete document.
    EXPECT_EQ(load_failure(write("cut" + std::to_string(size) + ".xml", xml.substr(0, size))).code(), -15002) << size;
  }
}

TEST_F(FontMetricsFileTest, RefusesABucketOfMoreThan32767Records) {
  ocr::FontDescription font = square_font(u"F", u"");
  // One record more than the limit of 32767. The pairs are all alike, so they would share a bucket
  // whatever the bucket count.
  for (int i = 0; i < 32768; ++i) font.kerning.values.push_back(ocr::PairEntry{{u'A', u'B'}, i});
  font.kerning.sizePointersArray_ = 1;
  ocr::AllFontMetrics metrics = font_metrics_test::metrics_of({font});
  const common::BasicException e = load_failure(write("big.bin", font_metrics_tool::font_metrics_binary(metrics)));
  EXPECT_EQ(e.code(), -15002);
  EXPECT_NE(e.message().find("more than 32767"), std::string::npos) << e.message();
}

TEST_F(FontMetricsFileTest, RefusesMalformedXmlFiles) {
  const std::string good = font_metrics_tool::font_metrics_xml(font_metrics_test::metrics_of({square_font(u"F", u"")}));
  struct Case {
    const char* what;
    std::string from, to;
    const char* message_part;
  };
  // Each case replaces one fragment. A version that is absent is refused like one that is too old;
  // 40000 exceeds the int16 maximum of 32767; C3 opens a two-byte sequence that never continues,
  // and FF never occurs in UTF-8.
  const Case cases[] = {
      {"description without version", "<item version=\"3\">", "<item>",
       "Please recompile the font metrics resource. Version 2 is at least required."},
      {"glyph without version", "<second version=\"4\">", "<second>", "GlyphMetrics object has been compiled"},
      {"int16 out of range", "<size_full_char>5</size_full_char>", "<size_full_char>40000</size_full_char>",
       "couldnt be casted"},
      {"bool not ending in 0 or 1", "<bold>0</bold>", "<bold>2</bold>", "couldnt be casted"},
      {"malformed UTF-8 name", "<name>F</name>", "<name>\xC3</name>",
       "The string you want to decode does not fit with utf8 norm"},
      {"malformed UTF-8 character", "<first>M</first>", "<first>\xFF</first>",
       "The string you want to decode does not fit with utf8 norm"},
      {"negative average", "<average_proba>1</average_proba>", "<average_proba>-2</average_proba>",
       "average_proba must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string xml = good;
    const size_t at = xml.find(c.from);
    // Guards the replacement: if the writer's text changed, the fragment would no longer be found
    // and the case would test nothing. The replacement touches the first occurrence only.
    ASSERT_NE(at, std::string::npos) << c.from;
    xml.replace(at, c.from.size(), c.to);
    const auto path = write("bad.xml", xml);
    const common::BasicException e = load_failure(path);
    EXPECT_EQ(e.code(), -15002);
    EXPECT_NE(e.message().find(c.message_part), std::string::npos) << e.message();
  }
}

TEST_F(FontMetricsFileTest, FailedLoadLeavesTheTargetAsItWas) {
  ocr::AllFontMetrics target = sample_metrics();
  BinaryShape shape;
  // The version is refused inside the glyph table, after the description's name and size were
  // read, so a loader that filled the target as it went would leave traces.
  shape.glyph_version = 3;
  EXPECT_THROW(ocr::load_font_metrics(target, write("bad.bin", binary_file(shape))), common::BasicException);
  expect_same_metrics(sample_metrics(), target);
}

TEST(FontMetricsBuckets, PairAndGlyphBucketsFollowTheirHashes) {
  // The pair hash is more than the second character: 65535 % 1000 would be 535.
  EXPECT_EQ(ocr::PairTableTraits::hash(ocr::CharacterPair{0x0000, 0xFFFF}) % 1000u, 169u);
  // The glyph results equal the plain character code modulo the count: 0x4E00 is 19968 = 205 * 97
  // + 83, and 0x3042 is 12354 = 127 * 97 + 35.
  EXPECT_EQ(ocr::GlyphTableTraits::hash(0x4E00) % 97u, 83u);
  EXPECT_EQ(ocr::GlyphTableTraits::hash(0x3042) % 97u, 35u);
}

TEST_F(FontMetricsFileTest, LoadedTablesAreBucketedForLookup) {
  ocr::FontDescription font;
  // The order matters below: 0x4E00 is record 0 and falls in bucket 83, 0x3042 is record 1 and
  // falls in bucket 35.
  font.features.values = {glyph(0x4E00, glyph_box(0, 0, 1, 1), glyph_box(0, 0, 1, 1), 1, 1),
                          glyph(0x3042, glyph_box(0, 0, 2, 2), glyph_box(0, 0, 2, 2), 2, 2)};
  font.features.sizePointersArray_ = 97;  // far more buckets than records
  font.kerning.values = {ocr::PairEntry{{0x0000, 0xFFFF}, 7}};
  font.kerning.sizePointersArray_ = 1000;
  ocr::AllFontMetrics loaded;
  ocr::load_font_metrics(loaded,
                         write("buckets.bin", font_metrics_tool::font_metrics_binary(font_metrics_test::metrics_of({font}))));
  const ocr::FontDescription& got = loaded.font_descriptions[0];
  ASSERT_EQ(got.features.buckets().size(), 97u);
  EXPECT_EQ(got.features.buckets()[83].count, 1);
  EXPECT_EQ(got.features.buckets()[35].count, 1);
  // An index into the records, not a bucket number: 0x3042 was written second.
  EXPECT_EQ(got.features.buckets()[35].first_index, 1);
  EXPECT_NE(got.find_glyph(0x3042), nullptr);
  // A matching bucket is not enough; the lookup must compare the key as well.
  EXPECT_EQ(got.find_glyph(0x3042 + 97), nullptr);  // same bucket, other key
  EXPECT_EQ(got.find_glyph(0x3043), nullptr);       // empty bucket
  EXPECT_EQ(got.kerning.buckets()[169].count, 1);
  ASSERT_NE(got.find_kerning(0x0000, 0xFFFF), nullptr);
  EXPECT_EQ(*got.find_kerning(0x0000, 0xFFFF), 7);
}

TEST_F(FontMetricsFileTest, RecordsOfOneBucketInTwoRunsAreAllFound) {
  // 'A' (65) and 'H' (72) share bucket 2 of 7; 'B' (66) lies between them.
  ocr::FontDescription font;
  for (char16_t c : {u'A', u'B', u'H'}) {
    // The character doubles as both advances, so a returned record shows whose it is.
    font.features.values.push_back(glyph(c, glyph_box(0, 0, 1, 1), glyph_box(0, 0, 1, 1), c, c));
  }
  // The records with indexes 0 and 2 belong to one bucket. A bucket described by a first index and
  // a count cannot cover them where they stand without taking in "B", so a loader that trusted the
  // file's order would lose "H".
  font.features.sizePointersArray_ = 7;
  ocr::AllFontMetrics loaded;
  ocr::load_font_metrics(loaded,
                         write("runs.bin", font_metrics_tool::font_metrics_binary(font_metrics_test::metrics_of({font}))));
  for (char16_t c : {u'A', u'B', u'H'}) {
    const ocr::GlyphMetrics* g = loaded.font_descriptions[0].find_glyph(c);
    ASSERT_NE(g, nullptr) << static_cast<char>(c);
    // Checks that the record is the right one, not merely that one was found: 65, 66 and 72.
    EXPECT_EQ(g->size_full_char, c);
  }
}

}  // namespace
