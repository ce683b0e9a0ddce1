// The value writers of the bigram and lexicon files.
#include "tools/language_data/language_data_writers.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace language_data {

// Overloads on the writer type let one templated record writer emit both forms: the binary writer
// gets fixed-width fields and drops the name, the XML writer gets named text.
void write_float(BinaryWriter& w, const char* name, float value) { w.put_u32(std::bit_cast<uint32_t>(value)); }

void write_float(XmlWriter& w, const char* name, float value) {
  // Spelled out here because printf's text for these values can differ between C libraries.
  if (std::isnan(value)) return w.leaf(name, "nan");
  if (std::isinf(value)) return w.leaf(name, value < 0 ? "-inf" : "inf");
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  w.leaf(name, text);
}

void write_int64(BinaryWriter& w, const char* name, int64_t value) {
  // The low word goes first: 0x100000002 is written as 2, then 1.
  const auto bits = static_cast<uint64_t>(value);
  w.put_u32(static_cast<uint32_t>(bits));
  w.put_u32(static_cast<uint32_t>(bits >> 32));
}

void write_int64(XmlWriter& w, const char* name, int64_t value) { w.leaf(name, std::to_string(value)); }

void write_char(BinaryWriter& w, const char* name, char16_t value) { w.put_u16(static_cast<uint16_t>(value)); }

void write_char(XmlWriter& w, const char* name, char16_t value) { w.write_wstring(name, std::u16string(1, value)); }

}  // namespace language_data
