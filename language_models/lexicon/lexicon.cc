// Loading of ocr::Lexicon.
#include "language_models/lexicon/lexicon.h"

#include "serialization/resource_loading.h"

namespace ocr {

// Reads a word list through the common file loader; load fixes the root name that load_lexicon
// takes from its caller.
void Lexicon::load(const std::filesystem::path& path) { load_lexicon(*this, "korean_word", path); }

void load_lexicon(Lexicon& lexicon, const std::string& root_name, const std::filesystem::path& path) {
  common::load_object_from_file(lexicon, root_name, path);
}

}  // namespace ocr
