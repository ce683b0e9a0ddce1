// Fuzzes the image file readers: the input is written to a file whose
// extension the first byte chooses (TIFF, JPEG, PNG, PGM), then read back.
// A refusal is an exception; anything else the sanitizers catch is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kExtensions[] = {".tif", ".jpg", ".png", ".pgm"};
  const std::string path =
      "/tmp/asian_fuzz_image_" + std::to_string(getpid()) + kExtensions[data[0] % 4];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);
  try {
    common::BasicImage image;
    common::read_image(image, common::decode_utf8(path));
  } catch (...) {
  }
  std::remove(path.c_str());
  return 0;
}
