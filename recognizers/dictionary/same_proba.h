// ocr::SameProba: the same-probability table, for each character the list
// of characters a recognition model cannot tell from it and that must get
// its score. Read-only once loaded ("same_probas" files, XML or binary).
//
//   same_probas (root, version >= 2)
//     same_proba_table   a static hash table of entries:
//       first    the key character
//       second   its list of characters
// A character falls in bucket (2 x code + rotated) modulo the bucket count;
// a character and its rotated form are different keys.
#ifndef RECOGNIZERS_DICTIONARY_SAME_PROBA_H_
#define RECOGNIZERS_DICTIONARY_SAME_PROBA_H_

#include <cstdint>
#include <filesystem>
#include <vector>

#include "foundation/core/static_hash_table.h"
#include "foundation/text/character_set.h"
#include "foundation/text/extended_unicode.h"

namespace ocr {

struct SameProbaEntry {
  common::ExtendedUnicode key;
  std::vector<common::ExtendedUnicode> list;
};

struct SameProbaTraits {
  using Key = common::ExtendedUnicode;
  static uint32_t hash(const Key& c) { return 2u * c.unicode + (c.is_rotated != 0 ? 1u : 0u); }
  static uint32_t record_hash(const SameProbaEntry& e) { return hash(e.key); }
  static bool matches(const SameProbaEntry& e, const Key& c) {
    return e.key.unicode == c.unicode && e.key.is_rotated == c.is_rotated;
  }
};

class SameProba {
 public:
  static constexpr const char* kRootName = "same_probas";
  static constexpr const char* kVersionError =
      "Same proba file version lower than 3 is not manage anymore. Please recompile sameProba resources.";

  SameProba() = default;

  // Reads the file (".xml" or ".bin"); failures are common::BasicException
  // -15000, -15001 or -15002, after which the table is empty.
  void load(const std::filesystem::path& path);

  // The character's list, or null. Valid as long as the table.
  const std::vector<common::ExtendedUnicode>* find(const common::ExtendedUnicode& c) const {
    const SameProbaEntry* entry = same_proba_table.find(c);
    return entry == nullptr ? nullptr : &entry->list;
  }

  // A copy of set with the list of every key it holds added (of every key
  // when set admits all characters).
  CharacterSet extend_character_set(const CharacterSet& set) const;

  common::StaticHashTable<SameProbaEntry, SameProbaTraits> same_proba_table;
};

}  // namespace ocr

#endif  // RECOGNIZERS_DICTIONARY_SAME_PROBA_H_
