// The record readers of the font metrics resource, for both forms.
//
// Root (version not used): "font_descriptions" (a vector of FontDescription
// records), "average_proba" (double, refused unless > 0).
// FontDescription (version 2 at least; 3 adds "kerning"): "name", "size",
// "resolution", "bold", "italic", "features" (glyph table), "kerning" (pair
// table).
// Glyph table record: "first" (character), "second" (GlyphMetrics record).
// GlyphMetrics (version 4 at least): "horizontal_box", "vertical_box" (each a
// GlyphBox record: "min", then "max", GlyphPoint records of "x" and "y",
// int16 each), "size_full_char", "height_full_char" (int16),
// "vertical_box_already_rotated" (bool).
// Pair table record: "first" ("first" and "second" characters), "second"
// (int32).
//
// In the binary form a character and an int16 are two little-endian bytes,
// and the table records carry no version of their own: a glyph record takes
// 51 bytes, a pair record 8. In the XML form an int16 outside -32768..32767
// is a conversion error, and a character is the first UTF-16 unit of its
// UTF-8 text (0 for an empty text).
#ifndef LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_RECORDS_H_
#define LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_RECORDS_H_

#include <cmath>
#include <cstdint>
#include <string>

#include "language_models/font_metrics/font_metrics.h"
#include "serialization/binary_reader.h"
#include "serialization/static_hash_table_record.h"
#include "serialization/xml_reader.h"

namespace ocr::internal {

inline constexpr const char* kOldDescriptionMessage =
    "Please recompile the font metrics resource. Version 2 is at least required.";
inline constexpr const char* kOldGlyphMessage =
    "GlyphMetrics object has been compiled with an old version of the compiler. Please recompile the resource.";
inline constexpr size_t kBinaryGlyphRecordBytes = 51;
inline constexpr size_t kBinaryPairRecordBytes = 8;

template <class Buffer>
void read_char16(common::VeskSerializeReaderBinary<Buffer>& reader, const char* name, char16_t& value) {
  value = static_cast<char16_t>(reader.read_u16());
}
template <class Buffer>
void read_char16(common::VeskSerializeReaderXml<Buffer>& reader, const char* name, char16_t& value) {
  std::u16string text;
  reader.read_wstring(name, text);
  value = text.empty() ? char16_t{0} : text.front();
}

template <class Buffer>
void read_int16(common::VeskSerializeReaderBinary<Buffer>& reader, const char* name, int16_t& value) {
  value = static_cast<int16_t>(reader.read_u16());
}
// The text as an int32, then checked against the int16 range.
template <class Buffer>
void read_int16(common::VeskSerializeReaderXml<Buffer>& reader, const char* name, int16_t& value) {
  int32_t wide = 0;
  reader.read_int(name, wide);
  if (wide < INT16_MIN || wide > INT16_MAX) {
    throw "The utf8 string " + std::to_string(wide) + " , couldnt be casted line = " +
        std::to_string(reader.line_number()) + " the value does not fit in 16 bits ";
  }
  value = static_cast<int16_t>(wide);
}

// A pair is an element of its own in the XML form only.
template <class Buffer>
void begin_pair(common::VeskSerializeReaderBinary<Buffer>&) {}
template <class Buffer>
void end_pair(common::VeskSerializeReaderBinary<Buffer>&) {}
template <class Buffer>
void begin_pair(common::VeskSerializeReaderXml<Buffer>& reader) { reader.begin_element(); }
template <class Buffer>
void end_pair(common::VeskSerializeReaderXml<Buffer>& reader) { reader.end_element(); }

}  // namespace ocr::internal

namespace vesk_serialization {

template <class T>
struct Record;

template <>
struct Record<ocr::GlyphPoint> {
  template <class Reader>
  static void read(Reader& reader, ocr::GlyphPoint& point, uint32_t version) {
    ocr::internal::read_int16(reader, "x", point.x);
    ocr::internal::read_int16(reader, "y", point.y);
  }
};

template <>
struct Record<ocr::GlyphBox> {
  template <class Reader>
  static void read(Reader& reader, ocr::GlyphBox& box, uint32_t version) {
    reader.read_body("min", box.min);
    reader.read_body("max", box.max);
  }
};

template <>
struct Record<ocr::GlyphMetrics> {
  template <class Reader>
  static void read(Reader& reader, ocr::GlyphMetrics& glyph, uint32_t version) {
    if (version < 4) throw ocr::internal::kOldGlyphMessage;
    reader.read_body("horizontal_box", glyph.horizontal_box);
    reader.read_body("vertical_box", glyph.vertical_box);
    ocr::internal::read_int16(reader, "size_full_char", glyph.size_full_char);
    ocr::internal::read_int16(reader, "height_full_char", glyph.height_full_char);
    reader.read_bool("vertical_box_already_rotated", glyph.vertical_box_already_rotated);
  }
};

template <>
struct TableRecordReader<ocr::GlyphEntry> {
  template <class Reader>
  static void read(Reader& reader, ocr::GlyphEntry& entry) {
    ocr::internal::begin_pair(reader);
    ocr::internal::read_char16(reader, "first", entry.first);
    reader.read_body("second", entry.second);
    ocr::internal::end_pair(reader);
  }
};
template <>
struct TableRecordMinBytes<ocr::GlyphEntry> {
  static constexpr size_t value = ocr::internal::kBinaryGlyphRecordBytes;
};

template <>
struct TableRecordReader<ocr::PairEntry> {
  template <class Reader>
  static void read(Reader& reader, ocr::PairEntry& entry) {
    ocr::internal::begin_pair(reader);
    ocr::internal::begin_pair(reader);
    ocr::internal::read_char16(reader, "first", entry.first.first);
    ocr::internal::read_char16(reader, "second", entry.first.second);
    ocr::internal::end_pair(reader);
    reader.read_int("second", entry.second);
    ocr::internal::end_pair(reader);
  }
};
template <>
struct TableRecordMinBytes<ocr::PairEntry> {
  static constexpr size_t value = ocr::internal::kBinaryPairRecordBytes;
};

template <>
struct Record<ocr::FontDescription> {
  template <class Reader>
  static void read(Reader& reader, ocr::FontDescription& font, uint32_t version) {
    if (version < 2) throw ocr::internal::kOldDescriptionMessage;
    reader.read_wstring("name", font.name);
    reader.read_int("size", font.size);
    reader.read_int("resolution", font.resolution);
    reader.read_bool("bold", font.bold);
    reader.read_bool("italic", font.italic);
    reader.read_body("features", font.features);
    if (version >= 3) reader.read_body("kerning", font.kerning);
  }
};

template <>
struct Record<ocr::AllFontMetrics> {
  template <class Reader>
  static void read(Reader& reader, ocr::AllFontMetrics& metrics, uint32_t version) {
    // A description takes at least its version, name length, four numbers
    // and two table headers: 30 bytes in the binary form.
    read_growing_vector(
        reader, "font_descriptions", metrics.font_descriptions,
        [](Reader& r, ocr::FontDescription& font) { r.read_body("item", font); }, 30);
    reader.read_double("average_proba", metrics.average_proba);
    // The typographical model divides by it.
    if (!(metrics.average_proba > 0.0)) {
      throw "average_proba must be above 0, the file holds " + std::to_string(metrics.average_proba);
    }
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_RECORDS_H_
