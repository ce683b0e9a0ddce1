// The resource records of the outside engine's classes, both forms:
//   "OCREngineFromCorvane": "dico_file_name_" (wide text), "language"
//     (enumerator), from version 2 "white_surrounding" (int), from 3
//     "first_candidate_proba" and "other_candidate_penalty" (logistic
//     functions), from 4 "skip_latin" (bool); older files keep the defaults;
//   "CorvaneSingleCharRecognizer" (version not looked at): "dico_filename",
//     "languages" (list of enumerators), "nb_alternates" (u32),
//     "debug_log_dir", "same_proba_file", "sub_recognizer" (polymorphic, may
//     be empty);
//   "OCRResultFromCorvane" (version not looked at): "Basic_OCR_result" (the
//     base's record with its own version), "language", "text_direction"
//     (int), "skip_latin" (bool).
#ifndef ADAPTERS_CORVANE_CORVANE_RECORDS_H_
#define ADAPTERS_CORVANE_CORVANE_RECORDS_H_

#include <cstdint>
#include <memory>

#include "adapters/corvane/corvane_engine.h"
#include "adapters/corvane/corvane_recognizer.h"
#include "adapters/corvane/corvane_result.h"
#include "recognizers/dictionary/record_forms.h"
#include "serialization/result_records.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::OCREngineFromCorvane> {
  template <class Reader>
  static void read(Reader& reader, ocr::OCREngineFromCorvane& engine, uint32_t version) {
    reader.read_wstring("dico_file_name_", engine.dico_file_name_);
    reader.read_language("language", engine.language);
    if (version >= 2) reader.read_int("white_surrounding", engine.white_surrounding);
    if (version >= 3) {
      reader.read_body("first_candidate_proba", engine.first_candidate_proba);
      reader.read_body("other_candidate_penalty", engine.other_candidate_penalty);
    }
    if (version >= 4) reader.read_bool("skip_latin", engine.skip_latin);
  }
};

template <>
struct vesk_serialization::Record<ocr::CorvaneSingleCharRecognizer> {
  template <class Reader>
  static void read(Reader& reader, ocr::CorvaneSingleCharRecognizer& recognizer, uint32_t version) {
    reader.read_wstring("dico_filename", recognizer.dico_filename);
    recognizer.languages.clear();
    ocr::record_forms::read_list(reader, "languages", [&] {
      recognizer.languages.emplace_back();
      reader.read_language("item", recognizer.languages.back());
    });
    reader.read_unsigned("nb_alternates", recognizer.nb_alternates);
    reader.read_wstring("debug_log_dir", recognizer.debug_log_dir);
    reader.read_wstring("same_proba_file", recognizer.same_proba_file);
    reader.read_polymorphic_element("sub_recognizer", recognizer.sub_recognizer);
  }
};

template <>
struct vesk_serialization::Record<ocr::OCRResultFromCorvane> {
  template <class Reader>
  static void read(Reader& reader, ocr::OCRResultFromCorvane& result, uint32_t version) {
    reader.read_body("Basic_OCR_result", static_cast<ocr::BasicOCRResult&>(result));
    reader.read_language("language", result.language);
    reader.read_int("text_direction", result.text_direction);
    reader.read_bool("skip_latin", result.skip_latin);
  }
};

#endif  // ADAPTERS_CORVANE_CORVANE_RECORDS_H_
