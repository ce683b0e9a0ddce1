// The resource record of ocr::FeatureBasedSingleCharRecognizer (version
// >= 5), both forms: "feature_dico" (list of "path"), "languages" (list of
// language enumerations), "nb_alternates" (int), "print_debug_log" (bool),
// "current_char_index" (int), "debug_log_dir" (path), "max_exp_factor"
// (double), "same_proba_file" (path), "extractor" (polymorphic, base
// "FeatureExtractor"), "accurate_mode" (bool), "sub_recognizer"
// (polymorphic, may be empty), "nb_alternates_for_fast_pass" (int) and, from
// version 6, "charset" (character-set record; before it every character is
// allowed).
//
// The registry pairs: "FeatureBasedSingleCharRecognizer" for
// "SingleCharRecognizer", "OCREngine" and "SingleCharRecognizerFromFeatureVec";
// "ComputationCache" for "DoubleVectorCompressor".
#ifndef RECOGNIZERS_FEATURE_BASED_RECOGNIZER_RECORDS_H_
#define RECOGNIZERS_FEATURE_BASED_RECOGNIZER_RECORDS_H_

#include <cstdint>

#include "recognizers/dictionary/dictionary_records.h"
#include "recognizers/dictionary/record_forms.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::FeatureBasedSingleCharRecognizer> {
  template <class Reader>
  static void read(Reader& reader, ocr::FeatureBasedSingleCharRecognizer& recognizer, uint32_t version) {
    namespace forms = ocr::record_forms;
    if (version < 5) throw "error in serialization of FeatureBasedSingleCharRecognizer : version too old";
    ocr::FeatureBasedSingleCharRecognizer::Settings s;
    forms::read_list(reader, "feature_dico", [&] {
      s.feature_dico.emplace_back();
      reader.read_path("path", s.feature_dico.back());
    });
    forms::read_list(reader, "languages", [&] {
      s.languages.emplace_back();
      reader.read_language("item", s.languages.back());
    });
    reader.read_int("nb_alternates", s.nb_alternates);
    reader.read_bool("print_debug_log", s.print_debug_log);
    reader.read_int("current_char_index", s.current_char_index);
    reader.read_path("debug_log_dir", s.debug_log_dir);
    reader.read_double("max_exp_factor", s.max_exp_factor);
    reader.read_path("same_proba_file", s.same_proba_file);
    reader.read_polymorphic_element("extractor", s.extractor);
    reader.read_bool("accurate_mode", s.accurate_mode);
    reader.read_polymorphic_element("sub_recognizer", s.sub_recognizer);
    reader.read_int("nb_alternates_for_fast_pass", s.nb_alternates_for_fast_pass);
    if (version >= 6) reader.read_body("charset", s.charset);
    recognizer.apply_settings(std::move(s));
  }
};

#endif  // RECOGNIZERS_FEATURE_BASED_RECOGNIZER_RECORDS_H_
