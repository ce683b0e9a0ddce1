// The clustered dictionary file: a hand-assembled binary fixture read field
// by field, the XML form of the same content read alike, and the files
// refused (by extension, by absence, by version, by content) with the
// loader's codes and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "foundation/core/exceptions.h"
#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using dictionary_writer::Form;
using resource_writer::BinaryWriter;

// Puts the running test's name in front so that tests don't overwrite each other's files. It must
// be called from inside a test, because current_test_info() is null elsewhere. The same name used
// twice in one test means the same file.
std::filesystem::path out_file(const std::string& name) {
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  return test_support::test_out_dir("recognizers_clustering") / (test + "_" + name);
}

// Turns the outcome into a pair that tests can compare: {0, ""} for success, otherwise the
// exception's code and message. Other exception types pass through and fail the test. Without a
// target the dictionary goes into a local one and is dropped.
std::pair<int, std::string> load_path(const std::filesystem::path& path, ocr::FeatureTreeWithClustering* into = nullptr) {
  ocr::FeatureTreeWithClustering local;
  try {
    (into != nullptr ? *into : local).load(path);
  } catch (const common::BasicException& e) {
    return {e.code(), e.message()};
  }
  return {0, ""};
}

// The loader takes a path, so the bytes go to disk first. The extension in the name picks the
// reader, so it has to match the form of the bytes.
std::pair<int, std::string> load_bytes(const std::string& bytes, const std::string& name,
                                       ocr::FeatureTreeWithClustering* into = nullptr) {
  const auto path = out_file(name);
  dictionary_writer::save(path, bytes);
  return load_path(path, into);
}

// Takes seven bytes: a 32-bit zero, the 16-bit code and one byte for the rotation.
void put_character(BinaryWriter& w, uint16_t code, uint8_t rotated) {
  w.put_u32(0);
  w.put_u16(code);
  w.put_u8(rotated);
}

// Lists are written as a 32-bit count followed by 32-bit elements. Negative values keep their
// two's complement bits.
void put_ints(BinaryWriter& w, std::initializer_list<int32_t> values) {
  w.put_u32(static_cast<uint32_t>(values.size()));
  for (int32_t v : values) w.put_u32(static_cast<uint32_t>(v));
}

// One cluster (ten words, two values, a Hangul syllable and a rotated x), a
// comparator with a repeated map key, a 2 x 1 transform.
std::string fixture_bytes(uint32_t root_version = 2, uint32_t comparator_version = 2, int32_t map_entries = 2) {
  BinaryWriter w;
  w.put_u32(root_version);
  w.put_u32(1);  // clusters
  w.put_u32(0);  // cluster version
  w.put_u32(0);  // average version
  w.put_u32(10);
  // The words take 16 bits in the file but 32 in memory. 0xFFFF shows that they are widened
  // without a sign, to 65535.
  for (uint16_t word : {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF}) w.put_u16(word);
  w.put_u32(2);
  w.put_u8(3);
  // One byte a value, and 250 would turn negative if the byte were read as signed.
  w.put_u8(250);
  w.put_u32(2);
  put_character(w, 0xAC00, 0);
  // A rotation byte of 7 checks that any nonzero byte is read as 1, not kept as it is.
  put_character(w, 'x', 7);
  w.put_u32(comparator_version);
  w.write_double("discretization_factor", 0.5);
  w.write_double("inv_discretization_actor", 2.0);
  put_ints(w, {7, 7});
  put_ints(w, {0, -1});
  w.put_u32(static_cast<uint32_t>(map_entries));
  // Both entries have the key {33}, so the loader has to settle a duplicate. With a count below 2
  // no entry is written, and the next list follows the count at once.
  for (int32_t value : {5, 6}) {
    if (map_entries < 2) break;
    w.put_u32(0);
    put_ints(w, {33});
    w.put_u32(static_cast<uint32_t>(value));
  }
  put_ints(w, {0});
  put_ints(w, {1});
  put_ints(w, {0, 10, 20});
  w.put_u32(3);
  w.put_u32(4);
  w.put_u32(0);  // pca_transform
  // Rows come first, then columns, then rows x columns doubles. The refusal and truncation tests
  // rely on byte positions in this layout, so a field added here moves them.
  w.put_u32(2);
  w.put_u32(1);
  w.write_double("data", 1.5);
  w.write_double("data", -2.5);
  w.put_u32(0);  // pca_recenter
  w.put_u32(1);
  w.write_double("data", 0.25);
  // The number of rows, after which each row is a list with a count of its own.
  w.put_u32(2);
  put_ints(w, {1, 2});
  put_ints(w, {3, 4});
  put_ints(w, {7, -7});
  return w.bytes();
}

// Shared by the binary and XML tests, so both readers are held to the same content. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expect_fixture(const ocr::FeatureTreeWithClustering& t) {
  ASSERT_EQ(t.all_clusters.size(), 1u);
  const ocr::Cluster& c = t.all_clusters[0];
  EXPECT_EQ(c.average.cache, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF}));
  EXPECT_EQ(c.average.data, (std::vector<uint32_t>{3, 250}));
  EXPECT_EQ(c.values, (std::vector<common::ExtendedUnicode>{{0xAC00, 0}, {'x', 1}}));
  // The file has no such field. The loader derives it from the characters, and the unrotated
  // syllable makes it false.
  EXPECT_FALSE(c.all_rotated);
  const ocr::ClusterComparator& k = t.clusterComparator;
  EXPECT_EQ(k.discretization_factor, 0.5);
  EXPECT_EQ(k.inv_discretization_actor, 2.0);
  EXPECT_EQ(k.max_values, (std::vector<int32_t>{7, 7}));
  EXPECT_EQ(k.min_values, (std::vector<int32_t>{0, -1}));
  ASSERT_EQ(k.map_cache.size(), 1u);
  // Both entries were read, the second replacing the first, which leaves one entry with the value
  // 6.
  EXPECT_EQ(k.map_cache.at({{33}}), 6) << "a repeated key keeps the later value";
  EXPECT_EQ(k.cache_min, std::vector<int32_t>{0});
  EXPECT_EQ(k.cache_max, std::vector<int32_t>{1});
  EXPECT_EQ(k.cache_average, (std::vector<int32_t>{0, 10, 20}));
  EXPECT_EQ(k.max_nb_bits_per_dim, 3);
  EXPECT_EQ(k.bucket_size, 4);
  ASSERT_EQ(t.pca_transform.size1(), 2u);
  ASSERT_EQ(t.pca_transform.size2(), 1u);
  EXPECT_EQ(t.pca_transform(0, 0), 1.5);
  EXPECT_EQ(t.pca_transform(1, 0), -2.5);
  ASSERT_EQ(t.pca_recenter.size(), 1u);
  EXPECT_EQ(t.pca_recenter(0), 0.25);
  EXPECT_EQ(t.trans_pca_transform_stl, (std::vector<std::vector<int32_t>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(t.pca_recenter_stl, (std::vector<int32_t>{7, -7}));
  EXPECT_EQ(t.get_pca_stl_divisor(), 65536) << "never read from the file";
}

TEST(ClusteredDictionaryFileTest, FreshDictionaryAnswersItsDefaults) {
  const ocr::FeatureTreeWithClustering t;
  EXPECT_EQ(t.get_pca_stl_divisor(), 65536);
  EXPECT_EQ(t.get_pca_transform().size1(), 0u);
  EXPECT_EQ(t.get_pca_recenter().size(), 0u);
  EXPECT_TRUE(t.get_trans_pca_transform_stl().empty());
  EXPECT_TRUE(t.get_pca_recenter_stl().empty());
  EXPECT_EQ(t.get_class_name(), "FeatureTreeWithClustering");
  ocr::Cluster empty;
  // The flag is computed on request, not kept up to date. With no characters there is none that is
  // unrotated, so the result is true.
  empty.update_all_rotated();
  EXPECT_TRUE(empty.all_rotated);
}

TEST(ClusteredDictionaryFileTest, BinaryFixtureReadsFieldByField) {
  ocr::FeatureTreeWithClustering t;
  ASSERT_EQ(load_bytes(fixture_bytes(), "fixture.bin", &t), (std::pair<int, std::string>{0, ""}));
  expect_fixture(t);
}

TEST(ClusteredDictionaryFileTest, WriterMirrorsTheFixtureAndXmlReadsTheSameDictionary) {
  ocr::FeatureTreeWithClustering t;
  // Loading merges the duplicate key, so one map entry goes missing when the tree is written
  // again: four 32-bit fields, 16 bytes. Only sizes are compared, because the rotation byte 7 is
  // held as 1 after loading.
  ASSERT_EQ(load_bytes(fixture_bytes(), "fixture.bin", &t).first, 0);
  // The fixture with its map reduced to one entry is what the writer writes.
  EXPECT_EQ(clustered_writer::dictionary_bytes(t, Form::kBinary).size(), fixture_bytes().size() - 4 - 4 - 4 - 4);
  ocr::FeatureTreeWithClustering from_xml;
  ASSERT_EQ(load_bytes(clustered_writer::dictionary_bytes(t, Form::kXml), "fixture.xml", &from_xml).first, 0);
  expect_fixture(from_xml);
  // And the tiny dictionary goes through both forms unchanged.
  const auto tiny = tiny_clustered::dictionary();
  // The form and the extension change together, as the loader chooses its reader by the extension
  // alone.
  for (Form form : {Form::kBinary, Form::kXml}) {
    ocr::FeatureTreeWithClustering back;
    const std::string name = form == Form::kXml ? "tiny.xml" : "tiny.bin";
    ASSERT_EQ(load_bytes(clustered_writer::dictionary_bytes(*tiny, form), name, &back).first, 0) << name;
    // Guards the indexing below, which runs over both cluster lists with one index.
    ASSERT_EQ(back.all_clusters.size(), tiny->all_clusters.size());
    for (size_t i = 0; i < back.all_clusters.size(); ++i) {
      EXPECT_EQ(back.all_clusters[i].average, tiny->all_clusters[i].average);
      EXPECT_EQ(back.all_clusters[i].values, tiny->all_clusters[i].values);
      EXPECT_EQ(back.all_clusters[i].all_rotated, tiny->all_clusters[i].all_rotated);
    }
    EXPECT_EQ(back.clusterComparator.cache_average, tiny->clusterComparator.cache_average);
    EXPECT_EQ(back.trans_pca_transform_stl, tiny->trans_pca_transform_stl);
  }
}

// Signed text is accepted for 16-bit words: -1 wraps to 65535 and +8 is 8, so the result must
// still equal the fixture. The replaced lengths 18 and 14 are those of the complete item elements.
TEST(ClusteredDictionaryFileTest, XmlWordsTakeASignAndTheRootAnyName) {
  ocr::FeatureTreeWithClustering t;
  ASSERT_EQ(load_bytes(fixture_bytes(), "fixture.bin", &t).first, 0);
  std::string xml = clustered_writer::dictionary_bytes(t, Form::kXml);
  xml.replace(xml.find("<item>65535</item>"), 18, "<item>-1</item>");
  xml.replace(xml.find("<item>8</item>"), 14, "<item>+8</item>");
  // The trailing space belongs to the match, so the version attribute after it survives the
  // renaming.
  const std::string root = "<feature_tree_with_clustering ";
  xml.replace(xml.find(root), root.size(), "<anything ");
  ocr::FeatureTreeWithClustering back;
  ASSERT_EQ(load_bytes(xml, "signed.xml", &back).first, 0);
  expect_fixture(back);
}

// The count is taken as signed. Read as unsigned, -5 would announce 4294967291 entries. The
// fixture writes no entries for these counts, so the load succeeds only if the reader goes
// straight on to the next list.
TEST(ClusteredDictionaryFileTest, MapCountsOfZeroOrBelowGiveAnEmptyMap) {
  for (int32_t count : {0, -5}) {
    std::string bytes = fixture_bytes(2, 2, count);
    ocr::FeatureTreeWithClustering t;
    ASSERT_EQ(load_bytes(bytes, "map.bin", &t).first, 0) << count;
    EXPECT_TRUE(t.clusterComparator.map_cache.empty());
  }
}

TEST(ClusteredDictionaryFileTest, TransformWithoutRowsReadsNoElement) {
  ocr::FeatureTreeWithClustering t;
  ASSERT_EQ(load_bytes(fixture_bytes(), "fixture.bin", &t).first, 0);
  // No rows means no doubles in the file, but the column count of 7 is still stored and has to
  // come back.
  t.pca_transform = ocr::PcaMatrix(0, 7);
  ocr::FeatureTreeWithClustering back;
  ASSERT_EQ(load_bytes(clustered_writer::dictionary_bytes(t, Form::kBinary), "rows.bin", &back).first, 0);
  EXPECT_EQ(back.pca_transform.size1(), 0u);
  EXPECT_EQ(back.pca_transform.size2(), 7u);
}

// Stands between the file's path and the cause in each message with code -15002.
const std::string kPrefix = " could not be read because of error : ";

TEST(ClusteredDictionaryFileTest, RefusedPathsAndVersions) {
  const std::string bin = fixture_bytes();
  ocr::FeatureTreeWithClustering t;
  ASSERT_EQ(load_bytes(bin, "fixture.bin", &t).first, 0);
  const std::string xml = clustered_writer::dictionary_bytes(t, Form::kXml);

  // None of these files exists, yet the code is -15000 and not -15001: the extension is checked
  // before the file is looked for. It is also compared with its case, so XML and Bin are refused.
  for (const char* name : {"upper.XML", "upper.Bin", "no_extension"}) {
    const auto path = out_file(name);
    const auto [code, message] = load_path(path);
    // Empty for the last name, which leaves two spaces in a row in the expected message.
    const std::string extension = path.extension().string();
    EXPECT_EQ(code, -15000) << name;
    EXPECT_EQ(message, path.string() + " extention " + extension +
                           " is not supported, supported extensions are 'bin' and 'xml'");
  }
  // The extension is a supported one, so this load gets as far as the check for the file.
  const auto missing = out_file("missing.xml");
  EXPECT_EQ(load_path(missing), (std::pair<int, std::string>{-15001, "file : " + missing.string() + " not found"}));

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    std::string message_end;
  };
  std::string xml_unversioned = xml;
  const std::string root_tag = "<feature_tree_with_clustering version=\"2\">";
  // A root without a version must be refused just like version 1, not taken for the current one.
  xml_unversioned.replace(xml_unversioned.find(root_tag), root_tag.size(), "<feature_tree_with_clustering>");
  std::string xml_comparator = xml;
  const std::string comparator_tag = "<clusterComparator version=\"2\">";
  xml_comparator.replace(xml_comparator.find(comparator_tag), comparator_tag.size(), "<clusterComparator version=\"1\">");
  std::string xml_two_chars = xml;
  // Byte values are stored in XML as a single raw character, here the one with code 3. Two
  // characters in an item can't be one byte.
  xml_two_chars.replace(xml_two_chars.find("<item>\3</item>"), 14, "<item>\3\3</item>");
  std::string xml_wide_word = xml;
  // 70000 is above 65535 and is refused, whereas -1 is accepted and wraps.
  xml_wide_word.replace(xml_wide_word.find("<item>65535</item>"), 18, "<item>70000</item>");
  std::string short_code = bin;
  // Byte 16 is the low byte of the word count, after four 32-bit fields. With 9 there, the bytes
  // FF FF 02 00 are read as the data count, 196607, far more than the file holds.
  short_code[16] = 9;  // nine words, then the tenth read as the data count
  const Case cases[] = {
      {"binary root version 1", fixture_bytes(1), "v1.bin", "Fast dictionary deprecated, please recompile it."},
      {"XML root without a version", xml_unversioned, "v0.xml", "Fast dictionary deprecated, please recompile it."},
      {"binary comparator version 1", fixture_bytes(2, 1), "c1.bin", "Please recompile your dictionary, version too old"},
      {"XML comparator version 1", xml_comparator, "c1.xml", "Please recompile your dictionary, version too old"},
      {"XML byte item of two characters", xml_two_chars, "two.xml", ""},
      {"XML 16-bit item of 70000", xml_wide_word, "wide.xml", ""},
      {"a code of nine words", short_code, "short.bin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [code, message] = load_bytes(c.bytes, c.name);
    EXPECT_EQ(code, -15002);
    const std::string start = "The file " + out_file(c.name).string() + kPrefix;
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
    // Compares the end of the message. The std::min keeps the start position from wrapping when
    // the message is shorter than the expected end. An empty expectation leaves only the prefix
    // checked.
    if (!c.message_end.empty()) EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.message_end.size())), c.message_end);
  }
}

// Settings the searches could not use are refused at load.
TEST(ClusteredDictionaryFileTest, DictionariesTheSearchesCouldNotUseAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*change)(ocr::FeatureTreeWithClustering&);
    const char* message_part;
  };
  // The tiny dictionary has ten words, ten minima and 4-bit words, and each change steps just past
  // one limit. A 4-bit code needs a 5-bit field, which doesn't fit a 4-bit word.
  const Case cases[] = {
      {"a code shorter than ten words", [](ocr::FeatureTreeWithClustering& t) { t.all_clusters[1].average.cache.pop_back(); },
       "has a code of 9 words, fewer than 10"},
      {"fields wider than a word", [](ocr::FeatureTreeWithClustering& t) { t.clusterComparator.max_nb_bits_per_dim = 4; },
       "unusable packing: 4 bits a dimension in words of 4 bits"},
      {"words wider than 32 bits", [](ocr::FeatureTreeWithClustering& t) { t.clusterComparator.bucket_size = 33; },
       "unusable packing"},
      {"more values than minima", [](ocr::FeatureTreeWithClustering& t) { t.all_clusters[0].average.data.push_back(1); },
       "holds 11 values for 10 dimension minima"},
      {"more projected dimensions than minima",
       [](ocr::FeatureTreeWithClustering& t) { t.trans_pca_transform_stl.emplace_back(10, 0); },
       "projecting onto 11 dimensions with minima for 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that one change doesn't carry over into the next.
    auto t = tiny_clustered::dictionary();
    c.change(*t);
    // The limits apply to what was loaded, so both forms must be refused with the same message
    // part.
    for (Form form : {Form::kBinary, Form::kXml}) {
      const auto [code, message] = load_bytes(clustered_writer::dictionary_bytes(*t, form),
                                              form == Form::kXml ? "bad.xml" : "bad.bin");
      EXPECT_EQ(code, -15002);
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
  }
}

TEST(ClusteredDictionaryFileTest, EveryTruncationOfTheFixtureFailsCleanly) {
  const std::string bin = fixture_bytes();
  // Runs from the empty file to one byte short of the full one, so it cuts within fields as well
  // as between them.
  for (size_t size = 0; size < bin.size(); ++size) {
    const auto [code, message] = load_bytes(bin.substr(0, size), "cut.bin");
    ASSERT_EQ(code, -15002) << size << " bytes";
  }
  // A count far beyond the data is refused before anything is allocated.
  std::string huge = bin;
  // Counted from the end: 4 + 4 + 16 for the transform, 4 + 4 + 8 for the recentring vector, 4 +
  // 12 + 12 for the integer rows and 12 for the last list make 80.
  const size_t transform = bin.size() - 80;  // the row count of pca_transform
  // Little-endian 0x7FFFFFFF, or 2147483647 rows. With one column of doubles that would be about
  // 16 GiB.
  huge.replace(transform, 4, std::string("\xff\xff\xff\x7f", 4));
  EXPECT_EQ(load_bytes(huge, "huge.bin").first, -15002);
}

}  // namespace
