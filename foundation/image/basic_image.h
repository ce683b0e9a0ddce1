// common::BasicImage, an image that owns its pixel buffer or wraps a caller's
// buffer without copying it, and common::GreyLevelImage, an 8-bit grey copy
// of any image.
//
// A BasicImage is empty (no buffer), owning (the buffer came from
// hooked_malloc and goes back through hooked_free) or wrapping (a caller's
// buffer: never freed, never written by reset or assignment, which give the
// image a buffer of its own first). Swap moves ownership with the buffer.
//
// Rows of every type are addressed by bytes per row, so a wrapped host buffer
// with padded rows reads correctly. Sizes are checked in 64-bit arithmetic: an
// image whose buffer would exceed 2^31 - 1 bytes is refused (std::string).
// Allocation failures throw the operation's fixed text as a C string.
#ifndef FOUNDATION_IMAGE_BASIC_IMAGE_H_
#define FOUNDATION_IMAGE_BASIC_IMAGE_H_

#include <cstdint>
#include <vector>

#include "foundation/image/image.h"

namespace common {

class BasicImage : public Image {
 public:
  // Empty image: no buffer, type 0, 300 x 300 dpi.
  BasicImage();
  // Owning, zero-filled (bilevel: white; grey and colour: black).
  BasicImage(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
             int32_t y_resolution);
  // Wraps the caller's buffer: no allocation, no copy, never freed. The
  // stride must hold a row's pixels; the buffer must hold height rows.
  BasicImage(uint8_t* buffer, int32_t width, int32_t height, int32_t bytes_per_row,
             int32_t type, int32_t x_resolution, int32_t y_resolution);
  // Deep copy keeping the other's stride; the copy owns its buffer.
  BasicImage(const BasicImage& other);
  // Compact copy of any image (a view, a foreign kind): stride by the
  // constructor rule, column 0 at bit 0, padding bits 0.
  BasicImage(const Image& source);  // NOLINT: converting, as callers copy views this way
  // Grey image (300 dpi) of height x width values in row order, scaled
  // linearly onto 0..255; all pixels 0 when every value is equal.
  BasicImage(int32_t height, int32_t width, const std::vector<double>& values);
  // The image becomes an owning copy of the other.
  BasicImage& operator=(const BasicImage& other);
  ~BasicImage() override;

  int32_t get_height() const override { return height_; }
  int32_t get_width() const override { return width_; }
  int32_t get_bytes_per_row() const override { return bytes_per_row_; }
  int32_t get_x_resolution() const override { return x_resolution_; }
  int32_t get_y_resolution() const override { return y_resolution_; }
  int32_t get_type() const override { return type_; }
  // Null for rows outside the image and for unknown types.
  uint8_t* get_row(int32_t y) const override;
  uint32_t get_pixel(int32_t x, int32_t y) const override;
  void set_pixel(int32_t x, int32_t y, uint32_t value) override;
  // The other image must be a BasicImage (of any derived kind).
  void Swap(Image& other) override;
  virtual uint8_t* get_data() const { return data_; }

  int32_t get_buffer_size() const { return size_; }
  bool owns_buffer() const { return owns_; }

  // Re-dimensions in place, zero-filled; an owned buffer of the same size is
  // reused.
  void reset(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
             int32_t y_resolution);
  // Copies any image keeping its geometry (stride included); only the row
  // data of each source row is read, the rest of each row is 0.
  void assign(const Image& source);
  // The name other stages use for assign.
  void copy_grey_rows(const Image& source) { assign(source); }
  // 0 for bilevel, 255 for grey and colour; other types untouched.
  void fill_white();
  // Frees an owned buffer; the image is left without buffer.
  void release_data();
  // Stride of a row of `width` pixels of this image's type; 0 for unknown.
  int32_t bytes_per_row_for(int32_t width) const { return bytes_per_row_for_type(type_, width); }
  static int32_t bytes_per_row_for_type(int32_t type, int32_t width);

  // This image becomes the grey form (black bit 0, white bit 255) of a
  // bilevel image whose column 0 lies at bit 0; resolutions unchanged.
  void expand_bilevel_to_grey(const BasicImage& bilevel);
  // This image becomes (R + G + B) / 3 of a colour image; resolutions unchanged.
  void average_rgb_to_grey(const Image& colour);

  // Grey image in place to bilevel: black where the grey value is at most the
  // threshold. Other types are left unchanged.
  void binarize(int32_t threshold);
  // Colour image in place to grey at 300 x 300 dpi: (R + G + B) / 3, or
  // (299 R + 587 G + 114 B) / 1000 when weighted. Other types unchanged.
  void convert_rgb_to_grey(bool weighted);

 private:
  // Replaces the buffer by `buffer` (owned, `size` bytes), freeing an owned one.
  void adopt_buffer(uint8_t* buffer, int32_t size);

  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t bytes_per_row_ = 0;
  int32_t x_resolution_ = 300;
  int32_t y_resolution_ = 300;
  int32_t type_ = kUnknownImage;
  bool owns_ = true;
};

class GreyLevelImage : public BasicImage {
 public:
  // Colour sources are averaged, bilevel ones expanded (black 0, white 255),
  // grey ones copied; any other type gives an all-0 grey image of its size.
  explicit GreyLevelImage(const Image& source);
  GreyLevelImage(const GreyLevelImage&) = default;
  GreyLevelImage& operator=(const GreyLevelImage&) = default;
  ~GreyLevelImage() override;
};

namespace internal {
// Checked product of two image dimensions: throws a std::string naming both
// when it is negative or exceeds 2^31 - 1.
int32_t checked_image_bytes(int64_t count, int64_t bytes_each, const char* what);
// Bytes of row data of `width` pixels (bilevel: whole bytes) for a type.
int64_t row_data_bytes(int32_t type, int32_t width);
}  // namespace internal

}  // namespace common

#endif  // FOUNDATION_IMAGE_BASIC_IMAGE_H_
