// Small files whose headers claim huge images: each read fails, and the
// memory that went through the hooks meanwhile stays small, because the
// readers commit rows as the data decodes (or bound the claim by the file's
// size) instead of trusting the header. Large images that the files do hold
// still read whole, through the growing buffers and the banded TIFF reader.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "failure_text.h"
#include "foundation/core/memory_hooks.h"
#include "foundation/imageio/image_files.h"
#include "test_files.h"
#include "tests/support/peak_memory.h"

namespace common {
namespace {

using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::ScratchDirectory;
using testing_files::TiffTag;

using test_support::PeakMemory;

constexpr int64_t kPeakLimit = 64 << 20;

void put_be16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

// A real JPEG whose frame header is rewritten to claim height x width.
Bytes jpeg_claiming(const std::string& fixture, uint32_t height, uint32_t width) {
  Bytes bytes = testing_files::data_file(fixture);
  for (size_t i = 2; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      put_be16(bytes, i + 5, height);
      put_be16(bytes, i + 7, width);
      return bytes;
    }
  }
  ADD_FAILURE() << fixture << " has no frame header";
  return bytes;
}

Bytes tiff_claiming(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples,
                    uint32_t photometric) {
  std::vector<TiffTag> tags = {{256, 4, {width}},  {257, 4, {height}},
                               {258, 3, std::vector<uint32_t>(samples, bits)},
                               {259, 3, {1}},      {262, 3, {photometric}},
                               {277, 3, {samples}}, {278, 4, {height}}};
  return testing_files::make_tiff(tags, {Bytes(64, 0x55)});
}

struct Claim {
  const char* label;
  const char* extension;
  Bytes bytes;
};

TEST(HugeClaimsTest, SmallFilesClaimingHugeImagesFailWithLittleMemory) {
  const Claim claims[] = {
      {"jpeg_grey", ".jpg", jpeg_claiming("grey_16x8.jpg", 47888, 39208)},
      {"jpeg_grey_widest", ".jpg", jpeg_claiming("grey_16x8.jpg", 32000, 65500)},
      {"jpeg_colour", ".jpg", jpeg_claiming("colour_17x9.jpg", 30000, 20000)},
      {"jpeg_progressive", ".jpg", jpeg_claiming("colour_progressive_17x9.jpg", 30000, 20000)},
      {"tiff_bilevel", ".tif", tiff_claiming(40000, 40000, 1, 1, 0)},
      {"tiff_grey", ".tif", tiff_claiming(20000, 30000, 8, 1, 1)},
      {"tiff_colour", ".tif", tiff_claiming(20000, 30000, 8, 3, 2)},
      {"tiff_one_wide_colour_row", ".tif", tiff_claiming(700000000, 1, 8, 3, 2)},
      {"tiff_one_wide_bilevel_row", ".tif", tiff_claiming(0x7FFFFFFF, 1, 1, 1, 0)},
      {"tiff_wide_bilevel_rows", ".tif", tiff_claiming(0x7FFFFFFF, 3, 1, 1, 1)},
      {"png_grey", ".png", testing_files::make_png(40000, 40000, 8, 0, {Bytes(16, 0)})},
      {"png_rgba", ".png", testing_files::make_png(20000, 20000, 8, 6, {Bytes(16, 0)})},
      {"png_largest_header", ".png",
       testing_files::make_png(0xFFFFFFFFu, 0xFFFFFFFFu, 8, 6, {Bytes(16, 0)})},
      {"png_int32_sides", ".png",
       testing_files::make_png(0x7FFFFFFFu, 0x7FFFFFFFu, 8, 6, {Bytes(16, 0)})},
      {"pgm", ".pgm", Bytes{'P', '5', '\n', '4', '0', '0', '0', '0', ' ', '4', '0', '0', '0', '0',
                            '\n', '2', '5', '5', '\n', 1, 2, 3}},
  };
  ScratchDirectory dir;
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.label);
    const std::string name = std::string(claim.label) + claim.extension;
    testing_files::write_bytes(dir.path(name), claim.bytes);
    BasicImage image;
    testing_files::Failure failure;
    int64_t peak = 0;
    {
      PeakMemory memory;
      failure = failure_of([&] { read_image(image, dir.name(name)); });
      peak = memory.peak_bytes();
    }
    EXPECT_NE(failure.kind, Kind::kNone);
    EXPECT_LT(peak, kPeakLimit) << failure.text;
  }
}

// A PGM of no columns and 880 million rows holds no pixel: it reads as an
// empty image, without a pass over its rows.
TEST(HugeClaimsTest, GreyFileOfNoColumnsReadsEmptyWithoutWalkingItsRows) {
  ScratchDirectory dir;
  const std::string header = "P5\n0 880038003\n255\n";
  testing_files::write_bytes(dir.path("no_columns.pgm"), Bytes(header.begin(), header.end()));
  BasicImage image;
  read_image(image, dir.name("no_columns.pgm"));
  EXPECT_EQ(image.get_width(), 0);
  EXPECT_EQ(image.get_height(), 880038003);
}

// A 1-bit, a grey and a colour image of several megabytes, so that the rows
// outgrow the first buffer and the TIFF colour reader takes several bands.
TEST(HugeClaimsTest, LargeImagesTheFilesHoldStillReadWhole) {
  ScratchDirectory dir;
  const struct {
    const char* name;
    int32_t type;
  } cases[] = {{"big_bilevel.tif", kBilevelImage},
               {"big_colour.tif", kColourImage},
               {"big_grey.png", kGreyImage},
               {"big_colour.png", kColourImage},
               {"big_grey.pgm", kGreyImage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t height = c.type == kBilevelImage ? 9000 : 1100;
    const int32_t width = c.type == kBilevelImage ? 3000 : 1700;
    BasicImage written(height, width, c.type, 300, 300);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = written.get_row(y);
      for (int32_t i = 0; i < written.get_bytes_per_row(); ++i) {
        row[i] = static_cast<uint8_t>(y * 7 + i * 13 + (i * i >> 5) + (y >> 8));  // many colours
      }
      if (c.type == kBilevelImage) row[written.get_bytes_per_row() - 1] = 0;  // padding
    }
    write_image(written, dir.name(c.name));
    BasicImage image;
    read_image(image, dir.name(c.name));
    const int32_t read_type = std::string(c.name) == "big_colour.tif" ? kColourImage : c.type;
    ASSERT_EQ(image.get_type(), read_type);
    ASSERT_EQ(image.get_height(), height);
    ASSERT_EQ(image.get_width(), width);
    for (int32_t y = 0; y < height; ++y) {
      ASSERT_EQ(0, std::memcmp(image.get_row(y), written.get_row(y),
                               static_cast<size_t>(written.get_bytes_per_row())))
          << "row " << y;
    }
  }
}

}  // namespace
}  // namespace common
