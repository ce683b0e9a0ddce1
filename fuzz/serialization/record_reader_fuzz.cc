// libFuzzer target: one record of a known class read directly, as the data
// file loaders do. The first byte picks the form (bit 0) and the class (bits
// 1-2: result, single-character result, character set, logistic function);
// the rest is the file.
#include <cstddef>
#include <cstdint>

#include "foundation/core/exceptions.h"
#include "serialization/binary_reader.h"
#include "serialization/result_records.h"
#include "serialization/shared_records.h"
#include "serialization/xml_reader.h"

namespace {

template <class Reader>
void read_one(Reader& reader, int kind) {
  switch (kind) {
    case 0: {
      ocr::BasicOCRResult result;
      reader.read_body("result", result);
      break;
    }
    case 1: {
      ocr::FeatureBasedSingleCharResult result;
      reader.read_body("result", result);
      break;
    }
    case 2: {
      CharacterSet set(false);
      reader.read_body("set", set);
      break;
    }
    default: {
      ocr::LogisticFunction function;
      reader.read_body("function", function);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int selector = data[0];
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    if (selector & 1) {
      common::XmlReader reader(buffer);
      read_one(reader, (selector >> 1) & 3);
    } else {
      common::BinaryReader reader(buffer);
      read_one(reader, (selector >> 1) & 3);
    }
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}
