// libFuzzer target: a table of look-alike characters in either form, chosen
// by the first byte (bit 0: XML). A table the reader accepts is then looked
// up under every key and each prototype list searched with a feature vector
// of 160 values and with a shorter one, so that nothing it accepts is read
// out of range. Any outcome but a clean read or a reader's failure
// exception is a finding.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "recognizers/similar_characters/similar_characters_records.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/xml_reader.h"

namespace {

template <class Reader>
bool read(common::FileReadBuffer& buffer, ocr::SimilarCharactersDifferentiation& table) {
  try {
    Reader reader(buffer);
    reader.read_body(ocr::SimilarCharactersDifferentiation::kRootName, table);
  } catch (const std::string&) {
    return false;
  } catch (const char*) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  common::FileReadBuffer buffer(data + 1, size - 1);
  ocr::SimilarCharactersDifferentiation table;
  const bool ok = (data[0] & 1) != 0 ? read<common::XmlReader>(buffer, table) : read<common::BinaryReader>(buffer, table);
  if (!ok) return 0;
  const std::vector<double> full(160, 0.5), short_features(3, 0.25);
  std::cout.setstate(std::ios::failbit);  // the distance's traces
  for (const ocr::ConfusionEntry& entry : table.list_confusing_chars.values) {
    const ocr::ConfusionList* list = table.find_confusing_characters(entry.key);
    if (list == nullptr) continue;
    for (const auto& confusion : *list) {
      (void)confusion.second.second.find_nearest(full);
      (void)confusion.second.second.find_nearest(short_features);
      (void)ocr::zoom_window(40, 40, confusion.second.first);
    }
  }
  std::cout.clear();
  return 0;
}
