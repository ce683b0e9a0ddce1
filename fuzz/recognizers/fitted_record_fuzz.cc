// libFuzzer target: the fitted recognizer's record read through the
// registry as an engine file names it, in either form (first byte, bit 0:
// XML), around scripted recognizers or further fitted ones. Any outcome but
// a clean read or a reader's failure exception is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/exceptions.h"
#include "recognizers/fitted/fitted_records.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"
#include "tests/recognizers/fitted/scripted_recognizer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, ocr::FittedSingleCharRecognizer2>();
  vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, fitted_test::ScriptedRecognizer>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const common::ResourceForm form = (data[0] & 1) != 0 ? common::ResourceForm::kXml : common::ResourceForm::kBinary;
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    auto root = common::read_resource_root<ocr::SingleCharRecognizer>(buffer, form, "engine");
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}
