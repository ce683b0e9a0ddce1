// Measuring the ink of an image: extents, counts and per-column profiles.
//
// Bilevel rows are scanned a byte at a time: the partial first and last
// bytes of a row are masked to the image's columns, middle bytes go through
// the bit-count and first/last-black-pixel tables.
#include <algorithm>
#include <cstdint>

#include "foundation/image/bit_rows.h"
#include "foundation/image/image_algorithms.h"

namespace common {
namespace {

// The byte span of `width` columns starting `offset` bits into `row`.
struct RowSpan {
  const uint8_t* bytes = nullptr;
  int first_bit = 0;  // bit of column 0 in bytes[0]
  int64_t last = 0;   // index of the last byte
  int end_bit = 8;    // bits of the last byte that belong to the span
  uint8_t mask(int64_t i) const {
    return internal::byte_span_mask(i == 0 ? first_bit : 0, i == last ? end_bit : 8);
  }
};

RowSpan make_span(const uint8_t* row, int64_t offset, int64_t width) {
  RowSpan s;
  s.bytes = row + (offset >> 3);
  s.first_bit = static_cast<int>(offset & 7);
  const int64_t end = s.first_bit + width;
  s.last = (end - 1) >> 3;
  s.end_bit = static_cast<int>(end - 8 * s.last);
  return s;
}

// Leftmost black column of a row, or -1.
int64_t first_black_column(const uint8_t* row, int64_t offset, int64_t width) {
  if (width <= 0) return -1;
  const RowSpan s = make_span(row, offset, width);
  for (int64_t i = 0; i <= s.last; ++i) {
    const uint8_t v = s.bytes[i] & s.mask(i);
    if (v != 0) return 8 * i + internal::kFirstBlackPixel[v] - s.first_bit;
  }
  return -1;
}

// Rightmost black column of a row, or -1.
int64_t last_black_column(const uint8_t* row, int64_t offset, int64_t width) {
  if (width <= 0) return -1;
  const RowSpan s = make_span(row, offset, width);
  for (int64_t i = s.last; i >= 0; --i) {
    const uint8_t v = s.bytes[i] & s.mask(i);
    if (v != 0) return 8 * i + internal::kLastBlackPixel[v] - s.first_bit;
  }
  return -1;
}

bool row_has_ink(const Image& image, int32_t y) {
  const uint8_t* row = image.get_row(y);
  return row != nullptr && first_black_column(row, image.get_first_bit_offset(), image.get_width()) >= 0;
}

// First and last rows with ink (exclusive end); false when none.
bool find_ink_rows(const Image& image, int32_t& first, int32_t& end) {
  const int32_t height = image.get_height();
  int32_t top = 0;
  while (top < height && !row_has_ink(image, top)) ++top;
  if (top == height) return false;
  int32_t bottom = height - 1;
  while (bottom > top && !row_has_ink(image, bottom)) --bottom;
  first = top;
  end = bottom + 1;
  return true;
}

// Leftmost and rightmost ink columns over rows [y0, y1); left > right when none.
void find_ink_columns(const Image& image, int32_t y0, int32_t y1, int64_t& left, int64_t& right) {
  const int64_t width = image.get_width();
  const int64_t offset = image.get_first_bit_offset();
  left = width;
  right = -1;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = image.get_row(y);
    if (row == nullptr) continue;
    // Only columns left of the best so far can improve it.
    const int64_t l = first_black_column(row, offset, left);
    if (l >= 0) left = l;
    if (right + 1 < width) {
      const int64_t r = last_black_column(row, offset + right + 1, width - right - 1);
      if (r >= 0) right += 1 + r;
    }
  }
}

}  // namespace

bool find_black_bounding_box(const Image& image, Box& box) {
  int32_t first = 0;
  int32_t end = 0;
  if (!find_ink_rows(image, first, end)) return false;
  int64_t left = 0;
  int64_t right = 0;
  find_ink_columns(image, first, end, left, right);
  box.x_min = static_cast<double>(left);
  box.x_max = static_cast<double>(right + 1);
  box.y_min = first;
  box.y_max = end;
  return true;
}

bool find_black_x_extent(const Image& image, Box& box) {
  int64_t left = 0;
  int64_t right = 0;
  find_ink_columns(image, 0, image.get_height(), left, right);
  box.x_min = static_cast<double>(left);
  box.x_max = static_cast<double>(right + 1);
  return true;
}

bool find_black_y_extent(const Image& image, Box& box) {
  int32_t first = 0;
  int32_t end = 0;
  if (!find_ink_rows(image, first, end)) return false;
  box.y_min = first;
  box.y_max = end;
  return true;
}

int32_t count_black_pixels(const Image& image) {
  const int32_t height = image.get_height();
  const int32_t width = image.get_width();
  int64_t count = 0;
  if (image.get_type() == kBilevelImage) {
    const int64_t offset = image.get_first_bit_offset();
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = image.get_row(y);
      if (row != nullptr) count += internal::count_bits(row, offset, width);
    }
  } else if (image.get_type() == kGreyImage) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = image.get_row(y);
      if (row != nullptr) count += std::count(row, row + std::max(width, 0), uint8_t{0});
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

void count_black_pixels_per_column(const Image& image, std::vector<int32_t>& counts) {
  const int32_t width = std::max(image.get_width(), 0);
  counts.assign(static_cast<size_t>(width), 0);
  if (width == 0) return;
  const int64_t offset = image.get_first_bit_offset();
  for (int32_t y = 0; y < image.get_height(); ++y) {
    const uint8_t* row = image.get_row(y);
    if (row == nullptr) continue;
    const RowSpan s = make_span(row, offset, width);
    for (int64_t i = 0; i <= s.last; ++i) {
      uint8_t v = s.bytes[i] & s.mask(i);
      while (v != 0) {
        const int k = internal::kFirstBlackPixel[v];
        ++counts[static_cast<size_t>(8 * i + k - s.first_bit)];
        v = static_cast<uint8_t>(v & ~(0x80u >> k));
      }
    }
  }
}

}  // namespace common
