// Small reading steps that the two resource forms spell differently and
// that the dictionary records share: lists read item by item (the container
// grows as items arrive, a stored count is never trusted for sizing), the
// 16-bit leaf, the character record, byte lists, and shared pointers to
// lists.
//
//   list         binary: u32 count, the items;  XML: an element holding
//                "size_vect", then the item elements
//   16-bit int   binary: 2 bytes;  XML: an integer text within -32768..32767
//   character    binary: u32 version (not used), u16 unit, u8 rotated flag;
//                XML: an element with "unicode" (UTF-8, first unit taken, 0
//                when empty) and "is_rotated"
//   shared list  binary: u8 allocated, u32 index, the list for a new index;
//                XML: the member's element with "is_allocated",
//                "shared_pointer_index" and, for a new index, the list as
//                "shared_pointer_value"
#ifndef RECOGNIZERS_DICTIONARY_RECORD_FORMS_H_
#define RECOGNIZERS_DICTIONARY_RECORD_FORMS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"

namespace vesk_serialization {
template <class T>
struct Record;
}  // namespace vesk_serialization

namespace ocr::record_forms {

template <class Reader>
struct IsXml : std::false_type {};
template <class Buffer>
struct IsXml<common::VeskSerializeReaderXml<Buffer>> : std::true_type {};
template <class Reader>
inline constexpr bool kIsXml = IsXml<Reader>::value;

// Calls read_item() once per stored item.
template <class Reader, class ItemReader>
void read_list(Reader& reader, const char* name, ItemReader read_item) {
  if constexpr (kIsXml<Reader>) {
    reader.begin_element();
    uint32_t count = 0;
    reader.read_unsigned("size_vect", count);
    for (uint32_t i = 0; i < count; ++i) read_item();
    reader.end_element();
  } else {
    const uint32_t count = reader.read_u32();
    for (uint32_t i = 0; i < count; ++i) read_item();
  }
}

template <class Reader>
void read_int_list(Reader& reader, const char* name, std::vector<int32_t>& values) {
  values.clear();
  read_list(reader, name, [&] {
    int32_t v = 0;
    reader.read_int("item", v);
    values.push_back(v);
  });
}

template <class Reader>
void read_short(Reader& reader, const char* name, int16_t& value) {
  if constexpr (kIsXml<Reader>) {
    int32_t wide = 0;
    reader.read_int(name, wide);
    if (wide < -32768 || wide > 32767) {
      throw "The utf8 string " + std::to_string(wide) + " , couldnt be casted line = " +
          std::to_string(reader.line_number()) + "bad lexical cast: out of the range of a 16-bit integer ";
    }
    value = static_cast<int16_t>(wide);
  } else {
    value = static_cast<int16_t>(reader.read_u16());
  }
}

template <class Reader>
void read_character(Reader& reader, const char* name, common::ExtendedUnicode& value) {
  bool rotated = false;
  if constexpr (kIsXml<Reader>) {
    reader.begin_element();
    std::u16string text;
    reader.read_wstring("unicode", text);
    value.unicode = text.empty() ? 0 : static_cast<uint16_t>(text[0]);
    reader.read_bool("is_rotated", rotated);
    reader.end_element();
  } else {
    reader.read_u32();
    value.unicode = reader.read_u16();
    rotated = reader.read_u8() != 0;
  }
  value.is_rotated = rotated ? 1 : 0;
}

// Binary: a byte list (a count of 0 leaves bytes unchanged); XML: an integer
// list into ints.
template <class Reader>
void read_bytes_or_ints(Reader& reader, const char* name, std::vector<uint8_t>& bytes, std::vector<int32_t>& ints) {
  if constexpr (kIsXml<Reader>) {
    read_int_list(reader, name, ints);
  } else {
    const uint32_t count = reader.read_u32();
    if (count == 0) return;
    const uint8_t* data = reader.buffer().take(count);  // checked against the data left
    bytes.assign(data, data + count);
  }
}

// read_into(list) reads the list body (XML: the "shared_pointer_value"
// element) of a new index.
template <class Reader, class T, class ListReader>
void read_shared_list(Reader& reader, const char* name, std::shared_ptr<std::vector<T>>& member,
                      ListReader read_into) {
  using List = std::vector<T>;
  auto resolve = [&](uint32_t index) {
    if (auto known = reader.template find_shared_pointer<List>(index)) {
      member = known;
      return;
    }
    auto list = std::make_shared<List>();
    read_into(*list);
    reader.enter_shared_pointer(index, list);
    member = list;
  };
  if constexpr (kIsXml<Reader>) {
    reader.begin_element();
    bool allocated = false;
    reader.read_bool("is_allocated", allocated);
    if (allocated) {
      int32_t index = 0;
      reader.read_int("shared_pointer_index", index);
      resolve(static_cast<uint32_t>(index));
    } else {
      member.reset();
    }
    reader.end_element();
  } else {
    if (reader.read_u8() == 0) {
      member.reset();
      return;
    }
    resolve(reader.read_u32());
  }
}

// A list of records, each with its own version ("item" elements in XML).
template <class Reader, class T>
void read_record_list(Reader& reader, const char* name, std::vector<T>& items) {
  read_list(reader, name, [&] {
    items.emplace_back();
    reader.read_body("item", items.back());
  });
}

}  // namespace ocr::record_forms

#endif  // RECOGNIZERS_DICTIONARY_RECORD_FORMS_H_
