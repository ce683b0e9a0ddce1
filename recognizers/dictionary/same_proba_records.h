// The records of a same-probability file: the root (version >= 2, its one
// field "same_proba_table") and the table's entries.
//   entry  binary: the key character record, then a u32 count and that many
//          character records; XML: an "item" element holding "first" (the
//          key) and "second" (the list: "size_vect", "item" characters).
#ifndef RECOGNIZERS_DICTIONARY_SAME_PROBA_RECORDS_H_
#define RECOGNIZERS_DICTIONARY_SAME_PROBA_RECORDS_H_

#include <cstdint>

#include "recognizers/dictionary/record_forms.h"
#include "recognizers/dictionary/same_proba.h"
#include "serialization/static_hash_table_record.h"

// An entry is a pair: the key character, then its list.
template <>
struct vesk_serialization::TableRecordReader<ocr::SameProbaEntry> {
  template <class Reader>
  static void read(Reader& reader, ocr::SameProbaEntry& entry) {
    namespace forms = ocr::record_forms;
    if constexpr (forms::kIsXml<Reader>) reader.begin_element();
    forms::read_character(reader, "first", entry.key);
    forms::read_list(reader, "second", [&] {
      entry.list.emplace_back();
      forms::read_character(reader, "item", entry.list.back());
    });
    if constexpr (forms::kIsXml<Reader>) reader.end_element();
  }
};

template <>
struct vesk_serialization::Record<ocr::SameProba> {
  template <class Reader>
  static void read(Reader& reader, ocr::SameProba& table, uint32_t version) {
    if (version < 2) throw ocr::SameProba::kVersionError;
    reader.read_body("same_proba_table", table.same_proba_table);
  }
};

#endif  // RECOGNIZERS_DICTIONARY_SAME_PROBA_RECORDS_H_
