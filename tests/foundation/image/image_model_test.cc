// The image model: geometry rules, pixel access, views checked against a
// plain reference, copies, ownership, grey conversion and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/memory_hooks.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "test_images.h"

namespace {

using common::BasicImage;
using common::BoxedImage;
using common::GreyLevelImage;
using image_test::pattern;
using image_test::patterned;

// A bilevel row is rounded up to whole 32-bit words: 33 columns need 5 bytes but take 8, and a
// single column still takes 4. The other known types take 1, 3 or 4 bytes per column with no
// rounding, and an unknown type such as 0 or 9 gives a row of 0 bytes instead of an error.
TEST(BasicImageGeometry, BytesPerRowFollowsTheTypeRule) {
  struct Case {
    int32_t type, width, bytes_per_row;
  } cases[] = {{1, 33, 8}, {1, 32, 4}, {1, 1, 4}, {1, 0, 0}, {2, 5, 5}, {3, 5, 15},
               {4, 5, 20}, {0, 5, 0},  {9, 5, 0}};
  for (const Case& c : cases) {
    // This constructor takes the height first and the width second, so each case has 3 rows and
    // the buffer is 3 times the row size.
    BasicImage image(3, c.width, c.type, 300, 300);
    EXPECT_EQ(image.get_bytes_per_row(), c.bytes_per_row) << c.type << " " << c.width;
    EXPECT_EQ(image.get_buffer_size(), 3 * c.bytes_per_row);
    EXPECT_EQ(image.bytes_per_row_for(c.width), c.bytes_per_row);
  }
  BasicImage empty;
  EXPECT_EQ(empty.get_type(), 0);
  EXPECT_EQ(empty.get_data(), nullptr);
  EXPECT_EQ(empty.get_row(0), nullptr);
  EXPECT_EQ(empty.get_x_resolution(), 300);
  // With type 0 a row has no bytes, so get_row answers null even though row 0 lies within the
  // height of 2.
  BasicImage unknown(2, 5, 0, 300, 300);
  EXPECT_EQ(unknown.get_row(0), nullptr);
}

// A new image reads as zero throughout, which means white for bilevel but black for grey. The rest
// pins down how set_pixel narrows a value that does not fit the pixel type.
TEST(BasicImagePixels, NewImagesAndValueRules) {
  BasicImage bilevel(4, 40, 1, 300, 300);
  BasicImage grey(4, 40, 2, 300, 300);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      ASSERT_EQ(bilevel.get_pixel(x, y), 0u);
      ASSERT_EQ(grey.get_pixel(x, y), 0u);
    }
  }
  // Any value other than zero becomes ink in a bilevel image, so 7 is read back as 1.
  bilevel.set_pixel(9, 2, 7);
  EXPECT_EQ(bilevel.get_pixel(9, 2), 1u);
  EXPECT_EQ(bilevel.get_row(2)[1], 0x40);  // column 9: bit 6 of byte 1
  bilevel.set_pixel(9, 2, 0);
  EXPECT_EQ(bilevel.get_pixel(9, 2), 0u);

  // Grey keeps the low byte only: 0x1FE is stored as 0xFE, neither clamped to 255 nor refused.
  grey.set_pixel(3, 1, 0x1FE);
  EXPECT_EQ(grey.get_pixel(3, 1), 0xFEu);

  BasicImage colour(2, 3, 3, 300, 300);
  colour.set_pixel(2, 1, 0x123456);
  // Column 2 of a 3-byte row starts at byte 6. The highest byte of the value is stored first, so
  // 0x123456 lies in memory as 12 34 56.
  const uint8_t* p = colour.get_row(1) + 6;
  EXPECT_EQ(p[0], 0x12);
  EXPECT_EQ(p[1], 0x34);
  EXPECT_EQ(p[2], 0x56);
  EXPECT_EQ(colour.get_pixel(2, 1), 0x123456u);

  // The 99 is a marker: for bilevel, which has no whole number of bytes per pixel, the call must
  // return false and leave the argument alone.
  uint32_t bytes = 99;
  EXPECT_FALSE(bilevel.get_bytes_per_pixel(bytes));
  EXPECT_EQ(bytes, 99u);
  EXPECT_TRUE(colour.get_bytes_per_pixel(bytes));
  EXPECT_EQ(bytes, 3u);
}

// The background byte depends on the type: 0 for bilevel, where a set bit is ink, 255 for grey,
// and 0 for the 4-byte type. The checks run over the whole buffer, so the padding of the bilevel
// rows has to be cleared as well.
TEST(BasicImagePixels, FillWhiteUsesTheBackgroundOfTheType) {
  BasicImage bilevel = patterned(1, 20, 3);
  bilevel.fill_white();
  BasicImage grey(3, 4, 2, 300, 300);
  grey.fill_white();
  BasicImage four(3, 4, 4, 300, 300);
  four.fill_white();
  for (int32_t i = 0; i < bilevel.get_buffer_size(); ++i) EXPECT_EQ(bilevel.get_data()[i], 0);
  for (int32_t i = 0; i < grey.get_buffer_size(); ++i) EXPECT_EQ(grey.get_data()[i], 255);
  for (int32_t i = 0; i < four.get_buffer_size(); ++i) EXPECT_EQ(four.get_data()[i], 0);
}

// A host buffer with padded rows: rows must be found by stride, not by width.
TEST(BasicImageWrapping, PaddedHostRowsAreAddressedByStride) {
  // The strides leave 3 spare bytes, 2 spare bytes, 5 spare bytes and none. The bilevel stride of
  // 7 is not a multiple of 4, so a wrapped row need not follow the word rounding that an image
  // uses for its own rows.
  struct Case {
    int32_t type, width, stride;
  } cases[] = {{2, 5, 8}, {3, 5, 17}, {1, 12, 7}, {2, 7, 7}};
  for (const Case& c : cases) {
    const int32_t height = 4;
    std::vector<uint8_t> host(static_cast<size_t>(c.stride * height), 0xAA);
    // The wrapping constructor takes width before height, the reverse of the allocating one.
    BasicImage wrap(host.data(), c.width, height, c.stride, c.type, 200, 100);
    EXPECT_FALSE(wrap.owns_buffer());
    EXPECT_EQ(wrap.get_data(), host.data());
    for (int32_t y = 0; y < height; ++y) {
      // The row address is compared with the host buffer directly, because set_pixel and get_pixel
      // could share the same wrong stride and still agree with each other.
      EXPECT_EQ(wrap.get_row(y), host.data() + y * c.stride);
      for (int32_t x = 0; x < c.width; ++x) wrap.set_pixel(x, y, pattern(c.type, x, y));
    }
    // The cast selects the constructor for a general Image, which packs the rows to the type's own
    // size. Without it the BasicImage copy constructor would be chosen, and that one keeps the
    // stride, as the next copy shows.
    BasicImage compact{static_cast<const common::Image&>(wrap)};
    BasicImage kept(wrap);
    BasicImage assigned;
    assigned.assign(wrap);
    // For the 3-byte case this gives 15 bytes per row in the packed copy, against 17 in the two
    // copies that keep the host stride.
    EXPECT_EQ(compact.get_bytes_per_row(), compact.bytes_per_row_for(c.width));
    EXPECT_EQ(kept.get_bytes_per_row(), c.stride);
    EXPECT_EQ(assigned.get_bytes_per_row(), c.stride);
    EXPECT_EQ(assigned.get_x_resolution(), 200);
    EXPECT_EQ(assigned.get_y_resolution(), 100);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const uint32_t want = pattern(c.type, x, y);
        ASSERT_EQ(wrap.get_pixel(x, y), want);
        ASSERT_EQ(compact.get_pixel(x, y), want);
        ASSERT_EQ(kept.get_pixel(x, y), want);
        ASSERT_EQ(assigned.get_pixel(x, y), want);
      }
    }
    GreyLevelImage grey(wrap);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const uint32_t v = pattern(c.type, x, y);
        uint32_t want = v;
        // Grey conversion inverts bilevel, ink 1 becoming 0 and paper 0 becoming 255. Colour
        // becomes the integer mean of its three bytes, and grey passes through unchanged.
        if (c.type == 1) want = v ? 0 : 255;
        if (c.type == 3) want = ((v >> 16) + ((v >> 8) & 0xFF) + (v & 0xFF)) / 3;
        ASSERT_EQ(grey.get_pixel(x, y), want) << c.type << " " << x << "," << y;
      }
    }
  }
}

// A stride must cover the bytes that the pixels really use: 5 for five grey columns, 15 for five
// colour columns, 3 for 17 bilevel columns. The exception type is part of the contract too: bad
// sizes throw std::string, a null buffer throws const char*.
TEST(BasicImageWrapping, RefusesStridesAndSizesThatCannotHoldThePixels) {
  std::vector<uint8_t> host(64);
  EXPECT_THROW(BasicImage(host.data(), 5, 2, 4, 2, 300, 300), std::string);
  EXPECT_THROW(BasicImage(host.data(), 5, 2, 14, 3, 300, 300), std::string);
  EXPECT_THROW(BasicImage(host.data(), 17, 2, 2, 1, 300, 300), std::string);
  EXPECT_THROW(BasicImage(host.data(), -1, 2, 4, 2, 300, 300), std::string);
  EXPECT_THROW(BasicImage(nullptr, 4, 2, 4, 2, 300, 300), const char*);
  // The stride is wide enough here; it is the product 70000 * 70000 = 4900000000 that does not fit
  // a signed 32-bit size.
  EXPECT_THROW(BasicImage(host.data(), 70000, 70000, 70000, 2, 300, 300), std::string);
  EXPECT_NO_THROW(BasicImage(host.data(), 17, 2, 3, 1, 300, 300));  // whole bytes suffice
}

TEST(BasicImageSizes, ProductsBeyondTheLimitAreRefused) {
  EXPECT_THROW(BasicImage(70000, 70000, 2, 300, 300), std::string);
  // The height is only 2, but a row of 0x7FFFFFF0 colour pixels is already too long by itself, so
  // the row size has to be checked as well as the total.
  EXPECT_THROW(BasicImage(2, 0x7FFFFFF0, 3, 300, 300), std::string);
  EXPECT_THROW(BasicImage(-1, 4, 2, 300, 300), std::string);
  BasicImage image(2, 2, 2, 300, 300);
  // A bilevel row of 700000 columns takes 87500 bytes, and 70000 such rows make 6125000000. reset
  // has to find this out before it changes any field, or the image would describe a buffer it does
  // not have.
  EXPECT_THROW(image.reset(70000, 700000, 1, 300, 300), std::string);
  EXPECT_EQ(image.get_width(), 2);  // unchanged after the refusal
  // The first expectation already shows that this call throws, so only the wording of the message
  // is checked here.
  try {
    BasicImage(70000, 70000, 2, 300, 300);
  } catch (const std::string& message) {
    EXPECT_NE(message.find("too large"), std::string::npos) << message;
  }
}

// Follows the ownership flag through Swap, reset and assignment. The inner scope ends before the
// host bytes are checked, so the destructors of all these images have run by then and any write to
// the host buffer would show.
TEST(BasicImageOwnership, WrappedBuffersAreNeverFreedOrOverwritten) {
  std::vector<uint8_t> host(12, 77);
  {
    BasicImage wrap(host.data(), 4, 3, 4, 2, 300, 300);
    BasicImage owner = patterned(1, 40, 2);
    uint8_t* owned = owner.get_data();
    // Swap exchanges the pointers together with type, size and ownership; no pixels are copied.
    // Were the flag left behind, owner would free the host buffer and the allocated one would
    // leak.
    wrap.Swap(owner);
    EXPECT_TRUE(wrap.owns_buffer());
    EXPECT_FALSE(owner.owns_buffer());
    EXPECT_EQ(wrap.get_data(), owned);
    EXPECT_EQ(owner.get_data(), host.data());
    EXPECT_EQ(wrap.get_type(), 1);
    EXPECT_EQ(owner.get_type(), 2);
    EXPECT_EQ(owner.get_height(), 3);

    // reset and assignment give a wrapping image a buffer of its own.
    BasicImage other(host.data(), 4, 3, 4, 2, 300, 300);
    // The new size, 3 * 4 = 12 bytes, equals the wrapped one on purpose: a buffer of matching size
    // may be reused only when the image owns it.
    other.reset(3, 4, 2, 300, 300);
    EXPECT_NE(other.get_data(), host.data());
    EXPECT_TRUE(other.owns_buffer());
    BasicImage third(host.data(), 4, 3, 4, 2, 300, 300);
    third = BasicImage(3, 4, 2, 300, 300);
    EXPECT_NE(third.get_data(), host.data());
    BasicImage self(host.data(), 4, 3, 4, 2, 300, 300);
    // Self-assignment of a wrapping image is not a no-op: it ends with an owned copy of the
    // pixels. The old bytes must therefore be read before the pointer is replaced, which the value
    // 77 confirms.
    self = self;
    EXPECT_TRUE(self.owns_buffer());
    EXPECT_EQ(self.get_pixel(1, 1), 77u);
  }
  for (uint8_t v : host) EXPECT_EQ(v, 77);
}

// The shape changes from 8 columns by 4 rows to 4 columns by 8 rows, 32 bytes both times, so the
// pointer has to stay the same. The last pixel must read 0, as in a new image, because reuse does
// not excuse reset from clearing.
TEST(BasicImageOwnership, ResetReusesAnOwnedBufferOfTheSameSize) {
  BasicImage image = patterned(2, 8, 4);
  uint8_t* before = image.get_data();
  image.reset(8, 4, 2, 150, 150);  // same 32 bytes
  EXPECT_EQ(image.get_data(), before);
  EXPECT_EQ(image.get_pixel(3, 7), 0u);
  EXPECT_EQ(image.get_x_resolution(), 150);
  image.release_data();
  EXPECT_EQ(image.get_data(), nullptr);
  EXPECT_EQ(image.get_buffer_size(), 0);
}

// Both directions are refused, each with its own text: one when a BasicImage is handed another
// kind, the other when Swap is called on the view itself. FAIL is reached only if no exception was
// thrown.
TEST(BasicImageOwnership, SwapRefusesOtherKinds) {
  BasicImage image(2, 2, 2, 300, 300);
  BoxedImage view(image, 2, 2, 0, 0);
  try {
    image.Swap(view);
    FAIL();
  } catch (const char* message) {
    EXPECT_STREQ(message, "The images you want to swap must be both of type BasicImage.");
  }
  try {
    view.Swap(image);
    FAIL();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Function Swap can not works on image of type different from BasicImage.");
  }
}

// Allocation failures throw the operation's text and leave the image intact.
int failing_mallocs = 0;
void* failing_malloc(size_t size, asian_default_malloc_fn next) {
  if (failing_mallocs > 0) {
    --failing_mallocs;
    return nullptr;
  }
  return next(size);
}

// Each case runs one operation whose first hooked allocation fails, then checks that the message
// fits that operation and that the images it could have changed still hold their old type and
// pixels. The order inside an operation matters: it must allocate before it gives up what it has.
TEST(BasicImageOwnership, AllocationFailuresThrowTheirText) {
  // The earlier hook is put back at the end of the test. The checks in between use EXPECT and
  // ADD_FAILURE, since a fatal assertion would return early and leave this hook installed.
  const asian_malloc_hook_fn saved = common::get_malloc_hook();
  asian_redefine_malloc(failing_malloc);
  BasicImage keep = patterned(2, 4, 4);
  BasicImage bilevel = patterned(1, 9, 2);
  BasicImage colour = patterned(3, 5, 2);
  struct Case {
    const char* text;
    // A plain function pointer is enough because the lambdas capture nothing; they get the shared
    // images as arguments, so damage done by one case is visible afterwards.
    void (*run)(BasicImage& keep, const BasicImage& bilevel, BasicImage& colour);
  } cases[] = {
      {"error while constructing image, could not allocate enough memory",
       [](BasicImage&, const BasicImage&, BasicImage&) { BasicImage(10, 10, 2, 300, 300); }},
      {"error while copying image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage&, BasicImage&) { BasicImage copy(k); }},
      {"error while copying image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage& b, BasicImage&) { k = b; }},
      {"error while copy-constructing image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage&, BasicImage&) {
         // Building the view must not use up the one failure, as the expected text is that of the
         // copy made from it.
         BoxedImage view(k, 3, 3, 1, 1);
         BasicImage copy(view);
       }},
      {"error while reseting image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage&, BasicImage&) { k.reset(20, 20, 2, 300, 300); }},
      {"error while reseting image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage& b, BasicImage&) { k.assign(b); }},
      {"error while copy-constructing image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage& b, BasicImage&) { k.expand_bilevel_to_grey(b); }},
      {"error while allocating image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage&, BasicImage& c) { k.average_rgb_to_grey(c); }},
      {"error while allocating image, could not allocate enough memory",
       [](BasicImage&, const BasicImage&, BasicImage& c) { c.convert_rgb_to_grey(true); }},
      {"error while constructing image, could not allocate enough memory",
       [](BasicImage& k, const BasicImage&, BasicImage&) { k.binarize(128); }},
  };
  for (const Case& c : cases) {
    // Set again for every case, so a case that never allocates cannot pass its failure on to the
    // next one.
    failing_mallocs = 1;
    try {
      c.run(keep, bilevel, colour);
      ADD_FAILURE() << "no throw for " << c.text;
    } catch (const char* message) {
      EXPECT_STREQ(message, c.text);
    }
    // The images are left as they were.
    EXPECT_EQ(keep.get_width(), 4);
    // The type matters for the conversions: binarize and expand_bilevel_to_grey both act on keep,
    // and a type changed before the failed allocation would show here.
    EXPECT_EQ(keep.get_type(), 2);
    EXPECT_EQ(keep.get_pixel(3, 3), pattern(2, 3, 3));
    EXPECT_EQ(colour.get_type(), 3);
    EXPECT_EQ(colour.get_pixel(4, 1), pattern(3, 4, 1));
  }
  // Cleared before the hook is replaced, so that no pending failure is left if the last case did
  // not allocate.
  failing_mallocs = 0;
  asian_redefine_malloc(saved);
}

// Each view is checked pixel by pixel against the plain pattern it shows.
// With a padded stride the inner image wraps a host buffer whose row padding
// holds garbage that no view may show.
TEST(BoxedImageViews, ShowTheirRectangleOfTheInnerImage) {
  // Every case is read in four ways: through the view itself, a packed copy, an assigned image and
  // a grey conversion. All four have to match the pattern shifted by the view's corner.
  struct Case {
    int32_t type;
    // The corners are given as x_max, y_max, x_min, y_min, so {80, 9, 37, 2} is 43 columns by 7
    // rows starting at column 37 of row 2.
    Box outer;       // view on the inner image
    bool nested;     // a second view inside the first
    Box inner_box;   // relative to the first view
    int32_t padding; // extra bytes per row of a wrapped inner image, or 0
  } cases[] = {
      {1, {40, 5, 0, 0}, false, {}, 0},
      {1, {80, 9, 37, 2}, false, {}, 0},
      {1, {100, 9, 31, 1}, false, {}, 0},
      {1, {100, 9, 32, 0}, false, {}, 0},
      {1, {100, 9, 7, 1}, true, {50, 6, 29, 2}, 0},
      {1, {99, 9, 61, 0}, true, {30, 5, 3, 1}, 0},
      {1, {100, 9, 64, 1}, false, {}, 3},
      {1, {100, 9, 3, 1}, true, {90, 6, 60, 1}, 5},
      {2, {30, 9, 3, 2}, false, {}, 0},
      {2, {30, 9, 3, 2}, true, {20, 5, 4, 1}, 0},
      {2, {100, 9, 70, 0}, false, {}, 7},
      {3, {31, 8, 5, 1}, true, {21, 6, 2, 2}, 0},
      {3, {100, 10, 80, 3}, true, {20, 6, 2, 2}, 4},
      // Fractional corners: column x of the view is inner column x + (int) x_min,
      // whatever the pixel size (a colour row must not start inside a pixel).
      {1, {90, 9, 37.5, 2.5}, false, {}, 0},
      {2, {30, 9, 3.9, 2}, false, {}, 0},
      {3, {31.9, 8, 5.5, 1}, false, {}, 0},
      {3, {40, 9, 1.7, 0}, true, {20, 6, 2.4, 1.2}, 4},
  };
  for (const Case& c : cases) {
    BasicImage owned = patterned(c.type, 100, 10);
    const int32_t stride = owned.get_bytes_per_row() + c.padding;
    // Rows are copied one at a time below, so the spare bytes at the end of each keep the 0xA5
    // filler. With 3 extra bytes a bilevel row of 100 columns has a stride of 19 instead of 16.
    std::vector<uint8_t> host(static_cast<size_t>(stride * 10), 0xA5);
    for (int32_t y = 0; y < 10; ++y) {
      std::memcpy(host.data() + y * stride, owned.get_row(y), static_cast<size_t>(owned.get_bytes_per_row()));
    }
    BasicImage wrapped(host.data(), 100, 10, stride, c.type, 300, 300);
    const BasicImage& plain = c.padding > 0 ? wrapped : owned;
    BoxedImage first(plain, c.outer);
    // Built in every case but looked at only when nested is set; otherwise its box is all zeros.
    BoxedImage second(first, c.inner_box);
    const common::Image& view = c.nested ? static_cast<const common::Image&>(second) : first;
    // Each corner is cut to a whole number before the two are added. For x_min 1.7 and 2.4 the
    // offset is 1 + 2 = 3, while cutting the sum 4.1 would give 4.
    const int32_t dx = static_cast<int32_t>(c.outer.x_min) + (c.nested ? static_cast<int32_t>(c.inner_box.x_min) : 0);
    const int32_t dy = static_cast<int32_t>(c.outer.y_min) + (c.nested ? static_cast<int32_t>(c.inner_box.y_min) : 0);
    const std::string label = std::to_string(c.type) + " at " + std::to_string(dx) + " padding " +
                              std::to_string(c.padding);
    const BasicImage compact(view);
    const GreyLevelImage grey(view);
    BasicImage assigned;
    assigned.assign(view);
    ASSERT_EQ(compact.get_width(), view.get_width());
    ASSERT_EQ(compact.get_height(), view.get_height());
    for (int32_t y = 0; y < view.get_height(); ++y) {
      for (int32_t x = 0; x < view.get_width(); ++x) {
        const uint32_t want = pattern(c.type, x + dx, y + dy);
        ASSERT_EQ(view.get_pixel(x, y), want) << label << " " << x << "," << y;
        ASSERT_EQ(compact.get_pixel(x, y), want) << label;
        ASSERT_EQ(assigned.get_pixel(x, y), want) << label;
        uint32_t want_grey = want;
        if (c.type == 1) want_grey = want ? 0 : 255;
        if (c.type == 3) want_grey = ((want >> 16) + ((want >> 8) & 0xFF) + (want & 0xFF)) / 3;
        ASSERT_EQ(grey.get_pixel(x, y), want_grey) << label;
      }
    }
    if (c.type == 1) {
      // Unused bits after the last column must be 0 in both copies, though in the source those
      // positions may hold neighbouring pixels or the filler.
      EXPECT_TRUE(image_test::padding_is_clear(compact)) << label;
      EXPECT_TRUE(image_test::padding_is_clear(assigned)) << label;
    }
  }
}

// The row pointer of a bilevel view moves in steps of 32 columns and the rest is kept as a bit
// offset. Column 37 is one step, 4 bytes, plus 5 bits.
TEST(BoxedImageViews, AddressingOfAnOddBilevelOffset) {
  BasicImage plain = patterned(1, 100, 6);
  BoxedImage view(plain, 90.0, 5.0, 37.0, 2.0);
  EXPECT_EQ(view.get_row(0), plain.get_row(2) + 4);
  EXPECT_EQ(view.get_first_bit_offset(), 5);
  EXPECT_EQ(view.get_pixel(0, 0), plain.get_pixel(37, 2));
  EXPECT_EQ(view.get_bytes_per_row(), plain.get_bytes_per_row());
  BoxedImage nested(view, 60.0, 3.0, 30.0, 0.0);
  // The nested start of 30 is less than a full step, so the row pointer stays and the offset grows
  // to 5 + 30 = 35. Offsets may thus exceed 31, and 32 + 35 = 67 is the column that is read.
  EXPECT_EQ(nested.get_first_bit_offset(), 35);
  EXPECT_EQ(nested.get_pixel(0, 0), plain.get_pixel(67, 2));

  // The distance 10.9 - 0.2 is 10.7, and the view gets 10 whole columns.
  BoxedImage fractional(plain, 10.9, 4.0, 0.2, 1.0);
  EXPECT_EQ(fractional.get_width(), 10);
  BoxedImage absurd(plain, 1e300, 4.0, 0.0, 1.0);  // clamped, not undefined
  // Only the width may be asked for here, as nearly all of these columns lie beyond the 100 that
  // exist.
  EXPECT_EQ(absurd.get_width(), 2147483647);

  // Writing through a view changes the inner image.
  BoxedImage writer(plain, 90.0, 5.0, 37.0, 2.0);
  // View pixel (3, 1) is inner pixel (37 + 3, 2 + 1). Writing 1 and then 0 proves that the write
  // arrives whatever the pattern held there.
  writer.set_pixel(3, 1, 1);
  EXPECT_EQ(plain.get_pixel(40, 3), 1u);
  writer.set_pixel(3, 1, 0);
  EXPECT_EQ(plain.get_pixel(40, 3), 0u);
}

// A view whose x_min is a multiple of 32 shares the inner image's bit
// alignment; its compact copy must still stop at the view's width.
TEST(BoxedImageViews, CompactCopyNeverTakesPixelsPastTheWidth) {
  BasicImage plain(3, 96, 1, 300, 300);
  plain.fill_white();
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 96; ++x) plain.set_pixel(x, y, 1);
  }
  // All 96 columns are ink, so the 13 wanted ones are followed by more ink. Copying two whole
  // bytes would bring in 3 extra columns, and copying the full 4-byte row 19.
  BoxedImage view(plain, 45.0, 3.0, 32.0, 0.0);  // 13 columns
  BasicImage copy(view);
  EXPECT_EQ(copy.get_bytes_per_row(), 4);
  EXPECT_TRUE(image_test::padding_is_clear(copy));
  BasicImage assigned;
  assigned.assign(view);
  EXPECT_TRUE(image_test::padding_is_clear(assigned));
  for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(assigned.get_pixel(x, 2), 1u);
}

// A width of 0 leaves the copy without a buffer, yet its height of 5 is kept. Copying and grey
// conversion must cope with the null data pointer.
TEST(BasicImageCopies, ZeroWidthAndEmptySources) {
  BasicImage empty_bilevel(5, 0, 1, 300, 300);
  EXPECT_EQ(empty_bilevel.get_bytes_per_row(), 0);
  BasicImage copy{static_cast<const common::Image&>(empty_bilevel)};
  EXPECT_EQ(copy.get_data(), nullptr);
  EXPECT_EQ(copy.get_height(), 5);
  BasicImage deep(BasicImage{});
  EXPECT_EQ(deep.get_data(), nullptr);
  GreyLevelImage grey(empty_bilevel);
  EXPECT_EQ(grey.get_width(), 0);
}

// The source pixels live in the buffer that assign is about to replace, so they must be copied out
// before it is released. The result is 15 - 3 = 12 columns by 5 - 1 = 4 rows.
TEST(BasicImageCopies, AssignFromAViewOfItself) {
  BasicImage image = patterned(2, 20, 6);
  BoxedImage view(image, 15, 5, 3, 1);
  image.assign(view);
  EXPECT_EQ(image.get_width(), 12);
  EXPECT_EQ(image.get_height(), 4);
  // A fresh pattern is needed for comparison, since image now holds only the cut-out part.
  BasicImage reference = patterned(2, 20, 6);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(image.get_pixel(x, y), reference.get_pixel(x + 3, y + 1));
  }
}

// The smallest value maps to 0, the largest to 255, and fractions are cut off. In the range -1 to
// 1, the value 0 gives 127.5 and is stored as 127; 0.5 gives 191.25 and is stored as 191. Values
// are listed row by row.
TEST(BasicImageValues, ScaledLinearlyOntoTheGreyRange) {
  BasicImage ramp(2, 2, std::vector<double>{-1.0, 0.0, 1.0, 0.5});
  EXPECT_EQ(ramp.get_type(), 2);
  EXPECT_EQ(ramp.get_pixel(0, 0), 0u);
  EXPECT_EQ(ramp.get_pixel(1, 0), 127u);
  EXPECT_EQ(ramp.get_pixel(0, 1), 255u);
  EXPECT_EQ(ramp.get_pixel(1, 1), 191u);
  // All values are equal, so the range is 0 and cannot be divided by; the result is 0 everywhere.
  BasicImage flat(2, 3, std::vector<double>(6, 4.25));
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(flat.get_data()[i], 0);
  // Three rows of three need 9 values, and a list of 8 is refused.
  EXPECT_THROW(BasicImage(3, 3, std::vector<double>(8, 1.0)), std::string);
}

// Covers the three conversions that change the pixel size. Bilevel widths such as 13 end inside a
// byte, so the last 5 pixels need separate care from the full byte before them.
TEST(GreyLevelImages, FromEveryPixelType) {
  // Bilevel widths around byte boundaries: the tail comes from the next byte's pattern.
  for (int32_t width : {1, 7, 8, 9, 13, 16, 17, 33}) {
    BasicImage bilevel = patterned(1, width, 3, static_cast<uint32_t>(width));
    GreyLevelImage grey(bilevel);
    EXPECT_EQ(grey.get_bytes_per_row(), width);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        ASSERT_EQ(grey.get_pixel(x, y), bilevel.get_pixel(x, y) ? 0u : 255u) << width;
      }
    }
  }
  BasicImage colour(1, 2, 3, 150, 75);
  colour.set_pixel(0, 0, 0xFF0000);
  colour.set_pixel(1, 0, 0x102030);
  GreyLevelImage grey_colour(colour);
  // Pure red gives 255 / 3 = 85 with no weighting by colour, and (0x10 + 0x20 + 0x30) / 3 gives
  // 0x20. The unequal resolutions, 150 and 75, would reveal a swap of x and y.
  EXPECT_EQ(grey_colour.get_pixel(0, 0), 85u);
  EXPECT_EQ(grey_colour.get_pixel(1, 0), 0x20u);
  EXPECT_EQ(grey_colour.get_x_resolution(), 150);
  EXPECT_EQ(grey_colour.get_y_resolution(), 75);

  BasicImage four(3, 5, 4, 300, 300);
  // The source is filled with nonzero bytes, so the zeros expected below cannot have been copied
  // from it: a 4-byte source gives a grey image of the same size with every pixel 0.
  std::memset(four.get_data(), 0x5A, static_cast<size_t>(four.get_buffer_size()));
  GreyLevelImage grey_four(four);
  EXPECT_EQ(grey_four.get_type(), 2);
  EXPECT_EQ(grey_four.get_width(), 5);
  EXPECT_EQ(grey_four.get_height(), 3);
  for (int32_t i = 0; i < grey_four.get_buffer_size(); ++i) EXPECT_EQ(grey_four.get_data()[i], 0);
}

}  // namespace
