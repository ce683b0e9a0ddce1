// What the normalisation asks of the memory hooks: nothing per character once
// the target image holds its buffer, and only its own buffer when a 64 x 64
// image is made from a window; a failed buffer allocation is reported.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/core/memory_hooks.h"
#include "foundation/image/boxed_image.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"

namespace common {
namespace {

int malloc_calls = 0;
int realloc_calls = 0;
bool fail_next = false;

void* counting_malloc(size_t size, asian_default_malloc_fn next) {
  ++malloc_calls;
  if (fail_next) {
    fail_next = false;
    return nullptr;
  }
  return next(size);
}
void* counting_realloc(void* block, size_t size, asian_default_realloc_fn next) {
  ++realloc_calls;
  return next(block, size);
}

// Installs the counting hooks for one test and restores the previous ones.
class CountingHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_malloc_ = get_malloc_hook();
    saved_realloc_ = get_realloc_hook();
  }
  void TearDown() override { stop_counting(); }
  void start_counting() {
    malloc_calls = realloc_calls = 0;
    fail_next = false;
    asian_redefine_malloc(counting_malloc);
    asian_redefine_realloc(counting_realloc);
  }
  void stop_counting() {
    asian_redefine_malloc(saved_malloc_);
    asian_redefine_realloc(saved_realloc_);
  }
  int allocations() const { return malloc_calls + realloc_calls; }

  asian_malloc_hook_fn saved_malloc_ = nullptr;
  asian_realloc_hook_fn saved_realloc_ = nullptr;
};

BasicImage random_bilevel(int32_t height, int32_t width, uint32_t seed) {
  std::mt19937 random(seed);
  BasicImage image(height, width, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.set_pixel(x, y, random() % 3 == 0);
  }
  return image;
}

TEST_F(CountingHooks, NormalisingIntoAnExistingTargetAllocatesNothing) {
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
      start_counting();
      normalize_to_64x64(*c.image, target, shared ? tables : nullptr, flags);
      double mx = 0, my = 0, sx = 0, sy = 0;
      compute_ink_moments(*c.image, mx, my, sx, sy, shared ? tables : nullptr);
      stop_counting();
      EXPECT_EQ(allocations(), 0) << c.name << (shared ? " with tables" : " without tables");
    }
  }
}

TEST_F(CountingHooks, AWindowImageAllocatesOnlyItsOwnBuffer) {
  const BasicImage bilevel = random_bilevel(20, 50, 8);
  const BoxedImage view(bilevel, 47.0, 19.0, 5.0, 1.0);
  const BasicImage grey(20, 50, kGreyImage, 300, 300);
  for (const Image* source : {static_cast<const Image*>(&bilevel),
                              static_cast<const Image*>(&view), static_cast<const Image*>(&grey)}) {
    start_counting();
    { const Image64_64 image(*source, -10.0, 60.0, -5.0, 30.0); }
    stop_counting();
    EXPECT_EQ(allocations(), 1) << "type " << source->get_type();
  }
}

TEST_F(CountingHooks, AFailedBufferAllocationIsReported) {
  const char* text = "<nothing thrown>";
  start_counting();
  fail_next = true;
  try {
    const Image64_64 image;
  } catch (const char* thrown) {
    text = thrown;
  }
  stop_counting();
  EXPECT_EQ(malloc_calls, 1);
  EXPECT_STREQ(text, "error while copy-constructing image, could not allocate enough memory");
}

}  // namespace
}  // namespace common
