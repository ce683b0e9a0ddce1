// What the normalisation asks of the memory hooks: nothing per character once
// the target image holds its buffer, and only its own buffer when a 64 x 64
// image is made from a window; a failed buffer allocation is reported.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/boxed_image.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"
#include "tests/support/allocation_counter.h"

namespace common {
namespace {

using testing_support::AllocationCounter;
using testing_support::allocations_of;

BasicImage random_bilevel(int32_t height, int32_t width, uint32_t seed) {
  std::mt19937 random(seed);
  BasicImage image(height, width, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, random() % 3 == 0);
  }
  return image;
}

TEST(NormalizeAllocations, NormalisingIntoAnExistingTargetAllocatesNothing) {
  const BasicImage character = random_bilevel(45, 38, 3);
  const BasicImage wide = random_bilevel(6, 900, 4);  // beyond the tables' 800 columns
  BasicImage corner(30, 30, kBilevelImage, 300, 300);
  corner.set_pixel(29, 29, 1);  // the window reaches past the last row and column
  const BoxedImage view(character, 35.0, 40.0, 3.0, 2.0);
  std::vector<uint8_t> host(40 * 24, 200);  // a host's grey buffer with padded rows
  for (int32_t k = 0; k < 20; ++k) host[k * 41 % host.size()] = 0;
  const BasicImage grey(host.data(), 33, 24, 40, kGreyImage, 300, 300);
  const BasicImage white(20, 20, kBilevelImage, 300, 300);
  struct Case {
    const char* name;
    const Image* image;
  } cases[] = {{"character", &character}, {"wide", &wide},   {"corner", &corner},
               {"view", &view},           {"grey", &grey},   {"white", &white}};

  const auto tables = std::make_shared<const ImageStatsMappingTables>();
  Image64_64 target;
  uint8_t flags[2] = {0, 0};
  for (const Case& c : cases) {
    for (const bool shared : {true, false}) {
      normalize_to_64x64(*c.image, target, shared ? tables : nullptr, flags);  // settles once
      const int allocations = allocations_of([&] {
        normalize_to_64x64(*c.image, target, shared ? tables : nullptr, flags);
        double mx = 0, my = 0, sx = 0, sy = 0;
        compute_ink_moments(*c.image, mx, my, sx, sy, shared ? tables : nullptr);
      });
      EXPECT_EQ(allocations, 0) << c.name << (shared ? " with tables" : " without tables");
    }
  }
}

TEST(NormalizeAllocations, AWindowImageAllocatesOnlyItsOwnBuffer) {
  const BasicImage bilevel = random_bilevel(20, 50, 8);
  const BoxedImage view(bilevel, 47.0, 19.0, 5.0, 1.0);
  const BasicImage grey(20, 50, kGreyImage, 300, 300);
  for (const Image* source : {static_cast<const Image*>(&bilevel),
                              static_cast<const Image*>(&view), static_cast<const Image*>(&grey)}) {
    EXPECT_EQ(allocations_of([&] { const Image64_64 image(*source, -10.0, 60.0, -5.0, 30.0); }), 1)
        << "type " << source->get_type();
  }
}

TEST(NormalizeAllocations, AFailedBufferAllocationIsReported) {
  const char* text = "<nothing thrown>";
  int mallocs = 0;
  {
    AllocationCounter counter;
    counter.fail_next_malloc();
    try {
      const Image64_64 image;
    } catch (const char* thrown) {
      text = thrown;
    }
    mallocs = counter.mallocs();
  }
  EXPECT_EQ(mallocs, 1);
  EXPECT_STREQ(text, "error while copy-constructing image, could not allocate enough memory");
}

}  // namespace
}  // namespace common
