// Loading and release of the outside single-character engine library.
#include "adapters/corvane/corvane_library.h"

#include <mutex>

#include "foundation/text/utf8.h"
#include "platform/dynamic_library.h"

namespace common {

namespace {

constexpr const char* kLibraryName = "kvolnumx.dll";

std::mutex& library_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<CorvaneLibrary>& process_record() {
  static std::shared_ptr<CorvaneLibrary> record;
  return record;
}

}  // namespace

CorvaneLibrary::~CorvaneLibrary() {
  if (handle != nullptr) platform::close_library(handle);
}

std::shared_ptr<CorvaneLibrary> load_corvane_libraries_impl(const std::u16string& directory, int) {
  std::lock_guard<std::mutex> lock(library_mutex());
  std::shared_ptr<CorvaneLibrary>& record = process_record();
  if (record) return record;
  void* handle = platform::open_library(kLibraryName, encode_utf8(directory));
  if (handle == nullptr) {
    throw std::string("error, could not open library ") + kLibraryName + " (" +
        platform::last_library_error() + ")";
  }
  auto loaded = std::make_shared<CorvaneLibrary>();
  loaded->handle = handle;
  record = loaded;
  return record;
}

void close_corvane_engine_library() {
  std::lock_guard<std::mutex> lock(library_mutex());
  std::shared_ptr<CorvaneLibrary>& record = process_record();
  if (!record) throw std::string("error, the library ") + kLibraryName + " is not loaded";
  record.reset();
}

void close_corvane_scr_library() {}

}  // namespace common
