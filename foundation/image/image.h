// common::Image: the abstract image every stage of the library works on, and
// the pixel types it can hold.
//
// Pixel types (the numbers are also the host's pixel formats):
//   1  bilevel, one bit a pixel, most significant bit first, 1 = black;
//      owned rows are padded to a multiple of 32 bits with 0 bits.
//   2  grey, one byte a pixel, 0 = black, 255 = white.
//   3  colour, three bytes a pixel: R, G, B.
//   4  four bytes a pixel: stored and copied only.
//   0 or any other value: an empty or unknown image.
// Row y of an image starts get_bytes_per_row() bytes after row y - 1; for a
// bilevel image column 0 of a row lies get_first_bit_offset() bits after the
// most significant bit of the row's first byte.
#ifndef FOUNDATION_IMAGE_IMAGE_H_
#define FOUNDATION_IMAGE_IMAGE_H_

#include <cstdint>

namespace common {

inline constexpr int32_t kUnknownImage = 0;
inline constexpr int32_t kBilevelImage = 1;
inline constexpr int32_t kGreyImage = 2;
inline constexpr int32_t kColourImage = 3;
inline constexpr int32_t kFourByteImage = 4;

class Image {
 public:
  virtual ~Image() {}

  virtual int32_t get_height() const = 0;
  virtual int32_t get_width() const = 0;
  // Distance in bytes between the starts of two rows.
  virtual int32_t get_bytes_per_row() const = 0;
  virtual int32_t get_x_resolution() const = 0;
  virtual int32_t get_y_resolution() const = 0;
  virtual int32_t get_type() const = 0;
  // First byte of row y, or null when the type has no rows (or y is outside
  // an image that owns its rows). The pointer may be used to change pixels.
  virtual uint8_t* get_row(int32_t y) const = 0;
  // Bilevel images: bit position of column 0 from the most significant bit of
  // the row's first byte. May exceed 7 for nested views.
  virtual int32_t get_first_bit_offset() const { return 0; }
  // Bytes a pixel for types 2, 3 and 4 (true); false, and nothing written, for
  // bilevel and unknown types.
  virtual bool get_bytes_per_pixel(uint32_t& bytes) const;
  // Type 1: 1 black / 0 white; type 2: the byte; type 3: (R << 16) | (G << 8) | B;
  // other types: 0. Coordinates are not checked: they must lie in the image.
  virtual uint32_t get_pixel(int32_t x, int32_t y) const = 0;
  // Type 1: black for any non-zero value; type 2: the low 8 bits; type 3: R,
  // G, B from bits 16-23, 8-15, 0-7; other types: nothing.
  virtual void set_pixel(int32_t x, int32_t y, uint32_t value) = 0;
  // Only images that own or wrap a buffer can exchange it; this throws.
  virtual void Swap(Image& other);

 protected:
  Image() = default;
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
};

}  // namespace common

#endif  // FOUNDATION_IMAGE_IMAGE_H_
