// libFuzzer target: a small page read whole by the small default engine,
// through asian_read, then walked as a host walks it. Any outcome but a
// return code is a finding: a crash, a sanitizer report, a hang.
//
// Input: byte 0 sets the width (16 to 526 pixels), byte 1 the height (16 to
// 271), byte 2 the page: bits 0-1 the pixel format (0 or 1 bilevel, 2 grey,
// 3 RGB), bit 2 the resolution (150 or 300 dpi), bits 3-4 the text
// direction set on the engine before the read (0 to 3, 1 vertical and 2
// horizontal among them), bit 5 reads only the page's middle (a box). The rest draws the page: in
// bilevel, each byte is a run of (byte & 0x7f) + 1 pixels, black when its
// top bit is set, the runs following each other along the rows; in grey
// and RGB, the bytes are the samples, row after row. Whatever the input
// leaves undrawn is white.
//
// The engine is the suite's small default engine of the plain build
// (build/test_engines/small), or the file ASIAN_FUZZ_ENGINE names; the
// preprocessing library must lie beside the fuzzer. The fuzzer works in a
// directory of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asian_ocr.h"

#ifndef ASIAN_FUZZ_SMALL_ENGINE
#define ASIAN_FUZZ_SMALL_ENGINE ""
#endif

namespace {

EngineHandle* engine = nullptr;
ResultHandle* result = nullptr;

// Every node of the result, as a host reads them back.
void walk(ResultHandle* r) {
  double box[4];
  char16_t text[64];
  double proba = 0.0;
  for (int p = asian_get_first_page(r); p >= 0; p = asian_get_next_page(r, p)) {
    for (int z = asian_get_first_text_zone(r, p); z >= 0; z = asian_get_next_text_zone(r, z)) {
      for (int l = asian_get_first_line(r, z); l >= 0; l = asian_get_next_line(r, l)) {
        asian_get_bbox_line(r, l, box);
        for (int w = asian_get_first_word(r, l); w >= 0; w = asian_get_next_word(r, w)) {
          for (int b = asian_get_first_blob(r, w); b >= 0; b = asian_get_next_blob(r, b)) {
            for (int a = b; a >= 0; a = asian_get_next_alternate_blob(r, a)) {
              asian_get_blob_value(r, a, text, 64);
              asian_get_blob_local_proba(r, a, &proba);
              asian_get_bbox_blob(r, a, box);
            }
          }
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string file = ASIAN_FUZZ_SMALL_ENGINE;
  if (const char* named = std::getenv("ASIAN_FUZZ_ENGINE")) file = named;
  const std::filesystem::path path = std::filesystem::absolute(file);
  std::string dir = (std::filesystem::temp_directory_path() / "fuzz_page_read.XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  const std::string directory = path.parent_path().string();
  const char* dirs[] = {directory.c_str()};
  if (asian_create_engine(&engine, path.filename().string().c_str(), dirs, dirs + 1, true, nullptr) != 0) {
    std::fprintf(stderr, "fuzz_page_read: no engine from %s: %s\n", path.string().c_str(),
                 asian_get_last_error(engine));
    std::abort();
  }
  result = asian_create_ocr_result();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int width = 16 + 2 * data[0];
  const int height = 16 + data[1];
  const int flags = data[2];
  int format = flags & 3;
  if (format == 0) format = 1;
  const int resolution = (flags & 4) != 0 ? 150 : 300;
  const int direction = (flags >> 3) & 3;
  const bool boxed = (flags & 32) != 0;
  data += 3;
  size -= 3;

  int row_bytes = 0;
  std::vector<uint8_t> pixels;
  if (format == 1) {
    row_bytes = (width + 7) / 8;
    pixels.assign(static_cast<size_t>(row_bytes) * height, 0);
    const size_t total = static_cast<size_t>(width) * height;
    size_t at = 0;
    for (size_t i = 0; i < size && at < total; ++i) {
      const bool black = (data[i] & 0x80) != 0;
      const size_t run = (data[i] & 0x7f) + 1u;
      for (size_t k = 0; k < run && at < total; ++k, ++at) {
        if (!black) continue;
        const size_t x = at % width, y = at / width;
        pixels[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  } else {
    const int channels = format == 2 ? 1 : 3;
    row_bytes = width * channels;
    pixels.assign(static_cast<size_t>(row_bytes) * height, 255);
    for (size_t i = 0; i < size && i < pixels.size(); ++i) pixels[i] = data[i];
  }

  asian_set_text_direction(engine, direction);
  const double box[4] = {width / 4.0, width * 3 / 4.0, height / 4.0, height * 3 / 4.0};
  if (asian_read(engine, result, pixels.data(), width, height, row_bytes, format, resolution, resolution,
                 boxed ? box : nullptr, nullptr, nullptr, 0, 100) == 0) {
    walk(result);
  }
  return 0;
}
