// The engine file's records, written through the resource writer: the
// decision engine (version 17), its segmentor, its language models, its
// recognizer (the feature-based one at version 6, inside the
// similar-characters recognizer at version 2 or not, that inside the
// recognizer with clustering at version 2 or not, the whole bare or in its
// fitted wrapper) and its optional Latin engine (the renormalising general engine
// adapter, its base record at version 7), in either form.
#include "tools/dictionary_builder/engine_description.h"

#include "decision/engine/decision_engine.h"
#include "language_models/bigram_model/bigram_model.h"
#include "tools/dictionary_builder/engine_record_writing.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

namespace {

constexpr uint32_t kDecisionEngineVersion = 17;

using resource_writer::ReferenceKind;
using resource_writer::XmlWriter;

// The language of the scripts' language models: the first script's.
std::string models_language(const std::vector<Script>& scripts) {
  const std::vector<std::string> names = language_names(scripts);
  return names.empty() ? "ENGLISH" : names.front();
}

// First step: the special characters. Their distances to the end, computed
// over every node of the first step's graph, guide the search.
template <class W>
void write_step1_models(W& w, const EngineDescription& d, uint32_t& next_id) {
  w.begin_polymorphic_vector("language_models_step1", 1);
  write_model(w, "SpecialCharsModel", 0, next_id, [&] { w.write_enum("language", models_language(d.scripts)); });
  w.end_polymorphic_vector("language_models_step1");
}

// Second step: the typographical model when there are font metrics, then
// the character bigrams when there is a table. The search asks these only
// about the nodes it reaches. The typographical model's states hold the two
// characters read before: over a run of blobs that each hold many
// candidates of one score (the bars of a row of separate dashes), the first
// step's walk would grow with the square of the candidates at every blob.
template <class W>
void write_step2_models(W& w, const EngineDescription& d, uint32_t& next_id) {
  // The record's older list, read and replaced by the one after it.
  w.begin_polymorphic_vector("language_models_step2", 0);
  w.end_polymorphic_vector("language_models_step2");
  const bool typographical = !d.resources.font_metrics_file.empty();
  const bool bigrams = !d.resources.bigram_file.empty();
  w.begin_polymorphic_vector("language_models", (typographical ? 1 : 0) + (bigrams ? 1 : 0));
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
  if (bigrams) {
    const ocr::BigramModel defaults;
    write_model(w, "BigramModel", 2, next_id, [&] {
      w.write_path("bigram_file_name", d.resources.bigram_file);
      write_logistic(w, "fit_proba_", d.bigrams.fit_a, d.bigrams.fit_b);
      w.write_double("max_proba", d.bigrams.max_proba);
      w.write_double("min_proba", d.bigrams.min_proba);
      w.write_bool("skip_spaces_bigrams", defaults.skip_spaces_bigrams);
    });
  }
  w.end_polymorphic_vector("language_models");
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
  write_kov_fields(w, l.load_english_decision);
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
  write_nearest_neighbor_segmentor(w, "segmentor", ReferenceKind::kPointer, d.resources.power_table_file,
                                   d.despeckle_max_pixels, next_id);
  write_step1_models(w, d, next_id);
  write_step2_models(w, d, next_id);
  write_decision_settings(w, d.resources.font_metrics_file, d.latin_engine.has_value() && d.latin_engine->reprocess,
                          d.resources.korean_words_file, d.deskew_image);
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
