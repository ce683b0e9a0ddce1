// The dictionary records: hand-assembled element layouts, the version
// rules, both forms read alike, and the files refused with -15002.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/core/exceptions.h"
#include "recognizers/dictionary/dictionary_records.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using dictionary_writer::Form;
using resource_writer::BinaryWriter;

// Tests run in parallel processes: each test has its own file names.
std::filesystem::path temp_file(const std::string& name) {
  // current_test_info() is null when no test is running, so call this helper from within a test
  // body.
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::filesystem::path(testing::TempDir()) / ("dictionary_records_" + test + "_" + name);
}

// The code and message of a load, or 0 and "" when it succeeds.
std::pair<int, std::string> load_result(const std::filesystem::path& path, ocr::FeatureTree* into = nullptr) {
  // Receives the load when the caller wants just the outcome and passes no tree.
  ocr::FeatureTree local;
  try {
    (into != nullptr ? *into : local).load(path);
  } catch (const common::BasicException& e) {
    // Exceptions of other types are not caught here: one that leaves load() unwrapped fails the
    // calling test instead of being reported as a code.
    return {e.code(), e.message()};
  }
  return {0, ""};
}

// The name depends on the test and the extension alone, so a second call with the same extension
// overwrites the first file. FileLevelRefusals relies on that fixed name when it rebuilds the path
// for the expected message.
std::pair<int, std::string> load_bytes(const std::string& bytes, const std::string& extension) {
  const auto path = temp_file("bytes" + extension);
  dictionary_writer::save(path, bytes);
  return load_result(path);
}

// A small dictionary with every part filled: both forms keep all of it
// (averages divide by 4, so the compact vectors hold the same values).
std::unique_ptr<ocr::FeatureTree> sample_tree() {
  // Models get positions in order of addition: 'a' is 0, rotated 's' is 1 and the second 'a' is 2.
  // The tests below use these positions, so adding a model in between changes their expected
  // values.
  tiny::Builder b;
  const int32_t a = b.add({.code = 'a', .differing_groups = 3, .fast_coef = -32768, .average = {8, 0}});
  const int32_t s = b.add({.code = 's', .rotated = true, .differing_groups = 7, .average = {4, 4}});
  b.add({.code = 'a', .differing_groups = 1, .average = {0, 12}, .samples_distance = 2.5});
  b.neighbours(a, {{3.5, s}});
  // An empty list differs from no list: 's' gets an entry in the similar-model map, and the round
  // trip checks that the entry survives.
  b.neighbours(s, {});
  b.tree().fast_dist_recenter_coef = 1.0;
  b.tree().average_distance_good_element_to_dico = 7.0;
  b.tree().nb_intermediate_elems = 3;
  return b.finish();
}

// Binary fields carry no names, so the order and width of the writes below are the format itself.
// Changing one of them describes another format.
TEST(DictionaryRecordsTest, AccurateElementOfVersionSevenTakes71Bytes) {
  BinaryWriter w;
  w.put_u32(7);
  w.write_double("monogramProba", 0.25);
  w.put_u32(0);
  w.put_u16(0x4E00);
  w.put_u8(2);  // any value but 0 is rotated
  w.put_u16(300);
  w.put_u32(2);
  w.put_u8(10);
  w.put_u8(20);
  w.put_u32(2);
  w.put_u8(30);
  w.put_u8(40);
  w.write_double("normal_distribution_coef", 1.5);
  w.put_u8(0);
  w.write_double("min_width_height_ratio", 0.5);
  w.write_double("max_width_height_ratio", 2.0);
  w.put_u32(17);
  w.write_double("averageDistanceFromSamplesToDicoElement_", 3.25);
  w.put_u8(1);
  // The sum is 4 + 8 for version and probability, 4 + 2 + 1 for the value, 2 for the feature
  // count, 6 + 6 for two counted byte vectors, 8 + 1 for coefficient and flag, 16 for the ratios,
  // and 4 + 8 + 1 for the last three fields.
  ASSERT_EQ(w.bytes().size(), 71u);
  common::FileReadBuffer buffer(w.bytes().data(), w.bytes().size());
  common::BinaryReader reader(buffer);
  ocr::OptimizedSingleCharacterProperties a;
  reader.read_body("item", a);
  EXPECT_TRUE(buffer.at_end());
  EXPECT_EQ(a.monogramProba, 0.25);
  EXPECT_EQ(a.value, (common::ExtendedUnicode{0x4E00, 1}));
  EXPECT_EQ(a.nbFirstFeaturesToUse, 300);
  EXPECT_EQ(a.average_bytes, (std::vector<uint8_t>{10, 20}));
  EXPECT_EQ(a.sqrt_inverse_covariance_matrix_diag_bytes, (std::vector<uint8_t>{30, 40}));
  // Stored bytes stay in the compact vectors and are not widened, so code that uses a loaded
  // binary model must be ready for empty wide vectors.
  EXPECT_TRUE(a.average.empty() && a.sqrt_inverse_covariance_matrix_diag.empty());
  EXPECT_EQ(a.normal_distribution_coef, 1.5);
  EXPECT_FALSE(a.single_value);
  EXPECT_EQ(a.max_width_height_ratio, 2.0);
  EXPECT_EQ(a.nb_samples_used_for_current_candidate_, 17);
  EXPECT_EQ(a.averageDistanceFromSamplesToDicoElement_, 3.25);
  EXPECT_TRUE(a.made_italic_samples);
}

TEST(DictionaryRecordsTest, FastElementOfVersionThreeTakes51Bytes) {
  BinaryWriter w;
  w.put_u32(3);
  w.put_u8(1);
  w.put_u32(1);  // a cache index read before: nothing more follows
  // -7 is written as its 16-bit pattern 65529 and must come back sign-extended.
  w.put_u16(static_cast<uint16_t>(-7));
  // The first 2 is the full size and the second the number of first features; the two entries 2
  // and 3 follow.
  w.put_u32(2);
  w.put_u32(2);
  w.put_u32(2);
  w.put_u32(3);
  w.put_u8(0);
  w.put_u32(0);
  w.put_u16('x');
  w.put_u8(0);
  w.write_double("min_width_height_ratio", 0.75);
  w.write_double("max_width_height_ratio", 1.25);
  ASSERT_EQ(w.bytes().size(), 51u);
  common::FileReadBuffer buffer(w.bytes().data(), w.bytes().size());
  common::BinaryReader reader(buffer);
  const auto cache = tiny::cache();
  // Registers the cache under index 1 before the body is read, because the element holds just that
  // index and no cache content.
  reader.enter_shared_pointer(1, cache);
  ocr::FastSingleCharacterProperties f;
  reader.read_body("item", f);
  EXPECT_TRUE(buffer.at_end());
  EXPECT_EQ(f.computation_cache, cache);
  EXPECT_EQ(f.compressed_normal_dist_coef, -7);
  EXPECT_EQ(f.nbFirstFeaturesToUse, 2);
  EXPECT_EQ(f.compressed, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(f.value, (common::ExtendedUnicode{'x', 0}));
  EXPECT_EQ(f.min_width_height_ratio, 0.75);
}

// A fast element's bytes with the given counts, entries all 2.
std::string fast_element(uint32_t version, int32_t size, int32_t first, int32_t entries) {
  BinaryWriter w;
  w.put_u32(version);
  w.put_u8(1);
  w.put_u32(1);
  w.put_u16(0);
  w.put_u32(static_cast<uint32_t>(size));
  // Before version 3 the count of first features is not in the file, so writing it would shift the
  // fields that follow.
  if (version >= 3) w.put_u32(static_cast<uint32_t>(first));
  for (int32_t i = 0; i < entries; ++i) w.put_u32(2);
  w.put_u8(0);
  w.put_u32(0);
  w.put_u16('x');
  w.put_u8(0);
  w.write_double("", 0.0);
  w.write_double("", 0.0);
  return w.bytes();
}

TEST(DictionaryRecordsTest, FastElementEntryCountByVersion) {
  struct Case {
    uint32_t version;
    int32_t size, first, entries;
    size_t expected;
  };
  // The entries read are the smaller of size and first count: 25 for 40 and 25, 40 for 40 and 60.
  // Version 2 has no first count and takes all 40. Reaching the end of the buffer proves that
  // exactly this many were consumed.
  for (const Case& c : {Case{2, 40, 0, 40, 40}, Case{3, 40, 25, 25, 25}, Case{3, 40, 60, 40, 40}}) {
    const std::string bytes = fast_element(c.version, c.size, c.first, c.entries);
    common::FileReadBuffer buffer(bytes.data(), bytes.size());
    common::BinaryReader reader(buffer);
    reader.enter_shared_pointer(1, tiny::cache());
    ocr::FastSingleCharacterProperties f;
    reader.read_body("item", f);
    EXPECT_EQ(f.compressed.size(), c.expected) << c.version << " " << c.first;
    EXPECT_TRUE(buffer.at_end());
  }
  // Refused are version 1, a size of -1 and a first count of -1. The body is read directly here,
  // so the raw text exception arrives instead of the coded one that load() throws.
  for (const std::string& bad : {fast_element(1, 0, 0, 0), fast_element(3, -1, 0, 0), fast_element(3, 1, -1, 0)}) {
    common::FileReadBuffer buffer(bad.data(), bad.size());
    common::BinaryReader reader(buffer);
    reader.enter_shared_pointer(1, tiny::cache());
    ocr::FastSingleCharacterProperties f;
    EXPECT_THROW(reader.read_body("item", f), const char*);
  }
}

// Versions 1, 5 and 6 are built by one writer whose conditions mirror the format's history of
// optional fields. A field absent from an older version must keep its default and must not consume
// bytes.
TEST(DictionaryRecordsTest, AccurateFieldsFollowTheVersion) {
  auto element = [](uint32_t version) {
    BinaryWriter w;
    w.put_u32(version);
    w.write_double("", 0.5);
    w.put_u32(0);
    w.put_u16('k');
    w.put_u8(0);
    // These versions hold the count in 32 bits, whereas version 7 uses 16. The value does not fit
    // in 16 bits on purpose: the reader keeps the low half, so 0x12345 becomes 0x2345.
    if (version == 5 || version == 6) w.put_u32(0x00012345);
    w.put_u32(0);  // no average bytes
    w.put_u32(0);
    w.write_double("", 0.0);
    w.put_u8(1);
    w.write_double("", 0.0);
    w.write_double("", 0.0);
    if (version >= 2) w.put_u32(9);
    if (version >= 3) w.write_double("", 4.0);
    if (version >= 6) w.put_u8(1);
    return w.bytes();
  };
  for (uint32_t version : {1u, 5u, 6u}) {
    const std::string bytes = element(version);
    common::FileReadBuffer buffer(bytes.data(), bytes.size());
    common::BinaryReader reader(buffer);
    ocr::OptimizedSingleCharacterProperties a;
    reader.read_body("item", a);
    EXPECT_TRUE(buffer.at_end()) << version;
    EXPECT_EQ(a.nbFirstFeaturesToUse, version == 1 ? 0 : 0x2345) << version;
    EXPECT_EQ(a.nb_samples_used_for_current_candidate_, version == 1 ? 0 : 9);
    EXPECT_EQ(a.averageDistanceFromSamplesToDicoElement_, version == 1 ? 0.0 : 4.0);
    EXPECT_EQ(a.made_italic_samples, version == 6);
    EXPECT_TRUE(a.single_value);
    EXPECT_TRUE(a.average_bytes.empty());
  }
}

TEST(DictionaryRecordsTest, BothFormsReadTheSameDictionary) {
  const auto original = sample_tree();
  for (Form form : {Form::kBinary, Form::kXml}) {
    const auto path = temp_file(form == Form::kXml ? "round.xml" : "round.bin");
    dictionary_writer::save(path, dictionary_writer::feature_tree_bytes(*original, form, 5));
    ocr::FeatureTree t;
    // The second load runs when the assertion fails, to fetch the message for the output.
    ASSERT_EQ(load_result(path, &t).first, 0) << load_result(path).second;
    const bool xml = form == Form::kXml;
    ASSERT_EQ(t.all_accurate_elems->size(), 3u);
    EXPECT_EQ(t.average_distance_good_element_to_dico, 7.0);
    EXPECT_EQ(t.nb_intermediate_elems, 3);
    EXPECT_EQ(t.computation_cache->data, original->computation_cache->data);
    // Compares pointers, not contents: the elements must share the tree's one cache object instead
    // of owning copies.
    for (const auto& f : *t.all_fast_elems) EXPECT_EQ(f.computation_cache, t.computation_cache);
    EXPECT_EQ((*t.all_fast_elems)[0].compressed_normal_dist_coef, -32768);
    const auto& a0 = (*t.all_accurate_elems)[0];
    // XML keeps the wide averages {8, 0}, while the binary form keeps a quarter of each in bytes,
    // 8 / 4 = 2. Both are brought to one type here for the comparison.
    const std::vector<int32_t> stored =
        xml ? a0.average : std::vector<int32_t>(a0.average_bytes.begin(), a0.average_bytes.end());
    const std::vector<int32_t> expected = xml ? std::vector<int32_t>{8, 0} : std::vector<int32_t>{2, 0};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(xml, a0.average_bytes.empty());
    // Rotation is part of the key, so the upright 's' has no entry even though a rotated one
    // exists.
    EXPECT_EQ(t.value_to_index.at({'a', 0}), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(t.value_to_index.count({'s', 0}), 0u);
    EXPECT_EQ(t.value_to_index.count({'s', 1}), 1u);
    // The similar objects share the dictionary's own accurate list.
    const auto& similar = t.similar_characters_differentiation;
    EXPECT_EQ(similar.accurate_objects, t.all_accurate_elems);
    // The map is keyed by the address of an element in the accurate list. Anything that
    // reallocates that vector after loading would leave the keys and the stored neighbours
    // dangling.
    const auto& list = similar.data.at(&a0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, 3.5);
    EXPECT_EQ(list[0].second, &(*t.all_accurate_elems)[1]);
    EXPECT_TRUE(similar.data.at(&(*t.all_accurate_elems)[1]).empty());
    // Capacity 3 holds all the models, so no candidate is lost to the heap size. Costs are
    // compared and not pointers, since the two trees own separate elements.
    ocr::ResultHeap mine(3), theirs(3);
    ocr::SearchOutValues out;
    t.search(tiny::query(), mine, out, nullptr, true);
    original->search(tiny::query(), theirs, out, nullptr, true);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine.sorted()[i].first, theirs.sorted()[i].first);
  }
}

TEST(DictionaryRecordsTest, FileLevelRefusals) {
  const auto tree = sample_tree();
  // Version 3 is refused as too old, while the round trip above loads version 5.
  const std::string bin = dictionary_writer::feature_tree_bytes(*tree, Form::kBinary, 3);
  auto [code, message] = load_bytes(bin, ".bin");
  EXPECT_EQ(code, -15002);
  EXPECT_EQ(message, "The file " + temp_file("bytes.bin").string() +
                         " could not be read because of error : Dictionary too old, version not supported");
  // An XML root without a version attribute is version 0.
  std::string xml = dictionary_writer::feature_tree_bytes(*tree, Form::kXml, 4);
  const size_t at = xml.find("<feature_tree version=\"4\">");
  ASSERT_NE(at, std::string::npos);
  // 26 is the length of the tag searched for, so the root keeps its place and loses just the
  // attribute.
  xml.replace(at, 26, "<feature_tree>");
  EXPECT_EQ(load_bytes(xml, ".xml").first, -15002);
  EXPECT_EQ(load_result(temp_file("missing.bin")).first, -15001);
  // Extensions are matched with case, so ".XML" is not ".xml". The file is written first so that
  // the refusal cannot come from its absence, which has the code -15001.
  const auto upper = temp_file("upper.XML");
  dictionary_writer::save(upper, "x");
  EXPECT_EQ(load_result(upper).first, -15000);
  const auto plain = temp_file("nodot");
  dictionary_writer::save(plain, "x");
  // With no extension the message has nothing between its two spaces, which is why the expected
  // text has a double one.
  EXPECT_EQ(load_result(plain).second,
            plain.string() + " extention  is not supported, supported extensions are 'bin' and 'xml'");
}

TEST(DictionaryRecordsTest, SixteenBitLeafOutOfRangeFails) {
  std::string xml = dictionary_writer::feature_tree_bytes(*sample_tree(), Form::kXml);
  const size_t at = xml.find(">-32768<");
  ASSERT_NE(at, std::string::npos);
  // The unedited text must load first: -32768 is the lowest 16-bit value. That leaves the edit to
  // 32768, one past the highest value 32767, as the sole cause of the refusal below.
  EXPECT_EQ(load_bytes(xml, ".xml").first, 0);
  xml.replace(at, 8, ">32768<");
  const auto [code, message] = load_bytes(xml, ".xml");
  EXPECT_EQ(code, -15002);
  EXPECT_NE(message.find("The utf8 string 32768 , couldnt be casted line = "), std::string::npos);
}

TEST(DictionaryRecordsTest, CorruptDictionariesAreRefused) {
  struct Case {
    const char* name;
    void (*corrupt)(ocr::FeatureTree&);
  };
  // The sample has three models, which fixes the limits: dropping one fast element leaves 2
  // against 3, character index 3 is one past the last, and 114 entries are one short of 115.
  const Case cases[] = {
      {"fewer fast than accurate elements", [](ocr::FeatureTree& t) { t.all_fast_elems->pop_back(); }},
      {"entry outside the table", [](ocr::FeatureTree& t) { (*t.all_fast_elems)[1].compressed[5] = 99; }},
      {"entry a query code would read before the table",
       [](ocr::FeatureTree& t) { (*t.all_fast_elems)[1].compressed[5] = 0; }},
      {"fewer than 115 entries", [](ocr::FeatureTree& t) { (*t.all_fast_elems)[2].compressed.resize(114); }},
      {"character index outside", [](ocr::FeatureTree& t) { t.value_to_index[{'a', 0}].push_back(3); }},
      {"negative character index", [](ocr::FeatureTree& t) { t.value_to_index[{'q', 0}] = {-1}; }},
      {"average and weights differ",
       [](ocr::FeatureTree& t) {
         // Both pairs of vectors are lengthened because each form stores a different one; changing
         // a single pair would leave the other form valid.
         auto& a = (*t.all_accurate_elems)[0];
         a.sqrt_inverse_covariance_matrix_diag_bytes.push_back(1);  // what the binary form holds
         a.sqrt_inverse_covariance_matrix_diag.push_back(1);        // what the XML form holds
       }},
      {"exponent 63", [](ocr::FeatureTree& t) { t.computation_cache->nb_bits_per_dim = 63; }},
      {"absurd table", [](ocr::FeatureTree& t) { t.computation_cache->sqrt_inv_cov_bit_depth_ = 30; }},
      {"fewer than 160 groups", [](ocr::FeatureTree& t) { t.computation_cache->end_dim = 150; }},
      {"compressor version 0 is not written here, but a broken tree is",
       [](ocr::FeatureTree& t) { t.computation_cache->sqrt_inv_cov_discretiser.bit_depth = 3; }},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case keeps one corruption from hiding the next.
    auto tree = sample_tree();
    c.corrupt(*tree);
    for (Form form : {Form::kBinary, Form::kXml}) {
      const auto [code, message] =
          load_bytes(dictionary_writer::feature_tree_bytes(*tree, form), form == Form::kXml ? ".xml" : ".bin");
      EXPECT_EQ(code, -15002) << c.name;
    }
  }
}

TEST(DictionaryRecordsTest, EveryTruncationIsRefused) {
  const auto tree = sample_tree();
  for (Form form : {Form::kBinary, Form::kXml}) {
    const std::string bytes = dictionary_writer::feature_tree_bytes(*tree, form);
    const std::string extension = form == Form::kXml ? ".xml" : ".bin";
    // Limits the number of loads. Below 800 bytes the step is 1 and every length is tried; a
    // 4000-byte file is cut every 10 bytes, giving 400 lengths. Length 0, the empty file, is
    // included.
    const size_t step = std::max<size_t>(1, bytes.size() / 400);
    for (size_t n = 0; n < bytes.size(); n += step) {
      ASSERT_EQ(load_bytes(bytes.substr(0, n), extension).first, -15002) << extension << " " << n;
    }
    // The complete bytes must load, otherwise the refusals above could have another cause than the
    // cut.
    EXPECT_EQ(load_bytes(bytes, extension).first, 0);
  }
}

// The similar-object record on its own, with positions read on trust by
// the original readers.
std::string similar_record(int32_t entries, int32_t from, int32_t count, int32_t to, bool with_models) {
  BinaryWriter w;
  w.put_u32(0);
  w.put_u32(5);
  w.write_double("", 2.0);
  if (with_models) {
    w.put_u8(1);
    w.put_u32(9);
    w.put_u32(2);
    // Two models with empty vectors are enough, as the record refers to models by position and the
    // test looks at addresses.
    for (int i = 0; i < 2; ++i) {
      w.put_u32(7);
      w.write_double("", 0.0);
      w.put_u32(0);
      w.put_u16('a');
      w.put_u8(0);
      w.put_u16(0);
      w.put_u32(0);
      w.put_u32(0);
      w.write_double("", 0.0);
      w.put_u8(0);
      w.write_double("", 0.0);
      w.write_double("", 0.0);
      w.put_u32(0);
      w.write_double("", 0.0);
      w.put_u8(0);
    }
  } else {
    // A zero byte stands for an absent model list, with no index or content after it.
    w.put_u8(0);
  }
  w.put_u32(static_cast<uint32_t>(entries));
  // Each entry repeats the same source position, so asking for two produces a duplicate key. A
  // negative count is written as given but adds no pairs.
  for (int32_t e = 0; e < entries; ++e) {
    w.put_u32(static_cast<uint32_t>(from));
    w.put_u32(static_cast<uint32_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      w.write_double("", 1.0 + k);
      w.put_u32(static_cast<uint32_t>(to));
    }
  }
  return w.bytes();
}

// The record readers throw plain text, either a literal or a string, and both mean refused. Other
// exception types pass through and fail the test.
bool reads(const std::string& bytes, ocr::SimilarObjects& s) {
  common::FileReadBuffer buffer(bytes.data(), bytes.size());
  common::BinaryReader reader(buffer);
  try {
    reader.read_body("similar_characters_differentiation", s);
  } catch (const char*) {
    return false;
  } catch (const std::string&) {
    return false;
  }
  return true;
}

TEST(DictionaryRecordsTest, SimilarObjectsPositionsAreChecked) {
  ocr::SimilarObjects s;
  ASSERT_TRUE(reads(similar_record(2, 1, 2, 0, true), s));  // the later entry of model 1 replaces the first
  EXPECT_EQ(s.max_nb_similar_objects, 5);
  ASSERT_EQ(s.data.size(), 1u);
  const auto& list = s.data.at(&(*s.accurate_objects)[1]);
  // Two pairs and not four: the second entry replaces the first one's list instead of appending to
  // it.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].first, 2.0);
  EXPECT_EQ(list[1].second, &(*s.accurate_objects)[0]);
  ocr::SimilarObjects empty;
  // An absent model list is accepted as long as no entry needs a position in it.
  EXPECT_TRUE(reads(similar_record(0, 0, 0, 0, false), empty));
  EXPECT_TRUE(empty.data.empty());
  // With models 0 and 1 present, the refused records have source position 2, target position -1
  // and a pair count of -1. The last one has valid-looking positions but no models to point at.
  for (const std::string& bad : {similar_record(1, 2, 1, 0, true), similar_record(1, 0, 1, -1, true),
                                 similar_record(1, 0, -1, 0, true), similar_record(1, 0, 1, 0, false)}) {
    ocr::SimilarObjects s2;
    EXPECT_FALSE(reads(bad, s2));
  }
}

}  // namespace
