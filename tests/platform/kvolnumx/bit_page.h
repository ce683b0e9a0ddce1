// A small drawable bilevel page for the tests of the outside engine library:
// compact rows (1 = black, most significant bit first, rows padded to 32
// bits) with the image and area records that describe it.
#ifndef TESTS_PLATFORM_KVOLNUMX_BIT_PAGE_H_
#define TESTS_PLATFORM_KVOLNUMX_BIT_PAGE_H_

#include <cstdint>
#include <vector>

#include "platform/kvolnumx/kvolnumx.h"
#include "platform/kvolnumx/templates.h"

namespace kvolnumx_test {

struct BitPage {
  int32_t width;
  int32_t height;
  uint32_t stride;
  std::vector<uint8_t> bits;

  BitPage(int32_t w, int32_t h)
      : width(w), height(h), stride(static_cast<uint32_t>((w + 31) / 32 * 4)), bits(stride * h, 0) {}
  void set(int32_t x, int32_t y) { bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  void fill(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) set(x, y);
  }
  // A hollow square of side s with strokes of t pixels.
  void box(int32_t x0, int32_t y0, int32_t s, int32_t t) {
    fill(x0, y0, s, t);
    fill(x0, y0 + s - t, s, t);
    fill(x0, y0, t, s);
    fill(x0 + s - t, y0, t, s);
  }
  // A plus sign of side s with strokes of t pixels.
  void cross(int32_t x0, int32_t y0, int32_t s, int32_t t) {
    fill(x0, y0 + (s - t) / 2, s, t);
    fill(x0 + (s - t) / 2, y0, t, s);
  }
  KvolnumxImage record() const {
    return KvolnumxImage{reinterpret_cast<uintptr_t>(bits.data()), stride, static_cast<uint32_t>(width),
                         static_cast<uint32_t>(height), 300, 300, KVOLNUMX_IMAGE_MAGIC};
  }
  KvolnumxArea area() const { return KvolnumxArea{0, 0, width, height}; }
  kvolnumx::BitView view() const { return kvolnumx::BitView{bits.data(), stride, width, height}; }
};

}  // namespace kvolnumx_test

#endif  // TESTS_PLATFORM_KVOLNUMX_BIT_PAGE_H_
