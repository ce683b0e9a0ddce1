// libFuzzer target: one resource file in either form, read through the
// registry into a small graph of test classes. Any outcome but a clean read
// or one of the readers' failure exceptions is a finding (the sanitizers
// report reads past the data, leaks and undefined behaviour).
#include <cstddef>
#include <cstdint>

#include "foundation/core/exceptions.h"
#include "serialization/resource_loading.h"
#include "tests/serialization/test_classes.h"

#ifndef ASIAN_FUZZ_FORM
#error "define ASIAN_FUZZ_FORM as kBinary or kXml"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing_classes::register_test_classes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common::FileReadBuffer buffer(data, size);
  try {
    auto root = common::read_resource_root<testing_classes::Engine>(buffer, common::ResourceForm::ASIAN_FUZZ_FORM,
                                                                    "ocr_engine");
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}
