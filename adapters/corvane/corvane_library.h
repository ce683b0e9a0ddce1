// The outside single-character engine library ("kvolnumx.dll", shipped as
// libkvolnumx.so): the process-wide record of its loading.
//
// The library is loaded once per process and kept until it is closed; the
// record is shared with whoever asked for it.
#ifndef ADAPTERS_CORVANE_CORVANE_LIBRARY_H_
#define ADAPTERS_CORVANE_CORVANE_LIBRARY_H_

#include <memory>
#include <string>

namespace common {

struct CorvaneLibrary {
  void* handle = nullptr;
  ~CorvaneLibrary();
};

// Loads the library from directory (UTF-16; empty: beside this library),
// or returns the record already loaded. Throws a std::string naming the
// library when it cannot be opened.
std::shared_ptr<CorvaneLibrary> load_corvane_libraries_impl(const std::u16string& directory, int flag);

// Releases the process-wide record (the library closes with its last
// owner). Throws a std::string when no library is loaded.
void close_corvane_engine_library();

// Releases the record held by the outside engine's single-character
// recognizer; nothing to do while no such recognizer exists.
void close_corvane_scr_library();

}  // namespace common

#endif  // ADAPTERS_CORVANE_CORVANE_LIBRARY_H_
