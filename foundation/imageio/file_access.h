// Helpers the image file codecs share: file names in messages, parent
// directory creation, whole-file reads through the platform's file access and
// whole-file writes through the library's output file device.
#ifndef FOUNDATION_IMAGEIO_FILE_ACCESS_H_
#define FOUNDATION_IMAGEIO_FILE_ACCESS_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"

namespace common::internal {

// The UTF-8 form of a file name (as paths and messages carry it).
std::string narrow_name(const std::u16string& file_name);

// Creates the parent directory of the file and its ancestors when missing.
// Throws a std::string naming the directory on failure.
void create_parent_directory(const std::string& utf8_path);

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file through the platform layer; null on failure.
FileHandle open_image_file(const std::string& utf8_path, const char* mode);

// Reads the whole file into bytes. Throws the std::string `failure` when the
// file cannot be opened or read, or is larger than an image may be.
std::vector<uint8_t> read_whole_file(const std::string& utf8_path, const std::string& failure);

// Writes the bytes to a new file (parent directories created, an existing
// file replaced). Throws the std::string `failure` when a write fails, and
// the output device's own texts when the file cannot be made.
void write_whole_file(const std::string& utf8_path, const uint8_t* bytes, size_t size,
                      const std::string& failure);

// Refuses (std::string naming the file and the writer) an image whose type
// is not the one a writer handles.
void require_type(const BasicImage& image, int32_t type, const char* format,
                  const std::string& name);

// Bytes of pixel data of one row (bilevel: whole bytes), at most the stride.
int32_t row_data_size(const BasicImage& image);

// The size of the file in bytes; 0 when it cannot be told.
int64_t file_size_of(const std::string& utf8_path);

// How many decoded bytes a file of this size is trusted with before its data
// has shown them: 1032 times its size (deflate's densest coding) and never
// less than 64 MB, so files of denser codings (fax, arithmetic) still read
// at any ordinary size.
int64_t unproven_bytes_limit(int64_t file_size);

// Refuses (std::string naming the file) an image one of whose rows, in the
// form a reader must commit whole before decoding it, is beyond what the
// file is trusted with.
void check_row_claim(int64_t row_bytes, int64_t file_size, const std::string& name);

// The rows of an image whose size a file claims but has not yet backed with
// data. The buffer grows (doubling, never past the claimed height) as rows
// are decoded, so a small file that claims a huge image commits little
// memory before its data runs out; a file that does hold the image costs at
// most one and a half times its size while the last rows arrive.
class GrowingImage {
 public:
  // Throws the image's size texts when the claimed size cannot be an image.
  GrowingImage(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
               int32_t y_resolution);

  int32_t height() const { return height_; }
  int32_t bytes_per_row() const { return rows_.get_bytes_per_row(); }
  int32_t rows_done() const { return done_; }
  // The next row (zero-filled), growing the buffer when it is full; null once
  // every claimed row was handed out, and for an image of width 0.
  uint8_t* next_row();
  // Moves the image into the target; every row must have been handed out.
  void finish_into(BasicImage& target);

 private:
  BasicImage rows_;
  int32_t height_;
  int32_t done_ = 0;
};

}  // namespace common::internal

#endif  // FOUNDATION_IMAGEIO_FILE_ACCESS_H_
