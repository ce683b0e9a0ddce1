// Fuzzes the text readers: UTF-8 decoding, XML escaping and its decoding
// (which must give the text back), and the character-set text form (parsed
// with and without rotated forms, then written and parsed back, which must
// give the same set).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/character_set.h"
#include "foundation/text/utf8.h"
#include "foundation/text/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (common::is_utf8(bytes.c_str()) && bytes.find('\0') == std::string::npos) {
    // Escaping then decoding gives the text back.
    if (common::unfilter_for_xml(common::filter_for_xml(bytes, 0), 0) != bytes) std::abort();
  }
  common::unfilter_for_xml(bytes, static_cast<int>(size % 7));
  std::u16string text;
  try {
    text = common::decode_utf8(bytes);
  } catch (const std::string&) {
    text.assign(bytes.begin(), bytes.end());  // every byte one unit
  }
  // The set's text form walks every code, so only one input in four makes
  // the round trip; the others exercise the parser alone.
  const bool round_trip = size > 0 && data[0] % 4 == 0;
  for (bool rotated : {false, true}) {
    try {
      CharacterSet set(text, rotated);
      if (!round_trip) continue;
      const CharacterSet again(set.to_text(false, false), false);
      if (!(again == set)) std::abort();
    } catch (const std::string&) {
    } catch (const char*) {
    }
  }
  return 0;
}
