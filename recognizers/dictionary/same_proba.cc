// Loading and extending with the same-probability table.
#include "recognizers/dictionary/same_proba.h"

#include "recognizers/dictionary/same_proba_records.h"
#include "serialization/resource_loading.h"

namespace ocr {

void SameProba::load(const std::filesystem::path& path) {
  try {
    common::load_object_from_file(*this, kRootName, path);
  } catch (...) {
    // A half-read table answers nothing rather than a part of the file.
    same_proba_table.release();
    throw;
  }
}

CharacterSet SameProba::extend_character_set(const CharacterSet& set) const {
  CharacterSet extended = set;
  for (const SameProbaEntry& entry : same_proba_table.values) {
    if (!set.all_characters() && !set.test(entry.key)) continue;
    for (const auto& c : entry.list) extended.add(c);
  }
  return extended;
}

}  // namespace ocr
