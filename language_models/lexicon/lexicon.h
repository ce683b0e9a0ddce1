// ocr::Lexicon: the Korean word list of the decision engine, a read-only set
// of UTF-16 words that answers whether a word is in it. The engine joins the
// Hangul syllables that end one line and begin the next and asks the lexicon
// whether the joined text is a word.
//
// Stored form (both resource forms), under the root "korean_word": the class
// version, then "wordsMap_", a hash table of words bucketed by djb2 over the
// UTF-16 units (see serialization/static_hash_table_record.h); a binary word
// is a u16 unit count and the units, an XML word its UTF-8 text.
#ifndef LANGUAGE_MODELS_LEXICON_LEXICON_H_
#define LANGUAGE_MODELS_LEXICON_LEXICON_H_

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/core/static_hash_table.h"
#include "serialization/static_hash_table_record.h"

namespace ocr {

// A word is its own key; the bucket hash is djb2 (h = h * 33 + unit).
struct LexiconTraits {
  using Key = std::u16string;
  static uint32_t hash(const std::u16string& word) {
    uint32_t h = 5381;
    for (char16_t unit : word) h = h * 33u + unit;
    return h;
  }
  static uint32_t record_hash(const std::u16string& word) { return hash(word); }
  static bool matches(const std::u16string& record, const std::u16string& word) { return record == word; }
};

class Lexicon {
 public:
  using WordTable = common::StaticHashTable<std::u16string, LexiconTraits>;

  // Reads the file with the root name "korean_word" (see load_lexicon).
  void load(const std::filesystem::path& path);
  bool contains(const std::u16string& word) const { return wordsMap_.find(word) != nullptr; }

  WordTable wordsMap_;
};

// Reads a word list (".xml" or ".bin", exactly) into lexicon: -15000 for
// another extension, -15001 for a missing file, the file buffer's own texts
// unchanged, -15002 for anything that fails while reading, a truncated or
// malformed file included. The lexicon then holds what was read before.
void load_lexicon(Lexicon& lexicon, const std::string& root_name, const std::filesystem::path& path);

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::Lexicon> {
  template <class Reader>
  static void read(Reader& reader, ocr::Lexicon& object, uint32_t version) {
    reader.read_body("wordsMap_", object.wordsMap_);
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_LEXICON_LEXICON_H_
