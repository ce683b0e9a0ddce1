// The library's own file devices for Boost iostreams streams, and a log
// stream that opens its file on first use.
//
// Every debug file is written through easy_file_sink, and PGM images are
// read through easy_file_source. Unlike a plain file stream they accept only
// a fixed set of open modes, resolve every path against the current
// directory, and report every failure as an exception that names the
// absolute path. The output device also creates missing parent directories
// and replaces an existing file unless it appends.
//
// Open modes of the output device (binary adds "b"):
//   out, out|trunc            "w"       in|out, in|out|trunc   "w+"
//   out|app                   "a"       in|out|app             "a+"
//   in alone                  refused: "ofstream can not be used to read files, ..."
//   anything else             refused: "selected openmode not managed"
// Refusals are thrown as const char* before the disk is touched; every other
// failure is a std::string.
//
// Copies of a device share its open file; the file is closed when the last
// copy goes. The devices take no lock.
#ifndef FOUNDATION_RESOURCES_FILE_DEVICES_H_
#define FOUNDATION_RESOURCES_FILE_DEVICES_H_

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/positioning.hpp>
#include <boost/iostreams/stream.hpp>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <memory>
#include <ostream>
#include <string>

namespace boost {
namespace iostreams {

// Owns one C run-time file handle (null when none) and closes it on
// destruction.
class FileAutoClose {
 public:
  FileAutoClose() = default;
  explicit FileAutoClose(std::FILE* file) : file_(file) {}
  FileAutoClose(const FileAutoClose&) = delete;
  FileAutoClose& operator=(const FileAutoClose&) = delete;
  ~FileAutoClose();

  std::FILE* file() const { return file_; }
  // Closes the held file, if any, and takes the new one.
  void reset(std::FILE* file);

 private:
  std::FILE* file_ = nullptr;
};

namespace internal {

// The C open text of an output mode; throws the refusal texts.
const char* sink_open_text(std::ios_base::openmode mode);
// The C open text of an input mode; throws the refusal text.
const char* source_open_text(std::ios_base::openmode mode);
// Resolves, prepares (directories, removal) and opens the output file.
std::shared_ptr<FileAutoClose> open_sink_file(const std::filesystem::path& path,
                                              std::ios_base::openmode mode);
std::shared_ptr<FileAutoClose> open_source_file(const std::filesystem::path& path,
                                                std::ios_base::openmode mode);
std::streamsize read_file(std::FILE* file, void* buffer, std::size_t unit, std::streamsize count);
std::streamsize write_file(std::FILE* file, const void* data, std::size_t unit,
                           std::streamsize count);
bool flush_file(std::FILE* file);
std::streampos seek_file(std::FILE* file, stream_offset offset, std::ios_base::seekdir way);

}  // namespace internal

template <typename Ch = char>
class easy_file_sink {
 public:
  typedef Ch char_type;
  // Flushable, so that a flush of the stream reaches the file.
  struct category : seekable_device_tag, flushable_tag {};

  // The mode in|out opens with "w+": an existing file is replaced.
  explicit easy_file_sink(const std::filesystem::path& path,
                          std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
      : file_(internal::open_sink_file(path, mode)) {}

  std::streamsize write(const char_type* s, std::streamsize n) {
    return internal::write_file(file_->file(), s, sizeof(Ch), n);
  }
  bool flush() { return internal::flush_file(file_->file()); }
  // Reading back is possible in the "+" modes only; -1 at the end.
  std::streamsize read(char_type* s, std::streamsize n) {
    return internal::read_file(file_->file(), s, sizeof(Ch), n);
  }
  // Offsets count characters; returns the new position, -1 on failure.
  std::streampos seek(stream_offset off, std::ios_base::seekdir way) {
    return internal::seek_file(file_->file(), off * static_cast<stream_offset>(sizeof(Ch)), way);
  }

 private:
  std::shared_ptr<FileAutoClose> file_;
};

template <typename Ch = char>
class easy_file_source {
 public:
  typedef Ch char_type;
  typedef source_tag category;

  // Any mode without out; binary selects "rb".
  explicit easy_file_source(const std::filesystem::path& path,
                            std::ios_base::openmode mode = std::ios_base::in)
      : file_(internal::open_source_file(path, mode)) {}

  // The number of characters read; -1 at the end of the file, as Boost
  // devices report it (0 would make boost::iostreams::copy loop forever).
  std::streamsize read(char_type* s, std::streamsize n) {
    return internal::read_file(file_->file(), s, sizeof(Ch), n);
  }

 private:
  std::shared_ptr<FileAutoClose> file_;
};

}  // namespace iostreams
}  // namespace boost

namespace common {

// Text and binary streams over the devices.
typedef boost::iostreams::stream<boost::iostreams::easy_file_sink<char>> FileOutputStream;
typedef boost::iostreams::stream<boost::iostreams::easy_file_source<char>> FileInputStream;

// A log whose file is opened (and a file already at its path replaced) only
// when the first entry is written. A failed opening throws and keeps
// nothing, so the next request tries again. The file stays open until the
// object is destroyed.
class LazyFileStream {
 public:
  explicit LazyFileStream(std::filesystem::path path) : path_(std::move(path)) {}

  // The log's stream, opened with the mode in|out on the first request.
  std::ostream& get_stream();
  bool is_open() const { return stream_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::shared_ptr<std::ostream> stream_;
};

}  // namespace common

#endif  // FOUNDATION_RESOURCES_FILE_DEVICES_H_
