// common::BoxedImage: row and pixel addressing of a view.
#include "foundation/image/boxed_image.h"

#include "foundation/image/bit_rows.h"

namespace common {

// Coordinates go through truncate_coordinate: a box far outside the 32-bit
// range (or NaN) must not make the conversions undefined.
int32_t BoxedImage::get_height() const {
  return static_cast<int32_t>(internal::truncate_coordinate(box_.y_max - box_.y_min));
}

int32_t BoxedImage::get_width() const {
  return static_cast<int32_t>(internal::truncate_coordinate(box_.x_max - box_.x_min));
}

uint8_t* BoxedImage::get_row(int32_t y) const {
  uint8_t* row = inner_->get_row(static_cast<int32_t>(internal::truncate_coordinate(y + box_.y_min)));
  if (row == nullptr) return nullptr;
  const int64_t x_min = internal::truncate_coordinate(box_.x_min);
  switch (inner_->get_type()) {
    case kBilevelImage:
      return row + (x_min >> 5) * 4;  // the 32-bit word that holds column x_min
    case kGreyImage:
      return row + x_min;
    case kColourImage:
      // Three bytes for each whole column: a fractional x_min must not start
      // the row inside a pixel (its channels would then be read shifted).
      return row + 3 * x_min;
    case kFourByteImage:
      return row + 4 * x_min;
    default:
      return nullptr;
  }
}

int32_t BoxedImage::get_first_bit_offset() const {
  if (inner_->get_type() != kBilevelImage) return 0;
  return inner_->get_first_bit_offset() +
      static_cast<int32_t>(internal::truncate_coordinate(box_.x_min) & 31);
}

uint32_t BoxedImage::get_pixel(int32_t x, int32_t y) const {
  const uint8_t* row = get_row(y);
  if (row == nullptr) return 0;
  switch (inner_->get_type()) {
    case kBilevelImage:
      return internal::get_bit(row, static_cast<int64_t>(get_first_bit_offset()) + x) ? 1u : 0u;
    case kGreyImage:
      return row[x];
    case kColourImage: {
      const uint8_t* p = row + 3 * static_cast<int64_t>(x);
      return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    default:
      return 0;
  }
}

void BoxedImage::set_pixel(int32_t x, int32_t y, uint32_t value) {
  uint8_t* row = get_row(y);
  if (row == nullptr) return;
  switch (inner_->get_type()) {
    case kBilevelImage:
      internal::set_bit(row, static_cast<int64_t>(get_first_bit_offset()) + x, value != 0);
      break;
    case kGreyImage:
      row[x] = static_cast<uint8_t>(value);
      break;
    case kColourImage: {
      uint8_t* p = row + 3 * static_cast<int64_t>(x);
      p[0] = static_cast<uint8_t>(value >> 16);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value);
      break;
    }
    default:
      break;
  }
}

}  // namespace common
