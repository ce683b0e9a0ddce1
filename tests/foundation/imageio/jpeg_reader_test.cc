// Tests of the JPEG reader: grey and colour files, the JFIF density and its
// unit, and truncated or corrupt files, which must be refused rather than
// filled in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "failure_text.h"
#include "foundation/imageio/image_files.h"
#include "test_files.h"

namespace common {
namespace {

using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::ScratchDirectory;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks read_jpeg through real files: the bytes go to page.jpg in a scratch directory, are read
// by the UTF-16 name, and the image comes back by value while the directory is removed, also when
// the reader throws. The cases start from stored data files, used whole, cut short or patched at
// fixed header offsets, so replacing a data file can break those offsets. Good files are compared
// with formulas for their pixels, within a tolerance because JPEG is lossy. Bad ones run inside
// failure_of, whose kind and text are then checked.
BasicImage read_jpeg_bytes(const Bytes& file) {
  ScratchDirectory dir;
  testing_files::write_bytes(dir.path("page.jpg"), file);
  BasicImage image;
  read_jpeg(image, dir.name("page.jpg"));
  return image;
}

// The data files were encoded at quality 100 from these patterns.
uint32_t grey_pattern(int32_t x, int32_t) { return static_cast<uint32_t>(16 * x + 8); }
// The values fit a byte at the size of the colour files: x ends at 16 and y at 8, giving at most
// 15 * 16 = 240 and 28 * 8 = 224, beside a constant 128.
uint32_t colour_channel(int32_t x, int32_t y, int channel) {
  return channel == 0 ? 15 * x : channel == 1 ? 28 * y : 128;
}

TEST(JpegReaderTest, GreyFileReadsAsGreyImage) {
  const BasicImage image = read_jpeg_bytes(testing_files::data_file("grey_16x8.jpg"));
  ASSERT_EQ(image.get_type(), kGreyImage);
  ASSERT_EQ(image.get_width(), 16);
  ASSERT_EQ(image.get_height(), 8);
  EXPECT_EQ(image.get_bytes_per_row(), 16);
  EXPECT_EQ(image.get_x_resolution(), 72);
  EXPECT_EQ(image.get_y_resolution(), 72);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_NEAR(static_cast<int>(image.get_pixel(x, y)), static_cast<int>(grey_pattern(x, y)), 3)
          << x << "," << y;
    }
  }
}

TEST(JpegReaderTest, ColourFilesReadAsColourImages) {
  struct Case {
    const char* file;
    int32_t x_resolution;
    int32_t y_resolution;
  } cases[] = {
      {"colour_17x9.jpg", 299, 299},  // 118 dots per centimetre
      {"colour_progressive_17x9.jpg", 200, 150},
  };
  for (const Case& c : cases) {
    const BasicImage image = read_jpeg_bytes(testing_files::data_file(c.file));
    ASSERT_EQ(image.get_type(), kColourImage) << c.file;
    ASSERT_EQ(image.get_width(), 17);
    ASSERT_EQ(image.get_height(), 9);
    // Three bytes a pixel and no padding: 3 * 17 = 51.
    EXPECT_EQ(image.get_bytes_per_row(), 51);
    EXPECT_EQ(image.get_x_resolution(), c.x_resolution) << c.file;
    EXPECT_EQ(image.get_y_resolution(), c.y_resolution) << c.file;
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 17; ++x) {
        const uint32_t p = image.get_pixel(x, y);
        for (int channel = 0; channel < 3; ++channel) {
          // A pixel packs channel 0 in bits 16 to 23, channel 1 in bits 8 to 15 and channel 2 in
          // bits 0 to 7, so the shifts are 16, 8 and 0.
          const int got = static_cast<int>((p >> (16 - 8 * channel)) & 0xFF);
          EXPECT_NEAR(got, static_cast<int>(colour_channel(x, y, channel)), 6)
              << c.file << " " << x << "," << y << " channel " << channel;
        }
      }
    }
  }
}

// The JFIF APP0 segment of the data files: unit at byte 13, densities at 14 and 16.
Bytes with_density(Bytes file, uint8_t unit, uint16_t x, uint16_t y) {
  // Only the by-value copy is patched, so one loaded file serves several cases. Densities are
  // big-endian: 600 is 0x0258 and is stored as 0x02, 0x58.
  file[13] = unit;
  file[14] = static_cast<uint8_t>(x >> 8);
  file[15] = static_cast<uint8_t>(x);
  file[16] = static_cast<uint8_t>(y >> 8);
  file[17] = static_cast<uint8_t>(y);
  return file;
}

TEST(JpegReaderTest, DensityUnitIsHonoured) {
  struct Case {
    uint8_t unit;
    uint16_t x;
    uint16_t y;
    int32_t x_dpi;
    int32_t y_dpi;
  } cases[] = {
      {1, 72, 72, 72, 72},
      {1, 600, 300, 600, 300},
      {0, 72, 72, 72, 72},  // no unit: the values as they are
      {2, 118, 40, 299, 101},
      {2, 1, 1, 2, 2},
  };
  const Bytes grey = testing_files::data_file("grey_16x8.jpg");
  for (const Case& c : cases) {
    const BasicImage image = read_jpeg_bytes(with_density(grey, c.unit, c.x, c.y));
    EXPECT_EQ(image.get_x_resolution(), c.x_dpi) << int(c.unit) << " " << c.x;
    EXPECT_EQ(image.get_y_resolution(), c.y_dpi) << int(c.unit) << " " << c.y;
  }
}

TEST(JpegReaderTest, WithoutAJfifSegmentTheImageKeepsItsResolution) {
  const Bytes grey = testing_files::data_file("grey_16x8.jpg");
  ASSERT_GT(grey.size(), 20u);
  ASSERT_EQ(grey[2], 0xFF);
  ASSERT_EQ(grey[3], 0xE0);  // APP0, the JFIF segment, right after the start marker
  // The length is big-endian and counts its own two bytes but not the two marker bytes before it,
  // so the segment ends at 4 + app0_length; a length of 16 would end it at byte 20.
  const size_t app0_length = (static_cast<size_t>(grey[4]) << 8) | grey[5];
  Bytes without(grey.begin(), grey.begin() + 2);
  without.insert(without.end(), grey.begin() + 4 + app0_length, grey.end());
  const BasicImage image = read_jpeg_bytes(without);
  EXPECT_EQ(image.get_width(), 16);
  EXPECT_EQ(image.get_x_resolution(), 300);  // an empty target's resolution, not the codec's 1
  EXPECT_EQ(image.get_y_resolution(), 300);
}

TEST(JpegReaderTest, EveryCutOfAFileIsRefused) {
  for (const char* file : {"grey_16x8.jpg", "colour_17x9.jpg", "colour_progressive_17x9.jpg"}) {
    const Bytes whole = testing_files::data_file(file);
    // The last two bytes are the end marker; without it the data still ends early.
    for (size_t cut = 0; cut + 2 < whole.size(); cut += 3) {
      // The first cut is at 0, so an empty file is among the cases.
      const Bytes part(whole.begin(), whole.begin() + cut);
      const auto failure = failure_of([&] { read_jpeg_bytes(part); });
      EXPECT_EQ(failure.kind, Kind::kString) << file << " cut at " << cut;
      EXPECT_THAT(failure.text, StartsWith("Image: Error occured while processing jpeg image "))
          << file << " cut at " << cut;
    }
  }
}

TEST(JpegReaderTest, CorruptFilesAreRefusedWithTheCodecMessage) {
  const Bytes grey = testing_files::data_file("grey_16x8.jpg");
  Bytes no_marker = grey;
  // Destroys the first byte of the start marker, 0xFF 0xD8, so the file no longer begins as a
  // JPEG.
  no_marker[0] = 0x00;
  Bytes garbled = grey;
  // Overwrite the entropy-coded data (after the last header segment) with markers.
  for (size_t i = garbled.size() - 40; i < garbled.size() - 2; ++i) garbled[i] = 0xFF;
  for (const Bytes& file : {no_marker, garbled}) {
    const auto failure = failure_of([&] { read_jpeg_bytes(file); });
    EXPECT_EQ(failure.kind, Kind::kString);
    EXPECT_THAT(failure.text, StartsWith("Image: Error occured while processing jpeg image "));
    EXPECT_THAT(failure.text, HasSubstr("(error code : "));
  }
}

TEST(JpegReaderTest, MissingFileIsRefused) {
  ScratchDirectory dir;
  BasicImage image;
  // Nothing was written to the directory, so opening fails. The whole message is compared,
  // including the full path in its narrow form although the reader was given UTF-16.
  EXPECT_EQ(failure_of([&] { read_jpeg(image, dir.name("none.jpg")); }).text,
            "Image: Could not open incoming jpeg image " + dir.path("none.jpg").string());
}

}  // namespace
}  // namespace common
