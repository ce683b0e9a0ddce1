// common::BoxedImage: row and pixel addressing of a view.
#include "foundation/image/boxed_image.h"

#include "foundation/image/bit_rows.h"
#include "foundation/image/pixel_access.h"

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
  const int32_t type = inner_->get_type();
  const int64_t offset = type == kBilevelImage ? get_first_bit_offset() : 0;
  return internal::read_pixel(row, offset, type, x);
}

void BoxedImage::set_pixel(int32_t x, int32_t y, uint32_t value) {
  uint8_t* row = get_row(y);
  if (row == nullptr) return;
  const int32_t type = inner_->get_type();
  const int64_t offset = type == kBilevelImage ? get_first_bit_offset() : 0;
  internal::write_pixel(row, offset, type, x, value);
}

}  // namespace common
