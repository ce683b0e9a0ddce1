// Engine files naming a DecisionEngine over the stand-in members of
// engine_parts.h, written field by field in the record's order for a given
// version, in XML (resource writer), binary (resource writer) or as a
// hand-made byte fixture (ByteWriter over testing_classes::Bytes).
#ifndef TESTS_DECISION_ENGINE_ENGINE_FILE_H_
#define TESTS_DECISION_ENGINE_ENGINE_FILE_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/serialization/byte_fixture.h"
#include "tools/resource_writer/resource_writer.h"

namespace engine_file {

using engine_parts::FakeEngine;
using engine_parts::FakeModel;
using engine_parts::FakeRecognizer;
using engine_parts::FakeSegmentor;
using ocr::DecisionEngine;
using ocr::DecisionEngineSettings;
using resource_writer::ReferenceKind;

// The resource writer's calls over a hand-made binary fixture: every value
// is encoded by testing_classes::Bytes, which knows nothing of records.
class ByteWriter {
 public:
  // Grows by one append per write call and is never rewound, so the call order alone decides the
  // file's layout. It is public, so a caller can also append to it or read it directly before
  // save.
  testing_classes::Bytes bytes;

  // Roots, member names and closing calls leave no bytes. Nothing in the byte form identifies a
  // field, so a field written out of order or for the wrong version shifts everything after it.
  void begin_root(const char*) {}
  void end_root(const char*) {}
  // Implementation comes first, then base. A part without an implementation still writes both
  // strings.
  void write_class_names(const std::string& implementation, const std::string& base) {
    bytes.narrow(implementation).narrow(base);
  }
  // The kind is dropped: a pointer and a shared reference with the same index give the same bytes,
  // a true flag and then the index.
  void write_reference(ReferenceKind, uint32_t index) { bytes.flag(true).u32(index); }
  // Only the version is kept of an object's opening.
  void begin_object(const char*, uint32_t version) { bytes.version(version); }
  void end_object(const char*) {}
  void begin_member(const char*) {}
  void end_member(const char*) {}
  // A zero word precedes the count, so a list of three items opens with u32 0, then u32 3, and its
  // items follow directly.
  void begin_polymorphic_vector(const char*, uint32_t count) { bytes.u32(0).u32(count); }
  void end_polymorphic_vector(const char*) {}
  void write_string(const char*, const std::string& value) { bytes.narrow(value); }
  void write_path(const char*, const std::string& value) { bytes.narrow(value); }
  void write_int(const char*, int32_t value) { bytes.i32(value); }
  void write_bool(const char*, bool value) { bytes.flag(value); }
  void write_double(const char*, double value) { bytes.f64(value); }
  // Binary mode keeps newline bytes from being translated on platforms that do so. The temporary
  // stream is closed at the end of the statement, so the file can be read back once save returns.
  void save(const std::filesystem::path& path) const { std::ofstream(path, std::ios::binary) << bytes.str(); }
};

// Who fills each component slot of a record: class names (empty for none)
// and the marker of its record.
struct Part {
  // When empty, write_part stops after the two class names and writes no reference or record.
  std::string implementation;
  std::string base;
  // Serves twice in write_part: as the shared index and as the value stored in the record.
  int32_t marker = 0;
};

// The defaults use the markers 1 to 13, each once. Since the marker is also the shared index, a
// new part needs a number of its own, or two parts would claim the same index. The neighbouring
// model lists hold 2, 3 and 2 items.
struct Parts {
  Part recognizer{FakeRecognizer::kClassName, "SingleCharRecognizer", 1};
  Part latin{FakeRecognizer::kClassName, "SingleCharRecognizer", 2};
  Part latin_engine{FakeEngine::kClassName, "OCREngine", 3};
  Part other{FakeEngine::kClassName, "OCREngine", 4};
  Part recovery{FakeRecognizer::kClassName, "SingleCharRecognizer", 5};
  Part segmentor{FakeSegmentor::kClassName, "TextSegmentor", 6};
  std::vector<Part> step1{{FakeModel::kClassName, "LanguageModel", 7}, {FakeModel::kClassName, "LanguageModel", 8}};
  std::vector<Part> step2{{FakeModel::kClassName, "LanguageModel", 9},
                          {FakeModel::kClassName, "LanguageModel", 10},
                          {FakeModel::kClassName, "LanguageModel", 11}};
  std::vector<Part> models{{FakeModel::kClassName, "LanguageModel", 12},
                           {FakeModel::kClassName, "LanguageModel", 13}};
};

// A reference member; every part gets the shared index of its marker.
template <class W>
void write_part(W& w, const char* name, const Part& part) {
  w.begin_member(name);
  w.write_class_names(part.implementation, part.base);
  // With a marker of 5, the part writes shared index 5, an object of version 0 and the integer 5,
  // which the Record specializations in engine_parts.h read back as "marker".
  if (!part.implementation.empty()) {
    w.write_reference(ReferenceKind::kShared, static_cast<uint32_t>(part.marker));
    w.begin_object("shared_pointer_value", 0);
    w.write_int("marker", part.marker);
    w.end_object("shared_pointer_value");
  }
  w.end_member(name);
}

template <class W>
void write_parts(W& w, const char* name, const std::vector<Part>& parts) {
  // The count covers parts with an empty implementation too, because write_part still writes their
  // names. An empty list writes its header alone.
  w.begin_polymorphic_vector(name, static_cast<uint32_t>(parts.size()));
  for (const Part& part : parts) write_part(w, "virtual_item", part);
  w.end_polymorphic_vector(name);
}

// The engine file: root, class names, pointer record, then the fields of the
// version in the record's order.
template <class W>
void write_engine(W& w, uint32_t version, const Parts& p, const DecisionEngineSettings& s) {
  w.begin_root("ocr_engine");
  w.write_class_names(DecisionEngine::kClassName, "OCREngine");
  w.write_reference(ReferenceKind::kPointer, 0);
  // The version stored here is the same one that drives the conditions below, so the record always
  // announces the layout it really has.
  w.begin_object("pointer_value", version);
  // Component fields appear in record order, not in order of version. Version 1 goes straight from
  // recognizer to segmentor, version 9 puts latin_recognizer between them, and version 17 writes
  // all five parts before the segmentor.
  if (version >= 2) w.write_string("name", s.name);
  write_part(w, "recognizer", p.recognizer);
  if (version >= 9) write_part(w, "latin_recognizer", p.latin);
  if (version >= 10) write_part(w, "latin_recognizer_with_decision", p.latin_engine);
  if (version >= 14) write_part(w, "other_engine", p.other);
  if (version >= 17) write_part(w, "recovery_engine", p.recovery);
  write_part(w, "segmentor", p.segmentor);
  write_parts(w, "language_models_step1", p.step1);
  write_parts(w, "language_models_step2", p.step2);
  write_parts(w, "language_models", p.models);
  w.write_int("contrast", s.contrast);
  w.write_int("threshold", s.threshold);
  w.write_int("smooth", s.smooth);
  w.write_bool("print_decision_graph", s.print_decision_graph);
  w.write_path("visited_decision_graph_file", s.visited_decision_graph_file.string());
  w.write_path("lower_bound_decision_graph_file", s.lower_bound_decision_graph_file.string());
  w.write_path("original_decision_graph_file", s.original_decision_graph_file.string());
  w.write_bool("print_shortest_path_log", s.print_shortest_path_log);
  w.write_path("shortest_path_log_file", s.shortest_path_log_file.string());
  w.write_bool("print_segmented_text", s.print_segmented_text);
  w.write_path("segmented_text_file", s.segmented_text_file.string());
  w.write_path("debug_log_dir", s.debug_log_dir.string());
  w.write_bool("one_line_at_a_time", s.one_line_at_a_time);
  w.write_double("segmentationWeightPower", s.segmentationWeightPower);
  w.write_int("maxOutTransitionsToPrint", s.maxOutTransitionsToPrint);
  w.write_bool("print_result_before_decision", s.print_result_before_decision);
  w.write_bool("print_binarized_image", s.print_binarized_image);
  w.write_path("binarized_image_file", s.binarized_image_file.string());
  // These two integers exist only up to version 12 and sit in the middle of the record. They are
  // literals because they do not come from the settings passed in.
  if (version < 13) {
    w.write_int("despeckle_max_pixels", 3);
    w.write_int("despeckle_min_distance", 4);
  }
  w.write_bool("filter_spaces_between_asian_chars", s.filter_spaces_between_asian_chars);
  w.write_bool("print_stuck_characters_and_cut_images", s.print_stuck_characters_and_cut_images);
  w.write_bool("deskew_image", s.deskew_image);
  // From here the conditions add up: a version writes its own fields and those of every lower one.
  // Version 7 has no condition of its own, so it writes the same fields as version 6.
  if (version >= 3) {
    w.write_bool("print_result_as_text", s.print_result_as_text);
    w.write_path("result_as_text_file", s.result_as_text_file.string());
    w.write_bool("print_result_as_dot", s.print_result_as_dot);
    w.write_path("result_as_dot_file", s.result_as_dot_file.string());
  }
  if (version >= 4) {
    w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
    w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  }
  if (version >= 5) {
    w.write_bool("change_image_size", s.change_image_size);
    w.write_double("scale_factor", s.scale_factor);
  }
  if (version >= 6) w.write_bool("cut_half_width", s.cut_half_width);
  if (version >= 8) w.write_path("font_metrics_file_name", s.font_metrics_file_name.string());
  // Version 10 adds fields in two places: this flag and latin_recognizer_with_decision among the
  // components above.
  if (version >= 10) w.write_bool("kov_post_processing", s.kov_post_processing);
  if (version >= 11) w.write_path("korean_dictionary_file_name", s.korean_dictionary_file_name.string());
  if (version >= 12) w.write_bool("add_zone_to_debug_log_dir", s.add_zone_to_debug_log_dir);
  if (version >= 15) w.write_bool("print_images_KOV_reprossessing", s.print_images_KOV_reprossessing);
  // Last field for versions 16 and 17 alike, since what version 17 adds is recovery_engine, far
  // above.
  if (version >= 16) w.write_bool("fast_combination_", s.fast_combination_);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
}

}  // namespace engine_file

#endif  // TESTS_DECISION_ENGINE_ENGINE_FILE_H_
