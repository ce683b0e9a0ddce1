// common::FileReadBuffer: a whole resource file in one memory block, with a
// read cursor that only moves forward.
//
// Both resource readers consume the block byte by byte. Every read is checked
// against the end of the block: asking for a byte or a run of bytes that the
// file does not hold throws a std::string, so that a truncated or corrupt file
// fails cleanly instead of being read past its end.
#ifndef SERIALIZATION_FILE_READ_BUFFER_H_
#define SERIALIZATION_FILE_READ_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace common {

class FileReadBuffer {
 public:
  // Reads the whole file (opened in binary mode when binary is set). Throws
  // the std::string "FileReadBuffer : file not found - " + the path when the
  // file cannot be opened, "FileReadBuffer : Out of memory - " + the path when
  // the block cannot be allocated, and a read-failure text when the file does
  // not deliver as many bytes as its size.
  FileReadBuffer(const std::filesystem::path& file, bool binary);
  // A copy of bytes held in memory (tests, fuzzers, embedded resources).
  FileReadBuffer(const void* bytes, std::size_t size);
  FileReadBuffer(const FileReadBuffer&) = delete;
  FileReadBuffer& operator=(const FileReadBuffer&) = delete;
  ~FileReadBuffer();

  std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - position_); }
  std::size_t offset() const { return static_cast<std::size_t>(position_ - data_); }
  bool at_end() const { return position_ == end_; }

  // The next byte; throws end_of_data_error() at the end.
  uint8_t take() {
    if (position_ == end_) throw end_of_data_error(1);
    return *position_++;
  }
  // The next count bytes (pointer into the block); throws when fewer remain.
  const uint8_t* take(std::size_t count) {
    if (count > remaining()) throw end_of_data_error(count);
    const uint8_t* start = position_;
    position_ += count;
    return start;
  }
  // The message for a read of count bytes that the data does not hold.
  std::string end_of_data_error(std::size_t count) const;

 private:
  void allocate(std::size_t size, const std::string& name);

  uint8_t* data_ = nullptr;
  const uint8_t* position_ = nullptr;
  const uint8_t* end_ = nullptr;
};

}  // namespace common

#endif  // SERIALIZATION_FILE_READ_BUFFER_H_
