// libFuzzer target: an engine file whose root is a DecisionEngine, in
// either form (the first byte chooses: even binary, odd XML). Its members
// are the tests' stand-ins, whose records are one int, so the fuzzing
// stays on the engine's own record: the gated fields, the reference
// members, the three model lists and the refusal of a record without
// recognizer or segmentor. Any outcome but a clean read or a reader's
// failure exception is a finding.
#include <cstddef>
#include <cstdint>

#include "decision/engine/decision_engine.h"
#include "decision/engine/decision_engine_records.h"
#include "foundation/core/exceptions.h"
#include "serialization/resource_loading.h"
#include "tests/decision/engine/engine_parts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine_parts::register_parts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const common::ResourceForm form = data[0] % 2 == 0 ? common::ResourceForm::kBinary : common::ResourceForm::kXml;
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    auto root = common::read_resource_root<ocr::OCREngine>(buffer, form, "ocr_engine");
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  engine_parts::call_log().clear();
  return 0;
}
