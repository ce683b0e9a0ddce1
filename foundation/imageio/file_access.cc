// File names, directories and whole-file access for the image codecs.
#include "foundation/imageio/file_access.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "foundation/resources/file_devices.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "platform/process.h"

namespace common::internal {

std::string narrow_name(const std::u16string& file_name) { return encode_utf8(file_name); }

void create_parent_directory(const std::string& utf8_path) {
  create_directories_checked(std::filesystem::absolute(std::filesystem::path(utf8_path)).parent_path());
}

FileHandle open_image_file(const std::string& utf8_path, const char* mode) {
  return FileHandle(platform::open_file(utf8_path, mode));
}

std::vector<uint8_t> read_whole_file(const std::string& utf8_path, const std::string& failure) {
  FileHandle file = open_image_file(utf8_path, "rb");
  if (!file) throw failure;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) throw failure;
  const long size = std::ftell(file.get());
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) throw failure;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) throw failure;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    throw failure;
  }
  return bytes;
}

void write_whole_file(const std::string& utf8_path, const uint8_t* bytes, size_t size,
                      const std::string& failure) {
  // The output device creates the parent directories and replaces the file.
  FileOutputStream out(std::filesystem::path(utf8_path),
                       std::ios_base::out | std::ios_base::binary);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.flush();
  if (!out) throw failure;
}

void require_type(const BasicImage& image, int32_t type, const char* format,
                  const std::string& name) {
  if (image.get_type() != type || (image.get_data() == nullptr && image.get_height() > 0)) {
    throw std::string("Image: a ") + format + " file can not hold an image of type " +
        std::to_string(image.get_type()) + " (" + name + ")";
  }
}

int32_t row_data_size(const BasicImage& image) {
  const int64_t bytes = internal::row_data_bytes(image.get_type(), image.get_width());
  return static_cast<int32_t>(std::min<int64_t>(bytes, image.get_bytes_per_row()));
}

int64_t file_size_of(const std::string& utf8_path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(
      std::filesystem::absolute(std::filesystem::path(utf8_path)), error);
  if (error || size > static_cast<uintmax_t>(std::numeric_limits<int64_t>::max())) return 0;
  return static_cast<int64_t>(size);
}

int64_t unproven_bytes_limit(int64_t file_size) {
  constexpr int64_t kFloor = int64_t{64} << 20;
  constexpr int64_t kRatio = 1032;
  if (file_size > std::numeric_limits<int64_t>::max() / kRatio) return std::numeric_limits<int64_t>::max();
  return std::max(kFloor, std::max<int64_t>(file_size, 0) * kRatio);
}

void check_row_claim(int64_t row_bytes, int64_t file_size, const std::string& name) {
  if (row_bytes > unproven_bytes_limit(file_size)) {
    throw std::string("Image: " + name + " claims rows of " + std::to_string(row_bytes) +
                      " bytes, more than a file of " + std::to_string(file_size) +
                      " bytes can hold");
  }
}

namespace {

// Rows committed at first: what about a megabyte holds, at least one.
int32_t first_capacity(int32_t height, int32_t bytes_per_row) {
  constexpr int64_t kFirstBytes = 1 << 20;
  const int64_t rows = bytes_per_row > 0 ? kFirstBytes / bytes_per_row : height;
  return static_cast<int32_t>(std::min<int64_t>(height, std::max<int64_t>(rows, 1)));
}

}  // namespace

GrowingImage::GrowingImage(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
                           int32_t y_resolution)
    : height_(height) {
  // Checks the whole claim (the product of the sizes) before committing any of it.
  const int32_t stride = BasicImage::bytes_per_row_for_type(type, width);
  checked_image_bytes(height, stride, "rows");
  rows_.reset(first_capacity(height, stride), width, type, x_resolution, y_resolution);
}

uint8_t* GrowingImage::next_row() {
  if (done_ >= height_) return nullptr;
  if (done_ == rows_.get_height()) {
    const int32_t capacity =
        static_cast<int32_t>(std::min<int64_t>(height_, 2 * static_cast<int64_t>(done_)));
    BasicImage larger(capacity, rows_.get_width(), rows_.get_type(), rows_.get_x_resolution(),
                      rows_.get_y_resolution());
    if (done_ > 0) {
      std::memcpy(larger.get_data(), rows_.get_data(),
                  static_cast<size_t>(done_) * static_cast<size_t>(rows_.get_bytes_per_row()));
    }
    rows_.Swap(larger);
  }
  return rows_.get_row(done_++);
}

void GrowingImage::finish_into(BasicImage& target) {
  if (done_ != height_ || rows_.get_height() != height_) {
    throw "an image file's rows were not all decoded";
  }
  target.Swap(rows_);
}

}  // namespace common::internal
