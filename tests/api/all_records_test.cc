// Records of the registered pairs that the component tests leave out, read
// through the full registry table in both forms at their lowest and highest
// versions and under every base they are registered for: the two adapters
// over the general OCR engine, the similar-characters recognizer, the
// computation cache in XML; and a pair whose base names another interface
// than the member it stands in, refused in both forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapters/kov/kov_engine.h"
#include "adapters/kov/kov_renormalized_engine.h"
#include "api/engine_loading.h"
#include "features/gabor_block_extractor.h"
#include "foundation/core/exceptions.h"
#include "recognizers/dictionary/computation_cache.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "segmentation/records/segmentor_records.h"
#include "serialization/resource_loading.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace all_records_test {
namespace {

using common::ResourceForm;
using resource_writer::BinaryWriter;
using resource_writer::ReferenceKind;
using resource_writer::XmlWriter;

constexpr ResourceForm kForms[] = {ResourceForm::kBinary, ResourceForm::kXml};

const char* form_name(ResourceForm form) { return form == ResourceForm::kXml ? "xml" : "binary"; }

// A file whose root is the pair's object, its body written by body(w).
template <class W, class Body>
std::string root_file(const std::string& implementation, const std::string& base, uint32_t version, Body body) {
  // The order of calls is the layout of the file: class pair, reference, then the object with its
  // version. Each begin needs an end of the same name. The version is only stamped on the object
  // here; the body itself has to write the fields that belong to that version.
  W w;
  w.begin_root("engine");
  w.write_class_names(implementation, base);
  w.write_reference(ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", version);
  body(w);
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

template <class Body>
std::string root_file(ResourceForm form, const std::string& implementation, const std::string& base, uint32_t version,
                      Body body) {
  // Both branches are compiled whatever the form is, so the body must accept either writer; the
  // callers pass lambdas taking auto&.
  return form == ResourceForm::kXml ? root_file<XmlWriter>(implementation, base, version, body)
                                    : root_file<BinaryWriter>(implementation, base, version, body);
}

// Reads the root as Base and hands it out as Impl; a binary file must be
// read to its end.
template <class Impl, class Base>
std::unique_ptr<Base> read_as(const std::string& bytes, ResourceForm form, const Impl*& object) {
  // Runs before every reading so that a test does not depend on another one having filled the
  // registry. Repeated calls therefore have to be harmless.
  ocr::api::register_resource_classes();
  common::FileReadBuffer buffer(bytes.data(), bytes.size());
  std::unique_ptr<Base> root = common::read_resource_root<Base>(buffer, form, "engine");
  // Bytes left over would mean that the reader took fewer fields than the body wrote for this
  // version.
  if (form == ResourceForm::kBinary) {
    EXPECT_TRUE(buffer.at_end());
  }
  // The object is borrowed from the returned root and is valid only while the caller keeps that
  // root. It is null when the file produced another class than Impl, which the callers check
  // first.
  object = dynamic_cast<const Impl*>(root.get());
  return root;
}

// The text a reading fails with, empty when it does not fail.
template <class Base>
std::string failure_of(const std::string& bytes, ResourceForm form) {
  ocr::api::register_resource_classes();
  common::FileReadBuffer buffer(bytes.data(), bytes.size());
  // Reading may fail with any of three kinds of exception, and each is reduced to its text. Any
  // other kind leaves this function and fails the test. Since success gives an empty text, a
  // search for a message in it fails too, so a file accepted by mistake is noticed.
  try {
    common::read_resource_root<Base>(buffer, form, "engine");
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text;
  } catch (const common::BasicException& e) {
    return e.message();
  }
  return "";
}

// ---- The general OCR engine adapter ----

struct KovSettings {
  // The initial values here stand for those the engine's constructor sets. They are what a record
  // of an old version must leave in the fields it does not hold.
  std::u16string debug_log_dir = u"classification_from_kov";
  bool print_debug_log = false;
  int32_t current_char_index = 0;
  bool concatenate_multiple_chars = false;
  bool load_english_decision = false;
  std::u16string same_proba_file;
  bool load_asian_engine = false;
  std::u16string asian_engine;
  bool load_mervo_engine = false;
  std::u16string mervo_engine;
  int32_t mervoWorkdepth = 0;

  // The defaulted comparison covers every member, so a field added to this struct is compared
  // without further changes.
  bool operator==(const KovSettings&) const = default;
};

KovSettings settings_of(const ocr::OCREngineFromKOV& e) {
  // The values are matched by position and must follow the declaration order of KovSettings.
  // Neighbours of the same type, such as concatenate_multiple_chars and load_english_decision,
  // would still compile if they were swapped.
  return {e.debug_log_dir,         e.print_debug_log,   e.current_char_index, e.concatenate_multiple_chars,
          e.load_english_decision, e.same_proba_file,   e.load_asian_engine,  e.asian_engine,
          e.load_mervo_engine,     e.mervo_engine,      e.mervoWorkdepth};
}

// What a record of the version leaves of the stored settings: every field
// it holds, the constructor's values for the others.
KovSettings expected_kov(uint32_t version) {
  // Every value set here differs from its default, so a field that was not read shows up as a
  // mismatch. Version 4, for example, sets the two flags gated at 2 and 3 but leaves
  // same_proba_file empty and both extra engines off.
  KovSettings s;
  s.debug_log_dir = u"kov_dbg";
  s.print_debug_log = true;
  s.current_char_index = 11;
  if (version >= 2) s.concatenate_multiple_chars = true;
  if (version >= 3) s.load_english_decision = true;
  if (version >= 5) s.same_proba_file = u"same.bin";
  if (version >= 6) {
    s.load_asian_engine = true;
    s.asian_engine = u"asian.mod";
  }
  if (version >= 7) {
    s.load_mervo_engine = true;
    s.mervo_engine = u"second.mod";
    s.mervoWorkdepth = 3;
  }
  return s;
}

// The body of an adapter record of the version; the dropped flag of the
// oldest versions is written true, so reading it into a field would show.
template <class W>
void write_kov_body(W& w, uint32_t version) {
  // Written first, and only below version 4. Version 3 thus writes six fields, version 4 five and
  // version 7 eleven.
  if (version < 4) w.write_bool("copy_OCR_result", true);
  w.write_path("debug_log_dir", "kov_dbg");
  w.write_bool("print_debug_log", true);
  w.write_int("current_char_index", 11);
  // These gates must stay in step with those in expected_kov: a field written here but not
  // expected there, or the reverse, fails the comparison for that version.
  if (version >= 2) w.write_bool("concatenate_multiple_chars", true);
  if (version >= 3) w.write_bool("load_english_decision", true);
  if (version >= 5) w.write_path("same_proba_file", "same.bin");
  if (version >= 6) {
    w.write_bool("load_asian_engine", true);
    w.write_path("asian_engine", "asian.mod");
  }
  if (version >= 7) {
    w.write_bool("load_mervo_engine", true);
    w.write_path("mervo_engine", "second.mod");
    w.write_int("mervoWorkdepth", 3);
  }
}

TEST(AllRecords, TheWorkDepthStartsAtZero) {
  // Records below version 7 do not hold the depth, so the comparisons with expected_kov rely on
  // the constructor setting it to 0.
  EXPECT_EQ(ocr::OCREngineFromKOV().mervoWorkdepth, 0);
  EXPECT_EQ(ocr::RenormalizedOCREngineFromKOV().mervoWorkdepth, 0);
}

template <class Base>
void check_kov_engine(const char* base) {
  for (const ResourceForm form : kForms) {
    // 0 and 1 hold only the ungated fields and the dropped flag, 3 is the last version with that
    // flag and 4 the first without it, and 6 and 7 lie on either side of the newest gate.
    for (const uint32_t version : {0u, 1u, 3u, 4u, 6u, 7u}) {
      SCOPED_TRACE(std::string(base) + " " + form_name(form) + " version " + std::to_string(version));
      const ocr::OCREngineFromKOV* engine = nullptr;
      // The root has to stay in a named variable: engine points into the object it owns.
      const auto root = read_as<ocr::OCREngineFromKOV, Base>(
          root_file(form, ocr::OCREngineFromKOV::kClassName, base, version,
                    [&](auto& w) { write_kov_body(w, version); }),
          form, engine);
      ASSERT_NE(engine, nullptr);
      EXPECT_TRUE(settings_of(*engine) == expected_kov(version));
    }
  }
}

TEST(AllRecords, KovEngineAtEveryGateUnderBothBases) {
  // The template argument and the string must name the same interface, because one selects the
  // type that is read and the other is written into the file as the base.
  check_kov_engine<ocr::SingleCharRecognizer>("SingleCharRecognizer");
  check_kov_engine<ocr::OCREngine>("OCREngine");
}

template <class Base>
void check_renormalized_engine(const char* base) {
  for (const ResourceForm form : kForms) {
    // Version 2 is covered here, between the ungated records and the complete one; the direct
    // adapter test leaves it out.
    for (const uint32_t inner : {0u, 2u, 7u}) {
      SCOPED_TRACE(std::string(base) + " " + form_name(form) + " inner version " + std::to_string(inner));
      // The outer version is not looked at: 0 and 9 read alike.
      for (const uint32_t outer : {0u, 9u}) {
        const ocr::RenormalizedOCREngineFromKOV* engine = nullptr;
        const auto root = read_as<ocr::RenormalizedOCREngineFromKOV, Base>(
            root_file(form, ocr::RenormalizedOCREngineFromKOV::kClassName, base, outer,
                      [&](auto& w) {
                        // The settings of the inherited engine are an object of their own inside
                        // the record, with a version independent of the outer one. The field gates
                        // follow this inner version.
                        w.begin_object("OCREngineFromKOV", inner);
                        write_kov_body(w, inner);
                        w.end_object("OCREngineFromKOV");
                        // The sub-recognizer is an adapter itself, at the newest version.
                        w.begin_member("subSingleCharRecongizer");
                        w.write_class_names(ocr::OCREngineFromKOV::kClassName, "SingleCharRecognizer");
                        w.write_reference(ReferenceKind::kShared, 1);
                        // The sub-recognizer keeps version 7 while the inner version changes. With
                        // inner version 0 the outer engine must show only the oldest fields and
                        // the sub-recognizer all of them, so a version carried over from one
                        // object to the other would be seen.
                        w.begin_object("shared_pointer_value", 7);
                        write_kov_body(w, 7);
                        w.end_object("shared_pointer_value");
                        w.end_member("subSingleCharRecongizer");
                        w.write_bool("skip_sub_recognizer_init", true);
                        // This value and the logistic coefficients below are sums of powers of
                        // two, so a double holds them exactly and the checks can use plain
                        // equality.
                        w.write_double("max_renormalized_proba", 0.875);
                        // The two functions get four different numbers, so swapping the functions
                        // or the two coefficients of one would fail the comparison.
                        write_logistic(w, "has_solution", -2.5, 0.5);
                        write_logistic(w, "is_best_solution", 1.25, -0.75);
                      }),
            form, engine);
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(settings_of(*engine) == expected_kov(inner));
        // The member is held through its recognizer interface, so the cast also checks that the
        // class named in the file was the one created.
        const auto* sub = dynamic_cast<const ocr::OCREngineFromKOV*>(engine->subSingleCharRecongizer.get());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(settings_of(*sub) == expected_kov(7));
        EXPECT_TRUE(engine->skip_sub_recognizer_init);
        EXPECT_EQ(engine->max_renormalized_proba, 0.875);
        EXPECT_EQ(engine->has_solution, (ocr::LogisticFunction{-2.5, 0.5}));
        EXPECT_EQ(engine->is_best_solution, (ocr::LogisticFunction{1.25, -0.75}));
      }
    }
  }
}

TEST(AllRecords, RenormalizedKovEngineReadsItsEngineRecordAtItsOwnVersion) {
  check_renormalized_engine<ocr::SingleCharRecognizer>("SingleCharRecognizer");
  check_renormalized_engine<ocr::OCREngine>("OCREngine");
}

// ---- The similar-characters recognizer ----

template <class Base>
void check_similar_characters(const char* base) {
  using Recognizer = ocr::SimilarCharactersFeatureBasedSingleCharRecognizer;
  for (const ResourceForm form : kForms) {
    // The character set is the only gated field here: versions 0 and 1 must read alike, and
    // version 2 adds it at the end of the record.
    for (const uint32_t version : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(base) + " " + form_name(form) + " version " + std::to_string(version));
      const Recognizer* recognizer = nullptr;
      const auto root = read_as<Recognizer, Base>(
          root_file(form, Recognizer::kClassName, base, version,
                    [&](auto& w) {
                      w.write_path("feature_dico", "tree.bin");
                      // The count is given ahead of the items and must equal the number written
                      // before end_vector.
                      w.begin_vector("languages", 2);
                      w.write_enum("item", "KOREAN");
                      w.write_enum("item", "JAPANESE");
                      w.end_vector("languages");
                      w.write_int("nb_alternates", 7);
                      w.write_bool("print_debug_log", false);
                      w.write_int("current_char_index", 4);
                      w.write_path("debug_log_dir", "dbg");
                      w.write_path("same_proba_file", "same.bin");
                      w.begin_member("extractor");
                      // The extractor is created from its own class pair, nested inside the
                      // recognizer's record. The check on get_class_name below confirms that this
                      // pair was followed.
                      w.write_class_names("GaborFeatureExtractorInlinedByBlock", "FeatureExtractor");
                      w.write_reference(ReferenceKind::kShared, 1);
                      // The numbers come from a default-constructed settings object, so the record
                      // stays a usable extractor configuration if those defaults change.
                      const ocr::GaborBlockSettings g;
                      w.begin_object("shared_pointer_value", 0);
                      w.write_int("stepSize", g.stepSize);
                      w.write_int("maxWavelength", g.maxWavelength);
                      w.write_int("minWavelength", g.minWavelength);
                      w.write_int("nbAngles", g.nbAngles);
                      w.write_double("radius", g.radius);
                      w.write_bool("print_normalized_image", false);
                      w.write_bool("permute_features", g.permute_features);
                      w.write_bool("initialize_filters", g.initialize_filters);
                      w.write_double("nb_sigmas", g.nb_sigmas);
                      w.end_object("shared_pointer_value");
                      w.end_member("extractor");
                      w.write_path("confusing_table_file", "confusions.bin");
                      // Leaves the member empty; the reader must turn this into a null
                      // sub-recognizer, as checked below.
                      write_absent(w, "sub_single_char_recognizer");
                      if (version >= 2) {
                        w.begin_object("charset", 0);
                        w.write_wstring("values", u"ab");
                        w.write_bool("is_full", false);
                        w.end_object("charset");
                      }
                    }),
          form, recognizer);
      ASSERT_NE(recognizer, nullptr);
      EXPECT_EQ(recognizer->current_char_index(), 4);
      ASSERT_EQ(recognizer->get_nb_languages(), 2);
      // Compares the two codes only with each other, which is enough to show that the second item
      // did not repeat the first.
      EXPECT_NE(recognizer->language_code(0), recognizer->language_code(1));
      ASSERT_NE(recognizer->extractor(), nullptr);
      EXPECT_EQ(recognizer->extractor()->get_class_name(), "GaborFeatureExtractorInlinedByBlock");
      EXPECT_EQ(recognizer->sub_recognizer(), nullptr);
      // Without a stored set every character is allowed. Version 2 stores "ab" with is_full false,
      // so 'a' passes and 'c' does not.
      EXPECT_EQ(recognizer->charset().all_characters(), version < 2);
      if (version >= 2) {
        EXPECT_TRUE(recognizer->charset().test({'a', 0}));
        EXPECT_FALSE(recognizer->charset().test({'c', 0}));
      }
    }
  }
}

TEST(AllRecords, SimilarCharactersRecognizerUnderEveryBase) {
  // The same class is registered under three interfaces and each pair has its own entry, so one
  // working base says nothing about the other two.
  check_similar_characters<ocr::OCREngine>("OCREngine");
  check_similar_characters<ocr::SingleCharRecognizer>("SingleCharRecognizer");
  check_similar_characters<ocr::SingleCharRecognizerFromFeatureVec>("SingleCharRecognizerFromFeatureVec");
}

// ---- The computation cache ----

TEST(AllRecords, ComputationCacheInBothForms) {
  // One cache in memory is the source for both forms, and the fields read back are compared with
  // it and not with constants repeated here.
  const auto stored = tiny::cache();
  for (const ResourceForm form : kForms) {
    SCOPED_TRACE(form_name(form));
    const ocr::ComputationChache* cache = nullptr;
    const auto root = read_as<ocr::ComputationChache, ocr::DoubleVectorCompressor>(
        root_file(form, "ComputationCache", "DoubleVectorCompressor", 3,
                  [&](auto& w) { dictionary_writer::write_cache(w, *stored); }),
        form, cache);
    // Has to stop the test when null, since the checks below dereference the pointer.
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->first_dim, stored->first_dim);
    EXPECT_EQ(cache->end_dim, stored->end_dim);
    EXPECT_EQ(cache->nb_bits_per_dim, stored->nb_bits_per_dim);
    EXPECT_EQ(cache->nb_dim_per_group, stored->nb_dim_per_group);
    EXPECT_EQ(cache->max_average, stored->max_average);
    EXPECT_EQ(cache->min_average, stored->min_average);
    EXPECT_EQ(cache->sqrt_inv_cov_bit_depth_, stored->sqrt_inv_cov_bit_depth_);
    EXPECT_EQ(cache->data, stored->data);
  }
}

// ---- Pairs naming another interface ----

// A fitted segmentor whose sub-segmentor member names the given pair.
template <class W>
std::string fitted_around(const std::string& implementation, const std::string& base) {
  return root_file<W>("FittedSegmentor", "TextSegmentor", 0, [&](W& w) {
    // The sub-segmentor stands first in the record, so its pair is met before the two fit
    // functions.
    w.begin_member("sub_segmentor");
    w.write_class_names(implementation, base);
    w.write_reference(ReferenceKind::kShared, 1);
    // The body is empty because the cases using this helper expect a refusal on the pair itself,
    // which needs no fields.
    w.begin_object("shared_pointer_value", 0);
    w.end_object("shared_pointer_value");
    w.end_member("sub_segmentor");
    write_logistic(w, "word_fit_function_", 0, 0);
    write_logistic(w, "blob_fit_function_", 0, 0);
  });
}

TEST(AllRecords, APairWhoseBaseNamesAnotherInterfaceIsRefused) {
  // Both endings are matched letter for letter, spelling and leading space included. The message
  // puts the pair in front of them, joined by an underscore, as in "DecisionEngine_OCREngine".
  const std::string wrong_kind = " , does not give the kind of object expected here";
  const std::string not_registered = " , has not been registred";
  struct Case {
    const char* what;
    std::string implementation;
    std::string base;
    std::string message;
  };
  // The first two cases are pairs that the registry knows but that yield the wrong kind of object;
  // the last is a pair it does not know at all. The two situations must stay distinguishable by
  // their messages.
  const Case cases[] = {
      // Registered, but as an engine: no engine may stand in a segmentor member.
      {"an engine pair in a segmentor member", "DecisionEngine", "OCREngine", "DecisionEngine_OCREngine" + wrong_kind},
      {"a recognizer pair in a segmentor member", "FeatureBasedSingleCharRecognizer", "SingleCharRecognizer",
       "FeatureBasedSingleCharRecognizer_SingleCharRecognizer" + wrong_kind},
      // The segmentor under an interface it is not registered for.
      {"a segmentor under the engine interface", "NearestNeighborSegmentor", "OCREngine",
       "NearestNeighborSegmentor_OCREngine" + not_registered},
  };
  for (const Case& c : cases) {
    for (const ResourceForm form : kForms) {
      SCOPED_TRACE(std::string(c.what) + " " + form_name(form));
      const std::string bytes = form == ResourceForm::kXml ? fitted_around<XmlWriter>(c.implementation, c.base)
                                                           : fitted_around<BinaryWriter>(c.implementation, c.base);
      // The outer pair is a valid segmentor read as a segmentor, so the failure has to come from
      // the member inside it.
      const std::string text = failure_of<ocr_asian::TextSegmentor>(bytes, form);
      // Searches for the message instead of comparing the whole text, so anything the reader puts
      // around it does not matter. The full text is printed when the search fails.
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
  }
  // At the root: a file naming a segmentor where an engine is read.
  for (const ResourceForm form : kForms) {
    SCOPED_TRACE(form_name(form));
    // The pair is valid in itself but is read as an engine below, so the refusal depends on what
    // the caller asked for. The body can stay empty because no field should be reached.
    const std::string bytes = root_file(form, "NearestNeighborSegmentor", "TextSegmentor", 2, [](auto&) {});
    const std::string text = failure_of<ocr::OCREngine>(bytes, form);
    EXPECT_NE(text.find("NearestNeighborSegmentor_TextSegmentor" + wrong_kind), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace all_records_test
