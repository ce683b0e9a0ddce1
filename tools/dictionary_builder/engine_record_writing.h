// What every writer of an engine file writes alike, in either form: the
// recognizer chain of an engine description (feature-based recognizer,
// similar-characters stage, recognizer with clustering, fitted wrapper)
// with its block Gabor extractor, the nearest-neighbour segmentor, the
// general engine adapter's fields, a language model's adapter, and the
// decision engine's own settings after its members (the defaults, no debug
// output, one line at a time). Logistic functions and absent members are
// the resource writer's.
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "features/gabor_block_extractor.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

// Emits the parts of an engine record through a writer type W, so the same sequence of calls
// serves whichever form W produces. The recognizer functions nest: write_recognizer_in may wrap
// write_recognizer_chain, which may wrap write_similar_stage, which ends in write_feature_based,
// and a stage the description lacks hands its place to the next one inward. They share one next_id
// counter, passed by reference, which numbers the referenced objects in the order they are
// written. The order of fields and the pairing of begin and end calls are part of the record, so
// neither may change on its own.
inline std::vector<std::string> language_names(const std::vector<Script>& scripts) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (Script s : scripts) {
    // This initial value also covers a Script value outside the cases below, so name is never left
    // unset.
    const char* name = "ENGLISH";
    switch (s) {
      case Script::kSimplifiedChinese: name = "SCHINESE"; break;
      case Script::kTraditionalChinese: name = "TCHINESE"; break;
      case Script::kJapanese: name = "JAPANESE"; break;
      case Script::kKorean: name = "KOREAN"; break;
      case Script::kLatin: name = "ENGLISH"; break;
    }
    // The set holds std::string, so names are compared by content, and the vector keeps the order
    // of first appearance: Latin, Japanese, Latin gives ENGLISH, JAPANESE. An empty script list
    // gives an empty result.
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

// The block Gabor extractor in its standard settings, as a polymorphic
// member.
template <class W>
void write_gabor_extractor(W& w, const char* member, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  // The sequence for a polymorphic member is the member, the class name with its base, the
  // reference, then the versioned body. The begin and end calls must close in reverse order.
  w.begin_member(member);
  w.write_class_names(ocr::GaborFeatureExtractorInlinedByBlock::kClassName, "FeatureExtractor");
  // The extractor takes one number from the caller's counter. A chain with several stages calls
  // this function once per stage, so each of those extractors gets a number of its own.
  w.write_reference(ReferenceKind::kShared, next_id++);
  // The numeric settings come from a default-constructed object instead of being repeated here, so
  // a changed default in GaborBlockSettings also changes the records written from then on.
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

// Writes the scripts of the description as a list of language names. Every recognizer body here
// calls it, so nested stages of one engine carry the same list.
template <class W>
void write_languages(W& w, const EngineDescription& d) {
  const std::vector<std::string> languages = language_names(d.scripts);
  // The count goes out before the items and is taken after duplicates are dropped. Using
  // d.scripts.size() instead would announce too many items when two scripts map to one name.
  w.begin_vector("languages", static_cast<uint32_t>(languages.size()));
  for (const std::string& l : languages) w.write_enum("item", l);
  w.end_vector("languages");
}

// Writes the character set as a small object of version 0. The caller gives the object's name
// because the recognizer bodies do not agree on it.
template <class W>
void write_charset(W& w, const char* name, const EngineDescription& d) {
  w.begin_object(name, 0);
  w.write_wstring("values", d.character_set);
  // The flag is derived from the set: an empty character_set is written as is_full true, any other
  // set as false. The two fields therefore cannot contradict each other.
  w.write_bool("is_full", d.character_set.empty());
  w.end_object(name);
}

// The feature-based recognizer's body (record version 6).
template <class W>
void write_feature_based_body(W& w, const char* object_name, const EngineDescription& d,
                              uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  // The caller chooses the object name, since it has to match the kind of reference written just
  // before this body.
  w.begin_object(object_name, 6);
  // This body lists all dictionaries of the description, while the similar-characters body names
  // only the first. An empty list gives a vector of size 0.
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
  // The counter moves on here, after the recognizer's own number was taken in write_feature_based.
  write_gabor_extractor(w, "extractor", next_id);
  w.write_bool("accurate_mode", false);
  w.begin_member("sub_recognizer");
  // Empty class names stand for a member without an object: no reference and no body follow, and
  // next_id does not move.
  w.write_class_names("", "");
  w.end_member("sub_recognizer");
  w.write_int("nb_alternates_for_fast_pass", d.nb_alternates_for_fast_pass);
  write_charset(w, "charset", d);
  w.end_object(object_name);
}

// The feature-based recognizer as a polymorphic member's content (class
// names, reference, body).
template <class W>
void write_feature_based(W& w, const EngineDescription& d, const char* base_name, resource_writer::ReferenceKind kind,
                         uint32_t& next_id) {
  // base_name is the base class under which the enclosing member holds the recognizer. It differs
  // with the place: the stages that wrap this one pass SingleCharRecognizerFromFeatureVec.
  w.write_class_names("FeatureBasedSingleCharRecognizer", base_name);
  // The number is taken before the body is written, so an object's number is lower than those of
  // the objects inside it. With next_id at 5, the recognizer gets 5, its extractor 6, and the
  // counter is left at 7.
  w.write_reference(kind, next_id++);
  // The object name follows the reference kind, and both must change together. The same choice is
  // made in the other functions that take a kind.
  write_feature_based_body(
      w, kind == resource_writer::ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value", d, next_id);
}

// The similar-characters recognizer around the feature-based one when the
// engine has a confusion table, the feature-based one alone otherwise.
template <class W>
void write_similar_stage(W& w, const EngineDescription& d, const char* base_name, resource_writer::ReferenceKind kind,
                         uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  // Without a table the inner recognizer takes this stage's place entirely, with the caller's
  // base_name and kind, so the enclosing member sees no extra layer and no number is used up.
  if (d.confusing_table_file.empty()) {
    write_feature_based(w, d, base_name, kind, next_id);
    return;
  }
  const char* object = kind == ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value";
  w.write_class_names("SimilarCharactersFeatureBasedSingleCharRecognizer", base_name);
  w.write_reference(kind, next_id++);
  w.begin_object(object, 2);
  // This field holds a single path, not a list. The test for an empty list is needed because
  // front() on an empty vector is undefined; an empty path is written in that case.
  w.write_path("feature_dico", d.dictionaries.empty() ? "" : d.dictionaries.front());
  write_languages(w, d);
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_path("same_proba_file", d.same_proba_file);
  // This stage writes an extractor of its own, and the nested recognizer writes another. The
  // settings are equal but the reference numbers differ.
  write_gabor_extractor(w, "extractor", next_id);
  w.write_path("confusing_table_file", d.confusing_table_file);
  w.begin_member("sub_single_char_recognizer");
  // The nested recognizer is held by a shared reference whatever kind the outer stage has, so kind
  // must not be passed on here.
  write_feature_based(w, d, "SingleCharRecognizerFromFeatureVec", ReferenceKind::kShared, next_id);
  w.end_member("sub_single_char_recognizer");
  write_charset(w, "charset", d);
  w.end_object(object);
}

// The recognizer with clustering over the similar-characters stage when the
// engine has a clustered dictionary, that stage alone otherwise.
template <class W>
void write_recognizer_chain(W& w, const EngineDescription& d, const char* base_name,
                            resource_writer::ReferenceKind kind, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  // clustering is optional in the description; the test must come before it is dereferenced below.
  // The fallback keeps base_name and kind, as in write_similar_stage.
  if (!d.clustering) {
    write_similar_stage(w, d, base_name, kind, next_id);
    return;
  }
  const ClusteringStage& c = *d.clustering;
  const char* object = kind == ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value";
  w.write_class_names("SingleCharRecognizerWithClustering", base_name);
  w.write_reference(kind, next_id++);
  w.begin_object(object, 2);
  // The path is the clustering stage's own dictionary, not one of d.dictionaries, which the stages
  // further in refer to.
  w.write_path("feature_dico", c.dictionary_file);
  write_languages(w, d);
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.begin_member("extractor");  // the PCA extractor, a fixed class
  // No class names are written for this member, so the reference comes straight after
  // begin_member. The PCA extractor takes one number and the Gabor extractor inside it the next.
  w.write_reference(ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", 1);
  write_gabor_extractor(w, "sub_extractor", next_id);
  w.write_bool("serialize_matrix_container", false);
  w.end_object("shared_pointer_value");
  w.end_member("extractor");
  w.write_bool("accurate_mode", false);
  w.begin_member("sub_single_char_recognizer");
  // The inner stage may be the similar-characters recognizer or the plain one, depending on the
  // confusion table. Both are written under the same base class, so this member needs no case of
  // its own.
  write_similar_stage(w, d, "SingleCharRecognizerFromFeatureVec", ReferenceKind::kShared, next_id);
  w.end_member("sub_single_char_recognizer");
  // From here the search limits come from the clustering stage c, while the language list and
  // alternates above come from the description as a whole.
  w.write_int("number_candidates_first_pass", c.number_candidates_first_pass);
  w.write_bool("accurate_first_pass", c.accurate_first_pass);
  w.write_int("max_fast_distance", c.max_fast_distance);
  w.write_int("max_nb_searched_clusters", c.max_nb_searched_clusters);
  w.write_bool("one_char_per_cluster", c.one_char_per_cluster);
  // The object is called character_set in this body but charset in the two other recognizer
  // bodies; the names are not interchangeable.
  write_charset(w, "character_set", d);
  w.end_object(object);
}

// Writes the content of a recognizer member that the caller has already opened and will close.
// With fitting, clustering and a confusion table all present, eight numbers are used from next_id
// = n: wrapper n, clustering n+1, PCA extractor n+2, its Gabor extractor n+3, similar stage n+4,
// its extractor n+5, plain recognizer n+6, its extractor n+7. With none of them, only two are
// used.
template <class W>
void write_recognizer_in(W& w, const EngineDescription& d, const char* base_name, uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  // Without fitted values the chain itself is the outermost object and takes the pointer
  // reference.
  if (!d.fitted) {
    write_recognizer_chain(w, d, base_name, ReferenceKind::kPointer, next_id);
    return;
  }
  w.write_class_names("FittedSingleCharRecognizer2", base_name);
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("sub_recognizer");
  // Inside the wrapper the chain changes from a pointer to a shared reference, and its base
  // becomes SingleCharRecognizer instead of the caller's base_name.
  write_recognizer_chain(w, d, "SingleCharRecognizer", ReferenceKind::kShared, next_id);
  w.end_member("sub_recognizer");
  // Each logistic function is written from its own pair of values, a before b. Swapping the pairs
  // would still compile, since the calls have the same shape.
  write_logistic(w, "has_a_solution", d.fitted->has_a_solution_a, d.fitted->has_a_solution_b);
  write_logistic(w, "is_best_solution", d.fitted->is_best_solution_a, d.fitted->is_best_solution_b);
  w.end_object("pointer_value");
}

// The nearest-neighbour segmentor (record version 2) in its default
// settings but for the speck size, without debug output, as the
// polymorphic member `member`.
template <class W>
void write_nearest_neighbor_segmentor(W& w, const char* member, resource_writer::ReferenceKind kind,
                                      const std::string& power_table_file, uint32_t despeckle_max_pixels,
                                      uint32_t& next_id) {
  const ocr_asian::NearestNeighborSettings s;
  const char* object = kind == resource_writer::ReferenceKind::kPointer ? "pointer_value" : "shared_pointer_value";
  // Unlike write_recognizer_in, this function opens and closes the member itself, so the caller
  // must not do so.
  w.begin_member(member);
  w.write_class_names(ocr_asian::NearestNeighborSegmentor::kClassName, "TextSegmentor");
  w.write_reference(kind, next_id++);
  w.begin_object(object, 2);
  w.write_bool("print_lines_or_not", false);
  w.write_path("file_path_for_lines", "");
  w.write_bool("print_columns", false);
  w.write_path("file_path_for_columns", "");
  w.write_bool("print_words_or_not", false);
  w.write_path("file_path_for_words", "");
  w.write_bool("print_blobs_or_not", false);
  w.write_path("file_path_for_blobs", "");
  w.write_path("debug_directory", "");
  // The settings are cast to int32_t explicitly, here and below, to fit the integer field the
  // writer is given.
  w.write_int("force_text_direction", static_cast<int32_t>(s.force_text_direction));
  w.write_bool("print_transformed_image", false);
  w.write_int("max_nb_atoms_per_blob", static_cast<int32_t>(s.max_nb_atoms_per_blob));
  w.write_double("max_blob_width_height_ratio", s.max_blob_width_height_ratio);
  w.write_bool("readColumnsFromRightToLeft", s.readColumnsFromRightToLeft);
  w.write_bool("print_binary_image_blobs_in_color", false);
  w.write_path("file_fast_invert_x_power_y", power_table_file);
  w.write_int("despeckle_min_distance", static_cast<int32_t>(s.despeckle_min_distance));
  // The speck size comes from the caller, while the distance on the line above stays at the
  // default from s.
  w.write_int("despeckle_max_pixels", static_cast<int32_t>(despeckle_max_pixels));
  w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
  w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  w.end_object(object);
  w.end_member(member);
}

// The general engine adapter's fields (record version 7): no debug output,
// no Asian or second-pass module, the English word list when asked.
template <class W>
void write_kov_fields(W& w, bool load_english_decision) {
  // No object is opened here: the fields go into whatever record the caller has open, which must
  // carry the matching version.
  w.write_path("debug_log_dir", "");
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_bool("concatenate_multiple_chars", false);
  // This is the only field of the group that varies; the others are constants. The engine switches
  // below are off and their paths empty.
  w.write_bool("load_english_decision", load_english_decision);
  w.write_path("same_proba_file", "");
  w.write_bool("load_asian_engine", false);
  w.write_path("asian_engine", "");
  w.write_bool("load_mervo_engine", false);
  w.write_path("mervo_engine", "");
  w.write_int("mervoWorkdepth", 0);
}

// A language model's adapter with the model's record written by fields.
template <class W, class Fields>
void write_model(W& w, const char* model_class, uint32_t model_version, uint32_t& next_id, Fields fields) {
  // Two objects are nested here: the adapter, with version 0, and the model it holds, with
  // model_version. They take two consecutive numbers, so from 10 the adapter gets 10 and the model
  // 11.
  w.begin_member("virtual_item");
  // The model's class name is placed in parentheses: a model_class of X gives
  // LanguageModelImpl(X).
  w.write_class_names(std::string("LanguageModelImpl(") + model_class + ")", "LanguageModel");
  w.write_reference(resource_writer::ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("originalGraph");
  w.write_reference(resource_writer::ReferenceKind::kShared, next_id++);
  w.begin_object("shared_pointer_value", model_version);
  // The callback takes no arguments, so it must capture the writer it writes to. It runs while the
  // model's object is open and should leave balanced any object or member it opens itself.
  fields();
  w.end_object("shared_pointer_value");
  w.end_member("originalGraph");
  w.end_object("pointer_value");
  w.end_member("virtual_item");
}

// The settings of a decision engine record (version 17) that follow its
// language models; the resource files are named relative to the engine file.
template <class W>
void write_decision_settings(W& w, const std::string& font_metrics_file, bool kov_post_processing,
                             const std::string& korean_words_file, bool deskew_image) {
  // The caller has the decision engine's object open; this function only adds fields to it. What
  // is not fixed below or passed in comes from these defaults.
  const ocr::DecisionEngineSettings s;
  w.write_int("contrast", s.contrast);
  w.write_int("threshold", s.threshold);
  w.write_int("smooth", s.smooth);
  w.write_bool("print_decision_graph", false);
  // The debug file paths are written even though the print flags beside them are false, because
  // the record has a place for each of them.
  w.write_path("visited_decision_graph_file", s.visited_decision_graph_file.string());
  w.write_path("lower_bound_decision_graph_file", s.lower_bound_decision_graph_file.string());
  w.write_path("original_decision_graph_file", s.original_decision_graph_file.string());
  w.write_bool("print_shortest_path_log", false);
  w.write_path("shortest_path_log_file", s.shortest_path_log_file.string());
  w.write_bool("print_segmented_text", false);
  w.write_path("segmented_text_file", s.segmented_text_file.string());
  w.write_path("debug_log_dir", "");
  // Fixed to true here instead of being read from s, so a changed default does not reach the
  // record.
  w.write_bool("one_line_at_a_time", true);
  w.write_double("segmentationWeightPower", s.segmentationWeightPower);
  w.write_int("maxOutTransitionsToPrint", s.maxOutTransitionsToPrint);
  w.write_bool("print_result_before_decision", false);
  w.write_bool("print_binarized_image", false);
  w.write_path("binarized_image_file", s.binarized_image_file.string());
  w.write_bool("filter_spaces_between_asian_chars", s.filter_spaces_between_asian_chars);
  w.write_bool("print_stuck_characters_and_cut_images", false);
  w.write_bool("deskew_image", deskew_image);
  w.write_bool("print_result_as_text", false);
  w.write_path("result_as_text_file", s.result_as_text_file.string());
  w.write_bool("print_result_as_dot", false);
  w.write_path("result_as_dot_file", s.result_as_dot_file.string());
  w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
  w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  w.write_bool("change_image_size", false);
  // A neutral factor goes with change_image_size being false.
  w.write_double("scale_factor", 1.0);
  w.write_bool("cut_half_width", s.cut_half_width);
  // The two file names and the two switches passed by the caller are spread among the defaults, at
  // the places the record gives them.
  w.write_path("font_metrics_file_name", font_metrics_file);
  w.write_bool("kov_post_processing", kov_post_processing);
  w.write_path("korean_dictionary_file_name", korean_words_file);
  w.write_bool("add_zone_to_debug_log_dir", false);
  w.write_bool("print_images_KOV_reprossessing", false);
  // The trailing underscore belongs to the field name.
  w.write_bool("fast_combination_", false);
}

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_
