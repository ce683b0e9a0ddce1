// Tests of the PNG reader against files made by hand: colour types and bit
// depths, alpha dropping, the pHYs resolution, and corrupt or cut files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failure_text.h"
#include "foundation/imageio/image_files.h"
#include "test_files.h"

namespace common {
namespace {

using testing_files::be32;
using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::make_png;
using testing_files::pixels_of;
using testing_files::PngChunk;
using testing_files::ScratchDirectory;
using ::testing::HasSubstr;
using Pixels = std::vector<std::vector<uint32_t>>;

// Feeds read_png with small PNG files built in memory and compares type, pixels and resolution
// with values worked out by hand. Each byte sequence passes through a scratch file in
// read_png_bytes, which can also start from an image that already has a resolution. Valid files
// come from make_png, damaged ones are made by flipping a bit, lying about the size or cutting,
// and failure_of reports how the reader refused them.
struct PngCase {
  const char* name;
  Bytes file;
  int32_t type;
  Pixels pixels;
};

// The starting image is taken by value, so the caller's object stays unchanged and the result
// shows which of its properties survived the read.
BasicImage read_png_bytes(const Bytes& file, BasicImage image = BasicImage()) {
  ScratchDirectory dir;
  testing_files::write_bytes(dir.path("page.png"), file);
  read_png(image, dir.name("page.png"));
  return image;
}

TEST(PngReaderTest, ColourTypesAndDepths) {
  PngChunk grey_palette{"PLTE", {0, 0, 0, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF}};
  // The expected pixels show the conversions: the bits of 0x5F, 0xC0 come out inverted as
  // 1010000000, 16-bit samples keep their high byte (0x1234 gives 0x12), and alpha is dropped
  // without blending, so 0x40 with alpha 0 stays 0x40. A palette holding only greys gives a grey
  // image, where index 2 reads as 255.
  const PngCase cases[] = {
      // 1-bit grey: 0 is black, so it becomes a set bit of a bilevel image.
      {"one_bit", make_png(10, 2, 1, 0, {{0x5F, 0xC0}, {0xFF, 0x40}}), kBilevelImage,
       {{1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}}},
      {"grey", make_png(3, 1, 8, 0, {{0, 127, 255}}), kGreyImage, {{0, 127, 255}}},
      {"grey_16", make_png(2, 1, 16, 0, {{0x12, 0x34, 0xAB, 0xCD}}), kGreyImage, {{0x12, 0xAB}}},
      {"grey_alpha", make_png(2, 1, 8, 4, {{0x40, 0x00, 0x90, 0xFF}}), kGreyImage, {{0x40, 0x90}}},
      {"rgb", make_png(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}), kColourImage, {{0x010203, 0x040506}}},
      {"rgba", make_png(2, 1, 8, 6, {{1, 2, 3, 0, 4, 5, 6, 9}}), kColourImage,
       {{0x010203, 0x040506}}},
      {"palette", make_png(3, 1, 8, 3, {{2, 0, 1}}, {grey_palette}), kGreyImage, {{255, 0, 128}}},
  };
  for (const PngCase& c : cases) {
    const BasicImage image = read_png_bytes(c.file);
    EXPECT_EQ(image.get_type(), c.type) << c.name;
    EXPECT_EQ(pixels_of(image), c.pixels) << c.name;
  }
}

PngChunk phys(uint32_t x, uint32_t y, uint8_t unit) {
  Bytes data = be32(x);
  const Bytes yb = be32(y);
  data.insert(data.end(), yb.begin(), yb.end());
  data.push_back(unit);
  return {"pHYs", data};
}

// Unit 1 is the metre, and the expected dpi is rounded up: 11811 * 0.0254 = 299.9994 gives 300,
// 11812 gives 300.02 and so 301, and 3938 gives 100.03 and so 101. The starting 123 by 77 must
// survive when there is no usable pHYs chunk.
TEST(PngReaderTest, ResolutionFromPhysInMetresOtherwiseKept) {
  struct Case {
    const char* name;
    std::vector<PngChunk> chunks;
    int32_t x;
    int32_t y;
  } cases[] = {
      {"300_dpi", {phys(11811, 11811, 1)}, 300, 300},
      {"301_dpi", {phys(11812, 3938, 1)}, 301, 101},
      {"no_unit", {phys(11811, 11811, 0)}, 123, 77},
      {"none", {}, 123, 77},
  };
  for (const Case& c : cases) {
    BasicImage before(1, 1, kGreyImage, 123, 77);
    const BasicImage image = read_png_bytes(make_png(2, 1, 8, 0, {{1, 2}}, c.chunks), before);
    EXPECT_EQ(image.get_x_resolution(), c.x) << c.name;
    EXPECT_EQ(image.get_y_resolution(), c.y) << c.name;
  }
}

TEST(PngReaderTest, CorruptFilesAreRefused) {
  const Bytes good = make_png(4, 2, 8, 2, {Bytes(12, 7), Bytes(12, 9)});
  Bytes bad_crc = good;
  // The CRC starts at byte 29, after 8 bytes of signature, 4 of length, 4 of type and 13 of header
  // data. One flipped bit is enough to make the check fail.
  bad_crc[29] ^= 0x01;  // last byte of the IHDR chunk's CRC
  // The header declares 10^10 pixels while the file carries a single four-byte row, so the case
  // costs almost nothing to build.
  Bytes huge = make_png(100000, 100000, 8, 6, {Bytes(4, 0)});
  struct Case {
    const char* name;
    Bytes file;
    Kind kind;
    const char* text;
  } cases[] = {
      {"not_png", Bytes(64, 0x41), Kind::kString, "PNG file seems to be corrupted."},
      {"empty", Bytes(), Kind::kString, "PNG file seems to be corrupted."},
      {"bad_crc", bad_crc, Kind::kString, "PNG file seems to be corrupted."},
      {"huge", huge, Kind::kString, "PNG image is too large"},
  };
  for (const Case& c : cases) {
    BasicImage image;
    const auto failure = failure_of([&] { read_png_bytes(c.file, image); });
    EXPECT_EQ(failure.kind, c.kind) << c.name << ": " << failure.text;
    EXPECT_THAT(failure.text, HasSubstr(c.text)) << c.name;
  }
}

TEST(PngReaderTest, EveryCutOfAWrittenFileFailsCleanly) {
  ScratchDirectory dir;
  for (const int32_t type : {kBilevelImage, kGreyImage, kColourImage}) {
    write_image(testing_files::pattern_image(9, 21, type), dir.name("whole.png"));
    const Bytes whole = testing_files::read_bytes(dir.path("whole.png"));
    // A PNG ends with a 12-byte IEND chunk, so steps of 5 make at least two cuts that lose nothing
    // but that chunk or part of it. These must fail too.
    for (size_t cut = 0; cut < whole.size(); cut += 5) {
      BasicImage image;
      const auto failure = failure_of(
          [&] { image = read_png_bytes(Bytes(whole.begin(), whole.begin() + cut)); });
      EXPECT_NE(failure.kind, Kind::kNone) << "type " << type << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace common
