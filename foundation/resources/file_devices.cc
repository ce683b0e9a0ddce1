// Opening, reading and writing of the library's file devices.
#include "foundation/resources/file_devices.h"

#include <exception>
#include <iostream>
#include <system_error>

#include "foundation/resources/search_path.h"
#include "platform/process.h"

namespace boost {
namespace iostreams {
namespace fs = std::filesystem;

FileAutoClose::~FileAutoClose() { reset(nullptr); }

void FileAutoClose::reset(std::FILE* file) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
}

namespace internal {
namespace {

fs::path make_absolute(const fs::path& p) { return p.is_absolute() ? p : fs::current_path() / p; }

std::shared_ptr<FileAutoClose> open_file(const fs::path& absolute, const std::string& open_text,
                                         const char* failure_text) {
  // The holder exists before the file is opened, so no handle can leak.
  auto holder = std::make_shared<FileAutoClose>();
  holder->reset(platform::open_file(absolute.string(), open_text.c_str()));
  if (holder->file() == nullptr) throw std::string(failure_text) + absolute.string();
  return holder;
}

}  // namespace

const char* sink_open_text(std::ios_base::openmode mode) {
  using std::ios_base;
  const ios_base::openmode in = ios_base::in, out = ios_base::out, app = ios_base::app,
                           trunc = ios_base::trunc;
  const ios_base::openmode m = mode & ~ios_base::binary;
  const bool binary = (mode & ios_base::binary) != 0;
  if (m == out || m == (out | trunc)) return binary ? "wb" : "w";
  if (m == (in | out) || m == (in | out | trunc)) return binary ? "w+b" : "w+";
  if (m == (out | app)) return binary ? "ab" : "a";
  if (m == (in | out | app)) return binary ? "a+b" : "a+";
  if (m == in) throw "ofstream can not be used to read files, please use ifstream instead.";
  throw "selected openmode not managed";
}

const char* source_open_text(std::ios_base::openmode mode) {
  if ((mode & std::ios_base::out) != 0)
    throw "ifstream can not be used to write files, please use ofstream instead.";
  return (mode & std::ios_base::binary) != 0 ? "rb" : "r";
}

std::shared_ptr<FileAutoClose> open_sink_file(const fs::path& path, std::ios_base::openmode mode) {
  const std::string open_text = sink_open_text(mode);
  const fs::path absolute = make_absolute(path);
  const fs::path parent = absolute.parent_path();
  if (!fs::exists(parent)) common::create_directories_checked(parent);

  // Replacing a file must never take a directory with it: a directory at
  // the path is left alone and the opening below fails on it.
  if (open_text[0] != 'a' && fs::exists(absolute) && !fs::is_directory(absolute)) {
    try {
      fs::remove(absolute);
    } catch (const std::exception& e) {
      const std::string text = "error could not remove file : " + absolute.string() +
                               " error mesage : " + e.what();
      std::cout << text << std::endl;
      throw text;
    }
  }
  return open_file(absolute, open_text, "creation of easy_file_sink failed for file: ");
}

std::shared_ptr<FileAutoClose> open_source_file(const fs::path& path, std::ios_base::openmode mode) {
  const char* const failure = "creation of easy_file_source failed for file: ";
  const std::string open_text = source_open_text(mode);
  const fs::path absolute = make_absolute(path);
  // The C run time here opens a directory for reading and then reads
  // nothing from it; refuse it as a file that cannot be opened.
  std::error_code ignored;
  if (fs::is_directory(absolute, ignored)) throw std::string(failure) + absolute.string();
  return open_file(absolute, open_text, failure);
}

std::streamsize read_file(std::FILE* file, void* buffer, std::size_t unit, std::streamsize count) {
  if (file == nullptr || count <= 0) return count == 0 ? 0 : -1;
  const std::size_t got = std::fread(buffer, unit, static_cast<std::size_t>(count), file);
  if (got == 0) return -1;
  return static_cast<std::streamsize>(got);
}

std::streamsize write_file(std::FILE* file, const void* data, std::size_t unit,
                           std::streamsize count) {
  if (file == nullptr || count <= 0) return 0;
  return static_cast<std::streamsize>(
      std::fwrite(data, unit, static_cast<std::size_t>(count), file));
}

bool flush_file(std::FILE* file) { return file != nullptr && std::fflush(file) == 0; }

std::streampos seek_file(std::FILE* file, stream_offset offset, std::ios_base::seekdir way) {
  if (file == nullptr) return std::streampos(-1);
  const int whence = way == std::ios_base::beg ? SEEK_SET : way == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  if (fseeko(file, static_cast<off_t>(offset), whence) != 0) return std::streampos(-1);
  return std::streampos(static_cast<std::streamoff>(ftello(file)));
}

}  // namespace internal
}  // namespace iostreams
}  // namespace boost

namespace common {

std::ostream& LazyFileStream::get_stream() {
  if (!stream_) stream_ = std::make_shared<FileOutputStream>(path_);
  return *stream_;
}

}  // namespace common
