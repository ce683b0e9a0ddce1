// Small helpers shared by the image tests: deterministic pixel patterns and
// bilevel images drawn from text.
#ifndef TESTS_FOUNDATION_IMAGE_TEST_IMAGES_H_
#define TESTS_FOUNDATION_IMAGE_TEST_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"

namespace image_test {

// A pseudo-random but fixed pixel value of (x, y) for a pixel type.
inline uint32_t pattern(int32_t type, int32_t x, int32_t y, uint32_t seed = 1) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  switch (type) {
    case common::kBilevelImage:
      return h & 1u;
    case common::kGreyImage:
      return h & 0xFFu;
    case common::kColourImage:
      return h & 0xFFFFFFu;
    default:
      return 0;
  }
}

inline common::BasicImage patterned(int32_t type, int32_t width, int32_t height, uint32_t seed = 1) {
  common::BasicImage image(height, width, type, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, pattern(type, x, y, seed));
  }
  return image;
}

// Rows of '#' (black) and anything else (white).
inline common::BasicImage drawn(const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = height == 0 ? 0 : static_cast<int32_t>(rows[0].size());
  common::BasicImage image(height, width, common::kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, rows[y][x] == '#' ? 1 : 0);
  }
  return image;
}

inline std::vector<std::string> as_text(const common::Image& image) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < image.get_height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < image.get_width(); ++x) row += image.get_pixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Whether every bit of every row of a bilevel BasicImage past its width is 0.
inline bool padding_is_clear(const common::BasicImage& image) {
  for (int32_t y = 0; y < image.get_height(); ++y) {
    const uint8_t* row = image.get_row(y);
    for (int32_t bit = image.get_width(); bit < 8 * image.get_bytes_per_row(); ++bit) {
      if ((row[bit / 8] >> (7 - bit % 8)) & 1) return false;
    }
  }
  return true;
}

}  // namespace image_test

#endif  // TESTS_FOUNDATION_IMAGE_TEST_IMAGES_H_
