// What every writer of an engine file writes alike, in either
// form: a fitted logistic function, and the decision engine's own settings
// after its members (the defaults, no debug output, one line at a time).
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_

#include <string>

#include "decision/engine/decision_engine.h"

namespace dictionary_builder {

template <class W>
void write_logistic(W& w, const char* name, double a, double b) {
  w.begin_object(name, 0);
  w.write_double("a", a);
  w.write_double("b", b);
  w.end_object(name);
}

// The settings of a decision engine record (version 17) that follow its
// language models; the resource files are named relative to the engine file.
template <class W>
void write_decision_settings(W& w, const std::string& font_metrics_file, bool kov_post_processing,
                             const std::string& korean_words_file) {
  const ocr::DecisionEngineSettings s;
  w.write_int("contrast", s.contrast);
  w.write_int("threshold", s.threshold);
  w.write_int("smooth", s.smooth);
  w.write_bool("print_decision_graph", false);
  w.write_path("visited_decision_graph_file", s.visited_decision_graph_file.string());
  w.write_path("lower_bound_decision_graph_file", s.lower_bound_decision_graph_file.string());
  w.write_path("original_decision_graph_file", s.original_decision_graph_file.string());
  w.write_bool("print_shortest_path_log", false);
  w.write_path("shortest_path_log_file", s.shortest_path_log_file.string());
  w.write_bool("print_segmented_text", false);
  w.write_path("segmented_text_file", s.segmented_text_file.string());
  w.write_path("debug_log_dir", "");
  w.write_bool("one_line_at_a_time", true);
  w.write_double("segmentationWeightPower", s.segmentationWeightPower);
  w.write_int("maxOutTransitionsToPrint", s.maxOutTransitionsToPrint);
  w.write_bool("print_result_before_decision", false);
  w.write_bool("print_binarized_image", false);
  w.write_path("binarized_image_file", s.binarized_image_file.string());
  w.write_bool("filter_spaces_between_asian_chars", s.filter_spaces_between_asian_chars);
  w.write_bool("print_stuck_characters_and_cut_images", false);
  w.write_bool("deskew_image", s.deskew_image);
  w.write_bool("print_result_as_text", false);
  w.write_path("result_as_text_file", s.result_as_text_file.string());
  w.write_bool("print_result_as_dot", false);
  w.write_path("result_as_dot_file", s.result_as_dot_file.string());
  w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
  w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  w.write_bool("change_image_size", false);
  w.write_double("scale_factor", 1.0);
  w.write_bool("cut_half_width", s.cut_half_width);
  w.write_path("font_metrics_file_name", font_metrics_file);
  w.write_bool("kov_post_processing", kov_post_processing);
  w.write_path("korean_dictionary_file_name", korean_words_file);
  w.write_bool("add_zone_to_debug_log_dir", false);
  w.write_bool("print_images_KOV_reprossessing", false);
  w.write_bool("fast_combination_", false);
}

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_RECORD_WRITING_H_
