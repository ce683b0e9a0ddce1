// Reading a whole file into one block taken from the memory hooks.
#include "serialization/file_read_buffer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/core/memory_hooks.h"
#include "platform/process.h"

namespace common {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FileReadBuffer::FileReadBuffer(const std::filesystem::path& file, bool binary) {
  // Paths are UTF-8 bytes on this platform.
  const std::string name = file.string();
  std::error_code ec;
  // A directory opens on this platform; it must fail like a missing file.
  if (std::filesystem::is_directory(file, ec)) throw "FileReadBuffer : file not found - " + name;
  std::unique_ptr<std::FILE, FileCloser> stream(platform::open_file(name, binary ? "rb" : "r"));
  if (!stream) throw "FileReadBuffer : file not found - " + name;
  if (std::fseek(stream.get(), 0, SEEK_END) != 0) throw "FileReadBuffer : could not read - " + name;
  const long long size = ftello(stream.get());
  if (size < 0 || std::fseek(stream.get(), 0, SEEK_SET) != 0) throw "FileReadBuffer : could not read - " + name;
  allocate(static_cast<std::size_t>(size), name);
  const std::size_t got = size == 0 ? 0 : std::fread(data_, 1, static_cast<std::size_t>(size), stream.get());
  if (got != static_cast<std::size_t>(size)) {
    hooked_free(data_);
    data_ = nullptr;
    throw "FileReadBuffer : could not read the whole file - " + name;
  }
}

FileReadBuffer::FileReadBuffer(const void* bytes, std::size_t size) {
  allocate(size, "memory");
  if (size != 0) std::memcpy(data_, bytes, size);
}

FileReadBuffer::~FileReadBuffer() { hooked_free(data_); }

void FileReadBuffer::allocate(std::size_t size, const std::string& name) {
  // One byte more than needed so that an empty file still has a block.
  data_ = static_cast<uint8_t*>(hooked_malloc(size + 1));
  if (data_ == nullptr) throw "FileReadBuffer : Out of memory - " + name;
  position_ = data_;
  end_ = data_ + size;
}

std::string FileReadBuffer::end_of_data_error(std::size_t count) const {
  return "error, unexpected end of data: " + std::to_string(count) + " byte(s) needed at offset " +
         std::to_string(offset()) + " of " + std::to_string(size());
}

}  // namespace common
