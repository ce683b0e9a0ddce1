// libFuzzer target: an engine file in either form (the first byte chooses:
// even binary, odd XML), read through the full registry table, as an engine
// description names its engine and every component. Only the file is read:
// no resource is loaded. Any outcome but a clean read or a reader's failure
// exception is a finding. The seeds are the small default engine and an
// engine naming every component (the every-component engine test's file),
// each in both forms. An engine file may ask for debug output (written when its objects
// are released, into directories it names), so the fuzzer works in a
// directory of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "api/engine_loading.h"
#include "engine/ocr_engine.h"
#include "foundation/core/exceptions.h"
#include "serialization/resource_loading.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (std::filesystem::temp_directory_path() / "fuzz_engine_file.XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  ocr::api::register_resource_classes();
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
  return 0;
}
