// The resource record of ocr::OCREngineFromKOV (registry pairs
// "OCREngineFromKOV" for "SingleCharRecognizer" and "OCREngine"), both forms.
// No minimum version; the version decides which fields are present:
//   "copy_OCR_result" (bool, below 4 only, dropped), "debug_log_dir" (path),
//   "print_debug_log" (bool), "current_char_index" (int),
//   from 2 "concatenate_multiple_chars", from 3 "load_english_decision",
//   from 5 "same_proba_file" (path), from 6 "load_asian_engine" and
//   "asian_engine" (path), from 7 "load_mervo_engine", "mervo_engine" (path)
//   and "mervoWorkdepth" (int). Absent fields keep the constructor's values.
#ifndef ADAPTERS_KOV_KOV_RECORDS_H_
#define ADAPTERS_KOV_KOV_RECORDS_H_

#include <cstdint>
#include <filesystem>

#include "adapters/kov/kov_engine.h"
#include "adapters/kov/kov_renormalized_engine.h"
#include "foundation/text/utf8.h"
#include "serialization/record.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::OCREngineFromKOV> {
  template <class Reader>
  static void read(Reader& reader, ocr::OCREngineFromKOV& engine, uint32_t version) {
    const auto path = [&](const char* name, std::u16string& out) {
      std::filesystem::path value;
      reader.read_path(name, value);
      out = common::decode_utf8(value.string());
    };
    if (version < 4) {
      bool dropped = false;
      reader.read_bool("copy_OCR_result", dropped);
    }
    path("debug_log_dir", engine.debug_log_dir);
    reader.read_bool("print_debug_log", engine.print_debug_log);
    reader.read_int("current_char_index", engine.current_char_index);
    if (version >= 2) reader.read_bool("concatenate_multiple_chars", engine.concatenate_multiple_chars);
    if (version >= 3) reader.read_bool("load_english_decision", engine.load_english_decision);
    if (version >= 5) path("same_proba_file", engine.same_proba_file);
    if (version >= 6) {
      reader.read_bool("load_asian_engine", engine.load_asian_engine);
      path("asian_engine", engine.asian_engine);
    }
    if (version >= 7) {
      reader.read_bool("load_mervo_engine", engine.load_mervo_engine);
      path("mervo_engine", engine.mervo_engine);
      reader.read_int("mervoWorkdepth", engine.mervoWorkdepth);
    }
  }
};

// ocr::RenormalizedOCREngineFromKOV ("RenormalizedOCREngineFromKOV"): the
// version is not looked at; "OCREngineFromKOV" (the base's record with its
// own version), "subSingleCharRecongizer" (polymorphic),
// "skip_sub_recognizer_init" (bool), "max_renormalized_proba" (double),
// "has_solution" and "is_best_solution" (logistic functions).
template <>
struct vesk_serialization::Record<ocr::RenormalizedOCREngineFromKOV> {
  template <class Reader>
  static void read(Reader& reader, ocr::RenormalizedOCREngineFromKOV& engine, uint32_t) {
    reader.read_body("OCREngineFromKOV", static_cast<ocr::OCREngineFromKOV&>(engine));
    reader.read_polymorphic_element("subSingleCharRecongizer", engine.subSingleCharRecongizer);
    reader.read_bool("skip_sub_recognizer_init", engine.skip_sub_recognizer_init);
    reader.read_double("max_renormalized_proba", engine.max_renormalized_proba);
    reader.read_body("has_solution", engine.has_solution);
    reader.read_body("is_best_solution", engine.is_best_solution);
  }
};

#endif  // ADAPTERS_KOV_KOV_RECORDS_H_
