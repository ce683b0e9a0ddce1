// The engine file's records, written through the resource writer: the
// decision engine (version 17), its segmentor, its language models, its
// recognizer (the feature-based one at version 6, inside the
// similar-characters recognizer at version 2 or not, that inside the
// recognizer with clustering at version 2 or not, the whole bare or in its
// fitted wrapper) and its optional Latin engine (the renormalising general engine
// adapter, its base record at version 7), in either form.
#include "tools/dictionary_builder/engine_description.h"

#include <set>

#include "decision/engine/decision_engine.h"
#include "features/gabor_block_extractor.h"
#include "language_models/bigram_model/bigram_model.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "tools/dictionary_builder/engine_record_writing.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

namespace {

constexpr uint32_t kDecisionEngineVersion = 17;

std::vector<std::string> language_names(const std::vector<Script>& scripts) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (Script s : scripts) {
    const char* name = "ENGLISH";
    switch (s) {
      case Script::kSimplifiedChinese: name = "SCHINESE"; break;
      case Script::kTraditionalChinese: name = "TCHINESE"; break;
      case Script::kJapanese: name = "JAPANESE"; break;
      case Script::kKorean: name = "KOREAN"; break;
      case Script::kLatin: name = "ENGLISH"; break;
    }
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}



// The block Gabor extractor in its standard settings, as a polymorphic
// member.
template <class W>
void write_gabor_extractor(W& w, const char* member, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  w.begin_member(member);
  w.write_class_names(ocr::GaborFeatureExtractorInlinedByBlock::kClassName, "FeatureExtractor");
  w.write_reference(ReferenceKind::kShared, next_id++);
  const ocr::GaborBlockSettings s;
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
void write_languages(W& w, const EngineDescription& d) {
  const std::vector<std::string> languages = language_names(d.scripts);
  w.begin_vector("languages", static_cast<uint32_t>(languages.size()));
  for (const std::string& l : languages) w.write_enum("item", l);
  w.end_vector("languages");
}

template <class W>
void write_full_charset(W& w, const char* name) {
  w.begin_object(name, 0);
  w.write_wstring("values", u"");
  w.write_bool("is_full", true);
  w.end_object(name);
}

// The feature-based recognizer's body (record version 6).
template <class W>
void write_feature_based_body(W& w, const char* object_name, const EngineDescription& d,
                              uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  w.begin_object(object_name, 6);
  w.begin_vector("feature_dico", static_cast<uint32_t>(d.dictionaries.size()));
  for (const std::string& name : d.dictionaries) w.write_path("path", name);
  w.end_vector("feature_dico");
  write_languages(w, d);
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_double("max_exp_factor", 0.0);
  w.write_path("same_proba_file", d.same_proba_file);
  write_gabor_extractor(w, "extractor", next_id);
  w.write_bool("accurate_mode", false);
  w.begin_member("sub_recognizer");
  w.write_class_names("", "");
  w.end_member("sub_recognizer");
  w.write_int("nb_alternates_for_fast_pass", d.nb_alternates_for_fast_pass);
  w.begin_object("charset", 0);
  w.write_wstring("values", u"");
  w.write_bool("is_full", true);
  w.end_object("charset");
  w.end_object(object_name);
}

// The feature-based recognizer as a polymorphic member's content (class
// names, reference, body).
template <class W>
void write_feature_based(W& w, const EngineDescription& d, const char* base_name, resource_writer::ReferenceKind kind,
                         uint32_t& next_id) {
  w.write_class_names("FeatureBasedSingleCharRecognizer", base_name);
  w.write_reference(kind, next_id++);
  write_feature_based_body(
      w, kind == resource_writer::ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value", d, next_id);
}

// The similar-characters recognizer around the feature-based one when the
// engine has a confusion table, the feature-based one alone otherwise.
template <class W>
void write_similar_stage(W& w, const EngineDescription& d, const char* base_name, resource_writer::ReferenceKind kind,
                         uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  if (d.confusing_table_file.empty()) {
    write_feature_based(w, d, base_name, kind, next_id);
    return;
  }
  const char* object = kind == ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value";
  w.write_class_names("SimilarCharactersFeatureBasedSingleCharRecognizer", base_name);
  w.write_reference(kind, next_id++);
  w.begin_object(object, 2);
  w.write_path("feature_dico", d.dictionaries.empty() ? "" : d.dictionaries.front());
  write_languages(w, d);
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_path("same_proba_file", d.same_proba_file);
  write_gabor_extractor(w, "extractor", next_id);
  w.write_path("confusing_table_file", d.confusing_table_file);
  w.begin_member("sub_single_char_recognizer");
  write_feature_based(w, d, "SingleCharRecognizerFromFeatureVec", ReferenceKind::kShared, next_id);
  w.end_member("sub_single_char_recognizer");
  write_full_charset(w, "charset");
  w.end_object(object);
}

// The recognizer with clustering over the similar-characters stage when the
// engine has a clustered dictionary, that stage alone otherwise.
template <class W>
void write_recognizer_chain(W& w, const EngineDescription& d, const char* base_name,
                            resource_writer::ReferenceKind kind, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  if (!d.clustering) {
    write_similar_stage(w, d, base_name, kind, next_id);
    return;
  }
  const ClusteringStage& c = *d.clustering;
  const char* object = kind == ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value";
  w.write_class_names("SingleCharRecognizerWithClustering", base_name);
  w.write_reference(kind, next_id++);
  w.begin_object(object, 2);
  w.write_path("feature_dico", c.dictionary_file);
  write_languages(w, d);
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.begin_member("extractor");  // the PCA extractor, a fixed class
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 1);
  write_gabor_extractor(w, "sub_extractor", next_id);
  w.write_bool("serialize_matrix_container", false);
  w.end_object("shared_pointer_value");
  w.end_member("extractor");
  w.write_bool("accurate_mode", false);
  w.begin_member("sub_single_char_recognizer");
  write_similar_stage(w, d, "SingleCharRecognizerFromFeatureVec", ReferenceKind::kShared, next_id);
  w.end_member("sub_single_char_recognizer");
  w.write_int("number_candidates_first_pass", c.number_candidates_first_pass);
  w.write_bool("accurate_first_pass", c.accurate_first_pass);
  w.write_int("max_fast_distance", c.max_fast_distance);
  w.write_int("max_nb_searched_clusters", c.max_nb_searched_clusters);
  w.write_bool("one_char_per_cluster", c.one_char_per_cluster);
  write_full_charset(w, "character_set");
  w.end_object(object);
}

template <class W>
void write_recognizer_in(W& w, const EngineDescription& d, const char* base_name, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  if (!d.fitted) {
    write_recognizer_chain(w, d, base_name, ReferenceKind::kPointer, next_id);
    return;
  }
  w.write_class_names("FittedSingleCharRecognizer2", base_name);
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("sub_recognizer");
  write_recognizer_chain(w, d, "SingleCharRecognizer", ReferenceKind::kShared, next_id);
  w.end_member("sub_recognizer");
  write_logistic(w, "has_a_solution", d.fitted->has_a_solution_a, d.fitted->has_a_solution_b);
  write_logistic(w, "is_best_solution", d.fitted->is_best_solution_a, d.fitted->is_best_solution_b);
  w.end_object("pointer_value");
}


using resource_writer::ReferenceKind;
using resource_writer::XmlWriter;

// The language of the scripts' language models: the first script's.
std::string models_language(const std::vector<Script>& scripts) {
  const std::vector<std::string> names = language_names(scripts);
  return names.empty() ? "ENGLISH" : names.front();
}

template <class W>
void write_segmentor(W& w, const EngineDescription& d, uint32_t& next_id) {
  const ocr_asian::NearestNeighborSettings s;
  w.begin_member("segmentor");
  w.write_class_names(ocr_asian::NearestNeighborSegmentor::kClassName, "TextSegmentor");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 2);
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
  w.write_path("file_fast_invert_x_power_y", d.resources.power_table_file);
  w.write_int("despeckle_min_distance", static_cast<int32_t>(s.despeckle_min_distance));
  w.write_int("despeckle_max_pixels", static_cast<int32_t>(s.despeckle_max_pixels));
  w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
  w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  w.end_object("pointer_value");
  w.end_member("segmentor");
}

// A language model's adapter with the model's record written by fields.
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

// First step: the special characters, and the typographical model when
// there are font metrics.
template <class W>
void write_step1_models(W& w, const EngineDescription& d, uint32_t& next_id) {
  const bool typographical = !d.resources.font_metrics_file.empty();
  w.begin_polymorphic_vector("language_models_step1", typographical ? 2 : 1);
  write_model(w, "SpecialCharsModel", 0, next_id, [&] { w.write_enum("language", models_language(d.scripts)); });
  if (typographical) {
    write_model(w, "TypographicalModel", 0, next_id, [&] {
      w.write_path("font_metrics_file", d.resources.font_metrics_file);
      w.write_int("max_nb_prev_elems", 2);
      w.write_path("debug_log_dir", "");
      w.write_bool("print_debug_log", false);
      w.write_path("debug_log_file_name", "typographical_model.log");
      w.write_double("max_proba", d.typographical.max_proba);
      w.write_double("min_proba", d.typographical.min_proba);
      w.write_double("dontTouchThreshold", 0.5);
      write_logistic(w, "fitFunction", d.typographical.fit_a, d.typographical.fit_b);
    });
  }
  w.end_polymorphic_vector("language_models_step1");
}

// Second step: the character bigrams when there is a table.
template <class W>
void write_step2_models(W& w, const EngineDescription& d, uint32_t& next_id) {
  // The record's older list, read and replaced by the one after it.
  w.begin_polymorphic_vector("language_models_step2", 0);
  w.end_polymorphic_vector("language_models_step2");
  const bool bigrams = !d.resources.bigram_file.empty();
  w.begin_polymorphic_vector("language_models", bigrams ? 1 : 0);
  if (bigrams) {
    const ocr::BigramModel defaults;
    write_model(w, "BigramModel", 2, next_id, [&] {
      w.write_path("bigram_file_name", d.resources.bigram_file);
      write_logistic(w, "fit_proba_", defaults.fit_proba_.a, defaults.fit_proba_.b);
      w.write_double("max_proba", defaults.max_proba);
      w.write_double("min_proba", defaults.min_proba);
      w.write_bool("skip_spaces_bigrams", defaults.skip_spaces_bigrams);
    });
  }
  w.end_polymorphic_vector("language_models");
}

template <class W>
void write_absent(W& w, const char* member) {
  w.begin_member(member);
  w.write_class_names("", "");
  w.end_member(member);
}

// The renormalising adapter over the general engine library, which finds
// "latin.ocr" and the word list files through the search directories.
template <class W>
void write_latin_engine(W& w, const LatinEngineSettings& l, uint32_t& next_id) {
  w.begin_member("latin_recognizer_with_decision");
  w.write_class_names("RenormalizedOCREngineFromKOV", "OCREngine");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_object("OCREngineFromKOV", 7);
  w.write_path("debug_log_dir", "");
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_bool("concatenate_multiple_chars", false);
  w.write_bool("load_english_decision", l.load_english_decision);
  w.write_path("same_proba_file", "");
  w.write_bool("load_asian_engine", false);
  w.write_path("asian_engine", "");
  w.write_bool("load_mervo_engine", false);
  w.write_path("mervo_engine", "");
  w.write_int("mervoWorkdepth", 0);
  w.end_object("OCREngineFromKOV");
  write_absent(w, "subSingleCharRecongizer");
  w.write_bool("skip_sub_recognizer_init", false);
  w.write_double("max_renormalized_proba", l.max_renormalized_proba);
  write_logistic(w, "has_solution", l.has_solution_a, l.has_solution_b);
  write_logistic(w, "is_best_solution", l.is_best_solution_a, l.is_best_solution_b);
  w.end_object("pointer_value");
  w.end_member("latin_recognizer_with_decision");
}


template <class W>
std::string engine_description_in(const EngineDescription& d) {
  const ocr::DecisionEngineSettings s;
  W w;
  w.begin_root("ocr_engine");
  uint32_t next_id = 0;
  w.write_class_names(ocr::DecisionEngine::kClassName, "OCREngine");
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", kDecisionEngineVersion);
  w.write_string("name", s.name);
  w.begin_member("recognizer");
  write_recognizer_in(w, d, "SingleCharRecognizer", next_id);
  w.end_member("recognizer");
  write_absent(w, "latin_recognizer");
  if (d.latin_engine) {
    write_latin_engine(w, *d.latin_engine, next_id);
  } else {
    write_absent(w, "latin_recognizer_with_decision");
  }
  write_absent(w, "other_engine");
  write_absent(w, "recovery_engine");
  write_segmentor(w, d, next_id);
  write_step1_models(w, d, next_id);
  write_step2_models(w, d, next_id);
  write_decision_settings(w, d.resources.font_metrics_file, d.latin_engine.has_value() && d.latin_engine->reprocess,
                          d.resources.korean_words_file);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
  return w.bytes();
}

}  // namespace

std::string engine_description_xml(const EngineDescription& d) { return engine_description_in<XmlWriter>(d); }

std::string engine_description_binary(const EngineDescription& d) {
  return engine_description_in<resource_writer::BinaryWriter>(d);
}

}  // namespace dictionary_builder
