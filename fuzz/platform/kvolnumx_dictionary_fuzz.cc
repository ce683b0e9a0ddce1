// Fuzzes the outside engine library's dictionary reader: any bytes are read
// or refused with the format code; what is read writes back to the same
// bytes and serves a recognition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kvolnumx/kvolnumx.h"
#include "platform/kvolnumx/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvolnumx::Dictionary dictionary;
  const int32_t status = kvolnumx::read_dictionary(data, size, dictionary);
  if (status != KVOLNUMX_OK) {
    if (status != KVOLNUMX_ERROR_FORMAT || !dictionary.templates.empty()) std::abort();
    return 0;
  }
  const std::string back = kvolnumx::write_dictionary(dictionary);
  if (back.size() != size || back.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
  if (!dictionary.templates.empty()) {
    const auto matches = kvolnumx::best_matches(dictionary, dictionary.templates.front(), 8);
    if (matches.empty() || matches.front().distance != 0) std::abort();
  }
  return 0;
}
