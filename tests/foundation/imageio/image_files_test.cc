// Tests of the image file front end: round trips through our writers and
// readers, the choice of codec by extension, the search beside the program,
// the PNM forms byte for byte, and the binary PGM reader's header rules.
#include "foundation/imageio/image_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "failure_text.h"
#include "foundation/image/boxed_image.h"
#include "foundation/text/utf8.h"
#include "platform/process.h"
#include "test_files.h"

namespace common {
namespace {

using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::pattern_image;
using testing_files::pixels_of;
using testing_files::ScratchDirectory;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// How a pixel value is expected to change between the image written and the image read back.
enum class Expect { kSame, kBilevelAsGrey, kGreyAsColour };

// One write and read of a patterned image. The extension in the file name picks the codec, and
// read_type may differ from type: a grey TIFF comes back as a colour image.
struct RoundTrip {
  const char* file;
  int32_t type;
  int32_t width;
  int32_t height;
  int32_t read_type;
  Expect expect;
  bool keeps_resolution;  // the format stores the resolution
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

uint32_t expected_pixel(uint32_t written, Expect expect) {
  switch (expect) {
    case Expect::kBilevelAsGrey:
      return written != 0 ? 0u : 255u;
    case Expect::kGreyAsColour:
      // Grey becomes colour by repeating the level in the three channels, so 0x40 is expected back
      // as 0x404040.
      return (written << 16) | (written << 8) | written;
    default:
      return written;
  }
}

// Compares type, size, row stride, pixels and resolution after one trip through a file. The type
// and size checks are fatal because the later comparisons mean little once the shapes differ.
TEST_P(RoundTripTest, ReadsBackWhatWasWritten) {
  const RoundTrip& c = GetParam();
  ScratchDirectory dir;
  const BasicImage written = pattern_image(c.height, c.width, c.type);
  write_image(written, dir.name(c.file));

  BasicImage read;
  read_image(read, dir.name(c.file));
  ASSERT_EQ(read.get_type(), c.read_type);
  ASSERT_EQ(read.get_width(), c.width);
  ASSERT_EQ(read.get_height(), c.height);
  // The reader must allocate rows of just the stride the image class computes for this width, with
  // no leftover from a codec's own row layout.
  EXPECT_EQ(read.get_bytes_per_row(), read.bytes_per_row_for(c.width));
  // The expectation is built from the pixels written and then converted in place, so a format that
  // changes the type is still checked pixel by pixel.
  auto expected = pixels_of(written);
  for (auto& row : expected) {
    for (auto& p : row) p = expected_pixel(p, c.expect);
  }
  EXPECT_EQ(pixels_of(read), expected);
  if (c.keeps_resolution) {
    EXPECT_EQ(read.get_x_resolution(), 200);
    EXPECT_EQ(read.get_y_resolution(), 150);
  } else {
    // A format that does not store the resolution must give the 300 by 300 default, not the 200 by
    // 150 expected from those that do.
    EXPECT_EQ(read.get_x_resolution(), 300);
    EXPECT_EQ(read.get_y_resolution(), 300);
  }
}

// Bilevel widths such as 33 and 141 are not multiples of 8, so the last byte of a row is only
// partly used: 33 pixels fill four bytes and one bit of a fifth. The single-pixel cases cover the
// smallest image, and the upper-case names show that the writer takes those spellings too.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTest,
    ::testing::Values(
        RoundTrip{"bilevel.tif", kBilevelImage, 33, 5, kBilevelImage, Expect::kSame, true},
        RoundTrip{"one_pixel.TIFF", kBilevelImage, 1, 1, kBilevelImage, Expect::kSame, true},
        RoundTrip{"wide.tiff", kBilevelImage, 141, 3, kBilevelImage, Expect::kSame, true},
        RoundTrip{"grey.tif", kGreyImage, 17, 4, kColourImage, Expect::kGreyAsColour, true},
        RoundTrip{"colour.TIF", kColourImage, 13, 6, kColourImage, Expect::kSame, true},
        // LodePNG stores the 0 / 255 grey form of a bilevel image in one bit a
        // pixel, which reads back as a bilevel image.
        RoundTrip{"bilevel.png", kBilevelImage, 141, 4, kBilevelImage, Expect::kSame, false},
        RoundTrip{"grey.png", kGreyImage, 31, 3, kGreyImage, Expect::kSame, false},
        RoundTrip{"colour.PNG", kColourImage, 7, 5, kColourImage, Expect::kSame, false},
        RoundTrip{"grey.pgm", kGreyImage, 19, 7, kGreyImage, Expect::kSame, false},
        RoundTrip{"GREY.PGM", kGreyImage, 1, 1, kGreyImage, Expect::kSame, false}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, so the dot is
      // replaced: bilevel.tif becomes bilevel_tif. The extension stays in the name, which keeps it
      // distinct from bilevel_png.
      std::string name = info.param.file;
      for (char& ch : name) {
        if (ch == '.') ch = '_';
      }
      return name;
    });

TEST(ImageFilesTest, SaveImageWritesACompactCopyOfAView) {
  ScratchDirectory dir;
  const BasicImage page = pattern_image(10, 70, kBilevelImage);
  // The maximum sides are exclusive: x runs from 37 to 59 and y from 2 to 8, giving 23 by 7
  // pixels. Column 37 is bit 5 of its byte, so the view does not begin on a byte boundary and the
  // saved rows can't be plain copies of the page's bytes.
  const BoxedImage view(page, 60.0, 9.0, 37.0, 2.0);  // x_max, y_max, x_min, y_min
  save_image(view, dir.name("view.tif"));
  BasicImage read;
  read_image(read, dir.name("view.tif"));
  ASSERT_EQ(read.get_width(), 23);
  ASSERT_EQ(read.get_height(), 7);
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 23; ++x) {
      // The saved file has its own origin, so pixel (0, 0) is the page's (37, 2) and the last one,
      // (22, 6), is the page's (59, 8).
      EXPECT_EQ(read.get_pixel(x, y), page.get_pixel(x + 37, y + 2)) << x << "," << y;
    }
  }
}

TEST(ImageFilesTest, WritingCreatesMissingDirectoriesAndReplacesFiles) {
  ScratchDirectory dir;
  const BasicImage grey = pattern_image(3, 4, kGreyImage);
  // The three names use separate directory pairs, so no format can rely on directories that
  // another one created.
  for (const char* name : {"a/b/page.tif", "c/d/page.png", "e/f/page.pgm"}) {
    write_image(grey, dir.name(name));
    // A second, smaller image replaces the first file entirely.
    write_image(pattern_image(1, 2, kGreyImage), dir.name(name));
    BasicImage read;
    read_image(read, dir.name(name));
    // Only the size is compared, which also suits the grey TIFF that reads back as colour. A file
    // still holding the first image would report 4 by 3 instead of 2 by 1.
    EXPECT_EQ(read.get_width(), 2) << name;
    EXPECT_EQ(read.get_height(), 1) << name;
  }
}

TEST(ImageFilesTest, WritingBelowAFileFailsCleanly) {
  ScratchDirectory dir;
  // A regular file stands where the writers need a directory, so neither creating the directory
  // nor opening the file can succeed.
  testing_files::write_bytes(dir.path("blocker"), {1});
  for (const char* name : {"blocker/page.tif", "blocker/page.png", "blocker/page.pgm",
                           "blocker/page.pbm"}) {
    // The type has to be one the format can hold. Otherwise the write would be refused for its
    // type, also with a std::string, and the path failure would not be reached.
    const int32_t type = std::string(name).ends_with(".pbm") ? kBilevelImage : kGreyImage;
    const auto failure = failure_of([&] { write_image(pattern_image(2, 2, type), dir.name(name)); });
    EXPECT_EQ(failure.kind, Kind::kString) << name;
    EXPECT_THAT(failure.text, HasSubstr("blocker")) << name;
  }
}

// Calls the PGM reader directly, without the front end's choice by extension. The failure must
// carry the full path, not just the file name.
TEST(ImageFilesTest, MissingPgmNamesTheFile) {
  ScratchDirectory dir;
  BasicImage image;
  const auto failure = failure_of([&] { read_pgm(image, dir.name("none.pgm")); });
  EXPECT_EQ(failure.kind, Kind::kString);
  EXPECT_THAT(failure.text, HasSubstr(dir.path("none.pgm").string()));
}

TEST(ImageFilesTest, ReadingChoosesTheCodecByExtensionInAnyCase) {
  ScratchDirectory dir;
  const BasicImage bilevel = pattern_image(4, 9, kBilevelImage);
  write_image(bilevel, dir.name("source.tif"));
  for (const char* name : {"PAGE.TIF", "page.Tiff", "page.tif"}) {
    // Copying one encoded file leaves the name as the only difference between the rounds. The
    // copies share a directory, and copy_file throws if its target exists, so PAGE.TIF and
    // page.tif need a file system that tells case apart.
    std::filesystem::copy_file(dir.path("source.tif"), dir.path(name));
    BasicImage read;
    read_image(read, dir.name(name));
    EXPECT_EQ(read.get_type(), kBilevelImage) << name;
    EXPECT_EQ(pixels_of(read), pixels_of(bilevel)) << name;
  }
}

TEST(ImageFilesTest, ReadingRefusesUnknownOrMissingExtensions) {
  ScratchDirectory dir;
  // Both files exist, so the failures below come from the extension and not from a missing file.
  testing_files::write_bytes(dir.path("page.BMP"), {1, 2, 3});
  testing_files::write_bytes(dir.path("noextension"), {1, 2, 3});
  BasicImage image;
  const std::string bmp = dir.path("page.BMP").string();
  // The message repeats the path as given but shows the extension in lower case, as .bmp for
  // page.BMP.
  EXPECT_EQ(failure_of([&] { read_image(image, dir.name("page.BMP")); }).text,
            "Image : file " + bmp + " has an unknown extension: .bmp");
  const auto no_dot = failure_of([&] { read_image(image, dir.name("noextension")); });
  EXPECT_EQ(no_dot.kind, Kind::kString);
  EXPECT_THAT(no_dot.text, HasSubstr("noextension"));
}

TEST(ImageFilesTest, AMissingFileIsLookedForBesideTheProgram) {
  const std::filesystem::path program(platform::executable_path());
  // With an empty program path the file would be written to the working directory, and the read
  // could then succeed without the search beside the program.
  ASSERT_FALSE(program.empty());
  // The process id keeps test processes that run at the same time from overwriting or removing
  // each other's file.
  const std::string file = "imageio_beside_program_" + std::to_string(::getpid()) + ".pgm";
  const std::filesystem::path beside = program.parent_path() / file;
  write_image(pattern_image(2, 3, kGreyImage), decode_utf8(beside.string()));
  BasicImage read;
  // The failure is caught and checked only after the file is removed, so a failed read does not
  // leave it beside the program.
  const auto failure = failure_of([&] { read_image(read, decode_utf8(file)); });
  std::filesystem::remove(beside);
  EXPECT_EQ(failure.kind, Kind::kNone) << failure.text;
  EXPECT_EQ(pixels_of(read), pixels_of(pattern_image(2, 3, kGreyImage)));

  // When both places lack the file, the error names the path beside the program rather than the
  // bare name that was asked for.
  const std::string missing = "imageio_no_such_file.pgm";
  EXPECT_EQ(failure_of([&] { read_image(read, decode_utf8(missing)); }).text,
            "The file " + (program.parent_path() / missing).string() + " doesnt exist");
}

struct WriteRefusal {
  const char* file;
  int32_t type;
  Kind kind;
  const char* text;  // whole text for C strings, a part for std::string
};

class WriteRefusalTest : public ::testing::TestWithParam<WriteRefusal> {};

// A refusal must come before the output file is created, as the last check shows. C string
// messages are compared whole, while std::string ones are searched for a fixed part.
TEST_P(WriteRefusalTest, RefusesWithoutWritingAFile) {
  const WriteRefusal& c = GetParam();
  ScratchDirectory dir;
  const auto failure =
      failure_of([&] { write_image(pattern_image(2, 3, c.type), dir.name(c.file)); });
  EXPECT_EQ(failure.kind, c.kind);
  if (c.kind == Kind::kCString) {
    EXPECT_EQ(failure.text, c.text);
  } else {
    EXPECT_THAT(failure.text, HasSubstr(c.text));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path(c.file)));
}

// An unsupported extension is reported as a C string, and an image type that the format can't hold
// as a std::string. Writing is stricter about case than reading: page.Tif is refused here,
// although page.Tiff can be read.
INSTANTIATE_TEST_SUITE_P(
    Refusals, WriteRefusalTest,
    ::testing::Values(
        WriteRefusal{"page.Tif", kBilevelImage, Kind::kCString,
                     "error while writing image, extension is not supported"},
        WriteRefusal{"page.bmp", kGreyImage, Kind::kCString,
                     "error while writing image, extension is not supported"},
        WriteRefusal{"noextension", kGreyImage, Kind::kCString,
                     "error while writing image, extension is not supported"},
        WriteRefusal{"page.jpg", kColourImage, Kind::kCString,
                     "error, jpg is not supported in writing mode, use ppm or png)"},
        WriteRefusal{"page.JPEG", kColourImage, Kind::kCString,
                     "error, jpg is not supported in writing mode, use ppm or png)"},
        WriteRefusal{"page.pbm", kGreyImage, Kind::kString, "a pbm file can not hold"},
        WriteRefusal{"page.pgm", kBilevelImage, Kind::kString, "a pgm file can not hold"},
        WriteRefusal{"page.ppm", kGreyImage, Kind::kString, "a ppm file can not hold"},
        WriteRefusal{"page.png", kFourByteImage, Kind::kString,
                     "Unknown image type on image you want to save on"},
        WriteRefusal{"page.tif", kFourByteImage, Kind::kString, "a tiff file can not hold"}));

// Builds the string from iterators, so zero bytes inside pixel data are kept and do not end it.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Width 140 fills two whole lines per row, 141 leaves one digit on a third line, and 3 never
// reaches the limit.
TEST(PnmWriterTest, PbmBreaksRowsAfterSeventyPixels) {
  ScratchDirectory dir;
  for (const int32_t width : {140, 141, 3}) {
    BasicImage image(2, width, kBilevelImage, 300, 300);
    // Only even columns of row 1 are set. The zeros expected elsewhere also need a new image to
    // start out clear.
    for (int32_t x = 0; x < width; x += 2) image.set_pixel(x, 1, 1);
    // The same file is rewritten for each width, so the short last image also shows that nothing
    // of the longer one before it remains.
    write_image(image, dir.name("page.pbm"));
    std::string expected = "P1\n#creator V.E.S.K.\n" + std::to_string(width) + " 2\n";
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        expected += (y == 1 && x % 2 == 0) ? '1' : '0';
        if (x % 70 == 69) expected += '\n';
      }
      // A row whose width is a multiple of 70 has already ended its line in the loop. Another line
      // break would leave an empty line after it.
      if (width % 70 != 0) expected += '\n';
    }
    EXPECT_EQ(text_of(testing_files::read_bytes(dir.path("page.pbm"))), expected) << width;
  }
}

TEST(PnmWriterTest, PgmAndPpmCarryTheirHeaderAndRawRows) {
  ScratchDirectory dir;
  const BasicImage grey = pattern_image(2, 3, kGreyImage);
  write_image(grey, dir.name("page.PGM"));
  std::string expected = "P5\n#creator V.E.S.K. field parser\n3 2\n255\n";
  for (int32_t y = 0; y < 2; ++y) {
    // Three bytes per row with nothing between the rows: any padding the image keeps in memory
    // must not reach the file.
    for (int32_t x = 0; x < 3; ++x) expected += static_cast<char>(grey.get_pixel(x, y));
  }
  EXPECT_EQ(text_of(testing_files::read_bytes(dir.path("page.PGM"))), expected);

  const BasicImage colour = pattern_image(1, 2, kColourImage);
  write_image(colour, dir.name("page.ppm"));
  expected = "P6\n#creator V.E.S.K. field parser\n2 1\n255\n";
  for (int32_t x = 0; x < 2; ++x) {
    const uint32_t p = colour.get_pixel(x, 0);
    // The casts keep the low eight bits, so a pixel 0x112233 is expected as the bytes 11, 22, 33,
    // with the highest channel first.
    expected += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
  }
  EXPECT_EQ(text_of(testing_files::read_bytes(dir.path("page.ppm"))), expected);
}

struct PgmCase {
  const char* name;
  std::string bytes;
  Kind kind;              // kNone: reads
  const char* text;       // a part of the failure text
};

class PgmReaderTest : public ::testing::TestWithParam<PgmCase> {};

// Feeds raw bytes to the PGM reader. Cases that read expect an empty text, which HasSubstr finds
// in any string, and they share one expected 3 by 2 image.
TEST_P(PgmReaderTest, ReadsOrRefuses) {
  const PgmCase& c = GetParam();
  ScratchDirectory dir;
  testing_files::write_bytes(dir.path("page.pgm"), Bytes(c.bytes.begin(), c.bytes.end()));
  BasicImage image;
  const auto failure = failure_of([&] { read_pgm(image, dir.name("page.pgm")); });
  EXPECT_EQ(failure.kind, c.kind) << failure.text;
  EXPECT_THAT(failure.text, HasSubstr(c.text));
  if (c.kind == Kind::kNone) {
    EXPECT_EQ(image.get_type(), kGreyImage);
    EXPECT_EQ(pixels_of(image), (std::vector<std::vector<uint32_t>>{{1, 2, 3}, {4, 5, 255}}));
    EXPECT_EQ(image.get_x_resolution(), 300);
  }
}

// Six pixels, row by row, for a 3 by 2 image. None is zero, because a zero byte would end the
// string when it is built from the literal.
const std::string kPixels = "\x01\x02\x03\x04\x05\xff";

// The header is taken in order: magic line, comments, size, maximum value. An empty file therefore
// fails on the magic tag, while a bare P5 passes it and fails for ending too early. A maximum cut
// to 25 counts as a cut header, not as a wrong maximum, because its line never ends. 70000 by
// 70000 is 4,900,000,000 pixels, more than 32 bits can count.
INSTANTIATE_TEST_SUITE_P(
    Headers, PgmReaderTest,
    ::testing::Values(
        PgmCase{"plain", "P5\n3 2\n255\n" + kPixels, Kind::kNone, ""},
        PgmCase{"comments", "P5 rest of line\n# one\n#two\n3 2\n255\n" + kPixels, Kind::kNone, ""},
        PgmCase{"wrong_magic", "P6\n3 2\n255\n" + kPixels, Kind::kCString,
                "Image Format Error. The file must begin with the magic tag P5"},
        PgmCase{"empty", "", Kind::kCString, "magic tag P5"},
        PgmCase{"sixteen_bit", "P5\n3 2\n65535\n" + kPixels, Kind::kCString,
                "We only manages Grey_levels images with each pixel encoded on one byte."},
        // However long the maximum value line, it is only ever not 255.
        PgmCase{"long_maximum", "P5\n3 2\n" + std::string(40, '5') + "\n" + kPixels,
                Kind::kCString,
                "We only manages Grey_levels images with each pixel encoded on one byte."},
        PgmCase{"two_spaces", "P5\n3  2\n255\n" + kPixels, Kind::kException, "bad lexical cast"},
        PgmCase{"negative", "P5\n-3 2\n255\n" + kPixels, Kind::kString, "negative size"},
        PgmCase{"too_large", "P5\n70000 70000\n255\n" + kPixels, Kind::kString, "too large"},
        PgmCase{"cut_in_magic_line", "P5", Kind::kString, "ends inside its header"},
        PgmCase{"cut_in_size", "P5\n3 2", Kind::kString, "ends inside its header"},
        PgmCase{"cut_in_maximum", "P5\n3 2\n25", Kind::kString, "ends inside its header"},
        PgmCase{"comment_to_end", "P5\n# no line end", Kind::kString, "ends inside its header"},
        PgmCase{"one_pixel_short", "P5\n3 2\n255\n" + kPixels.substr(0, 5), Kind::kString,
                "truncated: 5 of 6 pixel bytes"},
        PgmCase{"no_pixels", "P5\n3 2\n255\n", Kind::kString, "truncated"}),
    [](const ::testing::TestParamInfo<PgmCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace common
