// Fixtures of the image file tests: a scratch directory, byte-level file
// access, and builders of small TIFF and PNG files made by hand, so that the
// readers are checked against files no writer of ours produced.
#ifndef TESTS_FOUNDATION_IMAGEIO_TEST_FILES_H_
#define TESTS_FOUNDATION_IMAGEIO_TEST_FILES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"

namespace common::testing_files {

using Bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed again
// by the destructor.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::filesystem::path path(const std::string& name) const { return root_ / name; }
  // The UTF-16 form of path(name), as the readers and writers take it.
  std::u16string name(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

std::u16string wide(const std::filesystem::path& path);
Bytes read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes data_file(const std::string& name);

// One TIFF directory entry: SHORT (3), LONG (4) or RATIONAL (5) values.
struct TiffTag {
  uint16_t tag;
  uint16_t type;
  std::vector<uint32_t> values;  // RATIONAL: numerator, denominator pairs
};
// A little-endian TIFF of one image whose strips hold the given bytes;
// StripOffsets and StripByteCounts are added.
Bytes make_tiff(std::vector<TiffTag> tags, const std::vector<Bytes>& strips);

// A PNG of the given rows (each without its filter byte) and extra chunks
// placed before the image data.
struct PngChunk {
  std::string type;
  Bytes data;
};
Bytes make_png(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
               const std::vector<Bytes>& rows, const std::vector<PngChunk>& extra = {});
Bytes be32(uint32_t value);

// Pixels of an image as rows of get_pixel values.
std::vector<std::vector<uint32_t>> pixels_of(const Image& image);

// A deterministic test pattern image of the given type.
BasicImage pattern_image(int32_t height, int32_t width, int32_t type);

}  // namespace common::testing_files

#endif  // TESTS_FOUNDATION_IMAGEIO_TEST_FILES_H_
