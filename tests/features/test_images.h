// Small drawn character images for the extractor tests.
#ifndef TESTS_FEATURES_TEST_IMAGES_H_
#define TESTS_FEATURES_TEST_IMAGES_H_

#include <cstdint>

#include "foundation/image/basic_image.h"

namespace features_testing {

// A white bilevel image.
inline common::BasicImage blank_bilevel(int32_t height, int32_t width) {
  return common::BasicImage(height, width, common::kBilevelImage, 300, 300);
}

// Ink over the rectangle [x0, x1) x [y0, y1).
inline void fill(common::BasicImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) image.set_pixel(x, y, 1);
  }
}

inline common::BasicImage horizontal_bar() {
  common::BasicImage image = blank_bilevel(40, 40);
  fill(image, 4, 17, 36, 23);
  return image;
}

inline common::BasicImage vertical_bar() {
  common::BasicImage image = blank_bilevel(40, 40);
  fill(image, 17, 4, 23, 36);
  return image;
}

// An L-like shape: no symmetry that a transpose keeps.
inline common::BasicImage corner_shape() {
  common::BasicImage image = blank_bilevel(40, 40);
  fill(image, 6, 4, 12, 36);
  fill(image, 6, 30, 34, 36);
  fill(image, 24, 8, 30, 14);
  return image;
}

// The grey form of a bilevel image (black 0, white 255).
inline common::BasicImage grey_of(const common::BasicImage& bilevel) {
  common::BasicImage grey(bilevel.get_height(), bilevel.get_width(), common::kGreyImage, 300, 300);
  for (int32_t y = 0; y < bilevel.get_height(); ++y) {
    for (int32_t x = 0; x < bilevel.get_width(); ++x) {
      grey.set_pixel(x, y, bilevel.get_pixel(x, y) ? 0 : 255);
    }
  }
  return grey;
}

}  // namespace features_testing

#endif  // TESTS_FEATURES_TEST_IMAGES_H_
