// The records of a table of look-alike characters ("korean_confusing_table"
// files; every version is read and none is looked at).
//
//   root                  list_confusing_chars, a static hash table whose
//                         entries are (character, confusion list)
//   confusion entry       a pair: the confusing character, then a pair of
//                         the zoom centre (a point record: "x", "y") and
//                         its prototype list
//   prototype list        (record) all_accurate_elems: list of prototypes,
//                         each a record of "average" and "weights" (lists
//                         of doubles) and "value" (a character); then
//                         value_to_index ("size", then "key" / "Value"
//                         pairs; binary: no version of its own)
// Pairs carry no version; lists grow as their items are read.
#ifndef RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECORDS_H_
#define RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECORDS_H_

#include <cstdint>

#include "recognizers/dictionary/dictionary_records.h"
#include "recognizers/dictionary/record_forms.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "serialization/static_hash_table_record.h"

namespace ocr::similar_records {

template <class Reader>
void read_doubles(Reader& reader, const char* name, std::vector<double>& values) {
  values.clear();
  record_forms::read_list(reader, name, [&] {
    double v = 0.0;
    reader.read_double("item", v);
    values.push_back(v);
  });
}

}  // namespace ocr::similar_records

template <>
struct vesk_serialization::Record<ocr::WeightedSingleCharacterProperties> {
  template <class Reader>
  static void read(Reader& reader, ocr::WeightedSingleCharacterProperties& p, uint32_t version) {
    ocr::similar_records::read_doubles(reader, "average", p.average_);
    ocr::similar_records::read_doubles(reader, "weights", p.weights_);
    ocr::record_forms::read_character(reader, "value", p.value);
  }
};

template <>
struct vesk_serialization::Record<ocr::AccurateElementList> {
  template <class Reader>
  static void read(Reader& reader, ocr::AccurateElementList& list, uint32_t version) {
    namespace forms = ocr::record_forms;
    list.all_accurate_elems.clear();
    forms::read_record_list(reader, "all_accurate_elems", list.all_accurate_elems);
    if constexpr (forms::kIsXml<Reader>) reader.begin_element();
    forms::read_character_index(reader, list.value_to_index);
    if constexpr (forms::kIsXml<Reader>) reader.end_element();
  }
};

namespace ocr::similar_records {

template <class Reader>
void read_confusing_character(Reader& reader, ConfusingCharacter& entry) {
  constexpr bool xml = record_forms::kIsXml<Reader>;
  if constexpr (xml) reader.begin_element();  // the entry's "item"
  record_forms::read_character(reader, "first", entry.first);
  if constexpr (xml) reader.begin_element();  // "second"
  reader.read_point("first", entry.second.first.x, entry.second.first.y);
  reader.read_body("second", entry.second.second);
  if constexpr (xml) reader.end_element();
  if constexpr (xml) reader.end_element();
}

}  // namespace ocr::similar_records

template <>
struct vesk_serialization::TableRecordReader<ocr::ConfusionEntry> {
  template <class Reader>
  static void read(Reader& reader, ocr::ConfusionEntry& entry) {
    namespace forms = ocr::record_forms;
    if constexpr (forms::kIsXml<Reader>) reader.begin_element();
    forms::read_character(reader, "first", entry.key);
    forms::read_list(reader, "second", [&] {
      entry.list.emplace_back();
      ocr::similar_records::read_confusing_character(reader, entry.list.back());
    });
    if constexpr (forms::kIsXml<Reader>) reader.end_element();
  }
};

// The least an entry takes in the binary form: its character record (7
// bytes) and the list count.
template <>
struct vesk_serialization::TableRecordMinBytes<ocr::ConfusionEntry> {
  static constexpr size_t value = 11;
};

template <>
struct vesk_serialization::Record<ocr::SimilarCharactersDifferentiation> {
  template <class Reader>
  static void read(Reader& reader, ocr::SimilarCharactersDifferentiation& table, uint32_t version) {
    reader.read_body("list_confusing_chars", table.list_confusing_chars);
  }
};

#endif  // RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECORDS_H_
