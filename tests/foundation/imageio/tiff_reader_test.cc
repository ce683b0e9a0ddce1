// Tests of the TIFF reader against files made by hand: photometric forms,
// fill order, row padding, resolution tags, the colour path, and truncated
// or malformed files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failure_text.h"
#include "foundation/imageio/image_files.h"
#include "test_files.h"

namespace common {
namespace {

using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::make_tiff;
using testing_files::pixels_of;
using testing_files::ScratchDirectory;
using testing_files::TiffTag;
using ::testing::HasSubstr;

// Runs read_tiff over files assembled tag by tag with make_tiff, so that each case differs from a
// valid file in a chosen detail. bilevel_tags and eight_bit_tags supply the base directories,
// which tests extend or edit by position, and read_bytes_as_tiff carries the result through a
// scratch file into an image. Bilevel results are held against kRows, unpacked by row_pixels, and
// the rest against literal pixels. The last tests damage or cut files and look at what failure_of
// reports.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;

// An uncompressed image with one sample a pixel in a single strip. The order matters to callers:
// entry 4 is the photometric tag, which one test erases, and the last entry is the rows per strip,
// which another replaces.
std::vector<TiffTag> bilevel_tags(uint32_t width, uint32_t height, uint32_t photometric) {
  return {{256, kLong, {width}},        {257, kLong, {height}}, {258, kShort, {1}},
          {259, kShort, {1}},           {262, kShort, {photometric}},
          {277, kShort, {1}},           {278, kLong, {height}}};
}

// Moves bit i to bit 7 - i, so 0x40 becomes 0x02.
uint8_t reverse_bits(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

BasicImage read_bytes_as_tiff(const Bytes& file) {
  ScratchDirectory dir;
  testing_files::write_bytes(dir.path("page.tif"), file);
  BasicImage image;
  read_tiff(image, dir.name("page.tif"));
  return image;
}

// Rows of an 11 x 3 bilevel image, packed, 1 = black.
const Bytes kRows = {0xA5, 0x40, 0xFF, 0xE0, 0x01, 0x20};

std::vector<std::vector<uint32_t>> row_pixels(const Bytes& packed, int32_t width, int32_t height) {
  std::vector<std::vector<uint32_t>> rows(height);
  // Packed rows start on a byte: 11 columns take (11 + 7) / 8 = 2 bytes.
  const int32_t row_bytes = (width + 7) / 8;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit: 0xA5, 0x40 unpacks to 1,0,1,0,0,1,0,1 and then
      // 0,1,0.
      rows[y].push_back((packed[y * row_bytes + x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return rows;
}

TEST(TiffReaderTest, BilevelFormsAllReadWithBlackAsOne) {
  Bytes inverted;
  // Inverting whole bytes also sets the five unused bits of each row's second byte, for instance
  // 0x40 to 0xBF, which the padding check below relies on.
  for (uint8_t b : kRows) inverted.push_back(static_cast<uint8_t>(~b));
  Bytes reversed;
  for (uint8_t b : kRows) reversed.push_back(reverse_bits(b));
  std::vector<TiffTag> fill_order_2 = bilevel_tags(11, 3, 0);
  // Tag 266 is the fill order, and 2 puts the leftmost pixel in the lowest bit, hence the reversed
  // bytes.
  fill_order_2.push_back({266, kShort, {2}});

  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"white_is_zero", make_tiff(bilevel_tags(11, 3, 0), {kRows})},
      {"black_is_zero", make_tiff(bilevel_tags(11, 3, 1), {inverted})},
      {"fill_order_2", make_tiff(fill_order_2, {reversed})},
  };
  for (const Case& c : cases) {
    const BasicImage image = read_bytes_as_tiff(c.file);
    EXPECT_EQ(image.get_type(), kBilevelImage) << c.name;
    EXPECT_EQ(pixels_of(image), row_pixels(kRows, 11, 3)) << c.name;
    // Bits past column 10 are padding and stay 0, even where inversion set them.
    for (int32_t y = 0; y < 3; ++y) {
      // Columns 8 to 10 occupy the top three bits of byte 1, so 0x1F selects the padding. Bytes 2
      // and 3 lie beyond the 2 bytes a row has in the file.
      EXPECT_EQ(image.get_row(y)[1] & 0x1F, 0) << c.name << " row " << y;
      EXPECT_EQ(image.get_row(y)[2], 0) << c.name;
      EXPECT_EQ(image.get_row(y)[3], 0) << c.name;
    }
  }
}

TEST(TiffReaderTest, Width33HasEightBytesARowWithZeroPadding) {
  Bytes rows;
  // A row of 33 pixels takes 5 bytes in the file, and the last one is filled completely, so 7
  // padding bits are set on purpose. In the image only the top bit of that byte may remain, 0x80.
  for (int y = 0; y < 2; ++y) rows.insert(rows.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const BasicImage image = read_bytes_as_tiff(make_tiff(bilevel_tags(33, 2, 0), {rows}));
  ASSERT_EQ(image.get_bytes_per_row(), 8);
  for (int32_t y = 0; y < 2; ++y) {
    const uint8_t* row = image.get_row(y);
    EXPECT_EQ(row[4], 0x80);
    EXPECT_EQ(row[5] | row[6] | row[7], 0);
    EXPECT_EQ(image.get_pixel(32, y), 1u);
  }
}

TEST(TiffReaderTest, SeveralStripsFollowOneAnother) {
  std::vector<TiffTag> tags = bilevel_tags(11, 3, 0);
  // Two rows a strip split the three rows into strips of 4 and 2 bytes. With two strips the
  // offsets form a list outside the directory entry.
  tags.back() = {278, kLong, {2}};
  const Bytes first(kRows.begin(), kRows.begin() + 4);
  const Bytes second(kRows.begin() + 4, kRows.end());
  const BasicImage image = read_bytes_as_tiff(make_tiff(tags, {first, second}));
  EXPECT_EQ(pixels_of(image), row_pixels(kRows, 11, 3));
}

// Extra tags for a bilevel file and the resolution expected from them.
struct ResolutionCase {
  const char* name;
  std::vector<TiffTag> tags;
  int32_t x;
  int32_t y;
};

TEST(TiffReaderTest, ResolutionTags) {
  // Tags 282 and 283 are the x and y resolution and 296 the unit, 2 for inch and 3 for centimetre.
  // The fraction is dropped: 118.11 * 2.54 = 299.9994 gives 299. When just one direction is given
  // the other takes its value, and with neither both read as 0.
  const ResolutionCase cases[] = {
      {"centimetre", {{282, kRational, {11811, 100}}, {296, kShort, {3}}}, 299, 299},
      {"only_y", {{283, kRational, {200, 1}}}, 200, 200},
      {"both_inch", {{282, kRational, {300, 1}}, {283, kRational, {150, 1}}, {296, kShort, {2}}},
       300, 150},
      {"none", {}, 0, 0},
  };
  for (const ResolutionCase& c : cases) {
    std::vector<TiffTag> tags = bilevel_tags(11, 3, 0);
    tags.insert(tags.end(), c.tags.begin(), c.tags.end());
    const BasicImage image = read_bytes_as_tiff(make_tiff(tags, {kRows}));
    EXPECT_EQ(image.get_x_resolution(), c.x) << c.name;
    EXPECT_EQ(image.get_y_resolution(), c.y) << c.name;
  }
}

std::vector<TiffTag> eight_bit_tags(uint32_t width, uint32_t height, uint32_t samples,
                                    uint32_t photometric) {
  // Bits per sample need one value for each sample, so three samples give {8, 8, 8}. Entry 2 is
  // that tag, which the four-bit case replaces. Tag 284 with 1 keeps the samples of a pixel side
  // by side.
  std::vector<TiffTag> tags = {{256, kLong, {width}},
                               {257, kLong, {height}},
                               {258, kShort, std::vector<uint32_t>(samples, 8)},
                               {259, kShort, {1}},
                               {262, kShort, {photometric}},
                               {277, kShort, {samples}},
                               {278, kLong, {height}},
                               {284, kShort, {1}}};
  return tags;
}

TEST(TiffReaderTest, NonBilevelFilesReadAsColour) {
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::vector<uint32_t>> pixels;
  };
  std::vector<TiffTag> grey_alpha = eight_bit_tags(2, 1, 2, 1);
  // Tag 338 declares the second sample to be unassociated alpha. Both alpha values in the case are
  // 0xFF, so the expected greys are the stored ones.
  grey_alpha.push_back({338, kShort, {2}});
  // Grey is spread over the three channels, 0x80 to 0x808080, and white-is-zero files are inverted
  // on the way. Each case gives a colour image, even for plain grey.
  const Case cases[] = {
      {"grey", make_tiff(eight_bit_tags(3, 1, 1, 1), {{0x00, 0x80, 0xFF}}),
       {{0x000000, 0x808080, 0xFFFFFF}}},
      {"white_is_zero_grey", make_tiff(eight_bit_tags(2, 1, 1, 0), {{0x00, 0xFF}}),
       {{0xFFFFFF, 0x000000}}},
      {"rgb", make_tiff(eight_bit_tags(2, 2, 3, 2), {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}),
       {{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}},
      // 8-bit grey with alpha, not misread as a bilevel image.
      {"grey_alpha", make_tiff(grey_alpha, {{0x40, 0xFF, 0x90, 0xFF}}), {{0x404040, 0x909090}}},
  };
  for (const Case& c : cases) {
    const BasicImage image = read_bytes_as_tiff(c.file);
    EXPECT_EQ(image.get_type(), kColourImage) << c.name;
    EXPECT_EQ(image.get_bytes_per_row(), 3 * image.get_width()) << c.name;
    EXPECT_EQ(pixels_of(image), c.pixels) << c.name;
  }
}

// A damaged file with the expected kind and a part of the expected text. The kind is listed
// because the refusals differ: the four-bit case expects kCString and the others kString.
struct BadTiff {
  const char* name;
  Bytes file;
  Kind kind;
  const char* text;
};

TEST(TiffReaderTest, MalformedAndTruncatedFilesAreRefused) {
  std::vector<TiffTag> no_photometric = bilevel_tags(11, 3, 0);
  // Entry 4 is tag 262, the photometric interpretation.
  no_photometric.erase(no_photometric.begin() + 4);
  std::vector<TiffTag> four_bits = eight_bit_tags(2, 1, 1, 1);
  four_bits[2] = {258, kShort, {4}};
  const Bytes whole = make_tiff(bilevel_tags(11, 3, 0), {kRows});
  // Strip byte count larger than what the file holds.
  Bytes cut_strip = whole;
  // The strip is the last thing in the file, so three of its six bytes go while its byte count
  // still says six.
  cut_strip.resize(cut_strip.size() - 3);
  // A strip that holds two of three rows.
  const Bytes short_strip = make_tiff(bilevel_tags(11, 3, 0), {Bytes(kRows.begin(), kRows.begin() + 4)});

  // Six bytes stop inside the 8-byte TIFF header, before the position of the first directory is
  // complete.
  const BadTiff cases[] = {
      {"no_photometric", make_tiff(no_photometric, {kRows}), Kind::kString,
       "has an undefined photometric interpretation"},
      {"four_bits", make_tiff(four_bits, {{0x12}}), Kind::kCString,
       "error reading tiff image: number of bits per sample not supported"},
      {"cut_strip", cut_strip, Kind::kString, "Image: read error on input strip number 0 on tiff image"},
      {"short_strip", short_strip, Kind::kString, "Image: read error on input strip number 0"},
      {"cut_header", Bytes(whole.begin(), whole.begin() + 6), Kind::kString,
       "Image: Could not open incoming tiff image"},
      {"not_tiff", Bytes(40, 0x41), Kind::kString, "Image: Could not open incoming tiff image"},
  };
  for (const BadTiff& c : cases) {
    ScratchDirectory dir;
    testing_files::write_bytes(dir.path("page.tif"), c.file);
    BasicImage image;
    const auto failure = failure_of([&] { read_tiff(image, dir.name("page.tif")); });
    EXPECT_EQ(failure.kind, c.kind) << c.name << ": " << failure.text;
    EXPECT_THAT(failure.text, HasSubstr(c.text)) << c.name;
  }
}

// A cut file is refused, except where only trailing tag values are lost
// (libtiff drops an unreadable tag): then every pixel must still be right.
TEST(TiffReaderTest, EveryCutOfAWrittenFileFailsOrKeepsEveryPixel) {
  ScratchDirectory dir;
  for (const int32_t type : {kBilevelImage, kGreyImage, kColourImage}) {
    write_image(testing_files::pattern_image(9, 21, type), dir.name("whole.tif"));
    const Bytes whole = testing_files::read_bytes(dir.path("whole.tif"));
    BasicImage full;
    // The reference is the whole file as read back, not the pattern itself, because a grey file
    // comes back as colour and its pixel values would differ from the pattern's.
    read_tiff(full, dir.name("whole.tif"));
    int refused = 0;
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
      testing_files::write_bytes(dir.path("cut.tif"), Bytes(whole.begin(), whole.begin() + cut));
      BasicImage image;
      const auto failure = failure_of([&] { read_tiff(image, dir.name("cut.tif")); });
      if (failure.kind == Kind::kNone) {
        EXPECT_EQ(pixels_of(image), pixels_of(full)) << "type " << type << " cut at " << cut;
      } else {
        ++refused;
      }
    }
    // Cuts in the header, the pixels and the directory are all refused.
    EXPECT_GT(refused, static_cast<int>(whole.size() / 7) - 4) << "type " << type;
  }
}

}  // namespace
}  // namespace common
