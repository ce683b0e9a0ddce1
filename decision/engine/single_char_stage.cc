// The single-character stage of a read: the early-stop line builder over
// the segmented text, with the engine's recognizers, font metrics and
// preprocessing table; with a seed engine (other_engine), the seeded
// builder, which first has that engine read the page in the text's
// direction. Every engine starts with it.
#include "decision/engine/decision_engine.h"
#include "decision/single_char/early_stop_builder.h"
#include "decision/single_char/seeded_builder.h"

namespace ocr {

void early_stop_single_char_stage(DecisionEngine& engine, BasicOCRResult& result,
                                  const ocr_asian::SegmentedText& text, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) {
  const DecisionEngineComponents& c = engine.components();
  SingleCharStageSettings settings;
  settings.recognizer = c.recognizer.get();
  settings.latin_recognizer = c.latinRecognizer_.get();
  settings.recovery_engine = c.recovery_engine.get();
  settings.font_metrics = engine.font_metrics().get();
  settings.debug_directory = early_stop_debug_directory(engine.settings().debug_log_dir);
  settings.print_debug_images = engine.settings().print_stuck_characters_and_cut_images;
  settings.language = engine.page_language();
  settings.progress_monitor = monitor;
  settings.metadata = meta_data;
  settings.prepro_functions = engine.prepro_functions();
  if (c.other_engine == nullptr) {
    EarlyStopOCRResultBuilder builder(result, text, settings);
    builder.build();
    return;
  }
  c.other_engine->set_text_direction(static_cast<int>(text.get_text_direction()));
  SeededEarlyStopOCRResultBuilder builder(result, text, c.other_engine.get(), settings,
                                          engine.settings().fast_combination_);
  builder.build();
}

}  // namespace ocr
