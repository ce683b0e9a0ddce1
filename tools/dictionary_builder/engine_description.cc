// The recognizer's record (the feature-based one at version 6, bare or in its
// fitted wrapper), written through the resource writer.
#include "tools/dictionary_builder/engine_description.h"

#include <set>

#include "features/gabor_block_extractor.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

namespace {

std::vector<std::string> language_names(const std::vector<Script>& scripts) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (Script s : scripts) {
    const char* name = "ENGLISH";
    switch (s) {
      case Script::kSimplifiedChinese: name = "SCHINESE"; break;
      case Script::kTraditionalChinese: name = "TCHINESE"; break;
      case Script::kJapanese: name = "JAPANESE"; break;
      case Script::kKorean: name = "KOREAN"; break;
      case Script::kLatin: name = "ENGLISH"; break;
    }
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

}  // namespace

namespace {

void write_logistic(resource_writer::XmlWriter& w, const char* name, double a, double b) {
  w.begin_object(name, 0);
  w.write_double("a", a);
  w.write_double("b", b);
  w.end_object(name);
}

// The feature-based recognizer's body (record version 6).
void write_feature_based_body(resource_writer::XmlWriter& w, const char* object_name, const EngineDescription& d,
                              uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  w.begin_object(object_name, 6);
  w.begin_vector("feature_dico", static_cast<uint32_t>(d.dictionaries.size()));
  for (const std::string& name : d.dictionaries) w.write_path("path", name);
  w.end_vector("feature_dico");
  const std::vector<std::string> languages = language_names(d.scripts);
  w.begin_vector("languages", static_cast<uint32_t>(languages.size()));
  for (const std::string& l : languages) w.write_enum("item", l);
  w.end_vector("languages");
  w.write_int("nb_alternates", d.nb_alternates);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 0);
  w.write_path("debug_log_dir", "");
  w.write_double("max_exp_factor", 0.0);
  w.write_path("same_proba_file", d.same_proba_file);
  w.begin_member("extractor");
  w.write_class_names(ocr::GaborFeatureExtractorInlinedByBlock::kClassName, "FeatureExtractor");
  w.write_reference(ReferenceKind::kShared, next_id++);
  const ocr::GaborBlockSettings s;
  w.begin_object("shared_pointer_value", 3);
  w.write_int("stepSize", s.stepSize);
  w.write_int("maxWavelength", s.maxWavelength);
  w.write_int("minWavelength", s.minWavelength);
  w.write_int("nbAngles", s.nbAngles);
  w.write_double("radius", s.radius);
  w.write_bool("print_normalized_image", false);
  w.write_bool("permute_features", s.permute_features);
  w.write_bool("initialize_filters", s.initialize_filters);
  w.write_double("nb_sigmas", s.nb_sigmas);
  w.end_object("shared_pointer_value");
  w.end_member("extractor");
  w.write_bool("accurate_mode", false);
  w.begin_member("sub_recognizer");
  w.write_class_names("", "");
  w.end_member("sub_recognizer");
  w.write_int("nb_alternates_for_fast_pass", d.nb_alternates_for_fast_pass);
  w.begin_object("charset", 0);
  w.write_wstring("values", u"");
  w.write_bool("is_full", true);
  w.end_object("charset");
  w.end_object(object_name);
}

}  // namespace

void write_recognizer(resource_writer::XmlWriter& w, const EngineDescription& d, const char* base_name,
                      uint32_t& next_id) {
  using resource_writer::ReferenceKind;
  if (!d.fitted) {
    w.write_class_names("FeatureBasedSingleCharRecognizer", base_name);
    w.write_reference(ReferenceKind::kPointer, next_id++);
    write_feature_based_body(w, "pointer_value", d, next_id);
    return;
  }
  w.write_class_names("FittedSingleCharRecognizer2", base_name);
  w.write_reference(ReferenceKind::kPointer, next_id++);
  w.begin_object("pointer_value", 0);
  w.begin_member("sub_recognizer");
  w.write_class_names("FeatureBasedSingleCharRecognizer", "SingleCharRecognizer");
  w.write_reference(ReferenceKind::kShared, next_id++);
  write_feature_based_body(w, "shared_pointer_value", d, next_id);
  w.end_member("sub_recognizer");
  write_logistic(w, "has_a_solution", d.fitted->has_a_solution_a, d.fitted->has_a_solution_b);
  write_logistic(w, "is_best_solution", d.fitted->is_best_solution_a, d.fitted->is_best_solution_b);
  w.end_object("pointer_value");
}

std::string engine_description_xml(const EngineDescription& d) {
  resource_writer::XmlWriter w;
  w.begin_root("ocr_engine");
  uint32_t next_id = 0;
  EngineDescription bare = d;
  bare.fitted.reset();
  write_recognizer(w, bare, "OCREngine", next_id);
  w.end_root("ocr_engine");
  return w.bytes();
}

std::string recognizer_xml(const EngineDescription& d) {
  resource_writer::XmlWriter w;
  w.begin_root(kRecognizerRoot);
  uint32_t next_id = 0;
  write_recognizer(w, d, "SingleCharRecognizer", next_id);
  w.end_root(kRecognizerRoot);
  return w.bytes();
}

}  // namespace dictionary_builder
