// The records of the outside engine's classes in both forms, read through
// the registry as engine files: the page engine at versions 1, 3 and 4, the
// single-character recognizer with and without a sub-recognizer, and a
// saved result of a page.
#include "adapters/corvane/corvane_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/engine_loading.h"
#include "serialization/resource_loading.h"
#include "tests/adapters/corvane/output_buffer.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"
#include "tools/resource_writer/result_writer.h"

namespace {

// Builds the bytes of an engine file with one page engine; W chooses binary or XML, and the calls
// are the same for both. A field is written only from the version that introduced it, so the
// record has just what a reader of that version expects. The base names the class through which
// the object will be loaded.
template <class W>
std::string engine_record(uint32_t version, const char* base = "OCREngine") {
  W w;
  w.begin_root("engine");
  w.write_class_names("OCREngineFromCorvane", base);
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", version);
  w.write_wstring("dico_file_name_", u"kvolnumx_ja.dic");
  w.write_enum("language", "KOREAN");
  if (version >= 2) w.write_int("white_surrounding", 7);
  if (version >= 3) {
    write_logistic(w, "first_candidate_proba", 0.5, -2.0);
    write_logistic(w, "other_candidate_penalty", 0.25, -0.125);
  }
  if (version >= 4) w.write_bool("skip_latin", true);
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

// Builds a single-character recognizer's record, with one of the same class nested inside when
// with_sub is set. The values of the inner record differ from the outer ones, so a mix-up of the
// two shows in the test.
template <class W>
std::string recognizer_record(bool with_sub) {
  W w;
  w.begin_root("engine");
  w.write_class_names("CorvaneSingleCharRecognizer", "SingleCharRecognizer");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  w.write_wstring("dico_filename", u"kvolnumx_zh.dic");
  // The count is written ahead of the items and must equal the number of items that follow.
  w.begin_vector("languages", 2);
  w.write_enum("item", "SCHINESE");
  w.write_enum("item", "JAPANESE");
  w.end_vector("languages");
  w.write_unsigned("nb_alternates", 6);
  w.write_wstring("debug_log_dir", u"debug");
  w.write_wstring("same_proba_file", u"same.bin");
  w.begin_member("sub_recognizer");
  if (with_sub) {
    w.write_class_names("CorvaneSingleCharRecognizer", "SingleCharRecognizer");
    // The sub-recognizer is held by a shared pointer, so its reference kind and the name of its
    // object differ from those of the outer record.
    w.write_reference(resource_writer::ReferenceKind::kShared, 1);
    w.begin_object("shared_pointer_value", 0);
    w.write_wstring("dico_filename", u"inner.dic");
    w.begin_vector("languages", 0);
    w.end_vector("languages");
    w.write_unsigned("nb_alternates", 0);
    w.write_wstring("debug_log_dir", u"");
    w.write_wstring("same_proba_file", u"");
    w.begin_member("sub_recognizer");
    // Empty class names stand for a null pointer. The inner record closes with one, which ends the
    // nesting after a single level.
    w.write_class_names("", "");
    w.end_member("sub_recognizer");
    w.end_object("shared_pointer_value");
  } else {
    w.write_class_names("", "");
  }
  w.end_member("sub_recognizer");
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

// The body comes from the given result, but language, text direction and skip_latin are written
// with other values than the test's original has (JAPANESE, 2, false). A reader that ignored the
// record's own fields would therefore be noticed.
template <class W>
std::string result_record(const ocr::OCRResultFromCorvane& r) {
  W w;
  w.begin_root("result");
  w.write_class_names("OCRResultFromCorvane", "OCRResult");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  resource_writer::write_result_body(w, "Basic_OCR_result", r);
  w.write_enum("language", "TCHINESE");
  w.write_int("text_direction", 1);
  w.write_bool("skip_latin", true);
  w.end_object("pointer_value");
  w.end_root("result");
  return w.bytes();
}

// Writes the record in both forms, loads each one and returns the objects, binary first, then XML.
// The caller names Base, which must be the base written into the record; make receives true for
// XML.
template <class Base, class Make>
std::vector<std::shared_ptr<Base>> load_both(const char* root, Make make) {
  // The loader finds classes by the names in the record, so they must be registered before the
  // first load. Tests in this program call this repeatedly.
  ocr::api::register_resource_classes();
  const auto dir = test_support::test_out_dir("adapters_corvane_out/records");
  std::vector<std::shared_ptr<Base>> loaded;
  for (const bool xml : {false, true}) {
    const std::filesystem::path path = dir / (xml ? "record.xml" : "record.bin");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded. Binary mode keeps line ends from being changed on platforms that translate
    // them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << make(xml);
    std::shared_ptr<Base> object;
    // The root name must be the one the record was opened with, "engine" or "result".
    common::load_from_file(object, root, path);
    loaded.push_back(std::move(object));
  }
  return loaded;
}

TEST(CorvaneRecords, TheEngineReadsTheFieldsOfItsVersion) {
  for (const uint32_t version : {1u, 3u, 4u}) {
    SCOPED_TRACE(version);
    const auto engines = load_both<ocr::OCREngine>("engine", [&](bool xml) {
      return xml ? engine_record<resource_writer::XmlWriter>(version)
                 : engine_record<resource_writer::BinaryWriter>(version);
    });
    // The same records under the other base the engine is registered for.
    std::vector<const ocr::OCREngineFromCorvane*> all;
    for (const auto& e : engines) all.push_back(dynamic_cast<const ocr::OCREngineFromCorvane*>(e.get()));
    const auto as_recognizers = load_both<ocr::SingleCharRecognizer>("engine", [&](bool xml) {
      return xml ? engine_record<resource_writer::XmlWriter>(version, "SingleCharRecognizer")
                 : engine_record<resource_writer::BinaryWriter>(version, "SingleCharRecognizer");
    });
    for (const auto& r : as_recognizers) all.push_back(dynamic_cast<const ocr::OCREngineFromCorvane*>(r.get()));
    for (const auto* engine : all) {
      ASSERT_NE(engine, nullptr);
      EXPECT_EQ(engine->dico_file_name_, u"kvolnumx_ja.dic");
      EXPECT_EQ(engine->language, common::KOREAN);
      // Fields younger than the record keep their defaults: a version 1 record leaves the
      // surrounding at 0, both functions at {0, 0} and skip_latin false.
      EXPECT_EQ(engine->white_surrounding, version >= 2 ? 7 : 0);
      EXPECT_EQ(engine->first_candidate_proba,
                (version >= 3 ? ocr::LogisticFunction{0.5, -2.0} : ocr::LogisticFunction{0, 0}));
      EXPECT_EQ(engine->other_candidate_penalty,
                (version >= 3 ? ocr::LogisticFunction{0.25, -0.125} : ocr::LogisticFunction{0, 0}));
      EXPECT_EQ(engine->skip_latin, version >= 4);
    }
  }
}

TEST(CorvaneRecords, TheRecognizerReadsItsSettingsAndItsSubRecognizer) {
  for (const bool with_sub : {false, true}) {
    // The lambda captures with_sub by reference, which is fine because load_both calls it before
    // returning.
    const auto recognizers = load_both<ocr::SingleCharRecognizer>("engine", [&](bool xml) {
      return xml ? recognizer_record<resource_writer::XmlWriter>(with_sub)
                 : recognizer_record<resource_writer::BinaryWriter>(with_sub);
    });
    for (const auto& r : recognizers) {
      const auto* recognizer = dynamic_cast<const ocr::CorvaneSingleCharRecognizer*>(r.get());
      ASSERT_NE(recognizer, nullptr);
      EXPECT_EQ(recognizer->dico_filename, u"kvolnumx_zh.dic");
      EXPECT_EQ(recognizer->languages, (std::vector<common::LanguageTag>{common::SCHINESE, common::JAPANESE}));
      EXPECT_EQ(recognizer->nb_alternates, 6u);
      EXPECT_EQ(recognizer->debug_log_dir, u"debug");
      EXPECT_EQ(recognizer->same_proba_file, u"same.bin");
      EXPECT_EQ(recognizer->sub_recognizer != nullptr, with_sub);
      if (with_sub) {
        // The inner recognizer is known only by its base, and the cast shows that the class named
        // in the nested record was really made.
        const auto* inner = dynamic_cast<const ocr::CorvaneSingleCharRecognizer*>(recognizer->sub_recognizer.get());
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->dico_filename, u"inner.dic");
      }
    }
  }
}

TEST(CorvaneRecords, ASavedResultReadsBack) {
  corvane_test::OutputBuffer out(2);
  // One character at (3, 4), 10 wide and 12 high, with two candidates. Both slots of the buffer
  // are filled, so the result has two blobs for one character.
  out.add_line({corvane_test::Entry{3, 4, 10, 12, {{0x3021, 9000}, {0x3022, 8000}}}});
  const std::vector<uint32_t> buffer = out.build();
  // The size is given in 32-bit words, not in bytes.
  const ocr::OCRResultFromCorvane original(buffer.data(), buffer.size(), common::JAPANESE, {}, {}, CharacterSet(true),
                                           2, false);
  const auto results = load_both<ocr::OCRResult>("result", [&](bool xml) {
    return xml ? result_record<resource_writer::XmlWriter>(original)
               : result_record<resource_writer::BinaryWriter>(original);
  });
  for (const auto& r : results) {
    const auto* result = dynamic_cast<const ocr::OCRResultFromCorvane*>(r.get());
    ASSERT_NE(result, nullptr);
    // These three values come from the record and not from the original, see result_record.
    EXPECT_EQ(result->language, common::TCHINESE);
    EXPECT_EQ(result->text_direction, 1);
    EXPECT_TRUE(result->skip_latin);
    EXPECT_EQ(result->blobs().live_count(), 2);
    const int32_t head = result->get_first_blob(result->get_first_word(result->get_first_line(0)));
    EXPECT_EQ(result->get_blob_value(head), u"\u4E9C");
    // A box is right, bottom, left, top: 3 + 10 = 13 and 4 + 12 = 16.
    EXPECT_EQ(result->get_blob_box(head), (Box{13, 16, 3, 4}));
  }
}

}  // namespace
