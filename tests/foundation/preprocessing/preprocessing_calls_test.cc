// What the preprocessing images hand to the library and take back, against
// a table of recording fakes: the order and arguments of the calls, the row
// callback, the checks of missing entries, pixel types and sizes, and the
// turned page's buffer.
#include "foundation/preprocessing/preprocessing_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/boxed_image.h"
#include "tests/foundation/preprocessing/fake_prepro.h"

namespace {

using common::BasicImage;
using fake_prepro::state;
using Names = std::vector<std::string>;
using Args = std::vector<int64_t>;

// A page of the type with a recognisable pattern of dark and light pixels.
BasicImage pattern_page(int32_t height, int32_t width, int32_t type, int32_t dpi = 150) {
  BasicImage page(height, width, type, dpi, dpi);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // One pixel in five is dark and the place shifts from row to row: x = 0, 5, 10 in row 0, but
      // x = 1, 6, 11 in row 1. A result off by a row or a column therefore does not match.
      const bool dark = (x * 7 + y * 3) % 5 == 0;
      switch (type) {
        case common::kBilevelImage: page.set_pixel(x, y, dark ? 1 : 0); break;
        // Dark values lie in 20 to 69 and light ones in 200 to 249, well clear of the fake's
        // threshold of 128, while the varying part tells neighbouring pixels apart.
        case common::kGreyImage: page.set_pixel(x, y, dark ? 20 + x % 50 : 200 + y % 50); break;
        // At the page sizes used here each colour byte of a pixel stays on the same side of 128:
        // at x = 36 the lowest byte of a dark pixel is 0x30 + 36 = 84.
        case common::kColourImage: page.set_pixel(x, y, dark ? 0x102030u + x : 0xf0e0d0u - y); break;
        default: break;
      }
    }
  }
  return page;
}

// Predicts what the fake's threshold makes of a source pixel. For colour the top byte alone
// decides, which is enough for the pages of pattern_page.
bool dark(const common::Image& image, int32_t x, int32_t y) {
  const uint32_t v = image.get_pixel(x, y);
  switch (image.get_type()) {
    case common::kBilevelImage: return v != 0;
    case common::kGreyImage: return v < 128;
    default: return (v >> 16) < 128;
  }
}

class PreproCalls : public ::testing::Test {
 protected:
  // The fakes' state is global and outlives a test, so each test starts by clearing it.
  void SetUp() override { fake_prepro::reset(); }
  common::PreproFunctions table_ = fake_prepro::table();
};

TEST_F(PreproCalls, BinarisationCallsInOrderAndReadsEveryRow) {
  struct Case {
    int32_t type, height, width;
    int64_t channels;
  } cases[] = {{common::kGreyImage, 1000, 700, 1}, {common::kColourImage, 23, 37, 3}, {common::kBilevelImage, 19, 45, 1}};
  for (const Case& c : cases) {
    fake_prepro::reset();
    const BasicImage source = pattern_page(c.height, c.width, c.type);
    // Three different values show that each reaches its own setter: the constructor takes
    // contrast, threshold and smoothing in that order, while the library is given threshold,
    // smoothing and contrast.
    ocr::BinarizedImage binarized(source, &table_, 11, 22, 33);
    EXPECT_EQ(fake_prepro::names(), (Names{"bi_setup", "bi_set_thresh", "bi_set_smooth", "bi_set_contrast",
                                           "bi_gradl_do", "bi_upset"}));
    EXPECT_EQ(state.calls[1].args, Args{22});
    EXPECT_EQ(state.calls[2].args, Args{33});
    EXPECT_EQ(state.calls[3].args, Args{11});
    // A bilevel source is announced with one channel as well, because its rows are handed over as
    // one byte per pixel.
    EXPECT_EQ(state.calls[4].args, (Args{c.channels, c.width, 0, c.width, 0, c.height}));
    EXPECT_EQ(binarized.get_type(), common::kBilevelImage);
    EXPECT_EQ(binarized.get_height(), c.height);
    EXPECT_EQ(binarized.get_width(), c.width);
    // The source says 150, so the 300 shows that the result does not take over the source's
    // resolution.
    EXPECT_EQ(binarized.get_x_resolution(), 300);
    EXPECT_EQ(binarized.get_y_resolution(), 300);
    // Has to be an ASSERT: the loop below indexes rows_seen by every row of the page.
    ASSERT_EQ(state.rows_seen.size(), static_cast<size_t>(c.height));
    int mismatches = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      // The packed bits of a bilevel row cannot be compared with the expanded bytes the library
      // saw; the pixel comparison below covers that type.
      if (c.type != common::kBilevelImage) {
        const uint8_t* row = source.get_row(y);
        mismatches += !std::equal(row, row + c.width * c.channels, state.rows_seen[y].begin());
      }
      for (int32_t x = 0; x < c.width; ++x) mismatches += dark(source, x, y) != (binarized.get_pixel(x, y) != 0);
    }
    EXPECT_EQ(mismatches, 0) << "type " << c.type;
  }
}

TEST_F(PreproCalls, BinarisationWithoutAHandleGoesNoFurther) {
  state.setup_fails = true;
  const BasicImage source = pattern_page(6, 9, common::kGreyImage);
  try {
    ocr::BinarizedImage(source, &table_, 1, 2, 3);
    ADD_FAILURE() << "binarised without a handle";
  } catch (const char* message) {
    // This failure is thrown as a C string, whereas a missing table entry is thrown as
    // std::string. The catch clauses of these tests depend on the difference.
    EXPECT_STREQ(message, "BinarizedImage: the preprocessing library could not start a binarisation");
  }
  // With no handle there is nothing to configure or release, so not even bi_upset may follow.
  EXPECT_EQ(fake_prepro::names(), Names{"bi_setup"});
}

TEST_F(PreproCalls, RowCallbackCountsRowsAndStopsAtTheLast) {
  const BasicImage source = pattern_page(4, 5, common::kGreyImage);
  ocr::internal::RowContext rows{&source, 0};
  std::vector<unsigned char> buffer(5);
  // Only 0 means the first row; 1, 7 and -1 all just ask for the next one, so the four calls yield
  // rows 0 to 3.
  const int nexts[] = {0, 1, 7, -1};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(ocr::internal::read_source_row(&rows, nexts[i], buffer.data()), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), source.get_row(i))) << "row " << i;
  }
  // Past the last row a request returns -1 and leaves the buffer alone. Asking twice shows that
  // the end is lasting, and the 0xab filling would reveal a stray write.
  for (int again = 0; again < 2; ++again) {
    std::fill(buffer.begin(), buffer.end(), 0xab);
    EXPECT_EQ(ocr::internal::read_source_row(&rows, 1, buffer.data()), -1);
    EXPECT_EQ(buffer, std::vector<unsigned char>(5, 0xab));
  }
  // A request of 0 starts over even after the end was reached.
  ASSERT_EQ(ocr::internal::read_source_row(&rows, 0, buffer.data()), 0);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), source.get_row(0)));
}

TEST_F(PreproCalls, RowCallbackExpandsABilevelView) {
  const BasicImage page = pattern_page(10, 90, common::kBilevelImage);
  // The box covers columns 37 to 79 and rows 2 to 8, which is 43 by 7 pixels. Column 37 is the
  // sixth pixel of its byte, so copying whole bytes from the page would give shifted rows.
  const common::BoxedImage view(page, 80.0, 9.0, 37.0, 2.0);
  ocr::internal::RowContext rows{&view, 0};
  std::vector<unsigned char> buffer(43);
  for (int y = 0; y < 7; ++y) {
    ASSERT_EQ(ocr::internal::read_source_row(&rows, y, buffer.data()), 0);
    for (int x = 0; x < 43; ++x) {
      // The polarity turns round on the way: an ink bit of 1 becomes black, 0, and paper becomes
      // 255, as in a grey row.
      ASSERT_EQ(buffer[x], page.get_pixel(x + 37, y + 2) ? 0 : 255) << x << "," << y;
    }
  }
  // The view ends after 7 rows although the page beneath it has 10, so the count must come from
  // the view.
  EXPECT_EQ(ocr::internal::read_source_row(&rows, 1, buffer.data()), -1);
}

// Pairs a table entry with a constructor that needs it; std::function lets lambdas around
// different image classes share one list.
struct MissingEntry {
  const char* kind;
  const char* entry;
  std::function<void(const common::PreproFunctions*)> build;
};

// Each constructor must check all the entries it will use before it makes its first call.
// Otherwise a missing bi_upset, for example, would be noticed only once a handle existed that
// could not be released.
TEST_F(PreproCalls, MissingEntryIsNamedBeforeAnyCall) {
  const BasicImage grey = pattern_page(8, 8, common::kGreyImage);
  const BasicImage bilevel = pattern_page(8, 40, common::kBilevelImage);
  auto binarize = [&](const common::PreproFunctions* t) { ocr::BinarizedImage(grey, t, 1, 2, 3); };
  auto deskew_bilevel = [&](const common::PreproFunctions* t) { ocr::DeskewedImage(bilevel, t); };
  auto deskew_grey = [&](const common::PreproFunctions* t) { ocr::DeskewedImage(grey, t); };
  auto despeckle = [&](const common::PreproFunctions* t) { ocr::DespeckledImage(bilevel, t, 3, 0); };
  auto despeckle_c = [&](const common::PreproFunctions* t) { ocr::DespeckledImage(bilevel, t, 3, 2); };
  // Each pass function is needed only for its own direction, so lrm_do_horz is tested with rules_h
  // and lrm_do_vert with rules_v.
  auto rules_h = [&](const common::PreproFunctions* t) { ocr::LineRemovalImage(bilevel, t, true, false, 200); };
  auto rules_v = [&](const common::PreproFunctions* t) { ocr::LineRemovalImage(bilevel, t, false, true, 200); };
  const std::vector<MissingEntry> cases = {
      {"binarise", "bi_setup", binarize}, {"binarise", "bi_set_thresh", binarize},
      {"binarise", "bi_set_smooth", binarize}, {"binarise", "bi_set_contrast", binarize},
      {"binarise", "bi_gradl_do", binarize}, {"binarise", "bi_upset", binarize},
      {"deskew bilevel", "skbitmap_mem", deskew_bilevel}, {"deskew bilevel", "skrotbmp_mem", deskew_bilevel},
      {"deskew grey", "sk_color_mem", deskew_grey}, {"deskew grey", "skrotdim", deskew_grey},
      {"deskew grey", "skrotimg_bg_mem", deskew_grey}, {"despeckle", "despeckl_mem", despeckle},
      {"despeckle c", "despeckl_c_mem", despeckle_c}, {"rules", "lrm_init_mem", rules_h},
      {"rules", "lrm_exit", rules_h}, {"rules", "lrm_do_horz", rules_h}, {"rules", "lrm_do_vert", rules_v},
  };
  for (const MissingEntry& c : cases) {
    fake_prepro::reset();
    const common::PreproFunctions t = fake_prepro::table_without(c.entry);
    try {
      c.build(&t);
      ADD_FAILURE() << c.kind << " built without " << c.entry;
    } catch (const std::string& message) {
      EXPECT_EQ(message, std::string("preprocessing function ") + c.entry + " is missing") << c.kind;
    }
    EXPECT_TRUE(state.calls.empty()) << c.kind << " without " << c.entry;
  }
  // Entries a constructor does not call may be missing.
  const common::PreproFunctions no_vertical = fake_prepro::table_without("lrm_do_vert");
  EXPECT_NO_THROW(rules_h(&no_vertical));
  const common::PreproFunctions no_colour = fake_prepro::table_without("sk_color_mem");
  // The turned size is still 0 x 0 from the last reset, so this deskew runs through with an empty
  // result.
  EXPECT_NO_THROW(deskew_bilevel(&no_colour));
  try {
    // A null table has its own message, as there is no single entry to name.
    binarize(nullptr);
    ADD_FAILURE() << "binarised without a table";
  } catch (const std::string& message) {
    EXPECT_EQ(message, "preprocessing functions are not loaded");
  }
}

TEST_F(PreproCalls, PixelTypesTheLibraryCannotTakeAreRefused) {
  // Four-byte pixels are refused by binarisation and deskewing; the grey page below is for the two
  // classes that take bilevel pages only.
  const BasicImage four(3, 3, common::kFourByteImage, 300, 300);
  const BasicImage grey = pattern_page(3, 3, common::kGreyImage);
  struct Case {
    const char* kind;
    std::function<void()> build;
  } cases[] = {
      {"BinarizedImage", [&] { ocr::BinarizedImage(four, &table_, 0, 0, 0); }},
      {"BinarizedImage", [&] { ocr::BinarizedImage(BasicImage(), &table_, 0, 0, 0); }},
      {"DeskewedImage", [&] { ocr::DeskewedImage(four, &table_); }},
      {"DespeckledImage", [&] { ocr::DespeckledImage(grey, &table_, 3, 0); }},
      {"LineRemovalImage", [&] { ocr::LineRemovalImage(grey, &table_, true, true, 200); }},
  };
  for (const Case& c : cases) {
    fake_prepro::reset();
    try {
      c.build();
      ADD_FAILURE() << c.kind << " accepted the image";
    } catch (const char* message) {
      // rfind with position 0 can match only at the very start, so this checks that the message
      // begins with the class name.
      EXPECT_EQ(std::string(message).rfind(c.kind, 0), 0u) << message;
    }
    EXPECT_TRUE(state.calls.empty()) << c.kind;
  }
}

TEST_F(PreproCalls, EmptyPagesNeedNoLibraryWork) {
  const BasicImage empty(0, 0, common::kGreyImage, 200, 200);
  ocr::BinarizedImage binarized(empty, &table_, 0, 0, 0);
  EXPECT_EQ(binarized.get_type(), common::kBilevelImage);
  EXPECT_EQ(binarized.get_height(), 0);
  ocr::DeskewedImage deskewed(empty, &table_);
  // The resolution becomes 300 even though the library was not called; the empty source says 200.
  EXPECT_EQ(deskewed.get_x_resolution(), 300);
  EXPECT_TRUE(state.calls.empty());
}

TEST_F(PreproCalls, BilevelDeskewDrawsIntoTheNewPage) {
  const BasicImage source = pattern_page(40, 70, common::kBilevelImage, 200);
  // Larger than the 40 x 70 source in both directions, so the result also has to show paper beyond
  // the source's edges.
  state.new_height = 50;
  state.new_width = 90;
  ocr::DeskewedImage deskewed(source, &table_);
  EXPECT_EQ(fake_prepro::names(), (Names{"skbitmap_mem", "skrotbmp_mem"}));
  // 70 pixels take 4 * (101 / 32) = 12 bytes a row.
  EXPECT_EQ(state.calls[0].args, (Args{40, 70, 12}));
  // 1 and 2 are the values skbitmap_mem left behind. The new row of 90 pixels also takes 12 bytes,
  // since 121 / 32 is 3 words.
  EXPECT_EQ(state.calls[1].args, (Args{1, 2, 40, 70, 12, 50, 90, 12, 0}));
  EXPECT_EQ(deskewed.get_height(), 50);
  EXPECT_EQ(deskewed.get_width(), 90);
  EXPECT_EQ(deskewed.get_type(), common::kBilevelImage);
  EXPECT_EQ(deskewed.get_x_resolution(), 300);
  int mismatches = 0;
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 90; ++x) {
      const bool expected = x < 70 && y < 40 && source.get_pixel(x, y) != 0;
      mismatches += expected != (deskewed.get_pixel(x, y) != 0);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PreproCalls, GreyDeskewNeverOverrunsWhenThePageShrinks) {
  // The fake reads the whole unturned page from the buffer and writes the
  // whole turned one: a buffer short of either fails under AddressSanitizer,
  // and the pixels show whether the turned page was cut out correctly.
  struct Case {
    int32_t type, new_height, new_width;
  } cases[] = {{common::kGreyImage, 30, 50},  {common::kGreyImage, 10, 60}, {common::kGreyImage, 25, 20},
               {common::kGreyImage, 5, 5},    {common::kGreyImage, 20, 40}, {common::kColourImage, 12, 33},
               {common::kColourImage, 31, 41}, {common::kGreyImage, 0, 7}};
  // The source has 800 pixels. The cases include a page that grows both ways (30 x 50), one that
  // is wider yet smaller in all (10 x 60, 600 pixels), one that is taller yet smaller (25 x 20,
  // 500 pixels), one of equal size and one without rows.
  for (const Case& c : cases) {
    fake_prepro::reset();
    state.new_height = c.new_height;
    state.new_width = c.new_width;
    const BasicImage source = pattern_page(20, 40, c.type, 72);
    ocr::DeskewedImage deskewed(source, &table_);
    const int64_t channels = c.type == common::kColourImage ? 3 : 1;
    EXPECT_EQ(fake_prepro::names(), (Names{"sk_color_mem", "skrotdim", "skrotimg_bg_mem"}));
    EXPECT_EQ(state.calls[0].args, (Args{channels, 20, 40}));
    EXPECT_EQ(state.calls[1].args, (Args{3, 4, 20, 40}));
    // 3 and 4 come from sk_color_mem by way of the caller, and the three 255s are the logged bytes
    // of a white background. For grey the third is the first byte again, as the fake logs
    // background[channels - 1].
    EXPECT_EQ(state.calls[2].args, (Args{3, 4, channels, 20, 40, 255, 255, 255, c.new_height, c.new_width, 0}));
    ASSERT_EQ(deskewed.get_height(), c.new_height);
    ASSERT_EQ(deskewed.get_width(), c.new_width);
    EXPECT_EQ(deskewed.get_type(), c.type);
    EXPECT_EQ(deskewed.get_x_resolution(), 300);
    int mismatches = 0;
    const uint32_t white = c.type == common::kColourImage ? 0xffffffu : 255u;
    for (int32_t y = 0; y < c.new_height; ++y) {
      for (int32_t x = 0; x < c.new_width; ++x) {
        // Beyond the 40 x 20 source the background must show, in the form get_pixel gives it for
        // the type.
        const uint32_t expected = x < 40 && y < 20 ? source.get_pixel(x, y) : white;
        mismatches += deskewed.get_pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.new_height << " x " << c.new_width;
  }
}

TEST_F(PreproCalls, NegativeTurnedSizeIsRefused) {
  // The size is reported by skrotdim, so it can be refused only after that call, but it has to
  // happen before a buffer is sized from it.
  state.new_height = -1;
  state.new_width = 10;
  const BasicImage grey = pattern_page(5, 5, common::kGreyImage);
  EXPECT_THROW(ocr::DeskewedImage(grey, &table_), const char*);
}

TEST_F(PreproCalls, DespeckleModeChoosesTheFunction) {
  const BasicImage source = pattern_page(12, 40, common::kBilevelImage, 200);
  struct Case {
    int32_t mode;
    const char* name;
    // Mode 0 goes to the function without a mode argument; any other mode tested is passed on as
    // the last argument. The 8 is the row size of 40 pixels: 4 * (71 / 32).
    Args args;
  } cases[] = {{0, "despeckl_mem", {12, 40, 8, 5}}, {2, "despeckl_c_mem", {12, 40, 8, 5, 2}},
               {1, "despeckl_c_mem", {12, 40, 8, 5, 1}}};
  for (const Case& c : cases) {
    fake_prepro::reset();
    ocr::DespeckledImage despeckled(source, &table_, 5, c.mode);
    ASSERT_EQ(fake_prepro::names(), Names{c.name});
    EXPECT_EQ(state.calls[0].args, c.args);
    EXPECT_EQ(despeckled.get_x_resolution(), 200);
    // The fake changes no pixels, so an equal pixel is a sign that the source was copied into the
    // result.
    EXPECT_EQ(despeckled.get_pixel(7, 3), source.get_pixel(7, 3));
  }
}

TEST_F(PreproCalls, LineRemovalParametersFollowTheResolution) {
  const BasicImage source = pattern_page(30, 70, common::kBilevelImage, 200);
  struct Case {
    int32_t resolution;
    bool horizontal, vertical;
    Names names;
    // The first and last values are a fifth of the resolution, rounded down and never below 8; the
    // middle one, the minimum length, is three times the resolution. So 200 gives 40, 600, 40,
    // while 30 would give 6 and is raised to 8, with a length of 90.
    Args pass_args;
  } cases[] = {
      {200, true, false, {"lrm_init_mem", "lrm_do_horz", "lrm_exit"}, {40, 600, 40}},
      {30, false, true, {"lrm_init_mem", "lrm_do_vert", "lrm_exit"}, {8, 90, 8}},
      {300, true, true, {"lrm_init_mem", "lrm_do_horz", "lrm_do_vert", "lrm_exit"}, {60, 900, 60}},
      {44, true, false, {"lrm_init_mem", "lrm_do_horz", "lrm_exit"}, {8, 132, 8}},
      {200, false, false, {"lrm_init_mem", "lrm_exit"}, {}},
  };
  for (const Case& c : cases) {
    fake_prepro::reset();
    ocr::LineRemovalImage cleaned(source, &table_, c.horizontal, c.vertical, c.resolution);
    ASSERT_EQ(fake_prepro::names(), c.names) << c.resolution;
    EXPECT_EQ(state.calls[0].args, (Args{30, 70, 12}));
    // Leaves out the first and last calls, lrm_init_mem and lrm_exit, which log other arguments.
    // With no direction chosen only those two exist and the loop does not run.
    for (size_t i = 1; i + 1 < state.calls.size(); ++i) EXPECT_EQ(state.calls[i].args, c.pass_args) << c.resolution;
    // The resolution argument only steers the limits; the result keeps the 200 of its source in
    // every case.
    EXPECT_EQ(cleaned.get_x_resolution(), 200);
  }
}

// Once lrm_init_mem has succeeded, lrm_exit must follow even when a pass fails. A failed
// horizontal pass also stops the vertical one, and after a failed init there is no state to
// release. The results 1 and -2 show that either sign counts as an error.
TEST_F(PreproCalls, LineRemovalFailuresReleaseTheState) {
  const BasicImage source = pattern_page(30, 70, common::kBilevelImage);
  struct Case {
    int horizontal_result, vertical_result;
    bool init_fails;
    const char* message;
    Names names;
  } cases[] = {
      {1, 0, false, "An error occurs during horizontal lines removal", {"lrm_init_mem", "lrm_do_horz", "lrm_exit"}},
      {0, -2, false, "An error occurs during vertical lines removal",
       {"lrm_init_mem", "lrm_do_horz", "lrm_do_vert", "lrm_exit"}},
      {0, 0, true, "Allocation problem in LineRemovalImage class", {"lrm_init_mem"}},
  };
  for (const Case& c : cases) {
    fake_prepro::reset();
    state.horizontal_result = c.horizontal_result;
    state.vertical_result = c.vertical_result;
    state.init_fails = c.init_fails;
    try {
      ocr::LineRemovalImage(source, &table_, true, true, 200);
      ADD_FAILURE() << "no failure reported: " << c.message;
    } catch (const char* message) {
      EXPECT_STREQ(message, c.message);
    }
    EXPECT_EQ(fake_prepro::names(), c.names) << c.message;
  }
}

// lrm_init_mem takes its sizes as uint16_t, so 65536 would wrap to 0. The refusal has to come
// before any library call, and 65535 is the largest size let through.
TEST_F(PreproCalls, LineRemovalRefusesSizesBeyondSixteenBits) {
  struct Case {
    int32_t height, width;
    bool refused;
  } cases[] = {{1, 65536, true}, {65536, 1, true}, {65535, 1, false}, {1, 65535, false}};
  for (const Case& c : cases) {
    fake_prepro::reset();
    const BasicImage source(c.height, c.width, common::kBilevelImage, 300, 300);
    if (c.refused) {
      EXPECT_THROW(ocr::LineRemovalImage(source, &table_, true, false, 300), const char*);
      EXPECT_TRUE(state.calls.empty());
    } else {
      ocr::LineRemovalImage(source, &table_, true, false, 300);
      ASSERT_FALSE(state.calls.empty());
      // The row size has to fit 16 bits too, and does at the widest page: 65535 pixels take 4 *
      // (65566 / 32) = 8192 bytes.
      EXPECT_EQ(state.calls[0].args, (Args{c.height, c.width, source.get_bytes_per_row()}));
    }
  }
}

}  // namespace
