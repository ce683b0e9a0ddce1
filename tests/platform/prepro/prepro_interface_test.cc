// The preprocessing library's C interface: argument checks, allocation
// through the hooks it was handed, and failures of the row source.
#include "platform/prepro/prepro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/prepro/test_pages.h"

namespace {

// Writes 192 bytes whatever page is asked for, so it fits only a row buffer of at least 64
// three-channel pixels. It uses neither the context nor the row index, which is why callers can
// pass a null context.
int white_rows(void*, int, unsigned char* row) {
  std::fill(row, row + 64 * 3, 255);
  return 0;
}

// Delivers rows until the counter in context reaches 0.
int limited_rows(void* context, int, unsigned char* row) {
  // The counter lives in the caller's variable and goes down with every delivered row. It carries
  // over from one call to the next, so a test must set it again before reusing it.
  int* left = static_cast<int*>(context);
  // A non-zero return is how a row source reports failure; the row is left unwritten then.
  if (*left <= 0) return 1;
  --*left;
  std::fill(row, row + 64, 200);
  return 0;
}

// The smallest side that must be refused, so the cases using it test the limit exactly.
constexpr int kPastSide = PREPRO_MAX_SIDE + 1;

// One named call, run later in a loop. The lambdas capture the test's locals by reference, so a
// case must not outlive the test body that built it.
struct BadCall {
  const char* what;
  std::function<int()> call;
};

TEST(PreproInterface, RefusesBadArguments) {
  // 512 bytes serve both layouts: 8 bilevel rows of 64 pixels take 8 x 8 = 64 bytes, and a
  // one-channel page of 8 x 64 pixels takes them all.
  std::vector<unsigned char> bits(64 * 8, 0), out(64 * 8, 0);
  int32_t a = 0, b = 0, h = 0, w = 0;
  void* handle = bi_setup(white_rows);
  ASSERT_NE(handle, nullptr);
  // A readable block that is no handle of the library.
  alignas(8) unsigned char not_a_handle[128] = {};
  // Angles are a sine and cosine scaled by 65536, so (0, 65536) is no turn and (0, 0) is no angle
  // at all. Strides are chosen to isolate the fault: 64 pixels need 8 bytes, so 7 is short, while
  // kPastSide / 8 + 1 always holds the row and leaves the side as the only reason to refuse. 46341
  // is 65536 times the sine of 45 degrees, which makes the largest square about 1.41 times as
  // wide.
  const std::vector<BadCall> cases = {
      {"grey rows of two channels", [&] { return bi_gradl_do(handle, nullptr, 2, 64, 0, 64, 0, 8, out.data()); }},
      {"column range past the width", [&] { return bi_gradl_do(handle, nullptr, 1, 64, 0, 65, 0, 8, out.data()); }},
      {"reversed rows", [&] { return bi_gradl_do(handle, nullptr, 1, 64, 0, 64, 5, 4, out.data()); }},
      {"no output", [&] { return bi_gradl_do(handle, nullptr, 1, 64, 0, 64, 0, 8, nullptr); }},
      {"foreign handle", [&] { return bi_set_thresh(not_a_handle, 3); }},
      {"null handle", [&] { return bi_set_contrast(nullptr, 3); }},
      {"short rows", [&] { return skbitmap_mem(bits.data(), 8, 64, 7, &a, &b, &h, &w); }},
      {"negative height", [&] { return skbitmap_mem(bits.data(), -1, 64, 8, &a, &b, &h, &w); }},
      {"no outputs", [&] { return skbitmap_mem(bits.data(), 8, 64, 8, nullptr, &b, &h, &w); }},
      {"no angle", [&] { return skrotbmp_mem(0, 0, bits.data(), 8, 64, 8, out.data(), 8, 64, 8, 0); }},
      {"unknown flags", [&] { return skrotbmp_mem(0, 65536, bits.data(), 8, 64, 8, out.data(), 8, 64, 8, 1); }},
      {"short new rows", [&] { return skrotbmp_mem(0, 65536, bits.data(), 8, 64, 8, out.data(), 8, 64, 4, 0); }},
      {"no background", [&] { return skrotimg_bg_mem(0, 65536, 1, out.data(), 8, 64, nullptr, 8, 64, 0); }},
      {"colour of two channels", [&] { return sk_color_mem(white_rows, nullptr, 2, 8, 64, &a, &b); }},
      {"size without outputs", [&] { return skrotdim(0, 65536, 8, 64, nullptr, &w); }},
      {"speck rows too short", [&] { return despeckl_mem(bits.data(), 8, 64, 2, 3); }},
      {"negative keep distance", [&] { return despeckl_c_mem(bits.data(), 8, 64, 8, 3, -1); }},
      {"rule pass without state", [&] { return lrm_do_horz(nullptr, 8); }},
      {"rule pass on a foreign state", [&] { return lrm_do_vert(not_a_handle, 8); }},
      // Sides past the largest page are refused before any pixel is read.
      {"binarised width past the largest side", [&] { return bi_gradl_do(handle, nullptr, 1, kPastSide, 0, 1, 0, 1, out.data()); }},
      {"binarised rows past the largest side", [&] { return bi_gradl_do(handle, nullptr, 1, 64, 0, 64, kPastSide - 1, kPastSide, out.data()); }},
      {"measured width past the largest side", [&] { return skbitmap_mem(bits.data(), 1, kPastSide, kPastSide / 8 + 1, &a, &b, &h, &w); }},
      {"turned width past the largest side", [&] { return skrotbmp_mem(0, 65536, bits.data(), 8, 64, 8, out.data(), 1, kPastSide, kPastSide / 8 + 1, 0); }},
      {"colour height past the largest side", [&] { return sk_color_mem(white_rows, nullptr, 3, kPastSide, 64, &a, &b); }},
      {"size of a page past the largest side", [&] { return skrotdim(0, 65536, kPastSide, 1, &h, &w); }},
      {"turned size past the largest side", [&] { return skrotdim(46341, 46341, PREPRO_MAX_SIDE, PREPRO_MAX_SIDE, &h, &w); }},
      {"grey page past the largest side", [&] { return skrotimg_bg_mem(0, 65536, 1, out.data(), 1, kPastSide, out.data(), 1, 1, 0); }},
      {"speck page past the largest side", [&] { return despeckl_mem(bits.data(), 1, kPastSide, kPastSide / 8 + 1, 3); }},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the message tells
  // which one it was.
  for (const BadCall& c : cases) EXPECT_EQ(c.call(), PREPRO_ERROR_ARGUMENT) << c.what;
  // Functions that return a pointer have no error code to give, so null is the refusal. Here 8
  // rows of 64 pixels have no buffer; in the next call the stride of 4 bytes holds only 32 of the
  // 64 pixels.
  EXPECT_EQ(lrm_init_mem(nullptr, 8, 64, 8), nullptr);
  EXPECT_EQ(lrm_init_mem(bits.data(), 8, 64, 4), nullptr);
  EXPECT_EQ(bi_setup(nullptr), nullptr);
  // The handle must still be accepted after all the refused calls made with it.
  EXPECT_EQ(bi_upset(handle), PREPRO_OK);
}

TEST(PreproInterface, EmptyPagesNeedNoBuffers) {
  // No pixel to read or write: null buffers are fine and nothing is touched.
  void* handle = bi_setup(white_rows);
  ASSERT_NE(handle, nullptr);
  int32_t a = 0, b = 0, h = -1, w = -1;
  const unsigned char white = 255;
  // Several cases keep a non-zero row count with a width of 0, so looking at the height alone
  // would not show that the page is empty.
  const std::vector<BadCall> cases = {
      {"binarise no columns of rows", [&] { return bi_gradl_do(handle, nullptr, 1, 64, 5, 5, 0, 8, nullptr); }},
      {"binarise no rows", [&] { return bi_gradl_do(handle, nullptr, 3, 64, 0, 64, 4, 4, nullptr); }},
      {"binarise a page of no width", [&] { return bi_gradl_do(handle, nullptr, 1, 0, 0, 0, 0, 3, nullptr); }},
      {"measure rows of no width", [&] { return skbitmap_mem(nullptr, 6, 0, 0, &a, &b, &h, &w); }},
      {"turn into rows of no width", [&] { return skrotbmp_mem(0, 65536, nullptr, 0, 0, 0, nullptr, 6, 0, 0, 0); }},
      {"turn pixels of no width", [&] { return skrotimg_bg_mem(0, 65536, 1, nullptr, 4, 0, &white, 5, 0, 0); }},
      {"despeckle rows of no width", [&] { return despeckl_c_mem(nullptr, 7, 0, 0, 3, 2); }},
  };
  for (const BadCall& c : cases) EXPECT_EQ(c.call(), PREPRO_OK) << c.what;
  EXPECT_EQ(bi_upset(handle), PREPRO_OK);
  // The null buffer is accepted because the width is 0; the same null with a width of 64 is
  // refused in the test above.
  void* state = lrm_init_mem(nullptr, 9, 0, 0);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(lrm_do_horz(state, 0), PREPRO_OK);
  EXPECT_EQ(lrm_do_vert(state, 0), PREPRO_OK);
  EXPECT_EQ(lrm_exit(state), PREPRO_OK);
}

// Rows of a grey or colour page held in memory, for the row source.
struct MemoryRows {
  // Borrowed, not owned: the vector must outlive every call that is given this context.
  const std::vector<uint8_t>* pixels;
  int row_bytes;
  int row;
};

// The requested index serves only as a start signal: 0 rewinds, anything else gives the row after
// the last one. Rows therefore come in sequence, and the same context can serve a second pass.
int memory_rows(void* context, int next, unsigned char* row) {
  auto* rows = static_cast<MemoryRows*>(context);
  rows->row = next == 0 ? 0 : rows->row + 1;
  const size_t at = static_cast<size_t>(rows->row) * rows->row_bytes;
  // Checked before copying, so a request past the end fails instead of reading outside the vector.
  // For 131 x 97 grey pixels, row 96 ends at 12576 + 131 = 12707, exactly the size, and passes;
  // row 97 does not.
  if (at + rows->row_bytes > rows->pixels->size()) return 1;
  std::copy_n(rows->pixels->data() + at, rows->row_bytes, row);
  return 0;
}

TEST(PreproInterface, ColumnAndRowRangeBinarisesThatPartAlone) {
  // The part of a page given by the ranges comes out as that part given as a
  // page of its own would, in rows of its own width.
  struct Range {
    // Both range ends follow the half-open rule, so 13..77 is 64 columns. The ranges cover the
    // whole page, starts inside a byte, a single pixel in the last row, and three-channel rows.
    int width, height, x_begin, x_end, y_begin, y_end, channels;
  } ranges[] = {{131, 97, 0, 131, 0, 97, 1}, {131, 97, 13, 77, 9, 60, 1}, {131, 97, 40, 41, 96, 97, 1},
                {70, 45, 33, 70, 0, 31, 3}, {70, 45, 1, 69, 44, 45, 3}};
  const prepro_test::InkPage ink = prepro_test::text_page(131, 97, 3);
  for (const Range& r : ranges) {
    // Takes the top left corner of the shared page. at() checks no bounds, so no range may name a
    // page larger than 131 x 97.
    prepro_test::InkPage page(r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) page.at(x, y) = ink.at(x, y);
    }
    const std::vector<uint8_t> pixels = r.channels == 3 ? prepro_test::colour_scan(page, 0.7, 5)
                                                        : prepro_test::grey_scan(page, 0.7, 5);
    std::vector<uint8_t> part;
    for (int y = r.y_begin; y < r.y_end; ++y) {
      // Byte offset of the part's first pixel in this row. For the second range, row 9 starts at
      // (9 * 131 + 13) * 1 = 1192.
      const uint8_t* row = pixels.data() + (static_cast<size_t>(y) * r.width + r.x_begin) * r.channels;
      part.insert(part.end(), row, row + static_cast<size_t>(r.x_end - r.x_begin) * r.channels);
    }
    const int part_width = r.x_end - r.x_begin, part_height = r.y_end - r.y_begin;
    // One handle does both runs, each with its own context, so anything the first run left behind
    // that altered the second would show in the comparison.
    void* handle = bi_setup(memory_rows);
    prepro_test::Bits from_range(part_width, part_height), from_part(part_width, part_height);
    MemoryRows whole{&pixels, r.width * r.channels, 0};
    ASSERT_EQ(bi_gradl_do(handle, &whole, r.channels, r.width, r.x_begin, r.x_end, r.y_begin, r.y_end,
                          from_range.bytes.data()),
              PREPRO_OK);
    MemoryRows alone{&part, part_width * r.channels, 0};
    ASSERT_EQ(bi_gradl_do(handle, &alone, r.channels, part_width, 0, part_width, 0, part_height,
                          from_part.bytes.data()),
              PREPRO_OK);
    // Compares whole buffers, so the padding bits at the row ends must agree too.
    EXPECT_EQ(from_range.bytes, from_part.bytes) << r.x_begin << ".." << r.x_end << " x " << r.y_begin << ".." << r.y_end;
    EXPECT_EQ(bi_upset(handle), PREPRO_OK);
  }
}

TEST(PreproInterface, TurningInPlaceStaysInsideTheLargerOfTheTwoPages) {
  // The buffer holds exactly the larger of the unturned and the turned page:
  // AddressSanitizer sees any byte read or written past it.
  struct Turned {
    int height, width, channels;
    double degrees;
  } cases[] = {{1, 1, 1, 4.0}, {7, 3, 3, -5.0}, {33, 65, 1, 0.7}, {64, 1, 3, 2.5}, {1, 90, 1, -3.3}};
  const unsigned char background[3] = {1, 2, 3};
  for (const Turned& c : cases) {
    const double r = c.degrees * prepro_test::kPi / 180.0;
    // Scales sine and cosine by 65536 and rounds: 4 degrees gives p = 4572 and q = 65376.
    const auto p = static_cast<int32_t>(std::lround(std::sin(r) * 65536)), q = static_cast<int32_t>(std::lround(std::cos(r) * 65536));
    int32_t h = 0, w = 0;
    ASSERT_EQ(skrotdim(p, q, c.height, c.width, &h, &w), PREPRO_OK);
    // The turned page is written over its source, so the buffer must hold either one. skrotdim has
    // to run first, because h and w come from it.
    const size_t size = std::max(static_cast<size_t>(c.height) * c.width, static_cast<size_t>(h) * w) * c.channels;
    std::vector<unsigned char> pixels(size, 200);
    ASSERT_EQ(skrotimg_bg_mem(p, q, c.channels, pixels.data(), c.height, c.width, background, h, w, 0), PREPRO_OK);
    // The bilevel turn into a page of exactly the turned size.
    prepro_test::Bits source(c.width, c.height), out(w, h);
    // Draws a vertical line down the middle column; for a width of 1 that is column 0.
    for (int y = 0; y < c.height; ++y) source.set(c.width / 2, y);
    ASSERT_EQ(skrotbmp_mem(p, q, source.bytes.data(), c.height, c.width, source.bytes_per_row, out.bytes.data(), h,
                           w, out.bytes_per_row, 0),
              PREPRO_OK);
  }
}

TEST(PreproInterface, RowSourceThatStopsEarlyIsAnError) {
  void* handle = bi_setup(limited_rows);
  ASSERT_NE(handle, nullptr);
  std::vector<unsigned char> out(8 * 16, 0);
  int rows = 5;
  // Five rows are delivered and the sixth request fails, well before the 16 that the range needs.
  EXPECT_EQ(bi_gradl_do(handle, &rows, 1, 64, 0, 64, 0, 16, out.data()), PREPRO_ERROR_ROW);
  // The failed call used the counter up. Exactly 16 also means that a request for a 17th row would
  // be answered with a failure. The same handle is used again, so an earlier row error must not
  // spoil it.
  rows = 16;
  EXPECT_EQ(bi_gradl_do(handle, &rows, 1, 64, 0, 64, 0, 16, out.data()), PREPRO_OK);
  EXPECT_EQ(bi_upset(handle), PREPRO_OK);
  int32_t p = 0, q = 0;
  rows = 3;
  EXPECT_EQ(sk_color_mem(limited_rows, &rows, 1, 16, 64, &p, &q), PREPRO_ERROR_ROW);
}

// The hooks receive no context argument, so their counters and the failure switch have to be
// file-level variables.
int mallocs = 0, frees = 0;
bool fail_allocations = false;

void* counting_malloc(size_t size, prepro_default_malloc_fn next) {
  // Returns before counting, so a denied request does not upset the balance between mallocs and
  // frees.
  if (fail_allocations) return nullptr;
  ++mallocs;
  return next(size);
}
void counting_free(void* block, prepro_default_free_fn next) {
  // Counts every call, a null block included, so a free without a matching allocation shows up as
  // a difference.
  ++frees;
  next(block);
}

class PreproHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the hooks go in, so each test counts from zero.
    mallocs = frees = 0;
    fail_allocations = false;
    prepro_redefine_malloc(counting_malloc);
    prepro_redefine_free(counting_free);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT ends the test early, so the counting hooks do not stay in
    // place for later tests.
    prepro_redefine_malloc(nullptr);
    prepro_redefine_free(nullptr);
  }
};

TEST_F(PreproHooks, EveryBlockComesFromAndReturnsToTheHooks) {
  prepro_test::InkPage page = prepro_test::text_page(300, 200);
  std::vector<uint8_t> grey = prepro_test::grey_scan(page, 0.6, 5);
  struct Source {
    const std::vector<uint8_t>* grey;
    int width, row;
  } source{&grey, 300, -1};
  // Has no bounds check, unlike memory_rows, and relies on no more than 200 rows being asked for.
  // It captures nothing, which lets it convert to a plain function pointer.
  auto read = [](void* context, int next, unsigned char* row) -> int {
    auto* s = static_cast<Source*>(context);
    s->row = next == 0 ? 0 : s->row + 1;
    std::copy_n(s->grey->data() + static_cast<size_t>(s->row) * s->width, s->width, row);
    return 0;
  };
  prepro_test::Bits bits(300, 200);
  void* handle = bi_setup(read);
  // The binarised page feeds the later steps: specks are removed from it, then rules, and then its
  // angle is measured. Both the handle and the rule state must be released before the counts are
  // compared.
  ASSERT_EQ(bi_gradl_do(handle, &source, 1, 300, 0, 300, 0, 200, bits.bytes.data()), PREPRO_OK);
  ASSERT_EQ(bi_upset(handle), PREPRO_OK);
  ASSERT_EQ(despeckl_c_mem(bits.bytes.data(), 200, 300, bits.bytes_per_row, 3, 1), PREPRO_OK);
  void* state = lrm_init_mem(bits.bytes.data(), 200, 300, static_cast<uint16_t>(bits.bytes_per_row));
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(lrm_do_horz(state, 8), PREPRO_OK);
  ASSERT_EQ(lrm_exit(state), PREPRO_OK);
  int32_t a = 0, b = 0, h = 0, w = 0;
  ASSERT_EQ(skbitmap_mem(bits.bytes.data(), 200, 300, bits.bytes_per_row, &a, &b, &h, &w), PREPRO_OK);
  // Keeps the equality below from passing on 0 == 0 if the hooks were never called.
  EXPECT_GT(mallocs, 4);
  EXPECT_EQ(mallocs, frees);
}

TEST_F(PreproHooks, AllocationFailureIsReportedNotFatal) {
  prepro_test::Bits bits(prepro_test::text_page(200, 150));
  // A copy to prove at the end that the failed calls left the bilevel page unchanged.
  const std::vector<uint8_t> before = bits.bytes;
  // Affects only requests that go through the hook; the vectors in this test use the standard
  // allocator and keep working.
  fail_allocations = true;
  EXPECT_EQ(bi_setup(white_rows), nullptr);
  EXPECT_EQ(lrm_init_mem(bits.bytes.data(), 150, 200, static_cast<uint16_t>(bits.bytes_per_row)), nullptr);
  EXPECT_EQ(despeckl_mem(bits.bytes.data(), 150, 200, bits.bytes_per_row, 3), PREPRO_ERROR_MEMORY);
  int32_t a = 0, b = 0, h = 0, w = 0;
  EXPECT_EQ(skbitmap_mem(bits.bytes.data(), 150, 200, bits.bytes_per_row, &a, &b, &h, &w), PREPRO_ERROR_MEMORY);
  std::vector<unsigned char> pixels(200 * 150, 255);
  const unsigned char white = 255;
  // A turn by a degree (no turn needs no work and no memory).
  EXPECT_EQ(skrotimg_bg_mem(1144, 65526, 1, pixels.data(), 150, 200, &white, 150, 200, 0), PREPRO_ERROR_MEMORY);
  EXPECT_EQ(bits.bytes, before);
  // Every allocation was denied, so mallocs is 0 and the free hook must not have been called even
  // once.
  EXPECT_EQ(mallocs, frees);
}

}  // namespace
