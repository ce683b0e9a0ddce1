// The recognizer's record in both forms, read through the registry as an
// engine file names it, and the cache read through its own pair.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "serialization/resource_loading.h"
#include "tests/recognizers/feature_based/test_registration.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using ocr::FeatureBasedSingleCharRecognizer;

// Builds recognizer and cache records in memory with the resource writers and checks what the
// reader makes of them. recognizer_record lays out one recognizer for a given version and base
// name, in the form of the writer it is instantiated with. read_root turns such bytes back into an
// object found by the class and base names in the record, so the suite registers those pairs
// before its first test. The last test skips that lookup and reads a hand-made body to reach the
// version checks.
template <class W>
std::string recognizer_record(uint32_t version, const std::string& base) {
  W w;
  w.begin_root("engine");
  w.write_class_names(FeatureBasedSingleCharRecognizer::kClassName, base);
  w.write_reference(resource_writer::ReferenceKind::kPointer, 1);
  w.begin_object("pointer_value", version);
  w.begin_vector("feature_dico", 2);
  w.write_path("path", "one.bin");
  w.write_path("path", "two.xml");
  w.end_vector("feature_dico");
  w.begin_vector("languages", 1);
  w.write_enum("item", "JAPANESE");
  w.end_vector("languages");
  w.write_int("nb_alternates", 7);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 3);
  w.write_path("debug_log_dir", "");
  w.write_double("max_exp_factor", 2.5);
  w.write_path("same_proba_file", "");
  // The bool accurate_mode lies between two object members, so one loop writes all three in record
  // order.
  for (const char* member : {"extractor", "accurate_mode", "sub_recognizer"}) {
    if (std::string(member) == "accurate_mode") {
      w.write_bool(member, true);
      continue;
    }
    w.begin_member(member);
    // An empty name pair stands for no object, so no reference or body follows it.
    w.write_class_names("", "");
    w.end_member(member);
  }
  w.write_int("nb_alternates_for_fast_pass", 5);
  // The charset belongs to the record from version 6 on; a version 5 record ends after
  // nb_alternates_for_fast_pass.
  if (version >= 6) {
    w.begin_object("charset", 0);
    w.write_wstring("values", u"ab");
    w.write_bool("is_full", false);
    w.end_object("charset");
  }
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

template <class Base>
std::unique_ptr<Base> read_root(const std::string& bytes, common::ResourceForm form) {
  // The buffer is handed a pointer into the caller's string, so that string has to outlive the
  // read.
  common::FileReadBuffer buffer(bytes.data(), bytes.size());
  return common::read_resource_root<Base>(buffer, form, "engine");
}

class RecognizerRecordsTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite, since the reads below find their classes by
  // registered name pair.
  static void SetUpTestSuite() { fixtures::register_test_classes(); }
};

TEST_F(RecognizerRecordsTest, VersionsFiveAndSixInBothForms) {
  for (const common::ResourceForm form : {common::ResourceForm::kBinary, common::ResourceForm::kXml}) {
    const bool xml = form == common::ResourceForm::kXml;
    for (uint32_t version : {5u, 6u}) {
      const std::string bytes = xml ? recognizer_record<resource_writer::XmlWriter>(version, "SingleCharRecognizer")
                                    : recognizer_record<resource_writer::BinaryWriter>(version, "SingleCharRecognizer");
      const auto root = read_root<ocr::SingleCharRecognizer>(bytes, form);
      const auto* r = dynamic_cast<const FeatureBasedSingleCharRecognizer*>(root.get());
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->current_char_index(), 3);
      ASSERT_EQ(r->get_nb_languages(), 1);
      EXPECT_EQ(r->language_code(0), common::JAPANESE);
      // Version 5 has no charset member and must come back as all characters; version 6 holds "ab"
      // with is_full false and must not. The next check shows that test() does not follow
      // all_characters(): for version 5 it is expected to be false for 'a'.
      EXPECT_EQ(r->charset().all_characters(), version == 5) << version;
      EXPECT_EQ(r->charset().test({'a', 0}), version == 6);
    }
  }
}

TEST_F(RecognizerRecordsTest, OldVersionsAreRefusedAndEveryBaseReads) {
  try {
    read_root<ocr::SingleCharRecognizer>(recognizer_record<resource_writer::BinaryWriter>(4, "SingleCharRecognizer"),
                                         common::ResourceForm::kBinary);
    FAIL() << "version 4 read";
  } catch (const char* text) {
    // The refusal is thrown as a plain C string, so the handler catches const char*; a std::string
    // would pass it by and fail the test.
    EXPECT_STREQ(text, "error in serialization of FeatureBasedSingleCharRecognizer : version too old");
  }
  for (const bool xml : {false, true}) {
    const common::ResourceForm form = xml ? common::ResourceForm::kXml : common::ResourceForm::kBinary;
    for (uint32_t version : {5u, 6u}) {
      SCOPED_TRACE(std::to_string(version) + (xml ? " xml" : " binary"));
      const auto bytes = [&](const char* base) {
        return xml ? recognizer_record<resource_writer::XmlWriter>(version, base)
                   : recognizer_record<resource_writer::BinaryWriter>(version, base);
      };
      // The base name written in the record and the template argument change together, because the
      // class is registered once per base.
      const auto engine = read_root<ocr::OCREngine>(bytes("OCREngine"), form);
      const auto* r = dynamic_cast<FeatureBasedSingleCharRecognizer*>(engine.get());
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->current_char_index(), 3);
      EXPECT_EQ(r->get_nb_languages(), 1);
      EXPECT_EQ(r->charset().all_characters(), version == 5);
      const auto from_features = read_root<ocr::SingleCharRecognizerFromFeatureVec>(
          bytes("SingleCharRecognizerFromFeatureVec"), form);
      // r is pointed at the second object here; the checks above were on the one owned by engine.
      r = dynamic_cast<FeatureBasedSingleCharRecognizer*>(from_features.get());
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->current_char_index(), 3);
      EXPECT_EQ(r->charset().test({'a', 0}), version == 6);
    }
  }
}

TEST_F(RecognizerRecordsTest, CacheReadsThroughItsPair) {
  // No begin_root is written, and the binary reader still takes these bytes as the root "engine".
  resource_writer::BinaryWriter w;
  w.write_class_names("ComputationCache", "DoubleVectorCompressor");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 1);
  w.begin_object("pointer_value", 3);
  dictionary_writer::write_cache(w, *tiny::cache());
  w.end_object("pointer_value");
  const auto cache = read_root<ocr::DoubleVectorCompressor>(w.bytes(), common::ResourceForm::kBinary);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->get_class_name(), "ComputationCache");
  EXPECT_EQ(dynamic_cast<ocr::ComputationChache&>(*cache).data, tiny::cache()->data);
}

TEST_F(RecognizerRecordsTest, CacheVersionsAreChecked) {
  auto cache_error = [](uint32_t version, uint32_t compressor_version) -> std::string {
    resource_writer::BinaryWriter w;
    // The body is put together by hand: the cache's version, its compressor base's version, then
    // four zero integers and three zero doubles as filler for the fields after them.
    w.put_u32(version);
    w.put_u32(compressor_version);
    for (int i = 0; i < 4; ++i) w.put_u32(0);
    for (int i = 0; i < 3; ++i) w.write_double("", 0.0);
    common::FileReadBuffer buffer(w.bytes().data(), w.bytes().size());
    common::BinaryReader reader(buffer);
    ocr::ComputationChache cache;
    try {
      // read_body goes straight to the object, without class names or registry. Both C strings and
      // std::string are caught, so the lambda can return the text of either.
      reader.read_body("cache", cache);
    } catch (const char* text) {
      return text;
    } catch (const std::string& text) {
      return text;
    }
    return "read";
  };
  // With cache version 2 the first check fails, although compressor version 1 is acceptable to
  // this test. With cache version 3 that check passes, and compressor version 0 is then refused
  // with a different text.
  EXPECT_EQ(cache_error(2, 1), "error while loading ComputationCache, version too old.\nplease recompile your resources");
  EXPECT_EQ(cache_error(3, 0), "error while loading FastSingleCharProperties, file version too old");
}

}  // namespace
