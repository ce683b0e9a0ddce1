// common::Image64_64: the fixed 64 x 64 grey image single-character
// recognition works on, built by resampling a window of a larger image.
//
// Its geometry never changes: height and width 64, type 2, 64 bytes a row,
// 300 x 300 dpi, an owned 4096-byte buffer; pixel (x, y) is byte y * 64 + x,
// 0 black and 255 white. resize and resize_as accept only that geometry, and
// Swap always refuses; swap_contents exchanges two such images.
//
// Resampling from a window (bilinear, fixed point): positions are measured
// in sixty-fourths of a source pixel; the 64 target columns are spread over
// x_max - x_min - 1 source pixels, sampled at the middle of each sixty-fourth
// step. Column positions and weights are computed once per image; each
// target row picks its two source rows once, a row of white standing in for
// rows outside the source; samples outside the source's bytes are white.
#ifndef FOUNDATION_NORMALIZE_IMAGE_64_64_H_
#define FOUNDATION_NORMALIZE_IMAGE_64_64_H_

#include <cstdint>

#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace common {

class Image64_64 : public BasicImage {
 public:
  static constexpr int32_t kSide = 64;

  // The pixels are not meaningful until written.
  Image64_64();
  // Resamples the window [x_min, x_max) x [y_min, y_max) of a grey or
  // bilevel source (bilevel: black 0, white 255). Other types are refused.
  Image64_64(const Image& source, double x_min, double x_max, double y_min, double y_max);
  Image64_64(const Image64_64& other) = default;
  Image64_64& operator=(const Image64_64& other) = default;
  ~Image64_64() override;

  // Always throws: the geometry of a 64 x 64 image must not change.
  void Swap(Image& other) override;
  // In place: pixels below the threshold become 0, all others 255.
  virtual void binarize(uint8_t threshold);
  // Accepts only a 64 x 64 grey model; changes nothing.
  virtual void resize_as(const Image& model);
  // Accepts only (64, 64, 2); changes nothing.
  virtual void resize(int32_t a, int32_t b, int32_t type);

  // Exchanges every field (buffer, sizes, resolutions, type, ownership).
  void swap_contents(Image64_64& other);
};

}  // namespace common

#endif  // FOUNDATION_NORMALIZE_IMAGE_64_64_H_
