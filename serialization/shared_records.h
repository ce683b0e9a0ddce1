// The records of the two small objects that many others embed: the
// character set and the logistic fit function.
//
//   CharacterSet          "values" (wide string, the set's text form), then
//                         "is_full" (bool, the all-characters flag); the
//                         version is not looked at. The space is always a
//                         member of a set read from a record.
//   ocr::LogisticFunction "a", "b" (doubles); the version is not looked at:
//                         20 bytes in the binary form.
#ifndef SERIALIZATION_SHARED_RECORDS_H_
#define SERIALIZATION_SHARED_RECORDS_H_

#include <cstdint>
#include <string>

#include "engine/logistic_function.h"
#include "foundation/text/character_set.h"
#include "serialization/record.h"

namespace vesk_serialization {

template <>
struct Record<CharacterSet> {
  template <class Reader>
  static void read(Reader& reader, CharacterSet& set, uint32_t version) {
    std::u16string values;
    reader.read_wstring("values", values);
    set.assign_from_text(values, false);
    bool full = false;
    reader.read_bool("is_full", full);
    set.set_all_characters(full);
  }
};

template <>
struct Record<ocr::LogisticFunction> {
  template <class Reader>
  static void read(Reader& reader, ocr::LogisticFunction& function, uint32_t version) {
    reader.read_double("a", function.a);
    reader.read_double("b", function.b);
  }
};

}  // namespace vesk_serialization

#endif  // SERIALIZATION_SHARED_RECORDS_H_
