// A writer of tables of look-alike characters in either form, the mirror
// of the readers, for the tools that build engine files and such tables, and for the tests.
#ifndef TOOLS_DICTIONARY_WRITER_CONFUSION_TABLE_WRITER_H_
#define TOOLS_DICTIONARY_WRITER_CONFUSION_TABLE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace confusion_writer {

using dictionary_writer::kXml;
using dictionary_writer::write_character;

// Turns confusion entries into one table, as XML text or binary, through a single template so the
// two forms keep the same field order. table_bytes picks the writer, write_table walks the entries
// in the order given, and write_doubles handles the vectors of doubles inside each element.
// Characters and integer lists go through the helpers of dictionary_writer. The nested pairs get
// wrapper members in XML alone.
template <class W>
void write_doubles(W& w, const char* name, const std::vector<double>& values) {
  w.begin_vector(name, static_cast<uint32_t>(values.size()));
  for (double v : values) w.write_double("item", v);
  w.end_vector(name);
}

// The caller supplies both the order of entries and the bucket count. Neither is derived or
// checked here, so they have to agree with what a reader of the table expects.
template <class W>
void write_table(W& w, const std::vector<ocr::ConfusionEntry>& entries, int32_t buckets) {
  w.begin_object(ocr::SimilarCharactersDifferentiation::kRootName, 1);
  w.begin_object("list_confusing_chars", 0);
  w.write_int("sizePointersArray_", buckets);
  w.begin_vector("values", static_cast<uint32_t>(entries.size()));
  for (const auto& entry : entries) {
    // A pair has no header of its own in the binary form: first and second simply follow each
    // other. The wrapper is therefore opened, and closed below, for XML only.
    if constexpr (kXml<W>) w.begin_member("item");
    write_character(w, "first", entry.key);
    w.begin_vector("second", static_cast<uint32_t>(entry.list.size()));
    for (const auto& [character, zone] : entry.list) {
      if constexpr (kXml<W>) w.begin_member("item");
      write_character(w, "first", character);
      // The outer second is itself a pair, a point and an object, so XML nests another first and
      // second inside it.
      if constexpr (kXml<W>) w.begin_member("second");
      w.write_point("first", zone.first.x, zone.first.y);
      w.begin_object("second", 0);
      w.begin_vector("all_accurate_elems", static_cast<uint32_t>(zone.second.all_accurate_elems.size()));
      for (const auto& p : zone.second.all_accurate_elems) {
        w.begin_object("item", 0);
        write_doubles(w, "average", p.average_);
        write_doubles(w, "weights", p.weights_);
        write_character(w, "value", p.value);
        w.end_object("item");
      }
      w.end_vector("all_accurate_elems");
      w.begin_member("value_to_index");
      // The map is written flat: its size, then a key and a Value list in turn. A reader can only
      // find the end of the map from this count.
      w.write_int("size", static_cast<int32_t>(zone.second.value_to_index.size()));
      for (const auto& [key, positions] : zone.second.value_to_index) {
        write_character(w, "key", key);
        dictionary_writer::write_int_list(w, "Value", positions);
      }
      w.end_member("value_to_index");
      w.end_object("second");
      if constexpr (kXml<W>) w.end_member("second");
      if constexpr (kXml<W>) w.end_member("item");
    }
    w.end_vector("second");
    if constexpr (kXml<W>) w.end_member("item");
  }
  w.end_vector("values");
  w.end_object("list_confusing_chars");
  w.end_object(ocr::SimilarCharactersDifferentiation::kRootName);
}

inline std::string table_bytes(const std::vector<ocr::ConfusionEntry>& entries, int32_t buckets,
                               dictionary_writer::Form form) {
  if (form == dictionary_writer::Form::kXml) {
    resource_writer::XmlWriter w;
    write_table(w, entries, buckets);
    return w.bytes();
  }
  resource_writer::BinaryWriter w;
  write_table(w, entries, buckets);
  return w.bytes();
}

}  // namespace confusion_writer

#endif  // TOOLS_DICTIONARY_WRITER_CONFUSION_TABLE_WRITER_H_
