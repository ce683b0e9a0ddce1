// The resource record of ocr::SimilarCharactersFeatureBasedSingleCharRecognizer
// (no minimum version), both forms: "feature_dico" (path), "languages"
// (list of language enumerations), "nb_alternates" (int),
// "print_debug_log" (bool), "current_char_index" (int), "debug_log_dir"
// (path), "same_proba_file" (path), "extractor" (polymorphic, base
// "FeatureExtractor"), "confusing_table_file" (path),
// "sub_single_char_recognizer" (polymorphic, base
// "SingleCharRecognizerFromFeatureVec") and, from version 2, "charset"
// (character-set record; before it every character is allowed).
//
// The registry pairs: "SimilarCharactersFeatureBasedSingleCharRecognizer"
// for "OCREngine", "SingleCharRecognizer" and
// "SingleCharRecognizerFromFeatureVec".
#ifndef RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_RECORDS_H_
#define RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_RECORDS_H_

#include <cstdint>

#include "recognizers/dictionary/record_forms.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer> {
  template <class Reader>
  static void read(Reader& reader, ocr::SimilarCharactersFeatureBasedSingleCharRecognizer& recognizer,
                   uint32_t version) {
    ocr::SimilarCharactersFeatureBasedSingleCharRecognizer::Settings s;
    reader.read_path("feature_dico", s.feature_dico);
    ocr::record_forms::read_list(reader, "languages", [&] {
      s.languages.emplace_back();
      reader.read_language("item", s.languages.back());
    });
    reader.read_int("nb_alternates", s.nb_alternates);
    reader.read_bool("print_debug_log", s.print_debug_log);
    reader.read_int("current_char_index", s.current_char_index);
    reader.read_path("debug_log_dir", s.debug_log_dir);
    reader.read_path("same_proba_file", s.same_proba_file);
    reader.read_polymorphic_element("extractor", s.extractor);
    reader.read_path("confusing_table_file", s.confusing_table_file);
    reader.read_polymorphic_element("sub_single_char_recognizer", s.sub_single_char_recognizer);
    if (version >= 2) reader.read_body("charset", s.charset);
    recognizer.apply_settings(std::move(s));
  }
};

#endif  // RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_RECORDS_H_
