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
#include "features/gabor_block_extractor.h"
#include "foundation/text/utf8.h"
#include "language_models/bigram_model/bigram_model.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "tools/dictionary_builder/engine_record_writing.h"
#include "tools/resource_writer/resource_writer.h"

namespace every_component {

using resource_writer::ReferenceKind;
using dictionary_builder::write_logistic;

// The files the description names (found through the search directories)
// and the settings that come from the small engine.
struct Description {
  std::string dictionary;          // the feature dictionary
  std::string same_proba_file;     // empty: none
  std::string clustered_dictionary;
  std::string confusion_table;
  std::string corvane_dictionary;  // the outside engine's, Japanese
  std::string power_table_file;
  std::string font_metrics_file;
  std::string bigram_file;
  std::string korean_words_file;   // empty: none
  std::vector<std::string> languages;  // of the feature-based recognizers
  double has_a_solution_a = 0.0, has_a_solution_b = 0.0;
  double is_best_solution_a = 0.0, is_best_solution_b = 0.0;
};


template <class W>
void write_absent(W& w, const char* member) {
  w.begin_member(member);
  w.write_class_names("", "");
  w.end_member(member);
}

template <class W>
void write_languages(W& w, const std::vector<std::string>& languages) {
  w.begin_vector("languages", static_cast<uint32_t>(languages.size()));
  for (const std::string& l : languages) w.write_enum("item", l);
  w.end_vector("languages");
}

template <class W>
void write_all_characters(W& w, const char* name) {
  w.begin_object(name, 0);
  w.write_wstring("values", u"");
  w.write_bool("is_full", true);
  w.end_object(name);
}

// The block Gabor extractor in the settings the dictionary was built with.
template <class W>
void write_gabor_member(W& w, const char* member, uint32_t& next_id) {
  const ocr::GaborBlockSettings s;
  w.begin_member(member);
  w.write_class_names(ocr::GaborFeatureExtractorInlinedByBlock::kClassName, "FeatureExtractor");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 3);
  w.write_int("stepSize", s.stepSize);
  w.write_int("maxWavelength", s.maxWavelength);
  w.write_int("minWavelength", s.minWavelength);
  w.write_int("nbAngles", s.nbAngles);
  w.write_double("radius", s.radius);
  w.write_bool("print_normalized_image", false);
  w.write_bool("permute_features", s.permute_features);
  w.write_bool("initialize_filters", s.initialize_filters);
  w.write_double("nb_sigmas", s.nb_sigmas);
  w.end_object("shared_pointer_value");
  w.end_member(member);
}

template <class W>
void write_feature_based(W& w, const char* member, const char* base, ReferenceKind kind, const Description& d,
                         uint32_t& next_id) {
  const char* body = kind == ReferenceKind::kShared ? "shared_pointer_value" : "pointer_value";
  w.begin_member(member);
  w.write_class_names("FeatureBasedSingleCharRecognizer", base);
  w.write_reference(kind, next_id++);
  w.begin_object(body, 6);
  w.begin_vector("feature_dico", 1);
  w.write_path("path", d.dictionary);
  w.end_vector("feature_dico");
  write_languages(w, d.languages);
  w.write_int("nb_alternates", 10);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_double("max_exp_factor", 0.0);
  w.write_path("same_proba_file", d.same_proba_file);
  write_gabor_member(w, "extractor", next_id);
  w.write_bool("accurate_mode", false);
  write_absent(w, "sub_recognizer");
  w.write_int("nb_alternates_for_fast_pass", 20);
  write_all_characters(w, "charset");
  w.end_object(body);
  w.end_member(member);
}

// The look-alike settler over the feature-based recognizer.
template <class W>
void write_similar_characters(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("sub_single_char_recognizer");
  w.write_class_names("SimilarCharactersFeatureBasedSingleCharRecognizer", "SingleCharRecognizerFromFeatureVec");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 2);
  w.write_path("feature_dico", d.dictionary);
  write_languages(w, d.languages);
  w.write_int("nb_alternates", 10);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_path("same_proba_file", d.same_proba_file);
  write_gabor_member(w, "extractor", next_id);
  w.write_path("confusing_table_file", d.confusion_table);
  write_feature_based(w, "sub_single_char_recognizer", "SingleCharRecognizerFromFeatureVec", ReferenceKind::kShared,
                      d, next_id);
  write_all_characters(w, "charset");
  w.end_object("shared_pointer_value");
  w.end_member("sub_single_char_recognizer");
}

// The clustered first pass: its PCA extractor (a fixed class) wraps the
// block Gabor extractor; every character of its clusters goes on.
template <class W>
void write_clustering(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("sub_recognizer");
  w.write_class_names("SingleCharRecognizerWithClustering", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 2);
  w.write_path("feature_dico", d.clustered_dictionary);
  write_languages(w, d.languages);
  w.write_int("nb_alternates", 10);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.begin_member("extractor");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 1);
  write_gabor_member(w, "sub_extractor", next_id);
  w.write_bool("serialize_matrix_container", false);
  w.end_object("shared_pointer_value");
  w.end_member("extractor");
  w.write_bool("accurate_mode", false);
  write_similar_characters(w, d, next_id);
  w.write_int("number_candidates_first_pass", -1);
  w.write_bool("accurate_first_pass", false);
  w.write_int("max_fast_distance", 1000000);
  w.write_int("max_nb_searched_clusters", -1);
  w.write_bool("one_char_per_cluster", false);
  write_all_characters(w, "character_set");
  w.end_object("shared_pointer_value");
  w.end_member("sub_recognizer");
}

template <class W>
void write_recognizer(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("recognizer");
  w.write_class_names("FittedSingleCharRecognizer2", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  write_clustering(w, d, next_id);
  write_logistic(w, "has_a_solution", d.has_a_solution_a, d.has_a_solution_b);
  write_logistic(w, "is_best_solution", d.is_best_solution_a, d.is_best_solution_b);
  w.end_object("pointer_value");
  w.end_member("recognizer");
}

// The general engine adapter's own record at its newest version.
template <class W>
void write_kov_fields(W& w) {
  w.write_path("debug_log_dir", "");
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_bool("concatenate_multiple_chars", false);
  w.write_bool("load_english_decision", true);
  w.write_path("same_proba_file", "");
  w.write_bool("load_asian_engine", false);
  w.write_path("asian_engine", "");
  w.write_bool("load_mervo_engine", false);
  w.write_path("mervo_engine", "");
  w.write_int("mervoWorkdepth", 0);
}

template <class W>
void write_kov_recognizer(W& w, uint32_t& next_id) {
  w.begin_member("latin_recognizer");
  w.write_class_names("OCREngineFromKOV", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 7);
  write_kov_fields(w);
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
  write_kov_fields(w);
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

template <class W>
void write_nearest_neighbor_body(W& w, const Description& d) {
  const ocr_asian::NearestNeighborSettings s;
  w.write_bool("print_lines_or_not", false);
  w.write_path("file_path_for_lines", "");
  w.write_bool("print_columns", false);
  w.write_path("file_path_for_columns", "");
  w.write_bool("print_words_or_not", false);
  w.write_path("file_path_for_words", "");
  w.write_bool("print_blobs_or_not", false);
  w.write_path("file_path_for_blobs", "");
  w.write_path("debug_directory", "");
  w.write_int("force_text_direction", static_cast<int32_t>(s.force_text_direction));
  w.write_bool("print_transformed_image", false);
  w.write_int("max_nb_atoms_per_blob", static_cast<int32_t>(s.max_nb_atoms_per_blob));
  w.write_double("max_blob_width_height_ratio", s.max_blob_width_height_ratio);
  w.write_bool("readColumnsFromRightToLeft", s.readColumnsFromRightToLeft);
  w.write_bool("print_binary_image_blobs_in_color", false);
  w.write_path("file_fast_invert_x_power_y", d.power_table_file);
  w.write_int("despeckle_min_distance", static_cast<int32_t>(s.despeckle_min_distance));
  w.write_int("despeckle_max_pixels", static_cast<int32_t>(s.despeckle_max_pixels));
  w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
  w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
}

// The fitted segmentor with flat fits (every cut equally likely) around the
// nearest-neighbour segmentor.
template <class W>
void write_segmentor(W& w, const Description& d, uint32_t& next_id) {
  w.begin_member("segmentor");
  w.write_class_names("FittedSegmentor", "TextSegmentor");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("sub_segmentor");
  w.write_class_names(ocr_asian::NearestNeighborSegmentor::kClassName, "TextSegmentor");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 2);
  write_nearest_neighbor_body(w, d);
  w.end_object("shared_pointer_value");
  w.end_member("sub_segmentor");
  write_logistic(w, "word_fit_function_", 0.0, 0.0);
  write_logistic(w, "blob_fit_function_", 0.0, 0.0);
  w.end_object("pointer_value");
  w.end_member("segmentor");
}

template <class W, class Fields>
void write_model(W& w, const char* model_class, uint32_t model_version, uint32_t& next_id, Fields fields) {
  w.begin_member("virtual_item");
  w.write_class_names(std::string("LanguageModelImpl(") + model_class + ")", "LanguageModel");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("originalGraph");
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", model_version);
  fields();
  w.end_object("shared_pointer_value");
  w.end_member("originalGraph");
  w.end_object("pointer_value");
  w.end_member("virtual_item");
}

template <class W>
void write_models(W& w, const Description& d, uint32_t& next_id) {
  const std::string language = d.languages.empty() ? "ENGLISH" : d.languages.front();
  w.begin_polymorphic_vector("language_models_step1", 2);
  write_model(w, "SpecialCharsModel", 0, next_id, [&] { w.write_enum("language", language); });
  write_model(w, "TypographicalModel", 0, next_id, [&] {
    w.write_path("font_metrics_file", d.font_metrics_file);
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
    w.write_path("bigram_file_name", d.bigram_file);
    write_logistic(w, "fit_proba_", bigrams.fit_proba_.a, bigrams.fit_proba_.b);
    w.write_double("max_proba", bigrams.max_proba);
    w.write_double("min_proba", bigrams.min_proba);
    w.write_bool("skip_spaces_bigrams", bigrams.skip_spaces_bigrams);
  });
  write_model(w, "SingleCharCombinationModel", 0, next_id, [&] { w.write_enum("language", language); });
  w.end_polymorphic_vector("language_models");
}

template <class W>
void write_settings(W& w, const Description& d) {
  dictionary_builder::write_decision_settings(w, d.font_metrics_file, true, d.korean_words_file);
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
  write_feature_based(w, "recovery_engine", "SingleCharRecognizer", ReferenceKind::kPointer, d, next_id);
  write_segmentor(w, d, next_id);
  write_models(w, d, next_id);
  write_settings(w, d);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
  return w.bytes();
}

inline std::string engine_file_xml(const Description& d) { return engine_file<resource_writer::XmlWriter>(d); }
inline std::string engine_file_binary(const Description& d) { return engine_file<resource_writer::BinaryWriter>(d); }

}  // namespace every_component

#endif  // TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_EVERY_COMPONENT_DESCRIPTION_H_
