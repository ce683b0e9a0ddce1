// Whole-image transforms: quarter-turn rotations, binarisation of a grey
// image and conversion of a colour image to grey.
//
// The rotations read each source row once through its row pointer and move
// pixels by direct byte and bit access into the new image's buffer, whose
// rows are found from its stride rather than by a call per pixel.
#include <cstring>

#include "foundation/image/bit_rows.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/image/pixel_access.h"

namespace common {
namespace {

// A pixel of one row as its raw value: the image model's rules, and the four
// bytes as they are for type 4 (rotations carry every type).
uint32_t read_raw(const uint8_t* row, int64_t offset, int32_t type, int64_t x) {
  if (type != kFourByteImage) return internal::read_pixel(row, offset, type, x);
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return v;
}

void write_raw(uint8_t* row, int32_t type, int64_t x, uint32_t v) {
  if (type != kFourByteImage) {
    internal::write_pixel(row, 0, type, x, v);
  } else {
    std::memcpy(row + 4 * x, &v, 4);
  }
}

// clockwise: (x, y) -> (H - 1 - y, x); otherwise (x, y) -> (y, W - 1 - x).
// The new image owns compact rows, so its row r starts r strides into its
// buffer: no call per pixel.
std::shared_ptr<BasicImage> rotate(const Image& image, bool clockwise) {
  const int32_t width = image.get_width();
  const int32_t height = image.get_height();
  const int32_t type = image.get_type();
  auto result = std::make_shared<BasicImage>(width, height, type, image.get_x_resolution(),
                                             image.get_y_resolution());
  uint8_t* out = result->get_data();
  if (out == nullptr) return result;
  const int64_t stride = result->get_bytes_per_row();
  const int64_t offset = type == kBilevelImage ? image.get_first_bit_offset() : 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = image.get_row(y);
    if (in == nullptr) continue;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = read_raw(in, offset, type, x);
      if (v == 0) continue;  // the new image is all 0
      if (clockwise) {
        write_raw(out + x * stride, type, height - 1 - y, v);
      } else {
        write_raw(out + (width - 1 - x) * stride, type, y, v);
      }
    }
  }
  return result;
}

}  // namespace

std::shared_ptr<BasicImage> rotate_image_clockwise(const Image& image) {
  return rotate(image, true);
}

std::shared_ptr<BasicImage> rotate_image_counterclockwise(const Image& image) {
  return rotate(image, false);
}

void BasicImage::binarize(int32_t threshold) {
  if (type_ != kGreyImage) return;
  BasicImage result(height_, width_, kBilevelImage, x_resolution_, y_resolution_);
  for (int32_t y = 0; y < height_ && result.get_data() != nullptr; ++y) {
    const uint8_t* in = get_row(y);
    uint8_t* out = result.get_row(y);
    if (in == nullptr) continue;
    int32_t x = 0;
    for (; x + 8 <= width_; x += 8, ++out) {
      uint8_t byte = 0;
      for (int k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte | ((in[x + k] <= threshold) << (7 - k)));
      *out = byte;
    }
    for (int k = 0; x < width_; ++x, ++k) {
      if (in[x] <= threshold) *out = static_cast<uint8_t>(*out | (0x80u >> k));
    }
  }
  Swap(result);
}

void BasicImage::convert_rgb_to_grey(bool weighted) {
  if (type_ != kColourImage) return;
  BasicImage result;
  try {
    result.reset(height_, width_, kGreyImage, 300, 300);
  } catch (const char*) {
    throw "error while allocating image, could not allocate enough memory";
  }
  for (int32_t y = 0; y < height_ && result.get_data() != nullptr; ++y) {
    const uint8_t* in = get_row(y);
    uint8_t* out = result.get_row(y);
    if (in == nullptr) continue;
    for (int32_t x = 0; x < width_; ++x, in += 3) {
      const int r = in[0], g = in[1], b = in[2];
      out[x] = static_cast<uint8_t>(weighted ? (299 * r + 587 * g + 114 * b) / 1000 : (r + g + b) / 3);
    }
  }
  Swap(result);
}

}  // namespace common
