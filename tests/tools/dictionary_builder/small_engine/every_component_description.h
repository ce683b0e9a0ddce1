// An engine description that names every component an engine file can
// hold, each where the decision engine's members or a recognizer's
// sub-members take it, written in either form through the resource writers:
//
//   DecisionEngine (17)
//     recognizer            FittedSingleCharRecognizer2
//                             SingleCharRecognizerWithClustering (2)
//                               extractor FeatureExtractorWithPCA (1) over the block Gabor extractor
//                               SimilarCharactersFeatureBasedSingleCharRecognizer (2), block Gabor
//                                 FeatureBasedSingleCharRecognizer (6), block Gabor
//     latin_recognizer      OCREngineFromKOV (7)
//     latin_recognizer_with_decision  RenormalizedOCREngineFromKOV
//                             subSingleCharRecongizer CorvaneSingleCharRecognizer
//     other_engine          OCREngineFromCorvane (4)
//     recovery_engine       FeatureBasedSingleCharRecognizer (6), block Gabor
//     segmentor             FittedSegmentor over NearestNeighborSegmentor (2)
//     language_models_step1 special characters, typographical
//     language_models       bigrams, single-character combination
//
// The computation cache is no member of any engine record: it is read as a
// fixed class inside the feature dictionaries, which every feature-based
// recognizer here loads.
#ifndef TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_EVERY_COMPONENT_DESCRIPTION_H_
#define TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_EVERY_COMPONENT_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "foundation/text/utf8.h"
#include "language_models/bigram_model/bigram_model.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/engine_record_writing.h"
#include "tools/resource_writer/resource_writer.h"

namespace every_component {

using resource_writer::ReferenceKind;
using resource_writer::write_absent;
using resource_writer::write_logistic;

// The engine's recognizer, segmentor and language resources as the builder
// describes them (its recognizer chain written by the builder's own writer),
// and the outside engine's dictionary.
struct Description {
  dictionary_builder::EngineDescription engine;
  std::string corvane_dictionary;  // the outside engine's, Japanese
};


// The builder's recognizer chain: the fitted wrapper around the recognizer
// with clustering, around the similar-characters recognizer, around the
// feature-based one.
template <class W>
void write_recognizer(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("recognizer");
  dictionary_builder::write_recognizer_in(w, d.engine, "SingleCharRecognizer", next_id);
  w.end_member("recognizer");
}

// The general engine adapter's own record at its newest version.
template <class W>
void write_kov_recognizer(W& w, uint32_t& next_id) {
  w.begin_member("latin_recognizer");
  w.write_class_names("OCREngineFromKOV", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 7);
  dictionary_builder::write_kov_fields(w, true);
  w.end_object("pointer_value");
  w.end_member("latin_recognizer");
}

template <class W>
void write_corvane_recognizer(W& w, const char* member, const Description& d, uint32_t& next_id) {
  w.begin_member(member);
  w.write_class_names("CorvaneSingleCharRecognizer", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 0);
  w.write_wstring("dico_filename", common::decode_utf8(d.corvane_dictionary));
  w.begin_vector("languages", 1);
  w.write_enum("item", "JAPANESE");
  w.end_vector("languages");
  w.write_unsigned("nb_alternates", 5);
  w.write_wstring("debug_log_dir", u"");
  w.write_wstring("same_proba_file", u"");
  write_absent(w, "sub_recognizer");
  w.end_object("shared_pointer_value");
  w.end_member(member);
}

// The renormalising adapter, the Latin engine of the final pass, with the
// builder's Latin settings.
template <class W>
void write_renormalized_kov(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("latin_recognizer_with_decision");
  w.write_class_names("RenormalizedOCREngineFromKOV", "OCREngine");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_object("OCREngineFromKOV", 7);
  dictionary_builder::write_kov_fields(w, true);
  w.end_object("OCREngineFromKOV");
  write_corvane_recognizer(w, "subSingleCharRecongizer", d, next_id);
  w.write_bool("skip_sub_recognizer_init", false);
  w.write_double("max_renormalized_proba", 0.0);
  write_logistic(w, "has_solution", 0.05, -4.0);
  write_logistic(w, "is_best_solution", 1.0, -0.05);
  w.end_object("pointer_value");
  w.end_member("latin_recognizer_with_decision");
}

template <class W>
void write_corvane_engine(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("other_engine");
  w.write_class_names("OCREngineFromCorvane", "OCREngine");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 4);
  w.write_wstring("dico_file_name_", common::decode_utf8(d.corvane_dictionary));
  w.write_enum("language", "JAPANESE");
  w.write_int("white_surrounding", 0);
  write_logistic(w, "first_candidate_proba", 0.002, -6.0);
  write_logistic(w, "other_candidate_penalty", 0.98, -0.01);
  w.write_bool("skip_latin", true);
  w.end_object("pointer_value");
  w.end_member("other_engine");
}

// The fitted segmentor with flat fits (every cut equally likely) around the
// nearest-neighbour segmentor.
template <class W>
void write_segmentor(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("segmentor");
  w.write_class_names("FittedSegmentor", "TextSegmentor");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  dictionary_builder::write_nearest_neighbor_segmentor(w, "sub_segmentor", ReferenceKind::kShared,
                                                       d.engine.resources.power_table_file,
                                                       d.engine.despeckle_max_pixels, next_id);
  write_logistic(w, "word_fit_function_", 0.0, 0.0);
  write_logistic(w, "blob_fit_function_", 0.0, 0.0);
  w.end_object("pointer_value");
  w.end_member("segmentor");
}

template <class W>
void write_models(W& w, const Description& d, uint32_t& next_id) {
  using dictionary_builder::write_model;
  const std::vector<std::string> languages = dictionary_builder::language_names(d.engine.scripts);
  const std::string language = languages.empty() ? "ENGLISH" : languages.front();
  const dictionary_builder::EngineResources& r = d.engine.resources;
  w.begin_polymorphic_vector("language_models_step1", 2);
  write_model(w, "SpecialCharsModel", 0, next_id, [&] { w.write_enum("language", language); });
  write_model(w, "TypographicalModel", 0, next_id, [&] {
    w.write_path("font_metrics_file", r.font_metrics_file);
    w.write_int("max_nb_prev_elems", 2);
    w.write_path("debug_log_dir", "");
    w.write_bool("print_debug_log", false);
    w.write_path("debug_log_file_name", "typographical_model.log");
    w.write_double("max_proba", 0.5);
    w.write_double("min_proba", 0.00001);
    w.write_double("dontTouchThreshold", 0.5);
    write_logistic(w, "fitFunction", 10.0, 0.0);
  });
  w.end_polymorphic_vector("language_models_step1");
  w.begin_polymorphic_vector("language_models_step2", 0);
  w.end_polymorphic_vector("language_models_step2");
  w.begin_polymorphic_vector("language_models", 2);
  const ocr::BigramModel bigrams;
  write_model(w, "BigramModel", 2, next_id, [&] {
    w.write_path("bigram_file_name", r.bigram_file);
    write_logistic(w, "fit_proba_", bigrams.fit_proba_.a, bigrams.fit_proba_.b);
    w.write_double("max_proba", bigrams.max_proba);
    w.write_double("min_proba", bigrams.min_proba);
    w.write_bool("skip_spaces_bigrams", bigrams.skip_spaces_bigrams);
  });
  write_model(w, "SingleCharCombinationModel", 0, next_id, [&] { w.write_enum("language", language); });
  w.end_polymorphic_vector("language_models");
}

template <class W>
std::string engine_file(const Description& d) {
  W w;
  w.begin_root("ocr_engine");
  uint32_t next_id = 0;
  w.write_class_names(ocr::DecisionEngine::kClassName, "OCREngine");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 17);
  w.write_string("name", ocr::DecisionEngineSettings{}.name);
  write_recognizer(w, d, next_id);
  write_kov_recognizer(w, next_id);
  write_renormalized_kov(w, d, next_id);
  write_corvane_engine(w, d, next_id);
  w.begin_member("recovery_engine");
  dictionary_builder::write_feature_based(w, d.engine, "SingleCharRecognizer", ReferenceKind::kPointer, next_id);
  w.end_member("recovery_engine");
  write_segmentor(w, d, next_id);
  write_models(w, d, next_id);
  dictionary_builder::write_decision_settings(w, d.engine.resources.font_metrics_file, true,
                                              d.engine.resources.korean_words_file, d.engine.deskew_image);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
  return w.bytes();
}

inline std::string engine_file_xml(const Description& d) { return engine_file<resource_writer::XmlWriter>(d); }
inline std::string engine_file_binary(const Description& d) { return engine_file<resource_writer::BinaryWriter>(d); }

}  // namespace every_component

#endif  // TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_EVERY_COMPONENT_DESCRIPTION_H_
