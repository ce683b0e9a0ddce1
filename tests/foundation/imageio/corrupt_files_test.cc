// Randomly damaged files of every readable format: each read either fails
// with one of the library's exception kinds or yields a consistent image.
// Run under the sanitizers, this is what shows that no damage reads out of
// bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "failure_text.h"
#include "foundation/imageio/image_files.h"
#include "test_files.h"

namespace common {
namespace {

using testing_files::Bytes;
using testing_files::failure_of;
using testing_files::Kind;
using testing_files::ScratchDirectory;

// Encodes a patterned image, 23 rows by 37 columns, with the library's own writer and hands back
// the file's bytes, so the damage starts from a well-formed file.
Bytes written(const ScratchDirectory& dir, const std::string& name, int32_t type) {
  write_image(testing_files::pattern_image(23, 37, type), dir.name(name));
  return testing_files::read_bytes(dir.path(name));
}

TEST(CorruptFilesTest, DamagedFilesFailCleanlyOrReadConsistently) {
  ScratchDirectory dir;
  struct Source {
    std::string extension;
    Bytes bytes;
  };
  // The JPEG sources are stored fixtures because write_image refuses to write that format.
  const Source sources[] = {
      {".tif", written(dir, "a.tif", kBilevelImage)},
      {".tif", written(dir, "b.tif", kColourImage)},
      {".png", written(dir, "c.png", kGreyImage)},
      {".png", written(dir, "d.png", kColourImage)},
      {".pgm", written(dir, "e.pgm", kGreyImage)},
      {".jpg", testing_files::data_file("colour_17x9.jpg")},
      {".jpg", testing_files::data_file("colour_progressive_17x9.jpg")},
  };
  // The fixed seed repeats the same damage on each run, so the extension and trial number in a
  // failure are enough to find it again.
  std::mt19937 random(2024);
  for (const Source& source : sources) {
    for (int trial = 0; trial < 150; ++trial) {
      Bytes damaged = source.bytes;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < changes; ++k) {
        // Positions may repeat and a new byte may equal the old one, so a trial can leave the file
        // readable.
        damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
      }
      const std::string name = "damaged" + source.extension;
      testing_files::write_bytes(dir.path(name), damaged);
      BasicImage image;
      const auto failure = failure_of([&] { read_image(image, dir.name(name)); });
      // An exception of a kind failure_of does not catch escapes and fails the test.
      if (failure.kind != Kind::kNone) continue;
      const int32_t type = image.get_type();
      ASSERT_TRUE(type == kBilevelImage || type == kGreyImage || type == kColourImage)
          << source.extension << " trial " << trial;
      ASSERT_EQ(image.get_bytes_per_row(), image.bytes_per_row_for(image.get_width()));
      // The product is taken in 64 bits because a damaged header can claim sides whose product
      // overflows 32.
      ASSERT_EQ(image.get_buffer_size(),
                static_cast<int64_t>(image.get_bytes_per_row()) * image.get_height());
    }
  }
}

}  // namespace
}  // namespace common
