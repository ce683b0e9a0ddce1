// The resource record of ocr::SingleCharRecognizerWithClustering (no
// minimum version), both forms: "feature_dico" (path), "languages" (list of
// language enumerations), "nb_alternates" (int), "print_debug_log" (bool),
// "current_char_index" (int), "debug_log_dir" (path), "extractor" (a shared
// pointer of the fixed class ocr::FeatureExtractorWithPCA, no class names),
// "accurate_mode" (bool), "sub_single_char_recognizer" (polymorphic, base
// "SingleCharRecognizerFromFeatureVec"), "number_candidates_first_pass"
// (int), "accurate_first_pass" (bool), "max_fast_distance" (int),
// "max_nb_searched_clusters" (int), "one_char_per_cluster" (bool) and, from
// version 2, "character_set" (character-set record; before it every
// character is allowed).
//
// The registry pairs: "SingleCharRecognizerWithClustering" for "OCREngine"
// and "SingleCharRecognizer".
#ifndef RECOGNIZERS_CLUSTERING_CLUSTERING_RECOGNIZER_RECORDS_H_
#define RECOGNIZERS_CLUSTERING_CLUSTERING_RECOGNIZER_RECORDS_H_

#include <cstdint>

#include "features/records/extractor_records.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/dictionary/record_forms.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::SingleCharRecognizerWithClustering> {
  template <class Reader>
  static void read(Reader& reader, ocr::SingleCharRecognizerWithClustering& recognizer, uint32_t version) {
    ocr::SingleCharRecognizerWithClustering::Settings s;
    reader.read_path("feature_dico", s.feature_dico);
    ocr::record_forms::read_list(reader, "languages", [&] {
      s.languages.emplace_back();
      reader.read_language("item", s.languages.back());
    });
    reader.read_int("nb_alternates", s.nb_alternates);
    reader.read_bool("print_debug_log", s.print_debug_log);
    reader.read_int("current_char_index", s.current_char_index);
    reader.read_path("debug_log_dir", s.debug_log_dir);
    reader.read_shared_pointer_element("extractor", s.extractor);
    reader.read_bool("accurate_mode", s.accurate_mode);
    reader.read_polymorphic_element("sub_single_char_recognizer", s.sub_single_char_recognizer);
    reader.read_int("number_candidates_first_pass", s.number_candidates_first_pass);
    reader.read_bool("accurate_first_pass", s.accurate_first_pass);
    reader.read_int("max_fast_distance", s.max_fast_distance);
    reader.read_int("max_nb_searched_clusters", s.max_nb_searched_clusters);
    reader.read_bool("one_char_per_cluster", s.one_char_per_cluster);
    if (version >= 2) reader.read_body("character_set", s.character_set);
    recognizer.apply_settings(std::move(s));
  }
};

#endif  // RECOGNIZERS_CLUSTERING_CLUSTERING_RECOGNIZER_RECORDS_H_
