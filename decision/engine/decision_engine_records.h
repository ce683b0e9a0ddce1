// The resource record of ocr::DecisionEngine, both forms, registered as
// "DecisionEngine" for "OCREngine". Fields in order, with the first version
// that holds each (none: every version):
//   "name" (2, string), "recognizer", "latin_recognizer" (9),
//   "latin_recognizer_with_decision" (10), "other_engine" (14),
//   "recovery_engine" (17), "segmentor" (references), the model lists
//   "language_models_step1", "language_models_step2", "language_models",
//   "contrast", "threshold", "smooth" (ints), "print_decision_graph",
//   "visited_decision_graph_file", "lower_bound_decision_graph_file",
//   "original_decision_graph_file", "print_shortest_path_log",
//   "shortest_path_log_file", "print_segmented_text", "segmented_text_file",
//   "debug_log_dir", "one_line_at_a_time", "segmentationWeightPower"
//   (double), "maxOutTransitionsToPrint" (int),
//   "print_result_before_decision", "print_binarized_image",
//   "binarized_image_file", below version 13 only "despeckle_max_pixels" and
//   "despeckle_min_distance" (ints, read and dropped),
//   "filter_spaces_between_asian_chars",
//   "print_stuck_characters_and_cut_images", "deskew_image",
//   "print_result_as_text" (3), "result_as_text_file" (3),
//   "print_result_as_dot" (3), "result_as_dot_file" (3),
//   "remove_horizontal_lines" (4), "remove_vertical_lines" (4),
//   "change_image_size" (5), "scale_factor" (5), "cut_half_width" (6),
//   "font_metrics_file_name" (8), "kov_post_processing" (10),
//   "korean_dictionary_file_name" (11), "add_zone_to_debug_log_dir" (12),
//   "print_images_KOV_reprossessing" (15), "fast_combination_" (16).
// Flags are bools, names of files and directories are paths.
//
// "language_models_step2" and then "language_models" are both read into the
// second list, so it ends with the models of "language_models"; those of
// "language_models_step2" are built and released. Model entries whose class
// names are empty are dropped. A record naming no recognizer or no segmentor
// is refused once it is read.
#ifndef DECISION_ENGINE_DECISION_ENGINE_RECORDS_H_
#define DECISION_ENGINE_DECISION_ENGINE_RECORDS_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "decision/engine/decision_engine.h"
#include "language_models/model/language_model.h"
#include "serialization/record.h"

namespace ocr::internal {

inline void drop_absent_models(std::vector<std::shared_ptr<LanguageModel>>& models) {
  models.erase(std::remove(models.begin(), models.end(), nullptr), models.end());
}

}  // namespace ocr::internal

template <>
struct vesk_serialization::Record<ocr::DecisionEngine> {
  template <class Reader>
  static void read(Reader& reader, ocr::DecisionEngine& engine, uint32_t version) {
    ocr::DecisionEngineSettings& s = engine.settings();
    ocr::DecisionEngineComponents& c = engine.components();
    if (version >= 2) reader.read_string("name", s.name);
    reader.read_polymorphic_element("recognizer", c.recognizer);
    if (version >= 9) reader.read_polymorphic_element("latin_recognizer", c.latinRecognizer_);
    if (version >= 10) reader.read_polymorphic_element("latin_recognizer_with_decision", c.latinRecognizerWithDecision_);
    if (version >= 14) reader.read_polymorphic_element("other_engine", c.other_engine);
    if (version >= 17) reader.read_polymorphic_element("recovery_engine", c.recovery_engine);
    reader.read_polymorphic_element("segmentor", c.segmentor);
    reader.read_polymorphic_vector("language_models_step1", c.language_models_step1);
    // Read whole, then replaced: an entry of "language_models" with empty
    // class names must not keep the model read before it at its place.
    reader.read_polymorphic_vector("language_models_step2", c.language_models_step2);
    c.language_models_step2.clear();
    reader.read_polymorphic_vector("language_models", c.language_models_step2);
    reader.read_int("contrast", s.contrast);
    reader.read_int("threshold", s.threshold);
    reader.read_int("smooth", s.smooth);
    reader.read_bool("print_decision_graph", s.print_decision_graph);
    reader.read_path("visited_decision_graph_file", s.visited_decision_graph_file);
    reader.read_path("lower_bound_decision_graph_file", s.lower_bound_decision_graph_file);
    reader.read_path("original_decision_graph_file", s.original_decision_graph_file);
    reader.read_bool("print_shortest_path_log", s.print_shortest_path_log);
    reader.read_path("shortest_path_log_file", s.shortest_path_log_file);
    reader.read_bool("print_segmented_text", s.print_segmented_text);
    reader.read_path("segmented_text_file", s.segmented_text_file);
    reader.read_path("debug_log_dir", s.debug_log_dir);
    reader.read_bool("one_line_at_a_time", s.one_line_at_a_time);
    reader.read_double("segmentationWeightPower", s.segmentationWeightPower);
    reader.read_int("maxOutTransitionsToPrint", s.maxOutTransitionsToPrint);
    reader.read_bool("print_result_before_decision", s.print_result_before_decision);
    reader.read_bool("print_binarized_image", s.print_binarized_image);
    reader.read_path("binarized_image_file", s.binarized_image_file);
    if (version < 13) {
      int32_t dropped = 0;
      reader.read_int("despeckle_max_pixels", dropped);
      reader.read_int("despeckle_min_distance", dropped);
    }
    reader.read_bool("filter_spaces_between_asian_chars", s.filter_spaces_between_asian_chars);
    reader.read_bool("print_stuck_characters_and_cut_images", s.print_stuck_characters_and_cut_images);
    reader.read_bool("deskew_image", s.deskew_image);
    if (version >= 3) {
      reader.read_bool("print_result_as_text", s.print_result_as_text);
      reader.read_path("result_as_text_file", s.result_as_text_file);
      reader.read_bool("print_result_as_dot", s.print_result_as_dot);
      reader.read_path("result_as_dot_file", s.result_as_dot_file);
    }
    if (version >= 4) {
      reader.read_bool("remove_horizontal_lines", s.remove_horizontal_lines);
      reader.read_bool("remove_vertical_lines", s.remove_vertical_lines);
    }
    if (version >= 5) {
      reader.read_bool("change_image_size", s.change_image_size);
      reader.read_double("scale_factor", s.scale_factor);
    }
    if (version >= 6) reader.read_bool("cut_half_width", s.cut_half_width);
    if (version >= 8) reader.read_path("font_metrics_file_name", s.font_metrics_file_name);
    if (version >= 10) reader.read_bool("kov_post_processing", s.kov_post_processing);
    if (version >= 11) reader.read_path("korean_dictionary_file_name", s.korean_dictionary_file_name);
    if (version >= 12) reader.read_bool("add_zone_to_debug_log_dir", s.add_zone_to_debug_log_dir);
    if (version >= 15) reader.read_bool("print_images_KOV_reprossessing", s.print_images_KOV_reprossessing);
    if (version >= 16) reader.read_bool("fast_combination_", s.fast_combination_);
    ocr::internal::drop_absent_models(c.language_models_step1);
    ocr::internal::drop_absent_models(c.language_models_step2);
    if (c.recognizer == nullptr) throw std::string(ocr::DecisionEngine::kNoRecognizer);
    if (c.segmentor == nullptr) throw std::string(ocr::DecisionEngine::kNoSegmentor);
  }
};

#endif  // DECISION_ENGINE_DECISION_ENGINE_RECORDS_H_
