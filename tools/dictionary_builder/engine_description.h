// The engine description file of a built engine: a feature-based
// single-character recognizer (the engine itself, under its "OCREngine"
// base) naming the dictionary, with the block Gabor extractor in its
// standard settings and the languages of the scripts built.
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/dictionary_builder/inventory.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

// The two functions of the fitted wrapper around the recognizer:
// p(x0) = 1 / (exp(a x0 + b) + 1) and g(d) = a exp(b d).
struct FittedFunctions {
  double has_a_solution_a = 0.0;
  double has_a_solution_b = 0.0;
  double is_best_solution_a = 0.0;
  double is_best_solution_b = 0.0;
};

struct EngineDescription {
  std::vector<std::string> dictionaries;  // file names, found through the search directories
  std::string same_proba_file;            // empty: none
  std::vector<Script> scripts;
  int32_t nb_alternates = 10;
  int32_t nb_alternates_for_fast_pass = 20;
  std::optional<FittedFunctions> fitted;  // none: the plain recognizer
};

// The recognizer as a polymorphic element under the given base name (class
// names, reference, body), in the member or root the caller has opened; the
// reference numbers start at next_id, which is left past the last one used.
// With fitted functions, the feature-based recognizer is wrapped in the
// fitted recognizer.
void write_recognizer(resource_writer::XmlWriter& writer, const EngineDescription& description,
                      const char* base_name, uint32_t& next_id);

// The XML form of the file. Its root is the engine, and the fitted wrapper
// is a single-character recognizer, not an engine: the root holds the
// feature-based recognizer bare, fitted functions or not.
std::string engine_description_xml(const EngineDescription& description);

// The recognizer alone, as a file whose root (named kRecognizerRoot) is a
// single-character recognizer: in the fitted wrapper when the description
// has fitted functions.
inline constexpr const char* kRecognizerRoot = "single_char_recognizer";
std::string recognizer_xml(const EngineDescription& description);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_
