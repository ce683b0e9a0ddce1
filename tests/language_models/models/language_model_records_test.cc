// The records of the four language models, read through their adapters
// from both resource forms as an engine file holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/core/exceptions.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/combination/single_char_combination_model.h"
#include "language_models/model/language_model.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"

namespace language_models_test {
namespace {

using ocr::LanguageModel;
using ocr::LanguageModelImpl;
using resource_writer::ReferenceKind;

// An adapter of the named model class whose "originalGraph" body is written
// by body (null: a null pointer).
template <class Writer, class Body>
void write_adapter(Writer& w, const std::string& model, uint32_t model_version, Body body) {
  // The begin and end calls must nest and close in reverse order, since the same sequence of calls
  // has to make sense to both the binary and the XML writer.
  w.begin_root("language_model", 0);
  // The class name picks the concrete adapter behind the base pointer. For "BigramModel" it is
  // "LanguageModelImpl(BigramModel)", the same text that adapter->name() is expected to return.
  w.write_class_names("LanguageModelImpl(" + model + ")", "LanguageModel");
  w.write_reference(ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  w.begin_member("originalGraph");
  // Body has to be a pointer, because it is compared with nullptr here and dereferenced below.
  // Callers therefore pass the address of a lambda, not the lambda itself.
  if (body == nullptr) {
    w.write_null_reference(ReferenceKind::kShared);
  } else {
    w.write_reference(ReferenceKind::kShared, 1);
    // The model's version goes on this inner object alone. The root and the adapter stay at 0, so
    // a test that varies model_version changes nothing else in the record.
    w.begin_object("shared_pointer_value", model_version);
    (*body)(w);
    w.end_object("shared_pointer_value");
  }
  w.end_member("originalGraph");
  w.end_object("pointer_value");
  w.end_root("language_model");
}

// Templated on the writer so that one body fills both forms. The numbers all differ, so a reader
// that swapped two of the fields would fail the comparisons in the test.
template <class Writer>
void bigram_fields(Writer& w) {
  w.write_path("bigram_file_name", "tables/bigrams_zh.bin");
  write_logistic(w, "fit_proba_", -80.0, 0.5);
  w.write_double("max_proba", 0.45);
  w.write_double("min_proba", 0.15);
  w.write_bool("skip_spaces_bigrams", false);
}

// Only the history length varies between cases. The remaining values are fixed and are checked
// again for every stored length.
template <class Writer>
void typographical_fields(Writer& w, int32_t nb_prev) {
  w.write_path("font_metrics_file", "metrics/fonts.bin");
  w.write_int("max_nb_prev_elems", nb_prev);
  w.write_path("debug_log_dir", "debug");
  w.write_bool("print_debug_log", true);
  w.write_path("debug_log_file_name", "typo.log");
  w.write_double("max_proba", 0.4);
  w.write_double("min_proba", 0.01);
  w.write_double("dontTouchThreshold", 0.45);
  write_logistic(w, "fitFunction", 2.0, -1.0);
}

// Serves both models whose record is read as a single language; the enum is written by name, not
// by number.
template <class Writer>
void language_field(Writer& w) {
  w.write_enum("language", "KOREAN");
}

// Turns a failed load into text. Strings and string literals are thrown as plain values and do not
// derive from an exception class, so they need their own handlers. Any other type escapes and
// fails the test. The fixed text for a successful load contains none of the expected messages, so
// a load that wrongly succeeds fails the search and is printed.
std::string failure_text(const std::function<void()>& load) {
  try {
    load();
  } catch (const common::BasicException& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text;
  }
  return "no failure";
}

class LanguageModelRecords : public ::testing::Test {
 protected:
  // Runs before each test, so the same four registrations are repeated. They have to come before a
  // load, which asks for a LanguageModel and must find the adapter class from the name in the
  // file.
  void SetUp() override {
    vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::TypographicalModel>>();
    vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::SpecialCharsModel>>();
    vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::BigramModel>>();
    vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::SingleCharCombinationModel>>();
    dir_ = test_support::test_out_dir("language_models_models_test");
  }

  // The adapter read from both forms of one writer call.
  template <class M, class WriteRoot>
  std::vector<std::shared_ptr<LanguageModelImpl<M>>> load_both(const std::string& stem, WriteRoot write) {
    // The callback is run once per writer type, so it must be a generic lambda and must write the
    // same record both times.
    resource_writer::BinaryWriter binary;
    resource_writer::XmlWriter xml;
    write(binary);
    write(xml);
    binary.save(dir_ / (stem + ".bin"));
    xml.save(dir_ / (stem + ".xml"));
    std::vector<std::shared_ptr<LanguageModelImpl<M>>> out;
    for (const char* ext : {".bin", ".xml"}) {
      // Declared inside the loop, so the XML pass starts from a null pointer and cannot pass off
      // the object read from the binary file as its own.
      std::shared_ptr<LanguageModel> model;
      common::load_from_file(model, "language_model", dir_ / (stem + ext));
      // The cast gives null when another adapter class was built. The check below records which
      // extension went wrong but does not stop, so callers test for null again before
      // dereferencing.
      out.push_back(std::dynamic_pointer_cast<LanguageModelImpl<M>>(model));
      EXPECT_NE(out.back(), nullptr) << ext;
    }
    return out;
  }

  // The failure texts of both forms.
  template <class WriteRoot>
  std::vector<std::string> failures(const std::string& stem, WriteRoot write) {
    resource_writer::BinaryWriter binary;
    resource_writer::XmlWriter xml;
    write(binary);
    write(xml);
    binary.save(dir_ / (stem + ".bin"));
    xml.save(dir_ / (stem + ".xml"));
    std::vector<std::string> out;
    for (const char* ext : {".bin", ".xml"}) {
      // Each load is wrapped separately, so the binary failure does not keep the XML form from
      // being tried. The texts come back in that order.
      out.push_back(failure_text([&] {
        std::shared_ptr<LanguageModel> model;
        common::load_from_file(model, "language_model", dir_ / (stem + ext));
      }));
    }
    return out;
  }

  // Set in SetUp. File names come from the stem alone, so two cases with one stem would overwrite
  // each other's files.
  std::filesystem::path dir_;
};

TEST_F(LanguageModelRecords, BigramModelFromVersionTwo) {
  const auto body = [](auto& w) { bigram_fields(w); };
  for (const auto& adapter : load_both<ocr::BigramModel>("bigram_v2", [&](auto& w) {
         write_adapter(w, "BigramModel", 2, &body);
       })) {
    ASSERT_NE(adapter, nullptr);
    const ocr::BigramModel& m = adapter->model();
    EXPECT_EQ(m.bigram_file_name, "tables/bigrams_zh.bin");
    // The doubles are compared exactly, so the XML form too must carry enough digits to give back
    // the same value.
    EXPECT_EQ(m.fit_proba_, (ocr::LogisticFunction{-80.0, 0.5}));
    EXPECT_EQ(m.max_proba, 0.45);
    EXPECT_EQ(m.min_proba, 0.15);
    EXPECT_FALSE(m.skip_spaces_bigrams);
    EXPECT_EQ(adapter->name(), "LanguageModelImpl(BigramModel)");
  }
  // The old versions carry the same complete body as version 2, so the refusal can only come from
  // the version number.
  for (uint32_t version : {0u, 1u}) {
    for (const std::string& text : failures("bigram_v" + std::to_string(version), [&](auto& w) {
           write_adapter(w, "BigramModel", version, &body);
         })) {
      EXPECT_NE(text.find("error, bigram model version is too old, please recompile your ressource"),
                std::string::npos)
          << text;
    }
  }
}

TEST_F(LanguageModelRecords, TypographicalModelWithItsHistoryBounded) {
  struct Case {
    int32_t stored;
    int32_t kept;
  };
  // The stored length is held between 0 and 2: 1 and 2 stay, 5 comes back as 2 and -3 as 0.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{5, 2}, Case{-3, 0}}) {
    const auto body = [&](auto& w) { typographical_fields(w, c.stored); };
    for (const auto& adapter : load_both<ocr::TypographicalModel>("typo_" + std::to_string(c.stored), [&](auto& w) {
           write_adapter(w, "TypographicalModel", 0, &body);
         })) {
      ASSERT_NE(adapter, nullptr);
      const ocr::TypographicalModel& m = adapter->model();
      EXPECT_EQ(m.max_nb_prev_elems, c.kept) << c.stored;
      EXPECT_EQ(m.font_metrics_file, "metrics/fonts.bin");
      EXPECT_EQ(m.debug_log_dir, "debug");
      EXPECT_TRUE(m.print_debug_log);
      EXPECT_EQ(m.debug_log_file_name, "typo.log");
      EXPECT_EQ(m.max_proba, 0.4);
      EXPECT_EQ(m.min_proba, 0.01);
      EXPECT_EQ(m.dontTouchThreshold, 0.45);
      EXPECT_EQ(m.fitFunction, (ocr::LogisticFunction{2.0, -1.0}));
    }
  }
}

TEST_F(LanguageModelRecords, SpecialCharsAndCombinationModelsReadTheirLanguage) {
  const auto body = [](auto& w) { language_field(w); };
  for (const auto& adapter : load_both<ocr::SpecialCharsModel>("special", [&](auto& w) {
         write_adapter(w, "SpecialCharsModel", 0, &body);
       })) {
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->model().language, common::KOREAN);
  }
  // The combination record is written with version 3, while the special characters one uses 0; the
  // body is the same for both.
  for (const auto& adapter : load_both<ocr::SingleCharCombinationModel>("combination", [&](auto& w) {
         write_adapter(w, "SingleCharCombinationModel", 3, &body);
       })) {
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->model().language, common::KOREAN);
  }
  // A name outside the enum must fail the load, and the message must quote the name so that the
  // bad record can be found.
  const auto not_a_language = [](auto& w) { w.write_enum("language", "KLINGON"); };
  for (const std::string& text : failures("special_bad", [&](auto& w) {
         write_adapter(w, "SpecialCharsModel", 0, &not_a_language);
       })) {
    EXPECT_NE(text.find("KLINGON"), std::string::npos) << text;
  }
}

TEST_F(LanguageModelRecords, AnAdapterWithoutAModelIsRefused) {
  using Body = void (*)(resource_writer::BinaryWriter&);
  resource_writer::BinaryWriter binary;
  // The cast gives the template a pointer type to deduce; a bare nullptr could not be dereferenced
  // in the branch that calls the body. The adapter itself is present here, and just its model is
  // null.
  write_adapter(binary, "SpecialCharsModel", 0, static_cast<Body>(nullptr));
  binary.save(dir_ / "empty.bin");
  const std::string text = failure_text([&] {
    std::shared_ptr<LanguageModel> model;
    common::load_from_file(model, "language_model", dir_ / "empty.bin");
  });
  EXPECT_NE(text.find("no language model was read"), std::string::npos) << text;
}

}  // namespace
}  // namespace language_models_test
