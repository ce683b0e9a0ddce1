// The engine description file of a built engine: a feature-based
// single-character recognizer (the engine itself, under its "OCREngine"
// base) naming the dictionary, with the block Gabor extractor in its
// standard settings and the languages of the scripts built.
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dictionary_builder/inventory.h"

namespace dictionary_builder {

struct EngineDescription {
  std::vector<std::string> dictionaries;  // file names, found through the search directories
  std::string same_proba_file;            // empty: none
  std::vector<Script> scripts;
  int32_t nb_alternates = 10;
  int32_t nb_alternates_for_fast_pass = 20;
};

// The XML form of the file.
std::string engine_description_xml(const EngineDescription& description);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_
