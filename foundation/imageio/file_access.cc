// File names, directories and whole-file access for the image codecs.
#include "foundation/imageio/file_access.h"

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

}  // namespace common::internal
