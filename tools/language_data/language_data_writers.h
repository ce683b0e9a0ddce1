// Writers of the bigram and lexicon data files in both resource forms, and
// the filling of their hash tables, for the data generator and the tests.
//
// A table is written as the readers take it: its version, the bucket count,
// then its records in stored order, which must be grouped by bucket;
// fill_table puts records in that order.
#ifndef TOOLS_LANGUAGE_DATA_LANGUAGE_DATA_WRITERS_H_
#define TOOLS_LANGUAGE_DATA_LANGUAGE_DATA_WRITERS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/static_hash_table.h"
#include "language_models/bigrams/bigrams.h"
#include "language_models/lexicon/lexicon.h"
#include "tools/resource_writer/resource_writer.h"

namespace language_data {

using resource_writer::BinaryWriter;
using resource_writer::XmlWriter;

// The value kinds the resource writers lack.
void write_float(BinaryWriter& w, const char* name, float value);
void write_float(XmlWriter& w, const char* name, float value);  // 9 digits: reads back exactly
void write_int64(BinaryWriter& w, const char* name, int64_t value);
void write_int64(XmlWriter& w, const char* name, int64_t value);
void write_char(BinaryWriter& w, const char* name, char16_t value);
void write_char(XmlWriter& w, const char* name, char16_t value);  // UTF-8 text; empty for 0

// Replaces the table's content by records, stably grouped by bucket, with
// bucket_count buckets, and rebuilds its index.
template <class R, class Traits>
void fill_table(common::StaticHashTable<R, Traits>& table, std::vector<R> records, int32_t bucket_count) {
  table.release();
  if (bucket_count > 0) {
    const auto bucket = [bucket_count](const R& r) {
      return Traits::record_hash(r) % static_cast<uint32_t>(bucket_count);
    };
    std::stable_sort(records.begin(), records.end(),
                     [&bucket](const R& a, const R& b) { return bucket(a) < bucket(b); });
  }
  table.values = std::move(records);
  table.sizePointersArray_ = bucket_count;
  table.prepare_after_read();
}

template <class W>
void write_item(W& w, const common::MonogramRecord& r) {
  w.begin_pair("item");
  write_char(w, "first", r.first);
  write_float(w, "second", r.second);
  w.end_pair("item");
}

template <class W>
void write_item(W& w, const common::BigramRecord& r) {
  w.begin_pair("item");
  w.begin_pair("first");
  write_char(w, "first", r.first.first);
  write_char(w, "second", r.first.second);
  w.end_pair("first");
  write_float(w, "second", r.second);
  w.end_pair("item");
}

template <class W>
void write_item(W& w, const std::u16string& word) {
  w.write_wstring("item", word);
}

template <class W, class R, class Traits>
void write_table(W& w, const char* name, const common::StaticHashTable<R, Traits>& table) {
  w.begin_object(name, 0);
  w.write_int("sizePointersArray_", table.sizePointersArray_);
  w.begin_vector("values", static_cast<uint32_t>(table.values.size()));
  for (const R& record : table.values) write_item(w, record);
  w.end_vector("values");
  w.end_object(name);
}

// A bigram file of the given version (the direction tables from 2 on).
template <class W>
void write_bigrams(W& w, const ocr::Bigrams& b, uint32_t version, const char* root = "bigrams") {
  w.begin_object(root, version);
  write_float(w, "averageProba", b.averageProba);
  write_float(w, "minimumRelativeProbability_", b.minimumRelativeProbability_);
  write_int64(w, "totalNbBigrams_", b.totalNbBigrams_);
  w.write_bool("skipSpaces_", b.skipSpaces_);
  write_table(w, "monogramsMap_", b.monogramsMap_);
  write_table(w, "bigramsMap_", b.bigramsMap_);
  if (version >= 2) {
    write_table(w, "bigramsMapHorizontal_", b.bigramsMapHorizontal_);
    write_table(w, "bigramsMapVertical_", b.bigramsMapVertical_);
  }
  w.end_object(root);
}

template <class W>
void write_lexicon(W& w, const ocr::Lexicon& lexicon, const char* root = "korean_word") {
  w.begin_object(root, 0);
  write_table(w, "wordsMap_", lexicon.wordsMap_);
  w.end_object(root);
}

}  // namespace language_data

#endif  // TOOLS_LANGUAGE_DATA_LANGUAGE_DATA_WRITERS_H_
