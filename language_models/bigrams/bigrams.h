// ocr::Bigrams: the character statistics behind the bigram language model,
// the probability of single characters (monograms) and the value of ordered
// pairs (bigrams), the pairs in a general table and, from file version 2 on,
// in one table for horizontal and one for vertical text.
//
// A pair is looked up in its horizontal reading: vertical presentation forms
// and full-width ASCII are first brought to the forms the tables hold. A pair
// that no table holds is estimated from the two monograms, never above
// minimumRelativeProbability_. Lookups allocate nothing; the object is filled
// once by load_bigrams and only read afterwards, so it needs no lock.
//
// Stored form (both resource forms, same order): the class version, the
// float averageProba, the float minimumRelativeProbability_, the int64
// totalNbBigrams_, the bool skipSpaces_, then the tables monogramsMap_ and
// bigramsMap_ and, for version 2 and above, bigramsMapHorizontal_ and
// bigramsMapVertical_ (see serialization/static_hash_table_record.h).
#ifndef LANGUAGE_MODELS_BIGRAMS_BIGRAMS_H_
#define LANGUAGE_MODELS_BIGRAMS_BIGRAMS_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/static_hash_table.h"
#include "foundation/text/extended_unicode.h"
#include "serialization/static_hash_table_record.h"

namespace common {

// A character and its probability.
using MonogramRecord = std::pair<char16_t, float>;
// The earlier and the later character of a pair, and the pair's value.
using BigramKey = std::pair<char16_t, char16_t>;
using BigramRecord = std::pair<BigramKey, float>;

using MonogramList = std::vector<std::pair<ExtendedUnicode, float>>;

// The bucket of a monogram is its character.
struct MonogramTraits {
  using Key = char16_t;
  static uint32_t hash(char16_t c) { return c; }
  static uint32_t record_hash(const MonogramRecord& r) { return r.first; }
  static bool matches(const MonogramRecord& r, char16_t c) { return r.first == c; }
};

// The bucket of a pair is first + second * 65599, cut to 32 bits.
struct BigramTraits {
  using Key = BigramKey;
  static uint32_t hash(const BigramKey& k) {
    return static_cast<uint32_t>(uint64_t{k.first} + uint64_t{k.second} * 65599u);
  }
  static uint32_t record_hash(const BigramRecord& r) { return hash(r.first); }
  static bool matches(const BigramRecord& r, const BigramKey& k) { return r.first == k; }
};

using MonogramTable = StaticHashTable<MonogramRecord, MonogramTraits>;
using BigramTable = StaticHashTable<BigramRecord, BigramTraits>;

// What the bigram model and the engine's character inventory ask of a table.
class BigramsInterface {
 public:
  using MonogramIterator = std::vector<MonogramRecord>::const_iterator;

  virtual ~BigramsInterface() = default;
  // The value of the ordered pair; mode 2 is horizontal text, any other
  // value vertical text.
  virtual float bigram_probability(char16_t previous, char16_t current, int mode) const = 0;
  // The stored probability of c (looked up unchanged), 0 when absent.
  virtual float monogram_probability(char16_t c) const = 0;
  // The monogram records in stored order.
  virtual MonogramIterator monograms_begin() const = 0;
  virtual MonogramIterator monograms_end() const = 0;
  // Appends every character with its probability, and the vertical reading
  // of each once (see Bigrams::get_monograms).
  virtual void get_monograms(MonogramList& out) const = 0;
};

}  // namespace common

namespace ocr {

class Bigrams : public common::BigramsInterface {
 public:
  float bigram_probability(char16_t previous, char16_t current, int mode) const override;
  float monogram_probability(char16_t c) const override;
  MonogramIterator monograms_begin() const override { return monogramsMap_.values.cbegin(); }
  MonogramIterator monograms_end() const override { return monogramsMap_.values.cend(); }
  // For each record in stored order: the plain character unless it already
  // came as the vertical reading of an earlier one, then its vertical
  // reading (to_vertical_extended_unicode) when that differs and is new.
  void get_monograms(common::MonogramList& out) const override;

  // Held from the file; no operation here reads averageProba or
  // totalNbBigrams_. The bigram model copies skipSpaces_.
  float averageProba = 0.0f;
  float minimumRelativeProbability_ = 0.0f;
  int64_t totalNbBigrams_ = 0;
  bool skipSpaces_ = false;
  common::MonogramTable monogramsMap_;
  common::BigramTable bigramsMap_;
  common::BigramTable bigramsMapHorizontal_;
  common::BigramTable bigramsMapVertical_;
};

// Reads a bigram file (".xml" or ".bin", exactly) into a fresh target:
// -15000 for another extension, -15001 for a missing file, the file buffer's
// own texts unchanged, and -15002 for anything that fails while reading,
// a truncated or malformed file included. The target then holds what was
// read before the failure.
void load_bigrams(Bigrams& target, const std::string& root_name, const std::filesystem::path& path);
void load_bigrams(Bigrams& target, const std::filesystem::path& path);

// The character lists restricted to what a font can draw, apart from the
// font file itself, which the callers open.
namespace internal {

using WideMonogramList = std::vector<std::pair<common::ExtendedUnicode, double>>;

// The monogram walk of get_monograms over the records that pass: a
// character up to U+024F only when it is of the Latin charset, and only
// when can_draw says so. The vertical reading follows its character without
// a test of its own. One set of vertical readings serves the whole walk.
void append_drawable_monograms(const Bigrams& bigrams, WideMonogramList& out,
                               const std::function<bool(char16_t)>& can_draw);

// Sorts out by probability, highest first (stably), and keeps the first n
// entries followed by the Latin-charset characters other than space among
// the rest. A negative n, or one not below the size, keeps everything.
void keep_most_probable(WideMonogramList& out, int n);

}  // namespace internal

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::Bigrams> {
  template <class Reader>
  static void read(Reader& reader, ocr::Bigrams& object, uint32_t version) {
    reader.read("averageProba", object.averageProba);
    reader.read("minimumRelativeProbability_", object.minimumRelativeProbability_);
    reader.read("totalNbBigrams_", object.totalNbBigrams_);
    reader.read_bool("skipSpaces_", object.skipSpaces_);
    reader.read_body("monogramsMap_", object.monogramsMap_);
    reader.read_body("bigramsMap_", object.bigramsMap_);
    if (version >= 2) {
      reader.read_body("bigramsMapHorizontal_", object.bigramsMapHorizontal_);
      reader.read_body("bigramsMapVertical_", object.bigramsMapVertical_);
    }
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_BIGRAMS_BIGRAMS_H_
