// Fixtures of the clustering tests: inked atom images and the engine's
// inverse power function, so that density distances are areas over pixels.
#ifndef TESTS_SEGMENTATION_CLUSTERING_DRAWN_ATOMS_H_
#define TESTS_SEGMENTATION_CLUSTERING_DRAWN_ATOMS_H_

#include <algorithm>
#include <memory>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"
#include "segmentation/power/fast_power_function.h"
#include "tools/power_table/power_table.h"

namespace clustering_test {

inline std::shared_ptr<common::FastPowerFunction> inverse_function() {
  const power_table::PowerTable t = power_table::make_inverse_table();
  auto f = std::make_shared<common::FastPowerFunction>();
  f->assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation, t.lastXInFirstArray,
            t.firstArray, t.secondArray);
  return f;
}

// A bilevel image of the box's size (at least one pixel each way) whose first
// `pixels` pixels, row by row, are black; -1 inks every pixel.
inline common::BasicImage ink(const Box& box, int pixels = -1) {
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(box.width()));
  const int32_t height = std::max<int32_t>(1, static_cast<int32_t>(box.height()));
  common::BasicImage image(height, width, common::kBilevelImage, 300, 300);
  if (pixels < 0) pixels = width * height;
  pixels = std::min(pixels, width * height);
  for (int k = 0; k < pixels; ++k) image.set_pixel(k % width, k / width, 1);
  return image;
}

}  // namespace clustering_test

#endif  // TESTS_SEGMENTATION_CLUSTERING_DRAWN_ATOMS_H_
